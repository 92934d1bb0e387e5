#pragma once
// The economy's record on an entity: where the entity came from, how long it
// may live, which type record and dynamic event it belongs to and the id it
// keeps across restarts. The entity owns it; the economy's types are only
// named here, so the entity layer stays below the economy.

#include <cstdint>

struct WRStatItem;
struct DynamicEventType;
struct InfectedZone;
class WRLoot_Group;

struct EconomyLink {
  // The source kinds the economy sets for what it spawns.
  enum SourceKind : int32_t {
    kForeign = 0,
    kEventMainObject = 1,
    kLoot = 2,
    kVehicle = 3,
    kCharacter = 4,
    kAnimal = 5,
  };

  int32_t sourceKind = kForeign;
  // Set by the dynamic events.
  int32_t eventSpawnIndex = -1;
  // Seconds; -1 marks the entity for the clean-up.
  float lifetime = 0.0f;
  WRStatItem* type = nullptr;
  InfectedZone* zone = nullptr;
  DynamicEventType* eventReference = nullptr;
  DynamicEventType* event = nullptr;
  // A loot group of the entity's own (an event object's), owned by the
  // loot manager's dynamic list.
  WRLoot_Group* lootGroup = nullptr;
  // Given at the entity's first storage and kept by its record; 0 for none.
  int32_t persistentId = 0;
  // Set once the loot point the entity lay on is released, so that the
  // clean-up's release and the World's notice of the same departure free
  // one point, not a neighbour's too; cleared when it lies down again.
  bool lootPointReleased = false;
};

// How one step of game time ages a record's lifetime, the one rule the
// economy's clean-up and the entity's own countdown share.
enum class LifetimeDepletion : int32_t {
  // No record, or a lifetime that does not run (0).
  kNone = 0,
  // Used up by an earlier step.
  kDepletedBefore = 1,
  // Used up by this step: the lifetime is now -1.
  kDepletedNow = 2,
};
// A running lifetime (above 0) loses the seconds; reaching 0 or less it
// becomes -1 and the answer is kDepletedNow, once.
LifetimeDepletion DepleteLifetime(EconomyLink* link, float seconds);

// What the economy does as an entity's record goes with the entity: it takes
// the record off the lists of its own that keep it (an infected zone keeps
// its infected's records), so that nothing there points at a freed record
// however the entity went. The economy installs it; without one nothing
// keeps records and the call does nothing.
using EconomyLinkRelease = void (*)(EconomyLink& link);
EconomyLinkRelease InstallEconomyLinkRelease(EconomyLinkRelease release);
void ReleaseEconomyLink(EconomyLink& link);
