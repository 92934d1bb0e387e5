#pragma once
// The markers shown on the map during the running mission: the process's
// one list, emptied when the World resets and when a mission starts, filled
// from the mission's template and saved with the World as "Markers".

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "missions/records/mission_marker.h"

class ParamArchive;

class MissionMarkers {
 public:
  void Clear() { markers_.Clear(); }
  void Add(const MissionMarker& marker) { markers_.Add(marker); }
  void Delete(int index) { markers_.Delete(index); }
  int Size() const { return markers_.Size(); }
  const MissionMarker& operator[](int index) const { return markers_[index]; }
  MissionMarker& operator[](int index) { return markers_[index]; }
  // The first of that name, byte for byte as marker identity is ("Camp"
  // and "camp" are two markers); null when none has it.
  MissionMarker* Find(const char* name);
  // "Markers": "items" and one "Item%d" class per marker.
  LSError Serialize(ParamArchive& archive);

 private:
  AutoArray<MissionMarker> markers_;
};

// The process's list.
MissionMarkers& TheMissionMarkers();
