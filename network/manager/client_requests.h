#pragma once
// The requests a client makes to the server for changes only the owner of
// an object may make (items, weapons, shots, actions, doors, damage
// reports, weather). Each fills its message body and sends it to the server
// guaranteed; nothing waits for an answer, which comes later as object
// updates or the server's orders. Every sender answers as the client's send
// does: -1 when nothing went out. Chat goes through ClientSenders.

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "network/manager/inventory_location.h"

class NetworkClient;
class NetworkObject;
class NetworkSimpleObject;

// Where an item lies, as the move request carries it.
struct InventoryRequestPlace : InventoryPlace {
  NetworkObject* parent = nullptr;
  NetworkObject* item = nullptr;
  bool IsValid(bool magazine = false) const {
    return IsComplete(parent != nullptr, item != nullptr, magazine);
  }
};

// A projectile's hit as the decal request carries it.
struct ProjectileHit {
  // The ammunition type's name; empty without one (nothing is sent).
  std::string ammoType;
  int32_t componentIndex = -1;
  float ammoDamage = 0.0f;
  Vector3 hitPosWorld{0.0f, 0.0f, 0.0f};
  Vector3 hitPosLcl{0.0f, 0.0f, 0.0f};
  Vector3 surfNormal{0.0f, 0.0f, 0.0f};
  Vector3 inSpeed{0.0f, 0.0f, 0.0f};
  Vector3 outSpeed{0.0f, 0.0f, 0.0f};
  Vector3 hitDirLcl{0.0f, 0.0f, 0.0f};
  Vector3 hitDirUpLcl{0.0f, 0.0f, 0.0f};
  float hitDepth = 0.0f;
};

// An explosion's hit as the damage report and its effects carry it.
struct ExplosionHit {
  // The ammunition type's name; empty without one (nothing is sent).
  std::string ammoType;
  int32_t componentIndex = -1;
  int32_t shotTimestamp = 0;
  Vector3 originDir{0.0f, 0.0f, 0.0f};
  Vector3 directHitModelPos{0.0f, 0.0f, 0.0f};
  Vector3 pos{0.0f, 0.0f, 0.0f};
  Vector3 surfNormal{0.0f, 0.0f, 0.0f};
  Vector3 inSpeed{0.0f, 0.0f, 0.0f};
  Vector3 outSpeed{0.0f, 0.0f, 0.0f};
  float energyFactor = 0.0f;
  float explosionFactor = 0.0f;
  float hitDepth = 0.0f;
};

// One shot of a weapon as the fire report carries it.
struct FiredShot {
  Vector3 pos{0.0f, 0.0f, 0.0f};
  Vector3 dir{0.0f, 0.0f, 0.0f};
  float visible = 0.0f;
  NetworkObject* weapon = nullptr;
  int32_t muzzle = 0;
  int32_t mode = 0;
  int32_t shotTimestamp = 0;
  NetworkObject* magazine = nullptr;
  // Empty without an ammunition type.
  std::string ammoType;
  float damageByAmmo = 0.0f;
};

// The world weather's current values the apply request carries.
struct AppliedWeather {
  float overcast = 0.0f;
  float fog = 0.0f;
  float rain = 0.0f;
  float rainDelta = 0.0f;
  float wind = 0.0f;
  Vector3 windSpeed{0.0f, 0.0f, 0.0f};
  float nextChangeDelta = 0.0f;
};

// Cartridges of one ammunition type, in loading order.
struct Cartridges {
  std::string ammoType;
  int32_t count = 0;
};

class ClientRequests {
 public:
  explicit ClientRequests(NetworkClient& client) : client_(client) {}

  // Items.
  int32_t AskForTakeItemAsOwned(NetworkObject* target, NetworkObject* item);
  int32_t AskForTakeItemAsAttachment(NetworkObject* target, NetworkObject* item, int32_t slot);
  int32_t AskForTakeItemToCargo(NetworkObject* target, NetworkObject* item);
  int32_t AskForTakeItemToCargoEx(NetworkObject* target, NetworkObject* item, int32_t row,
                                  int32_t col);
  int32_t AskForTakeItemToProxyCargoEx(NetworkObject* target, NetworkObject* item, int32_t pxy,
                                       int32_t row, int32_t col);
  int32_t AskForTakeItemToHands(NetworkObject* person, NetworkObject* item);
  int32_t AskForLockItemToHands(NetworkObject* person, NetworkObject* item);
  int32_t AskForUnlockItemFromHands(NetworkObject* person, NetworkObject* item);
  int32_t AskForRemoveItemFromHands(NetworkObject* person, NetworkObject* item);
  int32_t AskForSetSlotLock(NetworkObject* entity, int32_t slot, bool locked);
  int32_t AskForMoveItemTo(const InventoryRequestPlace& target);
  int32_t AskForForceUnarmed(NetworkObject* person);
  int32_t AskForDropItem(NetworkObject* parent, NetworkObject* item);
  int32_t AskForSetEntityToQuickBar(NetworkObject* person, NetworkObject* item, int32_t index);
  int32_t AskForSwapItems(NetworkObject* owner, NetworkObject* item1, NetworkObject* item2,
                          bool forcedSwap);
  int32_t AskInventoryMenu(NetworkObject* person, NetworkObject* item1, NetworkObject* item2);

  // Weapons, shots and damage.
  int32_t AskForReloadWeapon(NetworkObject* person, NetworkObject* weapon, int32_t muzzle,
                             NetworkObject* magazine, bool chamber);
  int32_t AskForSetChamberState(NetworkObject* weapon, int32_t muzzle, int32_t flag);
  int32_t AskForSetChamberAmmo(NetworkObject* weapon, int32_t muzzle, bool doReload,
                               const std::vector<Cartridges>& cartridges);
  int32_t AskForSetMagazineAmmo(NetworkObject* magazine, const std::vector<Cartridges>& cartridges);
  int32_t SendFireWeapon(NetworkObject* vehicle, NetworkObject* gunner, NetworkObject* target,
                         const FiredShot& shot);
  int32_t DeleteRemotedShot(int32_t creator, int64_t id);
  int32_t SendProjectileDecal(NetworkObject* directHit, const ProjectileHit& hit);
  int32_t SendExplosionDamage(NetworkObject* owner, NetworkObject* directHit,
                              NetworkObject* componentOwner, const ExplosionHit& hit);
  int32_t SendExplosionDamageEffects(NetworkObject* owner, NetworkObject* directHit,
                                     const ExplosionHit& hit);
  int32_t AskForDamageOnImpulse(NetworkObject* victim, NetworkObject* responsible, float impulse,
                                const Vector3& modelPos);

  // Actions, doors and the world.
  int32_t AskForDirectAction(uint8_t type, float clientTime);
  int32_t AskForPlayerAction(const std::string& action, NetworkObject* person);
  int32_t AskForPlayerActionSpecificContext(const std::string& action, NetworkObject* person,
                                            int32_t contextFunction, bool startedOnClient);
  int32_t AskForAnimationPhase(NetworkObject* vehicle, const std::string& animation, float phase);
  int32_t AskForVehicleDoorState(NetworkObject* vehicle, int32_t doorIndex, bool opened);
  int32_t AskForPilotLight(NetworkObject* vehicle, bool enable);
  int32_t AskForHiveUpdate(int32_t type);
  int32_t SendApplyWeather(const AppliedWeather& weather);
  int32_t SendHackedData(const std::string& name);

 private:
  // Fills a body and sends it guaranteed; with `playing`, only in PLAYING.
  template <class Body, class Fill>
  int32_t Send(Fill fill, bool playing = false);

  NetworkClient& client_;
};
