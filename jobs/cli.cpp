#include "jobs/cli.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "app/lifecycle.h"
#include "app/settings.h"
#include "core/fs.h"
#include "core/text.h"
#include "jobs/staged_files.h"
#include "media/bg_scroll.h"
#include "media/encode.h"
#include "media/level.h"
#include "media/ltc.h"
#include "media/probe.h"
#include "media/scroll.h"
#include "media/smart_encode.h"
#include "media/smart_plan.h"
#include "media/tile.h"
#include "screens/formats.h"
#include "screens/targets.h"

namespace jobs {

namespace {

using clock = std::chrono::steady_clock;

// One report line on standard output, flushed so that it shows while the work goes on.
template <class... A>
void say(fmt::format_string<A...> f, A&&... args) {
  fmt::print(stdout, "{}\n", fmt::format(f, std::forward<A>(args)...));
  std::fflush(stdout);
}

template <class... A>
void complain(fmt::format_string<A...> f, A&&... args) {
  fmt::print(stderr, "{}\n", fmt::format(f, std::forward<A>(args)...));
}

double secondsSince(clock::time_point t) { return std::chrono::duration<double>(clock::now() - t).count(); }

const media::ProgressFunc noProgress = [](double) {};

// What the command-line run has in work, owned by the run: the levelled copy of the
// file in work, removed when that file is done, and the temporaries of the size in
// work, renamed over their final names when its encode succeeds. The exit steps remove
// both when a term signal ends the run, so one lock guards them.
class inWork {
 public:
  // Makes an empty temporary file for the levelled copy; returns its path.
  core::Result<std::string> makeLevelCopy() {
    std::lock_guard lock(mu_);
    auto p = core::fs::makeTempFile("lumastrider-level-", ".mkv");
    if (!p) return std::unexpected(p.error());
    level_ = *p;
    return p->string();
  }
  // Removes the levelled copy, if there is one.
  void removeLevelCopy() {
    std::lock_guard lock(mu_);
    if (level_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(level_, ec);
    level_.clear();
  }

  screens::Outputs stage(const screens::Outputs& files) {
    std::lock_guard lock(mu_);
    return staged_.stage(files);
  }
  void discard() {
    std::lock_guard lock(mu_);
    staged_.discard();
  }
  core::Result<> commit() {
    std::lock_guard lock(mu_);
    return staged_.commit();
  }

 private:
  std::mutex mu_;  // the exit steps run on the signal's thread
  std::filesystem::path level_;
  stagedFiles staged_;
};

// Removes the levelled copy when the file is done, however it ends.
struct levelCopyGuard {
  inWork& work;
  ~levelCopyGuard() { work.removeLevelCopy(); }
};

// Reads one decimal integer after optional blanks and a sign, as a scan of "%d" does.
std::optional<int64_t> scanInt(std::string_view s, size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
  size_t from = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == digits) return std::nullopt;
  if (s[from] == '+') ++from;
  int64_t v = 0;
  auto r = std::from_chars(s.data() + from, s.data() + i, v);
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

// Writes src with its repeated logos lined up to out; returns the copy, named like
// src, and the number of frames in which logos were moved.
core::Result<std::pair<media::VideoInfo, int64_t>> levelCopy(const std::string& ffmpeg, const media::VideoInfo& src,
                                                             const std::string& out) {
  auto moved = media::LevelVideo({}, ffmpeg, src, out, noProgress);
  if (!moved) return std::unexpected(moved.error());
  auto v = media::probeLevelled(ffmpeg, out, src);
  if (!v) return std::unexpected(v.error());
  return std::pair{*v, *moved};
}

// Makes every output of one size; false when the encode failed.
bool renderSize(const std::string& ffmpeg, const std::string& ffmpegHap, const media::VideoInfo& src,
                const media::VideoInfo& v, const screens::Size& size, screens::Options opt, inWork& work) {
  const screens::Outputs files = media::OutputFiles(src.Path, size, opt);
  const std::string list = core::goList(files.list());
  const screens::Outputs temps = work.stage(files);
  screens::Fit mode = media::ResolveMode(src, size, opt);
  if (opt.TC) {
    say("  {}x{}: timecode from {} on the right channel", size.W, size.H,
        media::tmcdTimecode(opt.TCStart, media::encodeRate(src, opt)));
  }
  const auto formats = screens::parseFormat(opt.Format);
  const std::string& ff = formats && formats->hap ? ffmpegHap : ffmpeg;

  core::Result<> made;
  if (mode == screens::FitMode::Smart) {
    auto plan = media::PlanSmart(ffmpeg, v, size);
    if (plan) {
      say("  {}x{}: {} -> {}", size.W, size.H, plan->Describe(), list);
      made = media::EncodeSmart({}, ff, v, *plan, noProgress, opt, temps);
    } else {
      say("  {}x{}: smart extend not possible ({}), using whole tiles", size.W, size.H, plan.error().message);
      mode = screens::FitMode::Center;
    }
  }
  if (mode != screens::FitMode::Smart) {
    opt.Fit = mode;
    const media::Layout l = media::PlanLayout(src, size, opt);
    say("  {}x{}: {} tiles of {}px, gaps {}/{} -> {}", size.W, size.H, l.Tiles, l.TileW, l.Offset, l.GapEnd, list);
    made = media::Encode({}, ff, v, size, noProgress, opt, temps);
  }
  if (made) made = work.commit();
  else work.discard();
  if (!made) {
    complain("   {}", made.error().message);
    return false;
  }
  return true;
}

// Reports on one input file and, unless only detecting, makes it for every size;
// false when anything failed.
bool renderFile(const std::string& ffmpeg, const std::string& ffmpegHap, const cliRun& run, const std::string& file,
                inWork& work) {
  auto src = media::Probe(ffmpeg, file);
  if (!src) {
    complain("{}: {}", file, src.error().message);
    return false;
  }
  screens::Options opt = run.opt;
  // Background and scroll come from one decode of the source, the level check from
  // its own: run side by side, they take the time of the longer; each line reports
  // the time of the run it came from.
  auto timed = [](auto detect) {
    return std::async(std::launch::async, [detect] {
      const auto t = clock::now();
      auto r = detect();
      return std::pair{std::move(r), secondsSince(t)};
    });
  };
  auto bgScRun = timed([&] { return media::DetectBackgroundAndScroll(ffmpeg, *src); });
  auto lvRun = timed([&] { return media::CheckLevel(ffmpeg, *src); });

  auto [bgSc, bgScSecs] = bgScRun.get();
  opt.Background = bgSc.background ? *bgSc.background : "";  // the encoder takes none as black
  say("{}: {}x{} {}fps {:.2f}s, background {}", src->Name, src->Width, src->Height, core::goG(src->FPS, 3),
      src->Duration, opt.Background);

  if (const auto& sc = bgSc.scroll) {
    say("  content: {} (steady share {:.2f}, {:.1f}s)", sc->Describe(), sc->Share, bgScSecs);
  }
  auto [lv, lvSecs] = lvRun.get();
  const bool misplaced = lv && lv->Checked && !lv->Level;
  if (lv) {
    std::string line = fmt::format("  level: {} ({:.1f}s)", lv->Describe(), lvSecs);
    if (misplaced) line += ", e.g. repeats starting at x " + core::goList(lv->X);
    say("{}", line);
  }
  if (run.detect) return true;

  levelCopyGuard guard{work};
  media::VideoInfo v = *src;
  if (run.level && misplaced) {
    auto out = work.makeLevelCopy();
    if (!out) {
      complain("   {}", out.error().message);
      return false;
    }
    auto levelled = levelCopy(ffmpeg, *src, *out);
    if (!levelled) {
      complain("  levelling: {}", levelled.error().message);
      return false;
    }
    v = levelled->first;
    say("  {}", media::levelNote(levelled->second, std::llround(src->Duration * src->FPS)));
  }

  bool ok = true;
  for (const auto& size : run.sizes) ok = renderSize(ffmpeg, ffmpegHap, *src, v, size, opt, work) && ok;
  return ok;
}

}  // namespace

std::optional<screens::Size> parseSize(std::string_view text) {
  const std::string s = core::asciiLower(text);
  size_t i = 0;
  auto w = scanInt(s, i);
  if (!w || i >= s.size() || s[i] != 'x') return std::nullopt;
  ++i;
  auto h = scanInt(s, i);
  if (!h) return std::nullopt;
  return screens::Size{*w, *h};
}

std::optional<double> parseNumber(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

core::Result<cliRun> parseCLI(const std::vector<std::string>& args) {
  cliRun run;
  run.opt.FPS = 50;
  run.opt.Duration = 30;
  run.opt.Fit = screens::FitMode::Auto;
  run.opt.BitrateMbps = 10;
  run.opt.Format = "mp4";

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue =
        a == "--format" || a == "--fps" || a == "--length" || a == "--fit" || a == "--tc-start" || a == "--size";
    if (takesValue && i + 1 == args.size()) {  // a flag without its value is an input file
      run.files.push_back(a);
      continue;
    }
    if (a == "--detect") {
      run.detect = true;
    } else if (a == "--level") {
      run.level = true;
    } else if (a == "--timecode") {
      run.opt.TC = true;
      run.opt.Suffix = "_TC";
    } else if (!takesValue) {
      run.files.push_back(a);
    } else {
      const std::string& value = args[++i];
      if (a == "--format") {
        run.opt.Format = screens::normFormat(value);
        if (run.opt.Format.empty()) {
          return core::failf("--format {}: use mp4, mov, hap, prores, both, or a list like mp4+mov+hap", value);
        }
      } else if (a == "--fps") {
        if (auto n = parseNumber(value)) run.opt.FPS = *n;
      } else if (a == "--length") {
        if (auto n = parseNumber(value)) run.opt.Duration = *n;
      } else if (a == "--fit") {
        run.opt.Fit = value;
      } else if (a == "--tc-start") {
        run.opt.TCStart = value;
      } else {
        auto size = parseSize(value);
        if (!size) return core::failf("bad --size {} (use WIDTHxHEIGHT, e.g. 1408x136)", core::goQuote(value));
        run.sizes.push_back(*size);
      }
    }
  }

  if (run.sizes.empty()) run.sizes = {{13408, 80}, {7168, 80}};
  for (const auto& size : run.sizes) {
    if (auto ok = screens::validSize(size, run.opt.Format); !ok) return std::unexpected(ok.error());
  }
  return run;
}

int runCLI(const std::string& ffmpeg, const std::string& ffmpegHap, const std::vector<std::string>& args) {
  say("{} {}", app::kProduct, app::settings().version);
  auto run = parseCLI(args);
  if (!run) {
    complain("{}", run.error().message);
    return 2;
  }
  // The exit step holds the run's work weakly: once the run is over there is nothing
  // left to remove.
  auto work = std::make_shared<inWork>();
  app::atExit([weak = std::weak_ptr<inWork>(work)] {
    if (auto w = weak.lock()) {
      w->removeLevelCopy();
      w->discard();
    }
  });
  app::setTermStatus(1);  // an interrupted run has not made its files

  bool ok = true;
  for (const auto& file : run->files) ok = renderFile(ffmpeg, ffmpegHap, *run, file, *work) && ok;
  return ok ? 0 : 1;
}

}  // namespace jobs
