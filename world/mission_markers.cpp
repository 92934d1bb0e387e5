#include "world/mission_markers.h"

#include "missions/records/mission_marker.h"
#include "missions/records/template_members.h"

MissionMarker* MissionMarkers::Find(const char* name) {
  for (MissionMarker& marker : markers_) {
    if (MarkerNameMatch(marker.name.CStr(), name)) return &marker;
  }
  return nullptr;
}

LSError MissionMarkers::Serialize(ParamArchive& archive) {
  return SerializeRecordList(archive, "Markers", markers_, 1);
}

MissionMarkers& TheMissionMarkers() {
  static MissionMarkers markers;
  return markers;
}
