// The catalogue of the computer's fonts: every face of the system's and the user's font
// folders, read once per run (or again on request), and each face's bytes for the page.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "design/font_file.h"

namespace design {

// One font folder; faces found under a user folder are marked "user".
struct fontDir {
  std::string path;
  bool user = false;
};

// fontconfig's folders: /usr/share/fonts, /usr/local/share/fonts, then the user's
// $XDG_DATA_HOME/fonts (else ~/.local/share/fonts) and ~/.fonts.
std::vector<fontDir> fontDirs();

// Returns the faces of dirs, walked in order with their subfolders: first of a family
// and style wins, names beginning with "." are left out; sorted by family, upright
// first, lightest first, with ids in that order.
std::vector<fontFace> scanFonts(const std::vector<fontDir>& dirs);

// Returns the families of sorted faces: a face joins the previous family when their
// names are equal ignoring case.
core::json::Value fontFamilies(const std::vector<fontFace>& faces);

// The catalogue and its two routes.
class fontCatalogue {
 public:
  explicit fontCatalogue(app::app& a) : a_(a) {}

  // Scans when never scanned or when again, and returns the current faces.
  std::vector<fontFace> systemFonts(bool again);
  // "/api/fonts": {"again"} to {"families"}.
  core::json::Value fontsInfo(const app::Request& req);
  // "/api/fonts/file?id=…&t=…": the face's bytes.
  void fontFile(const app::Request& req, app::Response& res);

 private:
  app::app& a_;
  std::mutex mu_;  // held for a whole scan
  bool scanned_ = false;
  std::vector<fontFace> faces_;
};

}  // namespace design
