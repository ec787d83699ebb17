#include "online/update.h"

#include <zlib.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/crypto.h"
#include "core/fs.h"

namespace online {
namespace {

namespace stdfs = std::filesystem;

class Gunzip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = stdfs::temp_directory_path() / ("ls-gunzip-" + core::randomHex(6));
    stdfs::create_directories(dir_);
  }
  void TearDown() override { stdfs::remove_all(dir_); }

  // Writes data gzipped to "in.gz"; keep cuts the file to that many bytes.
  stdfs::path gz(const std::string& data, size_t keep = std::string::npos) {
    stdfs::path p = dir_ / "in.gz";
    gzFile f = gzopen(p.c_str(), "wb");
    gzwrite(f, data.data(), static_cast<unsigned>(data.size()));
    gzclose(f);
    if (keep != std::string::npos) stdfs::resize_file(p, keep);
    return p;
  }

  stdfs::path dir_;
};

TEST_F(Gunzip, UnpacksAndHashesUpToTheCap) {
  const std::string data(100000, 'x');
  stdfs::path out = dir_ / "Lumastrider-9";
  auto hash = gunzipTo(gz(data), out, data.size());
  ASSERT_TRUE(hash) << hash.error().message;
  EXPECT_EQ(*hash, core::sha256Hex(data));
  EXPECT_EQ(core::fs::readFile(out).value_or(""), data);
  EXPECT_EQ(stdfs::status(out).permissions() & stdfs::perms::owner_exec, stdfs::perms::owner_exec);
  EXPECT_FALSE(stdfs::exists(dir_ / "Lumastrider-9.part"));
}

// A stream longer than the cap, or one that breaks off, is refused whole: nothing is
// left under the name that would be installed.
TEST_F(Gunzip, RefusesAnOverLongOrCutStream) {
  const std::string data(100000, 'y');
  struct row {
    const char* why;
    size_t keep;
    uint64_t cap;
  };
  const row rows[] = {
      {"one byte over the cap", std::string::npos, data.size() - 1},
      {"cut off", 60, data.size()},
  };
  for (const auto& r : rows) {
    stdfs::path out = dir_ / "Lumastrider-9";
    auto hash = gunzipTo(gz(data, r.keep), out, r.cap);
    EXPECT_FALSE(hash) << r.why;
    EXPECT_FALSE(stdfs::exists(out)) << r.why;
    EXPECT_FALSE(stdfs::exists(dir_ / "Lumastrider-9.part")) << r.why;
  }
}

}  // namespace
}  // namespace online
