// Export macro of libTholm64.so: the library is built with hidden visibility, so only what
// carries this macro is reachable from the program and the other libraries.
#pragma once

#define THOLM64_API __attribute__((visibility("default")))
