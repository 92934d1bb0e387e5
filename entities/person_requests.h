#pragma once
// The requests a person's client makes of the server for changes only the
// server makes: a reload, a take into the hands, a swap with the item in
// the hands, a return out of the hands and a drop. By default they go out
// through this process's client (nothing goes out without one); tests
// install a recording answer.

#include <cstdint>

class EntityAI;
class Person;

class PersonRequests {
 public:
  virtual ~PersonRequests() = default;
  virtual void AskForReloadWeapon(Person& person, EntityAI& weapon, int32_t muzzle, EntityAI& magazine);
  virtual void AskForTakeItemToHands(Person& person, EntityAI& item);
  virtual void AskForSwapItems(Person& person, EntityAI& held, EntityAI& item);
  virtual void AskForRemoveItemFromHands(Person& person, EntityAI& item);
  virtual void AskForDropItem(Person& person, EntityAI& item);
};

// The installed answer, or the one sending through the client; never null.
PersonRequests& CurrentPersonRequests();
// Installing null goes back to the client's.
void InstallPersonRequests(PersonRequests* requests);
