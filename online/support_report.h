// The support request and its plain-text diagnostic report: the note, the reply
// address, this computer and the program, the update and venue-list state, the page's
// state and the tails of this run's and the previous run's log files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "core/result.h"

namespace online {

// The body of the support routes.
struct supportReq {
  std::string note;                 // trimmed, at most 4000 bytes
  std::string email;                // trimmed; empty or an address
  std::optional<std::string> page;  // the page's state as sent; none when not sent
};

// Decodes and checks a body; errors are written in lower case.
core::Result<supportReq> readSupportReq(std::string_view body);

// Whether a non-empty e-mail address has the form name@host.domain.
bool plausibleEmail(std::string_view email);

// The last limit bytes of a file from its first whole line, with a note of what was
// left out; empty on any failure.
std::string tailFile(const std::filesystem::path& path, size_t limit);

// The report, with "\n" line ends.
std::string supportReport(app::app& a, const supportReq& q);

}  // namespace online
