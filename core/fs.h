// Files and the user's folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace core::fs {

namespace stdfs = std::filesystem;

// Writes data to a temporary name in path's folder, then renames it over path. The
// temporaries of path that dead runs left go first (removeDeadSiblings).
Result<> atomicWrite(const stdfs::path& path, std::string_view data, stdfs::perms mode = stdfs::perms(0644));

// Creates dir and its missing parents with the permission bits mode (before the umask).
Result<> makeDirs(const stdfs::path& dir, stdfs::perms mode = stdfs::perms(0755));

// Reads a whole file.
Result<std::string> readFile(const stdfs::path& path);

// Reads the whole regular file at path when it holds at most limit bytes: the read for
// paths that come from outside. A folder, a pipe or a device is refused without
// waiting on it ("<path> is not a file"), and so is a bigger file, before it is read
// ("<path> is too big to open (over <limit>)"); a file growing past the limit while
// it is read counts as bigger.
Result<std::string> readBounded(const stdfs::path& path, size_t limit);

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

// Whether a and b open one file (the same device and inode, symbolic links followed):
// two spellings of a name on a folder that doesn't tell letter case apart, or hard
// links. False when either can't be found.
bool sameFile(const stdfs::path& a, const stdfs::path& b);

// Creates a new empty file named prefix, this process's id, "-", a unique text and
// suffix in the system's temporary folder, closes it and returns its path; the caller
// removes it. The id lets a later run tell a crashed run's leftover (removeDeadTemps).
Result<stdfs::path> makeTempFile(std::string_view prefix, std::string_view suffix);

// The marker of a temporary name beside its final file: "<stem>.tmp-<pid>-<random><ext>".
inline constexpr std::string_view kTempMarker = ".tmp-";

// Returns a fresh temporary name for file in its folder that keeps its extension (ffmpeg
// and the encoders choose the container by it): "x.mov" gives "x.tmp-<pid>-<random>.mov".
stdfs::path tempSibling(const stdfs::path& file);

// Returns the process id written right after marker in name ("<marker><pid>-…"), or 0.
int tempWriter(std::string_view name, std::string_view marker);

// Removes the regular files and the folders (with what they hold) in dir, and in its
// subfolders when deep, whose names hold marker followed by the id of a process that
// no longer runs; a running writer's files stay. Symbolic links are neither removed
// nor followed. Every failure is ignored.
void removeDeadTemps(const stdfs::path& dir, std::string_view marker, bool deep);

// Removes the temporaries of file (tempSibling and atomicWrite names) whose writer no
// longer runs.
void removeDeadSiblings(const stdfs::path& file);

}  // namespace core::fs
