#pragma once
// What the inventory natives and actions ask of the inventory, the
// characters, the weapons and the vehicles, one interface per family. The
// layers that build those behaviours install their implementation; until
// then the interfaces themselves are the stand-ins: every operation
// answers the neutral value (false, null, 0, nothing moved), and the
// report log says once per family that nothing is behind it.

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "bindings/scripting/inventory_location.h"
#include "objects/object_link.h"
#include "src/script/vm/script_types.h"

class EntityAI;
class Entity;
class Person;

namespace game {

// Where an item lies in a cargo grid, as the grid's item order lists it.
struct CargoItemPlace {
  EntityAI* item = nullptr;
  int32_t row = 0;
  int32_t col = 0;
  int32_t width = 1;
  int32_t height = 1;
};

// The candidate locations a search gathers: the first 512 records kept
// inline, more on the heap, at most kCap in all.
class InventoryLocationArray {
 public:
  static constexpr size_t kInline = 512;
  static constexpr size_t kCap = 4096;
  InventoryLocationArray() = default;
  InventoryLocationArray(const InventoryLocationArray&) = delete;
  InventoryLocationArray& operator=(const InventoryLocationArray&) = delete;

  // False once kCap records are held: the rest are ignored, with one
  // report line per array.
  bool Add(const InventoryLocation& location);
  size_t Size() const { return size_; }
  const InventoryLocation& operator[](size_t index) const {
    return index < kInline ? inline_[index] : heap_[index - kInline];
  }

 private:
  std::array<InventoryLocation, kInline> inline_{};
  std::vector<InventoryLocation> heap_;
  size_t size_ = 0;
  bool capReported_ = false;
};

// The inventory operations of EntityAI, the location records' world tests
// and the moves between locations.
class InventoryOperations {
 public:
  virtual ~InventoryOperations() = default;

