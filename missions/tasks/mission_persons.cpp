/*
 * Holds one process-wide pointer to the person lookups, falling back to a static default while
 * none is installed.
 */
#include "missions/tasks/mission_persons.h"

#include "objects/object_link.h"
#include "objects/object_world.h"

namespace mission_persons {

MissionPersons& Default() {
  static MissionPersons persons;
  return persons;
}

MissionPersons* installed = nullptr;

}  // namespace mission_persons

Object* MissionPersons::FindObject(int64_t id) const { return CurrentObjectWorld().FindObjectById(id).Get(); }

std::tm MissionPersons::CurrentDate() const {
  std::tm date{};
  date.tm_mday = 1;
  return date;
}

// Takes no ownership: the installed object must outlive its use, and the returned pointer lets a
// caller restore the previous one.
MissionPersons* InstallMissionPersons(MissionPersons* persons) {
  MissionPersons* const before = mission_persons::installed;
  mission_persons::installed = persons;
  return before;
}

const MissionPersons& CurrentMissionPersons() {
  return mission_persons::installed != nullptr ? *mission_persons::installed : mission_persons::Default();
}
