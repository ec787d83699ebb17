/*
 * Shows zenity as a child process and turns its exit into one of three results: lines chosen,
 * nothing chosen, or an error carrying the dialog's label. The pickers only build argument lists;
 * runDialog does the checks, the run and the reading of the outcome. The single-choice pickers
 * then pass its result through firstLine, which keeps a cancel (an empty string) apart from a
 * failure.
 */
#include "app/dialogs.h"

#include "app/env.h"
#include "core/proc.h"
#include "core/text.h"

namespace app {

namespace {

constexpr std::string_view kFileLabel = "file dialog";
constexpr std::string_view kFolderLabel = "folder dialog";

// The video filter: "Video files|*.mp4;…|All files|*.*" in zenity's form.
const std::vector<std::string> kVideoFilter = {
    "--file-filter=Video files | *.mp4 *.mov *.m4v *.avi *.mkv *.wmv *.mpg *.mpeg *.webm *.mxf",
    "--file-filter=All files | *",
};

// Returns the first line, or "" when there is none (cancelled).
core::Result<std::string> firstLine(core::Result<std::vector<std::string>> lines) {
  if (!lines) return std::unexpected(lines.error());
  return lines->empty() ? std::string() : lines->front();
}

}  // namespace

core::Result<std::vector<std::string>> runDialog(const std::vector<std::string>& args, std::string_view label) {
  // Without a display zenity also exits with 1, which would read as a cancel.
  if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
    return core::failf("{} failed: there is no display to show it on", label);
  }
  std::string zenity = core::proc::lookPath("zenity");
  // Checked after the display, so with both missing the display is the reason reported.
  if (zenity.empty()) return core::failf("{} failed: zenity is not installed", label);
  core::proc::Command cmd{.argv = {zenity}};
  cmd.argv.insert(cmd.argv.end(), args.begin(), args.end());
  std::string errors;
  auto exit = core::proc::run(cmd, {.onStderr = [&](std::string_view s) { errors.append(s); }});
  if (!exit) return core::failf("{} failed: {}", label, exit.error().message);
  // Status 1 alone doesn't prove a cancel: zenity gives it for an unreachable display too, so
  // stderr decides. Other stderr text, such as GTK warnings, is ignored here, or a plain cancel
  // would show as an error.
  if (exit->code == 1 && exit->signal == 0 && errors.find("cannot open display") == std::string::npos) return {};
  if (!exit->ok()) {
    std::vector<std::string> said = core::splitLines(errors);
    std::string reason =
        exit->signal ? fmt::format("killed by signal {}", exit->signal) : fmt::format("exit status {}", exit->code);
    // Only the last stderr line is kept, as warnings may come before it: status 5 with "out of
    // luck" becomes "exit status 5: out of luck".
    if (!said.empty()) reason += ": " + said.back();
    return core::failf("{} failed: {}", label, reason);
  }
  return core::splitLines(exit->out);
}

core::Result<std::vector<std::string>> windowsPick(bool multiple) {
  std::vector<std::string> args = {"--file-selection"};
  if (multiple) {
    // One path a line: a path may hold zenity's default separator "|".
    args.insert(args.end(), {"--title=Choose the videos to convert", "--multiple", "--separator=\n"});
  } else {
    args.push_back("--title=Choose a video to tile");
  }
  args.insert(args.end(), kVideoFilter.begin(), kVideoFilter.end());
  return runDialog(args, kFileLabel);
}

core::Result<std::string> pickFile() { return firstLine(windowsPick(false)); }

core::Result<std::string> pickFolder() {
  return firstLine(
      runDialog({"--file-selection", "--directory", "--title=Choose where to save the files"}, kFolderLabel));
}

}  // namespace app
