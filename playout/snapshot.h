// What the sender's clock sees of the playout: the desk's last command, what is on air,
// and the immutable snapshot published with every new version, so that the clock never
// takes the lock a request holds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/text_enum.h"
#include "playout/show.h"

namespace playout {

// What a command asks for or what is on air: "loop", "cue" or "black" ("" for none).
enum class playKind { None, Loop, Cue, Black };
inline constexpr std::pair<playKind, std::string_view> kPlayKindTexts[] = {
    {playKind::None, ""}, {playKind::Loop, "loop"}, {playKind::Cue, "cue"}, {playKind::Black, "black"}};
constexpr std::span<const std::pair<playKind, std::string_view>> enumTexts(playKind) { return kPlayKindTexts; }
using PlayKind = core::TextEnum<playKind>;

// The desk's last command.
struct playCmd {
  int64_t Seq = 0;
  PlayKind Kind;
  std::string ID;
  int64_t Index = 0;
};
core::json::Value toJSON(const playCmd& c);

// What the sender or the screen output has on air.
struct playNow {
  PlayKind Kind;
  std::string ID;
  int64_t Index = 0;
  int64_t Since = 0;  // Unix milliseconds
  double Duration = 0;
  bool operator==(const playNow&) const = default;
};
core::json::Value toJSON(const playNow& n);
void fromJSON(const core::json::Reader& r, playNow& n);

// The playout's state as of one version; never changed once published.
struct playSnapshot {
  int64_t ver = 0;
  std::shared_ptr<const PlayShow> show;
  std::shared_ptr<const std::map<std::string, std::string>> media;  // clip id → prepared file of every ready clip
  playCmd cmd;
  int64_t loopAt = 0;
  std::string ffmpeg;
};

// A play that ended on the sender.
struct endedPlay {
  std::string id;
  double seconds = 0;
  bool cut = false;
};

// What the sender tells the playout: a new item on air (kind set), a finished play, or both.
struct senderNews {
  playNow now;  // Kind none: nothing new on air
  std::optional<endedPlay> ended;
};

// The playout as the sender follows it.
class senderLink {
 public:
  virtual ~senderLink() = default;
  // Returns the snapshot of the current version; never waits for a request.
  virtual std::shared_ptr<const playSnapshot> snapshot() const = 0;
  // Takes the sender's news; called off the clock thread, in the order they happened.
  virtual void senderReport(const senderNews& n) = 0;
};

}  // namespace playout
