/*
 * Looks markers up by exact name or through an index of lower-cased names. Calls that might change
 * a name only set namesChanged_, and the next FindNoCase rebuilds the index in one pass. Find sets
 * it too, since its caller may rename the marker it gets.
 */
#include "world/mission_markers.h"

#include "missions/records/mission_marker.h"
#include "missions/records/template_members.h"

namespace mission_markers {
namespace {

std::string FoldedName(const char* name) {
  std::string folded(name != nullptr ? name : "");
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace
}  // namespace mission_markers

void MissionMarkers::Add(const MissionMarker& marker) {
  markers_.Add(marker);
  // emplace leaves an existing key alone: with "Camp" at 0 and "camp" at 1, the key "camp" stays
  // at 0. A stale index is left for the rebuild.
  if (!namesChanged_) firstByName_.emplace(mission_markers::FoldedName(marker.name.CStr()), markers_.Size() - 1);
}

MissionMarker* MissionMarkers::Find(const char* name) {
  namesChanged_ = true;
  for (MissionMarker& marker : markers_) {
    if (MarkerNameMatch(marker.name.CStr(), name)) return &marker;
  }
  return nullptr;
}

int MissionMarkers::FindNoCase(const char* name) {
  if (namesChanged_) {
    firstByName_.clear();
    for (int i = 0; i < markers_.Size(); ++i)
      firstByName_.emplace(mission_markers::FoldedName(markers_[i].name.CStr()), i);
    namesChanged_ = false;
  }
  const auto found = firstByName_.find(mission_markers::FoldedName(name));
  return found != firstByName_.end() ? found->second : -1;
}

LSError MissionMarkers::Serialize(ParamArchive& archive) {
  namesChanged_ = true;
  return SerializeRecordList(archive, "Markers", markers_, 1);
}

MissionMarkers& TheMissionMarkers() {
  static MissionMarkers markers;
  return markers;
}
