// Marks the classes the stream library exports; everything else stays hidden.
#pragma once

#define STROVA64_API __attribute__((visibility("default")))
