// The store of preview renders: the newest few shots of preview pages, each fetched
// page by page as PNG and saved beside the outputs on request.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace jobs {

// One stored preview render.
struct previewShot {
  int64_t id = 0;                  // from 1, one higher per successful render
  std::string src;                 // the output stem path the saved file is named from
  std::vector<std::string> pages;  // PNG bytes of each page, in page order
};

// One page of a stored shot.
struct previewHit {
  std::shared_ptr<const previewShot> shot;
  const std::string* png = nullptr;  // into shot's pages
};

// The newest kMaxShots shots, newest last, and the id counter; one mutex guards both.
class previewStore {
 public:
  static constexpr size_t kMaxShots = 4;

  // Stores a render under the next id, pushing out the oldest past kMaxShots; returns the id.
  int64_t add(std::string src, std::vector<std::string> pages);
  // Returns the page of the shot with that id, or none when either is gone or never was.
  std::optional<previewHit> previewPage(int64_t id, int64_t page) const;

 private:
  mutable std::mutex mu_;
  std::deque<std::shared_ptr<const previewShot>> shots_;
  int64_t counter_ = 0;
};

// Returns the file a saved page goes to: the stem less its extension,
// "_PREVIEW_1920x1080", "_page<n>" from the second page on, ".png".
std::string previewSaveName(const std::string& stem, int64_t page);

// Writes page `page` of shot `id` (tagged with the program's text chunks) beside its
// stem; returns the file written.
core::Result<std::string> savePreview(const previewStore& store, int64_t id, int64_t page);

}  // namespace jobs
