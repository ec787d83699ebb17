// The page and the playout's output page, built from ui/src and compiled into the program.
#pragma once

#include <string_view>

namespace ui {

std::string_view indexHtml();
std::string_view outputHtml();

}  // namespace ui
