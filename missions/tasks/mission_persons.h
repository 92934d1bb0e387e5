#pragma once
// What tasks and diaries need of persons, which live in a higher layer:
// the identity a person carries, its name, whether it has an AI unit, and
// the game clock's date. The default answers "no person": no identity, no
// name, no AI unit, and 1 January 1900 at midnight.

#include <cstdint>
#include <ctime>

#include "core/strings/rstring.h"

class Identity;
class Object;

class MissionPersons {
 public:
  virtual ~MissionPersons() = default;
  // The identity of the object when it is a live person; null otherwise.
  virtual Identity* IdentityOf(const Object* object) const { return nullptr; }
  virtual RString PersonName(const Object* person) const { return RString(""); }
  virtual bool HasAIUnit(const Object* person) const { return false; }
  // The world object of that id; by default the World's.
  virtual Object* FindObject(int64_t id) const;
  // The game clock's current date and time.
  virtual std::tm CurrentDate() const;
};

// Null puts the default back; returns the one installed before.
MissionPersons* InstallMissionPersons(MissionPersons* persons);
const MissionPersons& CurrentMissionPersons();
