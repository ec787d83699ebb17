#include "patterns/badge.h"

// The logo is assembled straight into read-only data; CMake passes its path.
#define LS_STR2(x) #x
#define LS_STR(x) LS_STR2(x)

asm(".section .rodata\n"
    ".balign 16\n"
    "ls_logo_start:\n.incbin \"" LS_STR(LS_LOGO_PNG) "\"\nls_logo_end:\n"
    ".previous\n");

extern "C" const char ls_logo_start[], ls_logo_end[];

namespace patterns {

std::string_view logoPNG() { return {ls_logo_start, static_cast<size_t>(ls_logo_end - ls_logo_start)}; }

}  // namespace patterns
