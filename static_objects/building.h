#pragma once
// The entity of a house: almost every building of the map, made from the
// world file, and buildings placed later. It never moves; it carries its
// house-number text, one state per door of its type, the ladders units
// climb, and its share of the houses state file and of the economy's
// storage.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "landscape/house_storage.h"
#include "objects/object_paths.h"
#include "static_objects/house_doors.h"

class BuildingType;
namespace zrn {
class BulletSkeletonController;
class PhysicsJoint;
}  // namespace zrn
class BuildingWindSocks;
class DamagedBuildingPreload;

// The action types of houses.
namespace building_action {
inline constexpr int32_t kLadderUp = 45;
inline constexpr int32_t kLadderDown = 46;
inline constexpr int32_t kLadderOnDown = 47;
inline constexpr int32_t kLadderOnUp = 48;
inline constexpr int32_t kLadderOff = 49;
inline constexpr int32_t kOpenHouseDoor = 61;
inline constexpr int32_t kOpenHouseDoorLocked = 62;
inline constexpr int32_t kCloseHouseDoor = 63;
inline constexpr int32_t kLockHouseDoor = 64;
inline constexpr int32_t kUnlockHouseDoor = 65;
}  // namespace building_action

// A person stands at most this far (over the ground) from a ladder's point
// or a door to use it.
inline constexpr float kLadderReach = 5.0f;
inline constexpr float kDoorReach = 3.0f;

class Building : public EntityAI, public HouseStateStorage, public IPaths {
 public:
  // Simulation periods: a house with lights steps often, others rarely.
  static constexpr float kLitPeriod = 0.03f;
  static constexpr float kPlainPeriod = 0.5f;
  static constexpr float kHeavyMass = 10000.0f;

