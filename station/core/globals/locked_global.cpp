#include "station/core/globals/locked_global.h"

#include <cstdio>

void report_second_global(const char* type_name)
{
    // Standard error stands in for the debugger output; the first global stays in use.
    std::fprintf(stderr, "second process-wide object of %s ignored\n", type_name);
}
