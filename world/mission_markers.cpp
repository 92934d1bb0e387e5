#include "world/mission_markers.h"

#include <strings.h>

#include "missions/records/template_members.h"

MissionMarker* MissionMarkers::Find(const char* name) {
  for (MissionMarker& marker : markers_) {
    if (strcasecmp(marker.name.CStr(), name) == 0) return &marker;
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
