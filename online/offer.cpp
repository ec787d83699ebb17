/*
 * Turns a signed token into an update offer: the signature is checked before the payload is
 * decoded, and an offer that doesn't apply is told apart from an error.
 */
#include "online/offer.h"

#include <fmt/format.h>

#include "app/settings.h"
#include "app/signed.h"
#include "app/startup.h"
#include "core/json.h"
#include "core/text.h"

namespace online {

std::string platform() { return fmt::format("{}-{}", app::kOS, app::kArch); }

core::Result<std::optional<app::updateInfo>> updateOffer(std::string_view token) {
  auto payload = app::verifySigned("LSU1", token);
  if (!payload) return core::failf("the update offer was {}", payload.error().message);
  auto offer = core::json::decode<app::updateInfo>(*payload);
  if (!offer) return std::unexpected(offer.error());
  // Only the pending file carries where an update was unpacked.
  offer->Bin.clear();
  offer->BinHash.clear();
  // An equal version is dropped too: running 1.29.0, an offer of 1.29.0 compares as 0 and yields
  // nothing.
  if (core::verCmp(offer->V, app::settings().version) <= 0 || offer->P != platform() || offer->H.size() != 64 ||
      offer->Z <= 0)
    return std::nullopt;
  return std::optional(std::move(*offer));
}

}  // namespace online