  // --- owned entities ---
  virtual bool HasOwnedEntity(EntityAI& entity, EntityAI* item);
  virtual bool CanAddOwnedEntity(EntityAI& entity, EntityAI* item);
  virtual bool AddOwnedEntity(EntityAI& entity, EntityAI* item);
  // False while the inventory is locked; else whether the item's current
  // location lets it go.
  virtual bool CanRemoveOwnedEntity(EntityAI& entity, EntityAI* item);
  virtual bool RemoveOwnedEntity(EntityAI& entity, EntityAI* item);
  virtual EntityAI* CreateOwnedEntity(EntityAI& entity, const RString& typeName);
  // --- cargo ---
  virtual EntityAI* CreateEntityInCargo(EntityAI& entity, const RString& typeName);
  virtual EntityAI* CreateEntityInCargoEx(EntityAI& entity, const RString& typeName, int32_t row,
                                          int32_t col);
  virtual bool HasEntityInCargo(EntityAI& entity, EntityAI* item);
  virtual bool HasEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col);
  virtual bool CanAddEntityInCargo(EntityAI& entity, EntityAI* item);
  virtual bool CanAddEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col);
  virtual bool AddEntityInCargo(EntityAI& entity, EntityAI* item);
  virtual bool AddEntityInCargoEx(EntityAI& entity, EntityAI* item, int32_t row, int32_t col);
  virtual bool CanRemoveEntityInCargo(EntityAI& entity, EntityAI* item);
  virtual bool RemoveEntityInCargo(EntityAI& entity, EntityAI* item);
  virtual bool CanAddEntityInProxyCargoEx(EntityAI& entity, EntityAI* item, int32_t proxy,
                                          int32_t row, int32_t col);
  virtual bool HasEntityInProxyCargoEx(EntityAI& entity, EntityAI* item, int32_t proxy, int32_t row,
                                       int32_t col);
  // The main cargo's script object; null when the type has none.
  virtual zrn::Instance* GetCargo(EntityAI& entity);
  virtual int32_t GetProxyCargoCount(EntityAI& entity);
  // Index in [0, GetProxyCargoCount).
  virtual zrn::Instance* GetProxyCargo(EntityAI& entity, int32_t index);
  // The items of a cargo's script object, in the grid's item order.
  virtual std::vector<CargoItemPlace> CargoItems(zrn::Instance& cargo);
  // --- attachments ---
  virtual bool HasAttachment(EntityAI& entity, EntityAI* item);
  virtual bool HasAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot);
  virtual bool CanAddAttachment(EntityAI& entity, EntityAI* item);
  virtual bool CanAddAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot);
  virtual bool CanRemoveAttachment(EntityAI& entity, EntityAI* item);
  // At this level the plain test and removal: the slot is not looked at.
  virtual bool CanRemoveAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot);
  virtual bool RemoveAttachment(EntityAI& entity, EntityAI* item);
  virtual bool RemoveAttachmentEx(EntityAI& entity, EntityAI* item, int32_t slot);
  virtual EntityAI* FindAttachment(EntityAI& entity, int32_t slot);
  virtual int32_t AttachmentsCount(EntityAI& entity);
  virtual EntityAI* CreateAttachment(EntityAI& entity, const RString& typeName);
  virtual EntityAI* FindPlaceholderForSlot(EntityAI& entity, int32_t slot);
  // --- locks and conditions ---
  // The effective lock word: 0 is unlocked.
  virtual uint32_t InventoryLockWord(EntityAI& entity);
  // The parent's test whether outgoing may leave and incoming take its
  // place.
  virtual bool CanSwapEntities(EntityAI& parent, EntityAI& outgoing, EntityAI& incoming);
  virtual bool ConditionIntoInventory(EntityAI& item, EntityAI* parent);
  // Locking adds the slot to the entity's locked slots, unlocking removes
  // it; false when an unlocked slot is unlocked again.
  virtual bool SetSlotLock(EntityAI& entity, int32_t slot, bool locked);
  // The key's unlock of the entity's inventory; false when the entity's
  // type takes no such key or its unlock condition refuses.
  virtual bool UnlockInventoryWithKey(EntityAI& entity, EntityAI& key);
  // --- items ---
  virtual bool IsMagazine(const EntityAI& item);
  // The person uses the item; false when the item has no use.
  virtual bool UseItem(EntityAI& item, Person& person);

  // --- locations ---
  virtual InventoryLocation CurrentLocation(EntityAI& item);
  virtual InventoryLocation PreviousLocation(EntityAI& item);
  virtual bool CanAddEntity(const InventoryLocation& location);
  virtual bool CanRemoveEntity(const InventoryLocation& location);
  // The free places of the entity's inventory tree for the item, of the
  // location types in mask.
  virtual void GatherInventoryLocations(EntityAI& entity, EntityAI& item, int32_t mask,
                                        InventoryLocationArray& out);
  // --- moves ---
  virtual bool InventoryLocationMove(const InventoryLocation& source,
                                     const InventoryLocation& destination, bool sourceMustMatch);
  virtual bool InventoryLocationSwap(const InventoryLocation& a, const InventoryLocation& b,
                                     const InventoryLocation& toA, const InventoryLocation& toB);
  // The item of the location leaves it, or enters it, with no test.
  virtual void RemoveEntity(const InventoryLocation& location);
  virtual void AddEntity(const InventoryLocation& location);
  // Only the item's networked copy of its location.
  virtual void SetInventoryLocationCopy(EntityAI& item, const InventoryLocation& location);
  // The network server's handling of a location change, then the command
  // the clients receive.
  virtual void ServerLocationChange(const InventoryLocation& source,
                                    const InventoryLocation& destination);
  virtual void SendInventoryCommandMove(const InventoryLocation& source,
                                        const InventoryLocation& destination);
  // The command of a swap: each item's source and destination.
  virtual void SendInventoryCommandSwap(const InventoryLocation& fromA, const InventoryLocation& toA,
                                        const InventoryLocation& fromB,
                                        const InventoryLocation& toB);
  // --- dropping ---
  // Where the item the dropper (may be null) drops comes to lie from `from`
  // along `direction` at `distance`; without a search, that point.
  virtual Vector3 FindDropPosition(EntityAI* dropper, EntityAI& item, const Vector3& from,
                                   const Vector3& direction, float distance);
  // The item's fit of the transform to the surface below it.
  virtual void PlaceOnSurface(EntityAI& item, EntityAI& dropper, Matrix4& transform);

 protected:
  // One report line for the family, the first time.
  static void ReportMissing();
};

// A character's hands, and the character behaviour the Man natives reach.
class PersonOperations {
 public:
  virtual ~PersonOperations() = default;
  virtual bool CanAddEntityInHands(Person& person, EntityAI* item);
  virtual bool CanRemoveEntityInHands(Person& person, EntityAI* item, bool animated);
  virtual void RemoveEntityInHands(Person& person, EntityAI* item);
  // Resets the hands state (nothing held any more).
  virtual void ResetHandsState(Person& person);
  // Starts releasing the item in the hands; it leaves them when done.
  virtual void StartHandsRelease(Person& person);
  virtual Vector3 CameraPosition(Person& person);
  virtual Vector3 CameraDirection(Person& person);
  virtual float PresenceInAI(Person& person);
  virtual bool IsSpeechRestricted(Person& person);
  virtual bool PlayMove(Person& person, const RString& move, bool now);
  virtual bool PlayAction(Person& person, const RString& action, bool now);

