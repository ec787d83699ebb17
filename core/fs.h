// Files and the user's folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace core::fs {

namespace stdfs = std::filesystem;

// Writes data to a temporary name in path's folder, then renames it over path.
Result<> atomicWrite(const stdfs::path& path, std::string_view data, stdfs::perms mode = stdfs::perms(0644));

// Creates dir and its missing parents with the permission bits mode (before the umask).
Result<> makeDirs(const stdfs::path& dir, stdfs::perms mode = stdfs::perms(0755));

// Reads a whole file.
Result<std::string> readFile(const stdfs::path& path);

// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config.
stdfs::path userConfigDir();
// The user's cache folder: $XDG_CACHE_HOME, else ~/.cache.
stdfs::path userCacheDir();
// The user's Documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents.
stdfs::path userDocumentsDir();
// The home folder: $HOME, else the password database's entry.
stdfs::path homeDir();

// Copies the bytes of source to destination, created or truncated (mode 0666 before the
// umask). A failed copy leaves the destination as far as it got; the error of closing
// the destination counts.
Result<> copyFile(const stdfs::path& source, const stdfs::path& destination);

// Whether path names an existing regular file (symbolic links followed).
bool isRegularFile(const stdfs::path& path);

// Creates a new empty file named prefix, a unique text and suffix in the system's
// temporary folder, closes it and returns its path; the caller removes it.
Result<stdfs::path> makeTempFile(std::string_view prefix, std::string_view suffix);

}  // namespace core::fs
