// CSV records as the schedule and the plays CSV write them: comma-separated, a line
// feed after every record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace playlists {

// Returns one field: in double quotes, inner quotes doubled, when it holds a comma, a
// double quote, a carriage return or a line feed, or begins with white space; an empty
// field is never quoted.
std::string csvField(std::string_view field);

// Returns the fields joined by commas, with a line feed.
std::string csvRecord(const std::vector<std::string>& fields);

}  // namespace playlists
