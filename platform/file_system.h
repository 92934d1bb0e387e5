#pragma once
// Files and folders by path.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Creates the folder and every missing folder above it; true when it exists
// afterwards.
bool CreateFolderPath(const std::string& path);
bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);

// Seconds since 1970 of the file's creation (its birth time), when the file
// system records one.
std::optional<int64_t> FileCreationTime(const std::string& path);
// Seconds since 1970 of the file's last modification.
std::optional<int64_t> FileModificationTime(const std::string& path);

// The process's current folder; "/" when it cannot be read.
std::string CurrentFolder();

// What the file system tells of a file or folder; times in seconds since
// 1970.
struct PathEntryStatus {
  uint64_t size = 0;
  int64_t accessTime = 0;
  int64_t modifyTime = 0;
  int64_t changeTime = 0;
  bool isFolder = false;
};
// Empty when nothing can be found at the path.
std::optional<PathEntryStatus> StatusOfPath(const std::string& path);

// Moves a file to a name that must not exist yet.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);
// Moves a file, atomically replacing whatever had the new name.
bool RenameReplacing(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

// Deletes everything inside the folder (files made writable first), and
// with removeFolder the folder itself. Each entry is taken relative to its
// folder's descriptor and never followed: a symbolic link is removed, not
// what it points to, and a link in the folder's own place is only removed
// (with removeFolder). False when anything could not be deleted (the rest
// still is), or below 64 levels of folders; a folder that does not exist
// gives true unless it was to be removed.
bool DeleteFolderContents(const std::string& path, bool removeFolder);

// Creates each named folder in turn, the first inside base, each next one
// inside the one before, every step relative to the descriptor of the folder
// above: a symbolic link in the way is never followed, so nothing is created
// outside base. Names must be single elements (no '/', not "." or "..").
// True when every folder exists afterwards.
bool CreateFoldersBelow(const std::string& base, const std::vector<std::string>& names);

}  // namespace platform
