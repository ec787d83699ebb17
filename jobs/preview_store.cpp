/*
 * Keeps recent preview renders in memory and writes a chosen page to disk. Shots are shared and
 * constant, so the mutex covers only the list and the counter; tagging and writing a page happen
 * after previewPage has released it.
 */
#include "jobs/preview_store.h"

#include <fmt/format.h>

#include "core/fs.h"
#include "media/madewith.h"
#include "media/preview_frames.h"

namespace jobs {

int64_t previewStore::add(std::string src, std::vector<std::string> pages) {
  std::lock_guard lock(mu_);
  const int64_t id = ++counter_;
  shots_.push_back(std::make_shared<const previewShot>(previewShot{id, std::move(src), std::move(pages)}));
  while (shots_.size() > kMaxShots) shots_.pop_front();
  return id;
}

std::optional<previewHit> previewStore::previewPage(int64_t id, int64_t page) const {
  std::lock_guard lock(mu_);
  for (const auto& s : shots_) {
    if (s->id != id) continue;
    if (page < 0 || page >= int64_t(s->pages.size())) return std::nullopt;
    // The pointer leads into the shot's own pages, so the shot travels with it to keep them alive.
    return previewHit{s, &s->pages[size_t(page)]};
  }
  return std::nullopt;
}

std::string previewSaveName(const std::string& stem, int64_t page) {
  std::string name = media::stripExt(stem) + "_PREVIEW_1920x1080";
  // Pages count from 0 but names from 1: page 0 gets no suffix, page 1 gets "_page2".
  if (page > 0) name += fmt::format("_page{}", page + 1);
  return name + ".png";
}

core::Result<std::string> savePreview(const previewStore& store, int64_t id, int64_t page) {
  auto hit = store.previewPage(id, page);
  if (!hit) return core::fail("that preview has gone; it's being updated");
  std::string file = previewSaveName(hit->shot->src, page);
  if (auto r = core::fs::atomicWrite(file, media::tagPNG(*hit->png), std::filesystem::perms(0644)); !r) {
    return std::unexpected(r.error());
  }
  return file;
}

}  // namespace jobs
