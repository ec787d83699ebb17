/*
 * Embeds three font files in the binary at assembly time and hands out views of their bytes
 * without copying them.
 */
#include "media/textdraw.h"

// The faces are assembled straight into read-only data; CMake passes their folder.
#define LS_STR2(x) #x
// The second macro level expands LS_FONT_DIR before it is quoted; with # alone the macro's name
// would end up in the path.
#define LS_STR(x) LS_STR2(x)

asm(".section .rodata\n"
    ".balign 16\n"
    "ls_font_sans_start:\n.incbin \"" LS_STR(LS_FONT_DIR) "/DejaVuSans.ttf\"\nls_font_sans_end:\n"
    ".balign 16\n"
    "ls_font_bold_start:\n.incbin \"" LS_STR(LS_FONT_DIR) "/DejaVuSans-Bold.ttf\"\nls_font_bold_end:\n"
    ".balign 16\n"
    "ls_font_mono_start:\n.incbin \"" LS_STR(LS_FONT_DIR) "/DejaVuSansMono-Bold.ttf\"\nls_font_mono_end:\n"
    ".previous\n");

// Declared as arrays so that each name is the label's address.
extern "C" const char ls_font_sans_start[], ls_font_sans_end[], ls_font_bold_start[], ls_font_bold_end[],
    ls_font_mono_start[], ls_font_mono_end[];

namespace media {

// The size is the distance between a face's two labels. Sans is also the answer for a value
// outside the enum.
std::string_view fontData(Font font) {
  switch (font) {
    case Font::SansBold: return {ls_font_bold_start, static_cast<size_t>(ls_font_bold_end - ls_font_bold_start)};
    case Font::MonoBold: return {ls_font_mono_start, static_cast<size_t>(ls_font_mono_end - ls_font_mono_start)};
    case Font::Sans: break;
  }
  return {ls_font_sans_start, static_cast<size_t>(ls_font_sans_end - ls_font_sans_start)};
}

}  // namespace media
