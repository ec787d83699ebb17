// Brand kits: one JSON file per kit in "Brand kits" of the designs folder, kept as the
// page wrote it. The server reads only a kit's "name".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/server.h"
#include "core/json.h"
#include "core/result.h"

namespace design {

// Kit files and save bodies bigger than this are neither listed nor saved.
inline constexpr size_t kMaxKitBytes = size_t(48) << 20;

// The designs folder joined with "Brand kits"; empty when the designs folder is unknown.
std::string kitFolder();

// Returns the file name of a kit: trimmed, path and control characters made "-",
// dots and spaces trimmed, at most 80 code points, then ".lskit.json".
core::Result<std::string> kitFileName(std::string_view name);

// "/api/kits": {"folder", "kits": the kit files' objects in name order}.
core::json::Value kitsList();
// "/api/kits/save": {"kit", "was"} to {"file", "ok": true}.
core::Result<core::json::Value> kitSave(const app::Request& req);
// "/api/kits/delete": {"name"} to {"ok": true}.
core::Result<core::json::Value> kitDelete(const app::Request& req);

}  // namespace design
