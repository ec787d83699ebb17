// How a source fills a screen and what kind of content a screen takes, with their texts.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "core/text_enum.h"

namespace screens {

// A job's fit; as an output's resolved mode one of Smart, Center, Cut, Wrap, Asis.
enum class FitMode { Unset, Auto, Smart, Center, Cut, Wrap, Asis };
inline constexpr std::pair<FitMode, std::string_view> kFitTexts[] = {
    {FitMode::Unset, ""},  {FitMode::Auto, "auto"}, {FitMode::Smart, "smart"}, {FitMode::Center, "center"},
    {FitMode::Cut, "cut"}, {FitMode::Wrap, "wrap"}, {FitMode::Asis, "asis"},
};
constexpr std::span<const std::pair<FitMode, std::string_view>> enumTexts(FitMode) { return kFitTexts; }
// A fit as stored: any other text is treated like "auto".
using Fit = core::TextEnum<FitMode>;

// The kind of content a job has or a screen takes (Any: a screen that takes both).
enum class ContentKind { Any, Static, Scrolling };
inline constexpr std::pair<ContentKind, std::string_view> kContentTexts[] = {
    {ContentKind::Any, ""},
    {ContentKind::Static, "static"},
    {ContentKind::Scrolling, "scrolling"},
};
constexpr std::span<const std::pair<ContentKind, std::string_view>> enumTexts(ContentKind) { return kContentTexts; }
using Content = core::TextEnum<ContentKind>;

}  // namespace screens
