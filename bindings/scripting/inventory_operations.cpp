/*
 * Sends each inventory, person, weapon, vehicle and camera request to the implementation currently
 * installed for its family. Five pointers start at plain objects of the interface classes
 * themselves, an Install function redirects one of them, and the accessors dereference it on each
 * call. Most default bodies only report the family and return a fixed value, so a derived class
 * that overrides some operations still falls back to these for the rest. A few defaults do real
 * work by calling other virtual operations or helpers, so their answers change with what a derived
 * class overrides.
 */
#include "bindings/scripting/inventory_operations.h"

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "game/inventory/surface_placement.h"
#include "bindings/scripting/world_natives.h"
#include "world/missing_step.h"

namespace game {

namespace inventory_operations {

// The enumerators index the notices array in Missing, so their order must match the order of the
// notices there. kFamilies stays last because it serves as the array size; it is not a family and
// would index one past the end.
enum Family : size_t { kInventory, kPersons, kWeapons, kVehicles, kCameras, kFamilies };

void Missing(Family family) {
  // Function-local, so the notices are built on the first report and then keep their state for the
  // rest of the run. A report made while another file's globals are still being constructed
  // therefore finds them ready.
  static std::array<MissingStepNotice, kFamilies> notices = {
      MissingStepNotice("Game script inventory operations (answered neutral)"),
      MissingStepNotice("Game script character hands and behaviour (answered neutral)"),
      MissingStepNotice("Game script weapon, muzzle and magazine operations (answered neutral)"),
      MissingStepNotice("Game script vehicle gauges (answered neutral)"),
      MissingStepNotice("Game script camera holder operations (answered neutral)"),
  };
  notices[family].Report();
}

// The interface classes can be instantiated because their virtual functions all have bodies. These
// objects last as long as the program, so a pointer put back to one of them stays valid.
InventoryOperations standInInventory;
PersonOperations standInPersons;
WeaponOperations standInWeapons;
VehicleOperations standInVehicles;
CameraOperations standInCameras;
InventoryOperations* installedInventory = &standInInventory;
PersonOperations* installedPersons = &standInPersons;
WeaponOperations* installedWeapons = &standInWeapons;
VehicleOperations* installedVehicles = &standInVehicles;
CameraOperations* installedCameras = &standInCameras;

}  // namespace inventory_operations

// Records fill the inline array first and then the heap, in the split that operator[] reads back.
// With kInline at 512, the record added when size_ is 512 becomes heap_[0], and index 512 finds it
// as heap_[512 - 512]. The last one accepted comes in at size_ 4095, so the heap holds at most
// 3584 records.
bool InventoryLocationArray::Add(const InventoryLocation& location) {
  // Tested before anything is stored, so a full array keeps its records and its size, and later
  // calls end here too.
  if (size_ >= kCap) {
    if (!capReported_) {
      capReported_ = true;
      LstF("More than %zu candidate inventory locations: the rest are ignored", kCap);
    }
    return false;
  }
  if (size_ < kInline) {
    inline_[size_] = location;
  } else {
    heap_.push_back(location);
  }
  // Counted only after the record is stored: if push_back throws, size_ still matches what the
  // array holds.
  ++size_;
  return true;
}

// The reference is to whatever is installed at the time of the call. One kept across a later
// installation goes on reaching the earlier implementation, so fetch it anew for each use.
InventoryOperations& Inventory() {
  return *inventory_operations::installedInventory;
}
PersonOperations& Persons() {
  return *inventory_operations::installedPersons;
}
WeaponOperations& Weapons() {
  return *inventory_operations::installedWeapons;
}
VehicleOperations& Vehicles() {
  return *inventory_operations::installedVehicles;
}
CameraOperations& Cameras() {
  return *inventory_operations::installedCameras;
}

// Only the pointer is stored, and nothing here deletes it. The caller keeps ownership and must
// keep the object alive while it is installed, or install null before destroying it. The other
// four installers work the same way.
void InstallInventoryOperations(InventoryOperations* operations) {
  inventory_operations::installedInventory =
      operations != nullptr ? operations : &inventory_operations::standInInventory;
}
void InstallPersonOperations(PersonOperations* operations) {
  inventory_operations::installedPersons =
      operations != nullptr ? operations : &inventory_operations::standInPersons;
}
void InstallWeaponOperations(WeaponOperations* operations) {
  inventory_operations::installedWeapons =
      operations != nullptr ? operations : &inventory_operations::standInWeapons;
}
void InstallVehicleOperations(VehicleOperations* operations) {
  inventory_operations::installedVehicles =
      operations != nullptr ? operations : &inventory_operations::standInVehicles;
}
void InstallCameraOperations(CameraOperations* operations) {
  inventory_operations::installedCameras =
      operations != nullptr ? operations : &inventory_operations::standInCameras;
}
void InventoryOperations::ReportMissing() {
  inventory_operations::Missing(inventory_operations::kInventory);
}

void PersonOperations::ReportMissing() {
  inventory_operations::Missing(inventory_operations::kPersons);
}

void WeaponOperations::ReportMissing() {
  inventory_operations::Missing(inventory_operations::kWeapons);
}

void VehicleOperations::ReportMissing() {
  inventory_operations::Missing(inventory_operations::kVehicles);
}

void CameraOperations::ReportMissing() {
  inventory_operations::Missing(inventory_operations::kCameras);
}

// False here means that nothing answered, not that the item was looked for and not found. The same
// holds for the other default tests below that only report and return.
bool InventoryOperations::HasOwnedEntity(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::CanAddOwnedEntity(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::AddOwnedEntity(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

// Nothing leaves while the inventory is locked.
bool InventoryOperations::CanRemoveOwnedEntity(EntityAI& entity, EntityAI* item) {
  // The null test has to stay ahead of the next line, which dereferences the item. The lock word
  // is asked for first, so a locked entity refuses without the item's location being looked up.
  if (InventoryLockWord(entity) != 0 || item == nullptr) return false;
  // Both calls are virtual, so the answer follows the installed location logic. With the defaults
  // the lock word is 0 and the test gets this far, but CanRemoveEntity then refuses, so the result
  // is false for any item.
  return CanRemoveEntity(CurrentLocation(*item));
}

bool InventoryOperations::RemoveOwnedEntity(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

EntityAI* InventoryOperations::CreateOwnedEntity(EntityAI&, const RString&) {
  ReportMissing();
  return nullptr;
}

EntityAI* InventoryOperations::CreateEntityInCargo(EntityAI&, const RString&) {
  ReportMissing();
  return nullptr;
}

EntityAI* InventoryOperations::CreateEntityInCargoEx(EntityAI&, const RString&, int32_t, int32_t) {
  ReportMissing();
  return nullptr;
}

bool InventoryOperations::HasEntityInCargo(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::HasEntityInCargoEx(EntityAI&, EntityAI*, int32_t, int32_t) {
  ReportMissing();
  return false;
}

bool InventoryOperations::CanAddEntityInCargo(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::CanAddEntityInCargoEx(EntityAI&, EntityAI*, int32_t, int32_t) {
  ReportMissing();
  return false;
}

bool InventoryOperations::AddEntityInCargo(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::AddEntityInCargoEx(EntityAI&, EntityAI*, int32_t, int32_t) {
  ReportMissing();
  return false;
}

bool InventoryOperations::CanRemoveEntityInCargo(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::RemoveEntityInCargo(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::CanAddEntityInProxyCargoEx(EntityAI&, EntityAI*, int32_t, int32_t,
                                                     int32_t) {
  ReportMissing();
  return false;
}

bool InventoryOperations::HasEntityInProxyCargoEx(EntityAI&, EntityAI*, int32_t, int32_t, int32_t) {
  ReportMissing();
  return false;
}

zrn::Instance* InventoryOperations::GetCargo(EntityAI&) {
  ReportMissing();
  return nullptr;
}

// A count of 0 leaves the index range of GetProxyCargo empty, so a loop bounded by it never asks
// for a proxy cargo.
int32_t InventoryOperations::GetProxyCargoCount(EntityAI&) {
  ReportMissing();
  return 0;
}

zrn::Instance* InventoryOperations::GetProxyCargo(EntityAI&, int32_t) {
  ReportMissing();
  return nullptr;
}

std::vector<CargoItemPlace> InventoryOperations::CargoItems(zrn::Instance&) {
  ReportMissing();
  return {};
}

bool InventoryOperations::HasAttachment(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::HasAttachmentEx(EntityAI&, EntityAI*, int32_t) {
  ReportMissing();
  return false;
}

bool InventoryOperations::CanAddAttachment(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::CanAddAttachmentEx(EntityAI&, EntityAI*, int32_t) {
  ReportMissing();
  return false;
}

bool InventoryOperations::CanRemoveAttachment(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

// At the EntityAI level the slot is not looked at.
bool InventoryOperations::CanRemoveAttachmentEx(EntityAI& entity, EntityAI* item, int32_t) {
  // Goes through the virtual plain test, so overriding CanRemoveAttachment changes this answer as
  // well. A class for which the slot matters has to override this one too. No report is made here
  // because the default plain test makes its own.
  return CanRemoveAttachment(entity, item);
}

bool InventoryOperations::RemoveAttachment(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::RemoveAttachmentEx(EntityAI& entity, EntityAI* item, int32_t) {
  // Forwards like the test above, so the test and the removal agree in ignoring the slot.
  return RemoveAttachment(entity, item);
}

EntityAI* InventoryOperations::FindAttachment(EntityAI&, int32_t) {
  ReportMissing();
  return nullptr;
}

int32_t InventoryOperations::AttachmentsCount(EntityAI&) {
  ReportMissing();
  return 0;
}

EntityAI* InventoryOperations::CreateAttachment(EntityAI&, const RString&) {
  ReportMissing();
  return nullptr;
}

EntityAI* InventoryOperations::FindPlaceholderForSlot(EntityAI&, int32_t) {
  ReportMissing();
  return nullptr;
}

// 0 reads as unlocked, so by default the lock blocks nothing and the refusal comes from the other
// tests.
uint32_t InventoryOperations::InventoryLockWord(EntityAI&) {
  ReportMissing();
  return 0;
}

bool InventoryOperations::CanSwapEntities(EntityAI&, EntityAI&, EntityAI&) {
  ReportMissing();
  return false;
}

bool InventoryOperations::ConditionIntoInventory(EntityAI&, EntityAI*) {
  ReportMissing();
  return false;
}

bool InventoryOperations::IsMagazine(const EntityAI&) {
  ReportMissing();
  return false;
}

bool InventoryOperations::SetSlotLock(EntityAI&, int32_t, bool) {
  ReportMissing();
  return false;
}

bool InventoryOperations::UnlockInventoryWithKey(EntityAI&, EntityAI&) {
  ReportMissing();
  return false;
}

bool InventoryOperations::UseItem(EntityAI&, Person&) {
  ReportMissing();
  return false;
}

// With no return value, a caller cannot tell that nothing was removed; the report is the only
// sign. The other void operations that merely report behave alike.
void InventoryOperations::RemoveEntity(const InventoryLocation&) {
  ReportMissing();
}

void InventoryOperations::AddEntity(const InventoryLocation&) {
  ReportMissing();
}

void InventoryOperations::SendInventoryCommandSwap(const InventoryLocation&,
                                                   const InventoryLocation&,
                                                   const InventoryLocation&,
                                                   const InventoryLocation&) {
  ReportMissing();
}

// Returns a default-constructed record, not the place of the item. The default CanAddEntity and
// CanRemoveEntity refuse whatever record they are given, this one included.
InventoryLocation InventoryOperations::CurrentLocation(EntityAI&) {
  ReportMissing();
  return InventoryLocation{};
}

InventoryLocation InventoryOperations::PreviousLocation(EntityAI&) {
  ReportMissing();
  return InventoryLocation{};
}

bool InventoryOperations::CanAddEntity(const InventoryLocation&) {
  ReportMissing();
  return false;
}

bool InventoryOperations::CanRemoveEntity(const InventoryLocation&) {
  ReportMissing();
  return false;
}

void InventoryOperations::SetInventoryLocationCopy(EntityAI&, const InventoryLocation&) {
  ReportMissing();
}

void InventoryOperations::ServerLocationChange(const InventoryLocation&, const InventoryLocation&) {
  ReportMissing();
}

void InventoryOperations::SendInventoryCommandMove(const InventoryLocation&,
                                                   const InventoryLocation&) {
  ReportMissing();
}

Vector3 InventoryOperations::FindDropPosition(EntityAI*, EntityAI&, const Vector3& from,
                                              const Vector3& direction, float distance) {
  // No search for free ground yet: the point itself.
  ReportMissing();
  // The direction is not normalised, so distance is a true length only for a unit vector. From
  // (10, 0, 5) along (0, 0, 1) at 0.75 the point is (10, 0, 5.75); along (0, 0, 2) it would be
  // (10, 0, 6.5). The dropper is not used, so null is fine here.
  return from + direction * distance;
}

// Does the placing itself, so nothing is reported as missing. Exactly one of the two placement
// routines runs, chosen by the item's type.
void InventoryOperations::PlaceOnSurface(EntityAI& item, EntityAI& dropper, Matrix4& transform) {
  const EntityType* const type = item.GetEntityType();
  // An item without a type takes the general route below, and the null test must come first for
  // that. Types that force the slope on terrain are placed without regard to the dropper, which
  // only the general route receives.
  if (type != nullptr && type->Placement() == TypePlacement::ForceSlopeOnTerrain) {
    PlaceItemOnSurface(item, transform, false);
    return;
  }
  PlaceOnSurfaceWithRules(item, &dropper, transform, false);
}

bool PersonOperations::CanAddEntityInHands(Person&, EntityAI*) {
  ReportMissing();
  return false;
}

bool PersonOperations::CanRemoveEntityInHands(Person&, EntityAI*, bool) {
  ReportMissing();
  return false;
}

void PersonOperations::RemoveEntityInHands(Person&, EntityAI*) {
  ReportMissing();
}

void PersonOperations::ResetHandsState(Person&) {
  ReportMissing();
}

void PersonOperations::StartHandsRelease(Person&) {
  ReportMissing();
}

Vector3 PersonOperations::CameraPosition(Person&) {
  ReportMissing();
  return Vector3{};
}

// A zero vector has no heading: stepping along it, as FindDropPosition does, ends at the starting
// point, and it cannot be normalised.
Vector3 PersonOperations::CameraDirection(Person&) {
  ReportMissing();
  return Vector3{};
}

float PersonOperations::PresenceInAI(Person&) {
  ReportMissing();
  return 0;
}

bool PersonOperations::IsSpeechRestricted(Person&) {
  ReportMissing();
  return false;
}

bool PersonOperations::PlayMove(Person&, const RString&, bool) {
  ReportMissing();
  return false;
}

bool PersonOperations::PlayAction(Person&, const RString&, bool) {
  ReportMissing();
  return false;
}

// A weapon class that already answers its muzzle count for the World's
// natives answers it here too.
int32_t WeaponOperations::MuzzlesCount(EntityAI& weapon) {
  // The pointer form of the cast gives null for an entity that is no WeaponObject, where the
  // reference form would throw. Only then is the family reported and 0 returned; a weapon that
  // knows its count causes no report.
  if (const auto* const muzzles = dynamic_cast<const WeaponObject*>(&weapon))
    return muzzles->MuzzlesCount();
  ReportMissing();
  return 0;
}

int32_t WeaponOperations::MuzzleTaking(EntityAI&, EntityAI&) {
  ReportMissing();
  return 0;
}

bool WeaponOperations::HasType(EntityAI&) {
  ReportMissing();
  return false;
}

void WeaponOperations::SetMagazine(EntityAI&, int32_t, EntityAI*) {
  ReportMissing();
}

void WeaponOperations::RefreshMuzzle(EntityAI&, int32_t) {
  ReportMissing();
}

void WeaponOperations::LoadChamber(EntityAI&, int32_t, EntityAI&) {
  ReportMissing();
}

void WeaponOperations::SendChamberAmmo(EntityAI&, int32_t) {
  ReportMissing();
}

bool VehicleOperations::IsTransport(Entity&) {
  ReportMissing();
  return false;
}

// The output argument is left untouched, so a caller may read it only after true, or must set it
// beforehand. EngineRpm follows the same rule.
bool VehicleOperations::CarSpeed(Entity&, float&) {
  ReportMissing();
  return false;
}

bool VehicleOperations::EngineRpm(Entity&, float&) {
  ReportMissing();
  return false;
}

// This and MaxRpm both give 0 by default, a range of no width, so a gauge that divides by their
// difference has to check it first.
float VehicleOperations::MinRpm(Entity&) {
  ReportMissing();
  return 0;
}

float VehicleOperations::MaxRpm(Entity&) {
  ReportMissing();
  return 0;
}

float VehicleOperations::FluidFraction(Entity&, Fluid) {
  ReportMissing();
  return 0;
}

int32_t VehicleOperations::EngagedGear(Entity&) {
  ReportMissing();
  return 0;
}

float VehicleOperations::Audibility(Entity&) {
  ReportMissing();
  return 0;
}

float VehicleOperations::MovementNoise(Entity&) {
  ReportMissing();
  return 0;
}

void CameraOperations::SetPos(Object&, const Vector3&) {
  ReportMissing();
}

void CameraOperations::SetDir(Object&, const Vector3&) {
  ReportMissing();
}

void CameraOperations::SetFOV(Object&, float) {
  ReportMissing();
}

void CameraOperations::SetFOVRange(Object&, float, float) {
  ReportMissing();
}

void CameraOperations::SetFocus(Object&, float, float) {
  ReportMissing();
}

void CameraOperations::PreparePos(Object&, const Vector3&) {
  ReportMissing();
}

void CameraOperations::PrepareFOV(Object&, float) {
  ReportMissing();
}

void CameraOperations::PrepareFOVRange(Object&, float, float) {
  ReportMissing();
}

void CameraOperations::PrepareFocus(Object&, float, float) {
  ReportMissing();
}

void CameraOperations::PrepareTarget(Object&, const Vector3&) {
  ReportMissing();
}

bool CameraOperations::Command(Object&, const RString&) {
  ReportMissing();
  return false;
}

void CameraOperations::Commit(Object&, float) {
  ReportMissing();
}

void CameraOperations::CommitPrepared(Object&, float) {
  ReportMissing();
}

void CameraOperations::PreloadPrepared(Object&, float) {
  ReportMissing();
}

void CameraOperations::SetBank(Object&, float) {
  ReportMissing();
}

// The value is dropped, not stored: after SetManual(true) the default GetManual still answers
// false. The comfy and mouse-move pairs behave the same.
void CameraOperations::SetManual(Object&, bool) {
  ReportMissing();
}

bool CameraOperations::GetManual(Object&) {
  ReportMissing();
  return false;
}

void CameraOperations::SetComfy(Object&, bool) {
  ReportMissing();
}

bool CameraOperations::GetComfy(Object&) {
  ReportMissing();
  return false;
}

void CameraOperations::SetIsMouseMoveDisabled(Object&, bool) {
  ReportMissing();
}

bool CameraOperations::GetIsMouseMoveDisabled(Object&) {
  ReportMissing();
  return false;
}

// True, unlike the other default tests, because the default Commit starts nothing that could
// finish later. A script that polls until the camera has committed would never get past its loop
// if this were false. GetPreloaded answers true on the same grounds.
bool CameraOperations::GetCommitted(Object&) {
  ReportMissing();
  return true;
}

bool CameraOperations::GetPreloaded(Object&) {
  ReportMissing();
  return true;
}

void CameraOperations::SetTarget(Object&, const ObjectLink&) {
  ReportMissing();
}

void CameraOperations::SetOrbitTarget(Object&, const ObjectLink&) {
  ReportMissing();
}

// The output array is neither filled nor cleared. A fresh one stays at size 0, so the search
// yields no candidates, while records from an earlier search would remain.
void InventoryOperations::GatherInventoryLocations(EntityAI&, EntityAI&, int32_t,
                                                   InventoryLocationArray&) {
  ReportMissing();
}

// False tells the caller that no item changed place, so it must not go on as if the destination
// were now occupied.
bool InventoryOperations::InventoryLocationMove(const InventoryLocation&, const InventoryLocation&,
                                                bool) {
  ReportMissing();
  return false;
}

bool InventoryOperations::InventoryLocationSwap(const InventoryLocation&, const InventoryLocation&,
                                                const InventoryLocation&,
                                                const InventoryLocation&) {
  ReportMissing();
  return false;
}

}  // namespace game
