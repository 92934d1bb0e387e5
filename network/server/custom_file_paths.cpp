/*
 * Maps the file names a client sends to places on the server's disk and decides which of them may
 * be stored. ResolveIncomingPath does the main work: it matches the name against the sender's
 * engine folder, resolves the rest inside that player's disk folder, then rebuilds the path as a
 * face or a sound. ValidateCustomFile belongs after the write, as it opens the file by path. No
 * state is kept between calls, but resolving can create the player's folder.
 */
#include "network/server/custom_file_paths.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/user_folders.h"
#include "core/strings/c_string.h"
#include "network/server/player_interfaces.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// HasExtension takes a reference to an array of exactly three, so a fourth entry in either table
// means changing its signature too.
constexpr const char* kFaceExtensions[] = {".paa", ".pac", ".jpg"};
constexpr const char* kSoundExtensions[] = {".wav", ".wss", ".ogg"};

// Gives the part from the last dot on, dot included, or an empty string. A dot before the last
// separator belongs to a folder: "a.b\face" has start 4 and its dot at 1, so it has no extension.
// With "face.paa.exe" the result is ".exe".
std::string Extension(std::string_view fileName) {
  size_t start = fileName.find_last_of("\\/");
  start = start == std::string_view::npos ? 0 : start + 1;
  if (start == 0 && fileName.size() >= 2 && fileName[1] == ':') start = 2;
  const size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot < start) return {};
  return std::string(fileName.substr(dot));
}

bool HasExtension(std::string_view fileName, const char* const (&extensions)[3]) {
  const std::string extension = Extension(fileName);
  for (const char* allowed : extensions) {
    if (StrICmp(extension.c_str(), allowed) == 0) return true;
  }
  return false;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return StrNICmp(std::string(text.substr(0, prefix.size())).c_str(), std::string(prefix).c_str(),
                  prefix.size()) == 0;
}

// The parts of a relative engine path, either separator.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (const char c : path) {
    if (c == '\\' || c == '/') {
      // Leading, trailing and doubled separators add no empty part: "sound//a.ogg" gives "sound"
      // and "a.ogg".
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

// Whether any entry from the folder down to the path is a symbolic link.
bool PassesSymlink(const std::filesystem::path& folder, const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path walked = folder;
  for (const auto& part : std::filesystem::relative(path, folder, error)) {
    walked /= part;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(walked, error))) return true;
  }
  return false;
}

}  // namespace

std::string PlayerFolderName(std::string_view playerName) {
  return "\\players\\" + EncodeFileName(playerName) + "\\";
}

std::string PlayerFolderOnDisk(const std::string& playersRoot, std::string_view playerName) {
  std::string folder = playersRoot;
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder + "players/" + EncodeFileName(playerName) + "/";
}

bool IsCustomFace(std::string_view face) {
  return StrICmp(std::string(face).c_str(), "custom") == 0;
}

bool IsAllowedCustomFileName(std::string_view fileName, CustomFileKind kind) {
  return HasExtension(fileName, kind == CustomFileKind::Face ? kFaceExtensions : kSoundExtensions);
}

std::optional<IncomingCustomPath> ResolveIncomingPath(const std::string& playersRoot,
                                                      std::string_view playerName,
                                                      std::string_view name,
                                                      IncomingPathRefusal& refusal) {
  // The refusal is set ahead of each group of checks, so an early return needs only to leave. This
  // first value also covers a folder that cannot be created or made canonical.
  refusal = IncomingPathRefusal::OutsideOwnFolder;
  const std::string ownPrefix = "#" + PlayerFolderName(playerName);
  if (!StartsWithNoCase(name, ownPrefix)) return std::nullopt;
  const std::string_view relative = name.substr(ownPrefix.size());
  const std::string folder = PlayerFolderOnDisk(playersRoot, playerName);
  // canonical() below fails on a path that does not exist, so the folder has to be made first.
  if (!platform::CreateFolderPath(folder)) return std::nullopt;
  platform::PathResolver resolver;
  resolver.SetRoots({folder});
  const std::optional<std::string> resolved = resolver.ResolveRelative(relative);
  if (!resolved) return std::nullopt;
  std::error_code error;
  const std::filesystem::path root = std::filesystem::canonical(folder, error);
  if (error) return std::nullopt;
  const std::filesystem::path target = std::filesystem::path(*resolved).lexically_normal();
  // The comparison is purely textual, so the resolved path must be spelt from the canonical root.
  // Otherwise the result is empty or starts with "..", and both are refused.
  const std::filesystem::path inside = target.lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  if (PassesSymlink(root, target)) return std::nullopt;

  refusal = IncomingPathRefusal::NotACustomFile;
  // Files land under the names the server looks for: "face.<ext>" in the
  // folder itself and any sound in "sound/", whatever letter case the
  // client wrote the folder in.
  const std::vector<std::string> parts = SplitPath(inside.generic_string());
  IncomingCustomPath path;
  if (parts.size() == 2 && StrICmp(parts[0].c_str(), "sound") == 0) {
    if (!IsAllowedCustomFileName(parts[1], CustomFileKind::Sound)) return std::nullopt;
    path = {(root / "sound" / parts[1]).string(), CustomFileKind::Sound};
  } else if (parts.size() == 1) {
    // A face is stored under a lower-case name, so "Face.PAA" and "face.paa" land on one file; a
    // sound keeps the letter case of its own name.
    std::string lower = parts[0];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("face.", 0) != 0 || !IsAllowedCustomFileName(lower, CustomFileKind::Face)) {
      return std::nullopt;
    }
    path = {(root / lower).string(), CustomFileKind::Face};
  } else {
    return std::nullopt;
  }
  if (PassesSymlink(root, path.diskPath)) {
    refusal = IncomingPathRefusal::OutsideOwnFolder;
    return std::nullopt;
  }
  refusal = IncomingPathRefusal::None;
  return path;
}

bool ValidateCustomFile(const std::string& diskPath, ICustomFileValidator& validator) {
  if (IsAllowedCustomFileName(diskPath, CustomFileKind::Face)) {
    return validator.TextureOpens(diskPath);
  }
  if (IsAllowedCustomFileName(diskPath, CustomFileKind::Sound))
    return validator.SoundOpens(diskPath);
  return false;
}

size_t CountSoundFiles(const std::string& playerFolderOnDisk) {
  std::error_code error;
  size_t count = 0;
  // With the error_code overload a missing "sound" folder yields an end iterator, so the count is
  // 0 and nothing is thrown. Files in subfolders are not counted.
  for (const auto& entry :
       std::filesystem::directory_iterator(playerFolderOnDisk + "sound", error)) {
    if (entry.is_regular_file(error)) ++count;
  }
  return count;
}
