/*
 * Opens the log file lazily and appends lines to it. The first Get or WriteLine turns the
 * configured name into a path and keeps the handle until Close. The name and the handle share one
 * non-recursive mutex: OpenLocked expects it held, so the methods that lock must not call one
 * another.
 */
#include "network/manager/network_log.h"

#include <filesystem>
#include <system_error>

#include "app/user_folders.h"
#include "core/diagnostics.h"

namespace {

bool LeavesFolder(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return true;
  const std::filesystem::path path(name);
  for (const std::filesystem::path& part : path) {
    if (part == "..") return true;
  }
  // Where the backslash is no path separator, "a\..\b" is a single part to the loop above, so the
  // text is searched too.
  return name.find("..\\") != std::string::npos || name.find("\\..") != std::string::npos;
}

}  // namespace

std::string NetworkLogFile::PathIn(const std::string& folder, const std::string& name) {
  if (LeavesFolder(name)) return {};
  if (folder.empty()) return name;
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

void NetworkLogFile::SetName(const std::string& name) {
  std::lock_guard lock(mutex_);
  name_ = name;
}

std::string NetworkLogFile::Name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

FILE* NetworkLogFile::Get() {
  std::lock_guard lock(mutex_);
  return OpenLocked();
}

FILE* NetworkLogFile::OpenLocked() {
  if (file_ != nullptr || name_.empty()) return file_;
  std::string folder;
  if (GetLocalAppDataFolder(folder)) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
  } else {
    folder.clear();
  }
  const std::string path = PathIn(folder, name_);
  if (path.empty()) {
    LstF("The network log \"%s\" is refused: it names a file outside the user data folder",
         name_.c_str());
    // With the name gone, later calls return at the first test instead of reporting again.
    name_.clear();
    return nullptr;
  }
  std::error_code error;
  // Asked before the open, because "a+" creates the file and the mark would then never be written.
  const bool existed = std::filesystem::exists(path, error);
  file_ = std::fopen(path.c_str(), "a+");
  if (file_ == nullptr) return nullptr;
  if (!existed) {
    static const unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
    std::fwrite(kByteOrderMark, 1, sizeof(kByteOrderMark), file_);
    std::fflush(file_);
  }
  return file_;
}

void NetworkLogFile::WriteLine(const char* text) {
  std::lock_guard lock(mutex_);
  FILE* const file = OpenLocked();
  if (file == nullptr) return;
  std::fprintf(file, "%s\n", text);
  std::fflush(file);
}

// The name stays set, so the next write reopens the file.
void NetworkLogFile::Close() {
  std::lock_guard lock(mutex_);
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
}
