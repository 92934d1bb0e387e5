#pragma once
// The persons' seam of tasks and diaries as the World answers it: diary
// records are dated by the World's date clock. Persons themselves (and so
// identities) do not exist in this layer yet.

#include "missions/tasks/mission_persons.h"

class WorldMissionPersons final : public MissionPersons {
 public:
  std::tm CurrentDate() const override;
};
