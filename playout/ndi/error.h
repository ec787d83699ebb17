// The NDI binding's fixed error texts; a wrapping error keeps the one it wraps as its cause.
#pragma once

#include "core/result.h"

namespace playout::ndi {

using core::Error;
using core::Result;

inline constexpr core::fixedError errNotInstalled{"the NDI Runtime isn't installed on this computer",
                                                  core::errorKind::notFound};
inline constexpr core::fixedError errTooOld{"it's older than NDI 5", core::errorKind::outside};
inline constexpr core::fixedError errNoStart{
    "NDI couldn't start on this computer (its processor may be too old for NDI)", core::errorKind::outside};
inline constexpr core::fixedError errNoSource{"NDI couldn't start a source with that name", core::errorKind::outside};
inline constexpr core::fixedError errNoSyphon{"Syphon is only on a Mac", core::errorKind::refused};

}  // namespace playout::ndi
