/*
 * Builds the list without testing whether a file exists. The explicit file goes first, then the
 * folders are gathered in order and each is joined with both names, so an older runtime in an
 * early folder precedes a newer one further on.
 */
#include "playout/ndi/search.h"

#include <filesystem>

#include "app/env.h"
#include "app/paths.h"

namespace playout::ndi {

std::vector<std::string> candidates() {
  std::vector<std::string> out;
  if (app::envSet("LUMASTRIDER_NDI_LIB")) out.push_back(app::envValue("LUMASTRIDER_NDI_LIB"));
  std::vector<std::filesystem::path> dirs;
  for (const char* name : {"NDI_RUNTIME_DIR_V6", "NDI_RUNTIME_DIR_V5"}) {
    if (app::envSet(name)) dirs.emplace_back(app::envValue(name));
  }
  dirs.emplace_back("/usr/local/lib");
  if (*LS_MULTIARCH_LIB_DIR) dirs.emplace_back(LS_MULTIARCH_LIB_DIR);
  dirs.emplace_back("/usr/lib");
  if (const auto& exe = app::exePath()) dirs.push_back(exe->parent_path());
  for (const auto& dir : dirs) {
    for (const char* file : kRuntimeNames) out.push_back((dir / file).string());
  }
  return out;
}

}  // namespace playout::ndi
