// Any text as a mission template ("name.world") and as a configured mission
// directory ("folder\name.world"): whatever is accepted must give a mission
// folder below its root, never one that climbs out of it, names a drive or
// starts at the top of the file system.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "missions/mission_location.h"

namespace mission_name_fuzz {

bool StaysBelow(const std::string& path, const std::string& root) {
  if (path.compare(0, root.size(), root) != 0) return false;
  if (path.find(':') != std::string::npos || path.find('/') != std::string::npos) return false;
  size_t start = 0;
  while (start < path.size()) {
    const size_t end = path.find('\\', start);
    const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

void CheckDirectory(const std::string& parent, const std::string& mission,
                    const std::string& world, const std::string& root) {
  MissionLocationRecord record;
  record.missionName = mission;
  record.worldName = world;
  for (const bool withParameters : {false, true}) {
    record.missionParameters = withParameters ? "params.hpp" : "";
    const std::string directory = MissionDirectoryFor(record, parent);
    if (mission.empty()) {
      if (!directory.empty()) std::abort();
      continue;
    }
    if (!StaysBelow(directory, root) || directory.back() != '\\') std::abort();
  }
}

extern "C" int VORN_FUZZ_ENTRY(mission_name_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The template of the bring-up: the name before the last ".", the world
  // after it.
  const size_t dot = text.rfind('.');
  if (dot != std::string::npos) {
    const std::string name = text.substr(0, dot);
    const std::string world = text.substr(dot + 1);
    if (IsSafeMissionName(name) && IsSafeMissionName(world) && !world.empty()) {
      CheckDirectory(kMultiplayerMissionsDirectory, name, world, kMultiplayerMissionsDirectory);
    }
  }
  // A configured mission's directory.
  ConfigMissionDirectory split;
  if (SplitConfigMissionDirectory(text, split)) {
    if (!IsSafeMissionFolder(split.subdirectory) || split.subdirectory.empty()) std::abort();
    CheckDirectory(split.subdirectory, split.mission, split.world, split.subdirectory);
  }
  // The text as a folder below the root.
  if (IsSafeMissionFolder(text) && !text.empty() && !StaysBelow(text, "")) std::abort();
  return 0;
}

}  // namespace mission_name_fuzz
