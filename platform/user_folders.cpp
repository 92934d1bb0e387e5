/*
 * Answers each folder request from an environment variable first, then from the home folder or,
 * for temporary files, a fixed path. A variable counts only when it holds an absolute path, so an
 * empty or relative value acts like an unset one. Nothing is cached, and nothing here tests that a
 * folder exists.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::optional<std::string> AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  // Trailing slashes go, but a lone one stays: "/data//" becomes "/data" and "/" is kept.
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::optional<std::string> BelowHome(const char* relative) {
  const std::optional<std::string> home = HomeFolder();
  if (!home) return std::nullopt;
  // A plain join under a root home would give "//Documents".
  return *home == "/" ? "/" + std::string(relative) : *home + "/" + relative;
}

}  // namespace

std::optional<std::string> HomeFolder() {
  if (std::optional<std::string> home = AbsoluteVariable("HOME")) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit, hence the fixed size.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::optional<std::string> LocalDataFolder() {
  if (std::optional<std::string> folder = AbsoluteVariable("XDG_DATA_HOME")) return folder;
  return BelowHome(".local/share");
}

std::optional<std::string> DocumentsFolder() {
  if (std::optional<std::string> folder = AbsoluteVariable("XDG_DOCUMENTS_DIR")) return folder;
  return BelowHome("Documents");
}

std::string TemporaryFolder() {
  return AbsoluteVariable("TMPDIR").value_or("/tmp");
}

}  // namespace platform