  // The creation flag is the caller's; the record carries the object id.
  Building(BuildingType* type, const CreationRecord& record, bool flag);
  ~Building() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Building || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Building); }
  bool IsInActiveArea(int32_t) override { return true; }

  const BuildingType* GetBuildingType() const { return buildingType_; }

  // --- paths: the house's type and the house ---
  const IPaths* GetPaths() const override { return this; }
  IPaths* GetPaths() override { return this; }
  const ObjectType* GetPathsType() const override;
  const Object& GetPathsObject() const override { return *this; }
  Object& GetPathsObject() override { return *this; }

  // The landscape's house index: the text becomes index + 1 when the
  // type's house-number plates have a plate name; otherwise nothing.
  void SetHouseNumber(int32_t index);
  const std::string& HouseNumberText() const { return houseNumberText_; }
  void SetSunk(bool sunk) { sunk_ = sunk; }
  bool IsSunk() const { return sunk_; }

  // --- doors ---
  int32_t DoorCount() const { return static_cast<int32_t>(doorStates_.size()); }
  const DoorState* GetDoorState(int32_t door) const;
  // The door counts as open: its wanted phase past half way (a door
  // without animation source always counts as open).
  bool IsDoorOpen(int32_t door) const;
  // An unlocked door opens; a locked one only plays its locked sound.
  void OpenDoor(int32_t door);
  void CloseDoor(int32_t door);
  // An open door is closed first only when forced; without force it stays
  // open and unlocked.
  void Lock(int32_t door, bool force);
  void Unlock(int32_t door);
  // The person's lock action ends here: locks an unlocked door or unlocks
  // a locked one; an index the house lacks does nothing.
  void LockDoor(bool lock, int32_t door);
  // The door's world position: the mean of its components' centres, or the
  // building's position without components.
  Vector3 DoorPosition(int32_t door) const;
  const std::vector<int32_t>* DoorComponents(int32_t door) const override;
  bool AnimatorActive() const { return animatorActive_; }
  void StartDoorAnimation();
  void OnAnimationFinished() override { DoorAnimationDone(); }
  // A wanted phase was set (a door, a script's animate, an update): the
  // animator moves it there.
  void OnAnimationPhasesChanged() override { StartDoorAnimation(); }
  void DoorAnimationDone() {
    animatorActive_ = false;
    doorAnimator_ = nullptr;
  }
  // The doors' step; without physics doors the collision of each bone of
  // the house's skeleton controller then follows the bone's animated pose,
  // so that an open doorway lets units through.
  bool AnimateControllers(float deltaT, int32_t listIndex) override;
  // With physical doors ("physDoors") the doors' bones are rigid bodies on
  // hinges of the house's skeleton controller; each hinged door then
  // swings free and counts as open until closed.
  bool GetPhysicalBones(PhysicalBones& bones) const override;
  void CreateStaticPhysics() override;
  // A house stands still: it takes its static body when filed, like any
  // map object.
  bool CreatePhysicsBody(int32_t layer, const Matrix4& transform) override {
    return Object::CreatePhysicsBody(layer, transform);
  }
  // The hinge of a physical door's bone; null without one.
  zrn::PhysicsJoint* DoorHinge(int32_t door, size_t hingeIndex) const;

  // --- ladders ---
  int32_t LadderCount() const;
  // The world position of the ladder's first (bottom) or second (top) point.
  Vector3 GetLadderPoint(int32_t ladder, bool top) const;
  // The horizontal direction of the ladder in model space; (1, 0, 0), said
  // in the report log, for a vertical one.
  Vector3 GetLadderDirection(int32_t ladder) const;
  bool IsOnLadderSide(int32_t ladder, const Vector3& position) const override;

  // --- actions ---
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  bool GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;

  // --- damage ---
  // Destroyed at full damage; watched hit points start the damaged
  // replacement; doors take their hits.
  void OnDamaged() override;
  // The entity's destruction, then its damaged replacement's; the
  // destruction effects it leaves go off at once.
  void Destroy(Object* killer, float damage) override;
  // The replacement entity of the type's "replaceDamaged" class, placed so
  // its model's centre lies where this one's does; null before.
  EntityAI* DamagedBuilding() const;
  void ReplaceWithDamaged();

  // Busy while its damaged replacement exists (the world keeps it then).
  bool IsBusy() const { return DamagedBuilding() != nullptr; }
  // A house too heavy for anything to push: its model's mass above 10000.
  bool IsHeavyObject() const { return GetMass() > kHeavyMass; }
  // Hidden selections show the entity's state on its model, so a house
  // with any is animated.
  int32_t GetAnimationDemand(int32_t level) const override;

  void Simulate(float deltaT, int32_t listIndex) override;
  void Reset() override;
  // The entity's state, then "DamagedBuilding" (archive version 1 on).
  LSError Serialize(ParamArchive& archive) override;

  // --- the houses state file ---
  // The door count, then per door the wanted phase (-1 without source) and
  // the lock byte. Only the map's buildings (negative ids) write one.
  bool SaveHouseState(SerializeBinStream& stream) override;
  // A count beyond the house's doors or past the record's end stops the
  // record with one line naming the house.
  bool LoadHouseState(SerializeBinStream& stream) override;

  // --- the economy's storage ---
  // The total damage, the cargo count, then per cargo its item count and
  // per item a "cargo" tag, its row and column and the item's own record
  // (the children's); with no cargo a 0. The cargos are the building's own
  // one first, when it has one, then its proxy cargos.
  void SaveStorage(ValuePackWriter& out, StorageRecordChildren& children) override;
  // A cargo count other than the building's reads no further and succeeds;
  // item counts past the record stop it with one line naming the house.
  bool LoadStorage(ValuePackReader& in, StorageRecordChildren& children) override;
  using EntityAI::LoadStorage;
  using EntityAI::SaveStorage;
  int32_t EconomyCargoCount() const;
  // The house's wind socks; null before its first step with them.
  const BuildingWindSocks* WindSocks() const { return windSocks_.get(); }

 private:
  const DoorConfig* DoorConfigAt(int32_t door) const;
  void MoveBoneCollision();
  zrn::BulletSkeletonController* PhysicalSkeleton() const;
  // A physical door is driven by its hinges' motors: open away from the
  // person (or shut toward them when they stand on its swing side), closed
  // to a right angle; neither consults the lock nor plays a sound.
  void OpenPhysicalDoor(int32_t door, const EntityAI* person);
  void ClosePhysicalDoor(int32_t door);
  // The economy's cargo index: the own cargo first, then the proxy cargos.
  Cargo* EconomyCargo(int32_t index) const;
  // Moves the door toward the open amount; the navigation mesh is told
  // when asked.
  void SetDoorWanted(int32_t door, float openAmount, bool tellNavigation);
  void TellNavigation(int32_t door);
  void RegisterMapObject();
  void PlayDoorSound(int32_t door);
  void ApplyDoorDamage();
  void StartReplacement();
  void StepPreload();

  const BuildingType* buildingType_;
  bool animatorActive_ = false;
  // The animator started last: an animator that never reached the World's
  // lists (a house filed while the world loads) or was cleared out of them
  // would otherwise leave the doors marked as animating for ever.
  Ref<Entity> doorAnimator_;
  bool sunk_ = false;
  bool replacementStarted_ = false;
  std::string houseNumberText_;
  // Held: the replacement lives while the house does.
  Ref<Object> damagedBuilding_;
  // The wait for the replacement's model; a failed one stays until Reset.
  std::unique_ptr<DamagedBuildingPreload> preload_;
  std::unique_ptr<BuildingWindSocks> windSocks_;
  std::vector<DoorState> doorStates_;
};
