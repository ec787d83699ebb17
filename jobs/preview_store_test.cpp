/*
 * Checks the preview store's limit and lookups, the names of saved pages, and a real save to disk.
 * The first two tests need no files; the last encodes a tiny picture, saves it through the store
 * and reads the result back.
 */
#include "jobs/preview_store.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/fs.h"
#include "media/png.h"

namespace jobs {
namespace {

namespace fs = std::filesystem;

TEST(PreviewStore, FifthShotRetiresTheFirst) {
  previewStore store;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(store.add("/out/clip.mp4", {"p" + std::to_string(i), "q"}), i);
  // The fifth add exceeds the limit of four, so shot 1 goes while 2 to 5 keep their ids and pages.
  EXPECT_FALSE(store.previewPage(1, 0));
  for (int id = 2; id <= 5; ++id) {
    auto hit = store.previewPage(id, 0);
    ASSERT_TRUE(hit) << id;
    EXPECT_EQ(*hit->png, "p" + std::to_string(id));
    EXPECT_EQ(*store.previewPage(id, 1)->png, "q");
  }
  // Each shot has two pages, so 2 is the first index past the end.
  EXPECT_FALSE(store.previewPage(5, 2));
  EXPECT_FALSE(store.previewPage(5, -1));
  EXPECT_FALSE(store.previewPage(0, 0));
  auto gone = savePreview(store, 1, 0);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message, "that preview has gone; it's being updated");
}

TEST(PreviewStore, SaveNames) {
  EXPECT_EQ(previewSaveName("/out/clip.mp4", 0), "/out/clip_PREVIEW_1920x1080.png");
  EXPECT_EQ(previewSaveName("/out/clip.mp4", 1), "/out/clip_PREVIEW_1920x1080_page2.png");
  // The dot in the folder's name must not be taken for the start of an extension.
  EXPECT_EQ(previewSaveName("/out.d/clip", 0), "/out.d/clip_PREVIEW_1920x1080.png");
}

TEST(PreviewStore, SaveWritesTaggedPNG) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("preview-store-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Eight bytes make a picture of 2 × 1 pixels at four bytes each.
  const std::vector<uint8_t> pix(8, 200);
  auto png = media::encodePNG(pix.data(), 2, 1);
  ASSERT_TRUE(png);
  previewStore store;
  const int64_t id = store.add((dir / "clip.mov").string(), {*png});
  auto file = savePreview(store, id, 0);
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_EQ(*file, (dir / "clip_PREVIEW_1920x1080.png").string());
  auto written = core::fs::readFile(*file);
  ASSERT_TRUE(written);
  // In a PNG the chunk's type is followed directly by its keyword, so the two can be searched for
  // as one string.
  EXPECT_NE(written->find("tEXtSoftware"), std::string::npos);
  EXPECT_NE(written->find("tEXtComment"), std::string::npos);
  EXPECT_EQ(fs::status(*file).permissions() & fs::perms::all, fs::perms(0644));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace jobs
