#pragma once
// The markers shown on the map during the running mission: the process's
// one list, emptied when the World resets and when a mission starts, filled
// from the mission's template and saved with the World as "Markers".

#include <string>
#include <unordered_map>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "missions/records/mission_marker.h"

class ParamArchive;

class MissionMarkers {
 public:
  void Clear() {
    markers_.Clear();
    namesChanged_ = true;
  }
  // Keeps the index of names: a name already there keeps its first.
  void Add(const MissionMarker& marker);
  void Delete(int index) {
    markers_.Delete(index);
    namesChanged_ = true;
  }
  int Size() const { return markers_.Size(); }
  const MissionMarker& operator[](int index) const { return markers_[index]; }
  // A marker that may be changed in any way, its name included.
  MissionMarker& operator[](int index) {
    namesChanged_ = true;
    return markers_[index];
  }
  // The first of that name, byte for byte as marker identity is ("Camp"
  // and "camp" are two markers); null when none has it.
  MissionMarker* Find(const char* name);
  // The index of the first whose name equals the text in any ASCII case, as
  // scripts name markers; -1 when none has it. Answered from an index of
  // the names, made again after the list or a name may have changed.
  int FindNoCase(const char* name);
  // The marker at the index, for changes that leave its name alone.
  MissionMarker& KeepingName(int index) { return markers_[index]; }
  // "Markers": "items" and one "Item%d" class per marker.
  LSError Serialize(ParamArchive& archive);

 private:
  AutoArray<MissionMarker> markers_;
  // The lower-cased names, each with its first index.
  std::unordered_map<std::string, int> firstByName_;
  bool namesChanged_ = true;
};

// The process's list.
MissionMarkers& TheMissionMarkers();
