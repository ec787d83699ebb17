// Batch conversion: a venue's finished files checked against its screens and made for
// all of them in one job, with stripped versions and full-length files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "core/json.h"
#include "core/result.h"
#include "screens/screens.h"

namespace jobs {

struct jobRunner;

// One full-length file a batch can make.
struct set {
  std::string Name;   // the definition's name
  std::string Stem;   // the common stem of its tiles
  screens::Size Striped;
  std::vector<std::string> Files;  // the tile files, in the definition's tile order
};
core::json::Value toJSON(const set& s);

// "/api/batch/pick": body {"screens"}; the multi-file video dialog, then the checks of
// the chosen files as {"files"}, or {"cancelled": true} when none was chosen.
core::Result<core::json::Value> batchPick(const app::app& a, std::string_view body);

// "/api/batch/check": body {"paths", "screens"}; answers {"files"}.
core::Result<core::json::Value> batchCheck(const app::app& a, std::string_view body);

// "/api/batch/start": body {"folder", "items", "options", "stripped", "stripStart",
// "fullLength", "timecode"}; checks every item, names its outputs in the batch folder
// beside its source and starts one job. Nothing is written before every check passed.
core::Result<core::json::Value> batchStart(jobRunner& r, std::string_view body);

// "/api/batch/fulllength": body {"venue", "files": [{"path", "sizes"}]}; answers
// {"defs", "sets"}, both lists never null. The disk is not consulted.
core::Result<core::json::Value> batchFullLength(std::string_view body);

}  // namespace jobs
