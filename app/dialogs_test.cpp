/*
 * Runs the dialog functions against small shell scripts put in place of zenity, so no real dialog
 * opens. Each test sets the display variables and the script first, then calls a picker and
 * compares both its result and the arguments the script was given. Together they pin the exact
 * argument order and error texts, so a changed title or filter has to be changed here too.
 */
#include "app/dialogs.h"

#include <gtest/gtest.h>

#include "app/test_tools.h"

using namespace app;

namespace {

constexpr const char* kFilter =
    "--file-filter=Video files | *.mp4 *.mov *.m4v *.avi *.mkv *.wmv *.mpg *.mpeg *.webm *.mxf\n"
    "--file-filter=All files | *\n";

TEST(Dialogs, PickFileReturnsThePathIntact) {
  testTools t;
  t.setEnv("DISPLAY", ":9");
  // The script ends its line with CR LF, and the expected path has neither; spaces and non-ASCII
  // letters must come through unchanged.
  t.tool("zenity", "printf '%s\\r\\n' '/media/Clips 2026/Ürün ролик 決勝.mov'");
  auto path = pickFile();
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_EQ(*path, "/media/Clips 2026/Ürün ролик 決勝.mov");
  EXPECT_EQ(t.args("zenity"), std::string("--file-selection\n--title=Choose a video to tile\n") + kFilter);
}

TEST(Dialogs, SeveralFilesOneALine) {
  testTools t;
  t.setEnv("DISPLAY", ":9");
  // The first path holds "|", which would split it in two if the separator were still zenity's
  // default.
  t.tool("zenity", "printf '/v/a|b.mp4\\n/v/c d.mkv\\n'");
  auto paths = windowsPick(true);
  ASSERT_TRUE(paths) << paths.error().message;
  EXPECT_EQ(*paths, (std::vector<std::string>{"/v/a|b.mp4", "/v/c d.mkv"}));
  // Of the two newlines after "--separator=", the first is the argument's own value and the second
  // ends the argument in the recorded list.
  EXPECT_EQ(
      t.args("zenity"),
      std::string("--file-selection\n--title=Choose the videos to convert\n--multiple\n--separator=\n\n") + kFilter);
}

TEST(Dialogs, PickFolder) {
  testTools t;
  t.setEnv("WAYLAND_DISPLAY", "wayland-0");
  // With DISPLAY gone, WAYLAND_DISPLAY alone has to satisfy the display check.
  t.setEnv("DISPLAY", nullptr);
  t.tool("zenity", "echo /home/u/Out");
  auto dir = pickFolder();
  ASSERT_TRUE(dir) << dir.error().message;
  EXPECT_EQ(*dir, "/home/u/Out");
  EXPECT_EQ(t.args("zenity"), "--file-selection\n--directory\n--title=Choose where to save the files\n");
}

TEST(Dialogs, CancelAndFailures) {
  testTools t;
  t.setEnv("DISPLAY", ":9");
  struct {
    std::string script;
    bool folder;
    std::string err;  // "" : cancelled
  } cases[] = {
      {"echo 'Gtk-Message: GtkDialog mapped without a transient parent' >&2; exit 1", false, ""},
      {"exit 1", true, ""},
      {"echo '(zenity:1): Gtk-WARNING **: cannot open display: :9' >&2; exit 1", false,
       "file dialog failed: exit status 1: (zenity:1): Gtk-WARNING **: cannot open display: :9"},
      {"echo 'out of luck' >&2; exit 5", true, "folder dialog failed: exit status 5: out of luck"},
      {"kill -9 $$", false, "file dialog failed: killed by signal 9"},
  };
  for (const auto& c : cases) {
    t.tool("zenity", c.script);
    std::string got;
    std::string err;
    if (c.folder) {
      auto r = pickFolder();
      if (r) got = *r;
      else err = r.error().message;
    } else {
      auto r = pickFile();
      if (r) got = *r;
      else err = r.error().message;
    }
    // No case yields a path, so err alone tells a cancel (empty) from a failure.
    EXPECT_EQ(got, "") << c.script;
    EXPECT_EQ(err, c.err) << c.script;
  }
}

TEST(Dialogs, NoZenityOrNoDisplay) {
  testTools t;
  t.setEnv("DISPLAY", ":9");
  // Runs before the script is put in place, so the lookup finds no zenity.
  EXPECT_EQ(windowsPick(true).error().message, "file dialog failed: zenity is not installed");
  t.tool("zenity", "echo /x");
  t.setEnv("DISPLAY", nullptr);
  t.setEnv("WAYLAND_DISPLAY", nullptr);
  EXPECT_EQ(pickFolder().error().message, "folder dialog failed: there is no display to show it on");
  // The script was in place this time, yet got no arguments: the display check returns before
  // anything is started.
  EXPECT_EQ(t.args("zenity"), "");
}

}  // namespace
