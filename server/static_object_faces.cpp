/*
 * Gives the script commands a narrow view of fireplaces, flag carriers and building doors. Each of
 * the three query functions tests an object's class, points the one shared face of that kind at it
 * and returns that face, whose methods forward to the object. The faces own nothing they point at.
 * The installer separately hooks in the building query, the door animation call and the flag
 * texture lookup.
 */
#include "server/static_object_faces.h"

#include <vector>

#include "bindings/commands/handlers/near_queries.h"
#include "bindings/commands/handlers/object_command_seams.h"
#include "bindings/commands/handlers/world_object_classes.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"
#include "static_objects/door_navigation.h"
#include "static_objects/fireplace.h"
#include "static_objects/flag_carrier.h"
#include "missions/mission_resources.h"

namespace {

class FireplaceFace final : public ScriptFireplace {
 public:
  // Must run before the other methods, which use the pointer without a null test; FireplaceFaceOf
  // binds before it hands the face out.
  void Bind(Fireplace& fire) { fire_ = &fire; }
  bool IsBurning() const override { return fire_->IsBurning(); }
  void SetBurning(bool burning) override { fire_->SetBurning(burning); }

 private:
  Fireplace* fire_ = nullptr;
};

class FlagCarrierFace final : public ScriptFlagCarrier {
 public:
  void Bind(FlagCarrier& carrier) { carrier_ = &carrier; }
  // The write sets the wanted phase while FlagPosition reads the carrier's phase, so a read
  // straight after a write need not give the same number.
  void SetFlagTarget(float position) override { carrier_->SetFlagPhaseWanted(position); }
  float FlagPosition() const override { return carrier_->GetFlagPhase(); }
  void SetFlagTexture(const char* name) override { carrier_->SetFlagTexture(name); }

 private:
  FlagCarrier* carrier_ = nullptr;
};

// A script's flag texture is found in the mission's folder first.
std::string MissionFlagTexture(const std::string& name) {
  const std::string found = FindMissionResourceFile(name);
  // A name with no file in the mission comes back unchanged.
  return found.empty() ? name : found;
}

class DoorFace final : public ScriptDoor {
 public:
  DoorFace(Building& building, int32_t door) : building_(building), door_(door) {}
  void Open() override { building_.OpenDoor(door_); }
  void Close() override { building_.CloseDoor(door_); }
  void Lock(bool force) override { building_.Lock(door_, force); }
  void Unlock() override { building_.Unlock(door_); }
  bool IsOpen() const override { return building_.IsDoorOpen(door_); }
  // Zero also stands for a door the building has no state for.
  int32_t LockBits() const override {
    const DoorState* const state = building_.GetDoorState(door_);
    return state != nullptr ? state->lock : 0;
  }

 private:
  Building& building_;
  int32_t door_;
};

class DoorsFace final : public ScriptDoors {
 public:
  // Refills the records from the building's own door count, so every ScriptDoor pointer taken
  // earlier is dead afterwards. With three doors, Record answers for 0 to 2 and gives null for 3.
  void Bind(Building& building) {
    building_ = &building;
    records_.clear();
    for (int32_t door = 0; door < building.DoorCount(); ++door) records_.emplace_back(building, door);
  }
  // Counts the type's door definitions, not the records built in Bind; a building without a type
  // has none.
  int32_t DefinitionCount() const override {
    return building_->GetBuildingType() != nullptr ? building_->GetBuildingType()->Doors().Count() : 0;
  }
  const char* DefinitionName(int32_t index) const override {
    const BuildingType* const type = building_->GetBuildingType();
    const DoorConfig* const door = type != nullptr ? type->GetDoor(index) : nullptr;
    return door != nullptr ? door->name.c_str() : "";
  }
  ScriptDoor* Record(int32_t index) override {
    return index >= 0 && static_cast<size_t>(index) < records_.size() ? &records_[static_cast<size_t>(index)]
                                                                       : nullptr;
  }

 private:
  Building* building_ = nullptr;
  std::vector<DoorFace> records_;
};

class HouseBuildings final : public ScriptBuildings {
 public:
  // Any object with paths counts here, including one that DoorsFaceOf refuses because it is not a
  // Building.
  bool IsBuilding(const Object& object) override { return object.GetPaths() != nullptr; }
};

// The door seam is always there (its null object says when no mesh
// listens), so the commands' door animations reach it.
class DoorAnimationMesh final : public ScriptNavigationMesh {
 public:
  bool Present() override { return true; }
  void OnDoorAnimation(const Vector3& position, int32_t animation, Entity& entity) override {
    // An animation on an entity of another class is dropped.
    if (auto* const building = dynamic_cast<Building*>(&entity)) {
      CurrentDoorNavigation().OnDoorChanged(position, animation, *building);
    }
  }
};

// Asking for fire A and then fire B leaves both returned pointers showing B.
FireplaceFace gFireplaceFace;
FlagCarrierFace gFlagCarrierFace;
DoorsFace gDoorsFace;

}  // namespace

ScriptFireplace* FireplaceFaceOf(Object& object) {
  auto* const fire = dynamic_cast<Fireplace*>(&object);
  if (fire == nullptr) return nullptr;
  gFireplaceFace.Bind(*fire);
  return &gFireplaceFace;
}

ScriptFlagCarrier* FlagCarrierFaceOf(Object& object) {
  // This kind test is all that makes the unchecked cast below valid.
  if (!object.IsKindOf(NetworkObjectKind::FlagCarrier)) return nullptr;
  gFlagCarrierFace.Bind(static_cast<FlagCarrier&>(object));
  return &gFlagCarrierFace;
}

ScriptDoors* DoorsFaceOf(Object& object) {
  auto* const building = dynamic_cast<Building*>(&object);
  if (building == nullptr) return nullptr;
  gDoorsFace.Bind(*building);
  return &gDoorsFace;
}

void InstallStaticObjectScriptFaces() {
  // The seams are given bare addresses, so the objects have to be static to outlive this call.
  static HouseBuildings buildings;
  static DoorAnimationMesh mesh;
  InstallScriptBuildings(&buildings);
  InstallScriptNavigationMesh(&mesh);
  InstallFlagTextureResolver(&MissionFlagTexture);
}
