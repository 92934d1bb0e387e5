#pragma once
// The persons' seam of tasks and diaries as the World answers it: a
// person's identity is the one it carries (made by the identity factory
// the composition root installs), its name the player's or the unit's,
// and diary records are dated by the World's date clock.

#include "missions/tasks/mission_persons.h"

class WorldMissionPersons final : public MissionPersons {
 public:
  // A person's identity, dead or alive: the diary and tasks stay with the
  // body. Null for anything else and for a person made without one.
  Identity* IdentityOf(const Object* object) const override;
  RString PersonName(const Object* person) const override;
  bool HasAIUnit(const Object* person) const override;
  std::tm CurrentDate() const override;
};