 protected:
  // One report line for the family, the first time.
  static void ReportMissing();
};

// Weapons, their muzzles and the magazines in them.
class WeaponOperations {
 public:
  virtual ~WeaponOperations() = default;
  virtual int32_t MuzzlesCount(EntityAI& weapon);
  // The muzzle that takes the magazine; -1 for none.
  virtual int32_t MuzzleTaking(EntityAI& weapon, EntityAI& magazine);
  virtual bool HasType(EntityAI& weapon);
  virtual void SetMagazine(EntityAI& weapon, int32_t muzzle, EntityAI* magazine);
  virtual void RefreshMuzzle(EntityAI& weapon, int32_t muzzle);
  // One cartridge from the magazine into the muzzle's chamber.
  virtual void LoadChamber(EntityAI& weapon, int32_t muzzle, EntityAI& magazine);
  // The muzzle's chamber state to the server.
  virtual void SendChamberAmmo(EntityAI& weapon, int32_t muzzle);

 protected:
  // One report line for the family, the first time.
  static void ReportMissing();
};

// The gauges of vehicles.
class VehicleOperations {
 public:
  virtual ~VehicleOperations() = default;
  virtual bool IsTransport(Entity& vehicle);
  // A car's own stored speed (m/s, signed); false for other vehicles.
  virtual bool CarSpeed(Entity& vehicle, float& speed);
  // Engine speed of a tank or car from its current visual state; false
  // for other vehicles.
  virtual bool EngineRpm(Entity& vehicle, float& rpm);
  virtual float MinRpm(Entity& vehicle);
  virtual float MaxRpm(Entity& vehicle);
  // A land vehicle's fluid or battery charge over its capacity (0 when
  // the capacity is not positive), and its engaged gear; 0 for other
  // vehicles.
  enum class Fluid { kBrakeFluid, kOil, kCoolant, kElectricPower };
  virtual float FluidFraction(Entity& vehicle, Fluid fluid);
  virtual int32_t EngagedGear(Entity& vehicle);
  virtual float Audibility(Entity& vehicle);
  virtual float MovementNoise(Entity& vehicle);

 protected:
  // One report line for the family, the first time.
  static void ReportMissing();
};

// The scripted camera: pending values the next commit applies, prepared
// values CommitPrepared moves into the pending state first.
class CameraOperations {
 public:
  virtual ~CameraOperations() = default;
  virtual void SetPos(Object& camera, const Vector3& position);
  virtual void SetDir(Object& camera, const Vector3& direction);
  virtual void SetFOV(Object& camera, float fov);
  virtual void SetFOVRange(Object& camera, float minimum, float maximum);
  virtual void SetFocus(Object& camera, float distance, float blur);
  virtual void PreparePos(Object& camera, const Vector3& position);
  virtual void PrepareFOV(Object& camera, float fov);
  virtual void PrepareFOVRange(Object& camera, float minimum, float maximum);
  virtual void PrepareFocus(Object& camera, float distance, float blur);
  virtual void PrepareTarget(Object& camera, const Vector3& position);
  virtual bool Command(Object& camera, const RString& command);
  virtual void Commit(Object& camera, float seconds);
  virtual void CommitPrepared(Object& camera, float seconds);
  virtual void PreloadPrepared(Object& camera, float seconds);
  // Radians.
  virtual void SetBank(Object& camera, float bank);
  virtual void SetManual(Object& camera, bool manual);
  virtual bool GetManual(Object& camera);
  virtual void SetComfy(Object& camera, bool comfy);
  virtual bool GetComfy(Object& camera);
  virtual void SetIsMouseMoveDisabled(Object& camera, bool disabled);
  virtual bool GetIsMouseMoveDisabled(Object& camera);
  // True for a camera that does not commit or preload.
  virtual bool GetCommitted(Object& camera);
  virtual bool GetPreloaded(Object& camera);
  // Tracked links: they read null once the target is deleted.
  virtual void SetTarget(Object& camera, const ObjectLink& target);
  virtual void SetOrbitTarget(Object& camera, const ObjectLink& target);

 protected:
  // One report line for the family, the first time.
  static void ReportMissing();
};

// The installed implementations; the stand-ins when none is installed
// (null puts the stand-in back).
InventoryOperations& Inventory();
PersonOperations& Persons();
WeaponOperations& Weapons();
VehicleOperations& Vehicles();
CameraOperations& Cameras();
void InstallInventoryOperations(InventoryOperations* operations);
void InstallPersonOperations(PersonOperations* operations);
void InstallWeaponOperations(WeaponOperations* operations);
void InstallVehicleOperations(VehicleOperations* operations);
void InstallCameraOperations(CameraOperations* operations);

}  // namespace game
