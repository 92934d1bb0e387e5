/*
 * Turns a throw or placing service call into the character's own request, and installs itself over
 * the current services, which it keeps as the next in line.
 */
#include "game/characters/actions/man_magazine_use.h"

#include "game/characters/man/man.h"
#include "game/inventory/magazine.h"

bool ManMagazineUse::Throw(EntityAI& person, Magazine& magazine) {
  Man* const man = dynamic_cast<Man*>(&person);
  return man != nullptr && man->ThrowObject(&magazine);
}

bool ManMagazineUse::PlaceExplosive(EntityAI& person, const ActionMagazine& action) {
  Man* const man = dynamic_cast<Man*>(&person);
  if (man == nullptr) return false;
  man->PerformAction(action, man);
  return true;
}

void InstallManMagazineUse() {
  // Built on the first call only, so a repeated install does not make the service its own
  // successor.
  static ManMagazineUse use(CurrentMagazineActionServices());
  InstallMagazineActionServices(&use);
}
