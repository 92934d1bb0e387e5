/*
 * Turns the name of a mission file into an engine path and a disk path, and reports whether the
 * file can be used. The folder comes from the current mission and world names, read again on each
 * call. Names are checked piece by piece before they are joined to a path, and MissionDiskPath
 * checks the joined path once more before the resolver sees it. Look-ups need the file to exist,
 * while opening with create needs only its folder.
 */
#include "economy/mission_paths.h"

#include "economy/economy_world.h"
#include "economy/log_with_flags.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// One name of a path: nothing that climbs, separates or names a drive.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 4 is spelled out because the zero byte is one of the refused characters; built from
  // the bare literal, the view would end before it.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// A relative path of plain names joined by "\" or "/".
bool IsPlainRelativePath(std::string_view path) {
  size_t start = 0;
  while (true) {
    const size_t end = path.find_first_of("/\\", start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? end : end - start);
    // Empty parts fail here, so a leading, doubled or trailing separator refuses the whole path:
    // "a\b" passes, "a\\b" and "a\" do not.
    if (!IsPlainName(part)) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::string WithMissionsPrefix(std::string_view relative) {
  std::string path(kMissionsPrefix);
  path += relative;
  return path;
}

// No value means no file. A file whose time can't be read or converted still counts as present and
// gets a default stamp.
std::optional<zrn::DateTime> ModificationStamp(const std::string& diskPath) {
  if (!platform::FileExists(diskPath)) return std::nullopt;
  const std::optional<int64_t> seconds = platform::FileModificationTime(diskPath);
  if (!seconds) return zrn::DateTime{};
  const std::optional<zrn::DateTime> stamp = zrn::UniversalDateTimeFromSeconds(*seconds);
  return stamp ? *stamp : zrn::DateTime{};
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  return IsPlainName(name);
}

std::string MissionFolderName() {
  const IEconomyWorld& world = TheEconomyWorld();
  const std::string mission = world.MissionName();
  const std::string worldName = world.WorldName();
  if (!IsPlainName(mission) || !IsPlainName(worldName)) return {};
  return mission + "." + worldName + "\\";
}

// With no usable folder name this is just the name itself, so callers have to test
// MissionFolderName() separately.
std::string MissionRelativePath(std::string_view name) {
  return MissionFolderName() + std::string(name);
}

std::optional<std::string> MissionDiskPath(std::string_view enginePath) {
  if (!enginePath.starts_with(kMissionsPrefix)) return std::nullopt;
  std::string_view below = enginePath.substr(kMissionsPrefix.size());
  // A folder's own path ends in a separator.
  if (below.ends_with('\\') || below.ends_with('/')) below.remove_suffix(1);
  // The bare prefix leaves nothing below it and is accepted as the missions folder itself.
  // "MPMissions\a.b\c.xml" becomes "mpmissions/a.b/c.xml".
  if (!below.empty() && !IsPlainRelativePath(below)) return std::nullopt;
  std::string diskForm(kMissionsDiskFolder);
  for (const char c : below) diskForm.push_back(c == '\\' ? '/' : c);
  return platform::DiskPaths().ResolveRelative(diskForm);
}

// Checks nothing, so that a refused path can still be shown in a log line.
std::string MissionDisplayPath(std::string_view enginePath) {
  if (!enginePath.starts_with(kMissionsPrefix)) return platform::DisplayPath(enginePath);
  return platform::DisplayPath(std::string(kMissionsDiskFolder) +
                               std::string(enginePath.substr(kMissionsPrefix.size())));
}

bool CreateMissionFolder() {
  const std::string folder = MissionFolderName();
  if (folder.empty()) {
    const IEconomyWorld& world = TheEconomyWorld();
    LogWithFlags(1,
                 "!!! [economy] no mission folder is made for mission \"%s\" on world \"%s\": "
                 "a name may not be empty, \".\" or \"..\" nor hold a separator or a drive",
                 world.MissionName().c_str(), world.WorldName().c_str());
    return false;
  }
  const std::string enginePath = WithMissionsPrefix(folder);
  const std::optional<std::string> disk = MissionDiskPath(enginePath);
  if (!disk) {
    LogWithFlags(1,
                 "!!! [economy] the mission folder \"%s\" is refused: it would lie outside the "
                 "server's working folder",
                 MissionDisplayPath(enginePath).c_str());
    return false;
  }
  return platform::CreateFolderPath(*disk);
}

MissionFileRecord OpenMissionFile(std::string_view name, bool create) {
  MissionFileRecord record;
  const std::string relative = MissionRelativePath(name);
  const bool usable = !MissionFolderName().empty() && IsPlainRelativePath(name);
  const std::string full = WithMissionsPrefix(relative);
  if (create) {
    // A refused name stops before the folder is made. Only the mission folder is created here,
    // neither the file nor subfolders within the name.
    if (!usable || !CreateMissionFolder()) {
      record.path = relative;
      return record;
    }
    record.stamp = zrn::GetSystemTimeNow();
    record.path = full;
    record.found = true;
    return record;
  }
  const std::optional<std::string> disk = usable ? MissionDiskPath(full) : std::nullopt;
  const std::optional<zrn::DateTime> stamp = disk ? ModificationStamp(*disk) : std::nullopt;
  if (!stamp) {
    record.path = relative;
    return record;
  }
  record.stamp = *stamp;
  record.path = full;
  record.found = true;
  return record;
}

// Unlike OpenMissionFile, a miss leaves the path empty.
MissionFileRecord MissionFileInfo(std::string_view name) {
  MissionFileRecord record;
  if (MissionFolderName().empty() || !IsPlainRelativePath(name)) return record;
  const std::string full = WithMissionsPrefix(MissionRelativePath(name));
  const std::optional<std::string> disk = MissionDiskPath(full);
  const std::optional<zrn::DateTime> stamp = disk ? ModificationStamp(*disk) : std::nullopt;
  if (!stamp) return record;
  record.stamp = *stamp;
  record.path = full;
  record.found = true;
  return record;
}
