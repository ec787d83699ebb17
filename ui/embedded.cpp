#include "ui/embedded.h"

// The built pages are assembled straight into read-only data; CMake passes their paths.
#define LS_STR2(x) #x
#define LS_STR(x) LS_STR2(x)

asm(".section .rodata\n"
    ".balign 16\n"
    "ls_index_start:\n.incbin \"" LS_STR(LS_INDEX_HTML) "\"\nls_index_end:\n"
    ".balign 16\n"
    "ls_output_start:\n.incbin \"" LS_STR(LS_OUTPUT_HTML) "\"\nls_output_end:\n"
    ".previous\n");

extern "C" const char ls_index_start[], ls_index_end[], ls_output_start[], ls_output_end[];

namespace ui {

std::string_view indexHtml() { return {ls_index_start, static_cast<size_t>(ls_index_end - ls_index_start)}; }
std::string_view outputHtml() { return {ls_output_start, static_cast<size_t>(ls_output_end - ls_output_start)}; }

}  // namespace ui
