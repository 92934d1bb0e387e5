// An entity in the keyed save archive: its state entries, its hit points
// and their effects, its names, motion, parent, side, visibility and
// animation phases; and the entity an archive class makes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "config/param_archive.h"
#include "config/class_db.h"
#include "config/param_archive_member.h"
#include "core/diagnostics.h"
#include "entities/entity.h"
#include "entities/entity_events.h"
#include "entities/entity_type.h"
#include "entities/type_creation.h"
#include "objects/object_keys.h"
#include "objects/object_world.h"
#include "src/base_world/entity_flags.h"

namespace {

// Archives of these versions carry no state entries.
bool HasStateEntries(const ParamArchive& archive) {
  const int32_t version = archive.GetArVersion();
  return version < 0x10000 || version > 0x1FFFF;
}

// The key of the switchable flag, beside "editorSimulationDisabled".
constexpr const char* kSwitchableKey = "simulationSwitchable";

// The archive's typed reads answer on the first pass only; the links of
// the second pass read their stored values straight from the class.
bool StoredInt64(const ParamArchive& archive, const char* name, int64_t& value) {
  const ClassEntry* const current = archive.GetCurrentClass();
  const std::unique_ptr<ClassEntry> found = current != nullptr ? current->FindEntry(name) : nullptr;
  if (found == nullptr) return false;
  value = found->GetInt64();
  return true;
}

// A link as the member class `name` with the linked object's id; an empty
// link writes nothing. Pass 2 of a load resolves the id: a static object by
// its id alone, any other through the World.

// The optional members a load tests for, all at once on each pass: most
// are left out of a save, and one test of them all costs about what one
// test of each did.
// Those read on the first pass only come first, then those read on both,
// then those read on the second only.
enum StoredMember : uint32_t {
  kStoredHit,
  kStoredVarName,
  kStoredSpeed,
  kStoredAngMomentum,
  kStoredActivities,
  kStoredAnimationStates,
  kStoredHitEffects,
  kStoredHierParent,
  kStoredAmbient,
  kStoredMemberCount
};
constexpr const char* kStoredMemberNames[kStoredMemberCount] = {
    "hit", "varName", "speed", "angMomentum", "activities", "animationStates", "hitEffects", "hierParent", "ambient"};
constexpr uint32_t kFirstSecondPassMember = kStoredActivities;
// The members the second pass reads: an archive without any of them
// leaves that pass nothing to read.
constexpr uint32_t kSecondPassMembers = ((1u << kStoredMemberCount) - 1) & ~((1u << kFirstSecondPassMember) - 1);

// The optional members the archive holds, of those the load's pass reads;
// the first pass tests them all, to learn whether the second needs the
// archive at all.
uint32_t StoredMembers(const ParamArchive& archive) {
  if (!archive.IsLoading()) return 0;
  static const MemberNames secondPass(kStoredMemberNames + kFirstSecondPassMember,
                                      kStoredMemberCount - kFirstSecondPassMember);
  static const MemberNames all(kStoredMemberNames, kStoredMemberCount);
  switch (archive.GetPass()) {
    case 2:
      return archive.ExistingMembers(secondPass) << kFirstSecondPassMember;
    default:
      return archive.ExistingMembers(all);
  }
}

// "animationStates": the phase pairs as "Item%d" classes with "phase" and
// "phaseWanted " (its key ends in a blank). A list without "items" is read
// from its member classes in stored order.
LSError SerializePhases(ParamArchive& archive, AutoArray<AnimationPhaseState>& phases, bool present) {
  constexpr const char* kName = "animationStates";
  if (archive.GetArVersion() < 1) return LSOK;
  auto pair = [](ParamArchive& item, AnimationPhaseState& state) {
    if (const LSError error = SerializeWithDefault(item, "phase", state.phase, 0.0f); error != LSOK) return error;
    return SerializeWithDefault(item, "phaseWanted ", state.wanted, 0.0f);
  };
  if (archive.IsSaving()) {
    if (phases.Size() == 0) return LSOK;
    return SerializeRecordArray(
        archive, kName, phases.Size(), "An entity's animation states", [](int32_t) {},
        [&](ParamArchive& item, int32_t index) { return pair(item, phases[index]); });
  }
  if (!present) {
    if (archive.GetPass() == 1) {
      phases.Clear();
      return LSOK;
    }
    return phases.Size() == 0 ? LSOK : archive.OnError(LSNoEntry, kName);
  }
  ParamArchiveMember list(archive, kName);
  if (!list.IsOpen()) return archive.OnError(LSNoEntry, kName);
  ParamArchive& items = list.Child();
  if (items.Exists("items")) {
    const int32_t count = phases.Size();
    return SerializeRecordArray(
        archive, kName, count, "An entity's animation states",
        [&](int32_t stored) { phases.Resize(stored); },
        [&](ParamArchive& item, int32_t index) { return pair(item, phases[index]); });
  }
  // No count: the list's member classes in stored order, whatever their names.
  ParamArchive::ClearErrorContext();
  const ClassEntry* const stored = items.GetCurrentClass();
  const int32_t count = std::min(items.GetEntryCount(), kMaxEntityScriptRecords);
  if (archive.GetPass() == 1) {
    phases.Resize(count);
    for (int32_t i = 0; i < count; ++i) phases[i] = AnimationPhaseState{};
  }
  for (int32_t i = 0; i < std::min(count, phases.Size()); ++i) {
    std::unique_ptr<ClassEntry> entry = stored != nullptr ? stored->GetEntryByIndex(i) : nullptr;
    if (entry == nullptr) continue;
    ParamArchive item;
    if (!items.OpenSubclassEntry(std::move(entry), item)) continue;
    const LSError error = pair(item, phases[i]);
    items.CloseSubclass(item);
    if (error != LSOK) return error;
  }
  return LSOK;
}

}  // namespace

LSError SerializeLink(ParamArchive& archive, const char* name, ObjectLink& link) {
  if (archive.IsSaving()) {
    Object* const target = link.Get();
    const int64_t stored = link.Tracker().GetObjectId();
    if (target == nullptr && stored == 0) return LSOK;
    ParamArchiveMember member(archive, name);
    if (!member.IsOpen()) return LSStructure;
    int64_t id = target != nullptr ? target->GetObjectIdValue() : stored;
    return member.Child().SerializeInt64("oid", id, 1);
  }
  if (archive.GetPass() != 2) return LSOK;
  if (!archive.Exists(name)) {
    link = ObjectLink();
    return LSOK;
  }
  ParamArchiveMember member(archive, name);
  if (!member.IsOpen()) {
    link = ObjectLink();
    return LSOK;
  }
  int64_t id = 0;
  StoredInt64(member.Child(), "oid", id);
  if (id < 0) {
    link = ObjectLink(id);
  } else if (id > 0) {
    link = CurrentObjectWorld().FindObjectById(id);
  } else {
    link = ObjectLink();
  }
  return LSOK;
}

LSError Entity::SerializeHitEffects(ParamArchive& archive, bool present) {
  constexpr const char* kName = "hitEffects";
  if (archive.IsSaving()) {
    if (hitEffects_.Size() == 0) return LSOK;
    return SerializeRecordArray(
        archive, kName, hitEffects_.Size(), "An entity's hit point effects", [](int32_t) {},
        [this](ParamArchive& item, int32_t index) {
          const ObjectLink& link = hitEffects_[index];
          int64_t id = link.Get() != nullptr ? link.Get()->GetObjectIdValue() : link.Tracker().GetObjectId();
          return id != 0 ? item.SerializeInt64("oid", id, 1) : LSOK;
        });
  }
  if (archive.GetPass() != 2 || !present) return LSOK;
  ParamArchiveMember list(archive, kName);
  if (!list.IsOpen()) return LSOK;
  ParamArchive& items = list.Child();
  int64_t stored = 0;
  StoredInt64(items, "items", stored);
  // Links past the type's hit points have no hit point to belong to.
  const auto count = static_cast<int32_t>(std::clamp<int64_t>(stored, 0, hitEffects_.Size()));
  for (int32_t i = 0; i < count; ++i) {
    char itemName[24];
    std::snprintf(itemName, sizeof itemName, "Item%d", i);
    if (!items.Exists(itemName)) return items.OnError(LSNoEntry, itemName);
    if (const LSError error = SerializeLink(items, itemName, hitEffects_[i]); error != LSOK) return error;
  }
  return LSOK;
}

// "ambient": the controller's own class, written only when there is one;
// pass 2 of a load has the ambient-life layer give the controller back.
LSError Entity::SerializeAmbient(ParamArchive& archive, bool present) {
  constexpr const char* kName = "ambient";
  if (archive.IsSaving()) {
    if (ambient_ == nullptr) return LSOK;
    ParamArchiveMember member(archive, kName);
    if (!member.IsOpen()) return LSStructure;
    return ambient_->Serialize(member.Child());
  }
  if (archive.GetPass() != 2) return LSOK;
  if (!present) {
    SetAmbient(nullptr);
    return LSOK;
  }
  ParamArchiveMember member(archive, kName);
  SetAmbient(member.IsOpen() ? CurrentEntityWorld().RestoreAmbientController(member.Child()) : nullptr);
  return LSOK;
}

// "activities": each activity in its own "Item%d" class under its class
// name. A load makes each again through the registry of activity classes
// on the first pass and lets it read itself on both; an activity whose
// class is not registered stays null until the second pass drops it.
LSError Entity::SerializeActivities(ParamArchive& archive, bool present) {
  constexpr const char* kName = "activities";
  constexpr const char* kWhat = "An entity's activities";
  if (archive.IsSaving()) {
    AutoArray<Ref<EntityActivity>> made;
    for (const Ref<EntityActivity>& activity : activities_) {
      if (activity != nullptr) made.Add(activity);
    }
    if (made.Size() == 0) return LSOK;
    return SerializeRecordArray(archive, kName, made.Size(), kWhat, [](int32_t) {},
                                [&](ParamArchive& item, int32_t index) { return made[index]->Serialize(item); });
  }
  const bool firstPass = archive.GetPass() == 1;
  if (!present) {
    if (firstPass) activities_.Clear();
    return LSOK;
  }
  const LSError error = SerializeRecordArray(
      archive, kName, activities_.Size(), kWhat,
      [this](int32_t count) {
        if (count > kMaxEntityActivities) {
          LstF("%s: %d activities, the first %d kept", GetDebugName(), count, kMaxEntityActivities);
          count = kMaxEntityActivities;
        }
        activities_.Resize(count);
      },
      [this, firstPass](ParamArchive& item, int32_t index) {
        if (index >= activities_.Size()) return LSOK;
        Ref<EntityActivity>& activity = activities_[index];
        // A class no registration names is reported there and dropped.
        if (firstPass) activity = ActivityClasses().CreateFromArchive(item);
        return activity != nullptr ? activity->Serialize(item) : LSOK;
      });
  if (error != LSOK) return error;
  if (!firstPass) {
    int32_t kept = 0;
    for (int32_t i = 0; i < activities_.Size(); ++i) {
      if (activities_[i] != nullptr) activities_[kept++] = activities_[i];
    }
    activities_.Resize(kept);
  }
  return LSOK;
}

void Entity::SettleLoadedMotion(bool firstPass, const Vector3& speed) {
  EntityVisualState& current = CurrentState();
  current.MarkInverseStale();
  inActiveAreaFrame_ = CurrentEntityFrame() - 1;
  current.SetSpeed(speed);
  const Matrix3& orientation = current.Orientation();
  Matrix3 transposed;
  transposed.SetTransposed(orientation);
  const LODShape* const model = GetShape();
  WorldInvInertia() = model != nullptr ? orientation * model->invInertia * transposed : kIdentityMatrix3;
  angVelocity_ = WorldInvInertia() * Momentum();
  current.SetAcceleration(Vector3{});
  // Nothing steps the entity between the passes: the second finds the
  // ring the first cleared still clear.
  if (firstPass) accelerationRing_.reset();
  impulseForce_ = Vector3{};
  impulseTorque_ = Vector3{};
}

bool Entity::FinishLoadWithoutArchive() {
  const bool archiveFree = secondLoadPassArchiveFree_;
  secondLoadPassArchiveFree_ = false;
  // Phases without a stored list are the full pass's error to report.
  if (!archiveFree || CurrentState().AnimationStates().Size() != 0) return false;
  // What the second pass does with none of its members in the archive.
  FitHitPointsToType();
  if (GetObjectKind() != ObjectKind::Primary) {
    SettleLoadedMotion(false, CurrentState().Speed());
    hierParent_ = ObjectLink();
    SetAmbient(nullptr);
  }
  return true;
}

void Entity::FitHitPointsToType() {
  const EntityType* const type = GetEntityType();
  const int32_t count = type != nullptr ? std::max(type->GetHitPointCount(), 0) : 0;
  const int32_t had = hit_.Size();
  if (had == count && hitEffects_.Size() == count) return;
  hit_.Resize(count);
  for (int32_t i = had; i < count; ++i) hit_[i] = 0.0f;
  hitEffects_.Resize(count);
}

LSError Entity::Serialize(ParamArchive& archive) {
  const bool loading = archive.IsLoading();
  const bool firstPass = loading && archive.GetPass() == 1;
  const bool secondPass = loading && archive.GetPass() == 2;
  const bool state = HasStateEntries(archive);
  const bool movable = GetObjectKind() != ObjectKind::Primary;
  const EntityType* const type = GetEntityType();
  const uint32_t storedMembers = StoredMembers(archive);
  const auto isStored = [storedMembers](StoredMember member) { return (storedMembers >> member & 1u) != 0; };
  if (loading) secondLoadPassArchiveFree_ = false;

  // The names the entity is made from come first: a load reads them before
  // the entity exists, and then reads the rest in the order written here.
  if (!loading) {
    RString typeName = type != nullptr ? type->GetClassName() : RString();
    RString shapeName = type != nullptr ? type->GetModelName() : RString();
    if (const LSError error = archive.SerializeString("type", typeName, 1); error != LSOK) return error;
    if (const LSError error = archive.SerializeString("shape", shapeName, 1); error != LSOK) return error;
  }

  if (state && movable) {
    if (!loading || firstPass) {
      Matrix4 transform = CurrentState().Transform();
      if (const LSError error = archive.SerializeMatrix4("Transform", transform, 1); error != LSOK) return error;
      if (firstPass) CurrentState().SetTransform(transform);
    }
  }

  // "oid" and the creation id it gives are the object's.
  if (const LSError error = Object::Serialize(archive); error != LSOK) return error;

  if (!loading) {
    if (hit_.Size() > 0) {
      if (const LSError error = archive.SerializeFloatArray("hit", hit_, 1); error != LSOK) return error;
    }
  } else if (firstPass) {
    if (isStored(kStoredHit)) {
      if (const LSError error = archive.SerializeFloatArray("hit", hit_, 1); error != LSOK) return error;
      // A stored value that is no number would reach every damage sum.
      for (float& value : hit_) {
        if (!std::isfinite(value)) value = 0.0f;
      }
    } else {
      hit_.Clear();
    }
    // Sized for the type at once too, so that a load that stops before its
    // second pass leaves no more values than the type has hit points.
    FitHitPointsToType();
  }
  if (const LSError error = SerializeHitEffects(archive, isStored(kStoredHitEffects)); error != LSOK) return error;
  if (secondPass) FitHitPointsToType();

  // The plain values below are read on the first pass only: the second
  // passes them by.
  if (firstPass && !isStored(kStoredVarName)) {
    varName_ = RString();
  } else if (!secondPass) {
    if (const LSError error = SerializeWithDefault(archive, "varName", varName_); error != LSOK) return error;
  }

  if (state && movable) {
    Vector3 speed = CurrentState().Speed();
    if (!loading || firstPass) {
      if (!loading && speed.SquaredSize() > 0.0f) {
        if (const LSError error = archive.SerializeVector3("speed", speed, 1); error != LSOK) return error;
      }
      if (!loading && Momentum().SquaredSize() > 0.0f) {
        if (const LSError error = archive.SerializeVector3("angMomentum", Momentum(), 1); error != LSOK) return error;
      }
      if (firstPass) {
        speed = Vector3{};
        Momentum() = Vector3{};
        if (isStored(kStoredSpeed)) {
          if (const LSError error = archive.SerializeVector3("speed", speed, 1); error != LSOK) return error;
        }
        if (isStored(kStoredAngMomentum)) {
          if (const LSError error = archive.SerializeVector3("angMomentum", Momentum(), 1); error != LSOK)
            return error;
        }
      }
    }
    if (loading) SettleLoadedMotion(firstPass, firstPass ? speed : CurrentState().Speed());
    if (secondPass && !isStored(kStoredHierParent)) {
      hierParent_ = ObjectLink();
    } else if (const LSError error = SerializeLink(archive, "hierParent", hierParent_); error != LSOK) {
      return error;
    }
    if (const LSError error = SerializeAmbient(archive, isStored(kStoredAmbient)); error != LSOK) return error;
  }

  if (state && !secondPass) {
    if (const LSError error = archive.SerializeEnum("targetSide", targetSide_, 1, GetSideNames()); error != LSOK)
      return error;
    bool invisible = (Flags() & zrn::EntityFlags::kVisible) == 0;
    if (const LSError error = archive.SerializeBool("invisible", invisible, 1); error != LSOK) return error;
    if (firstPass) {
      if (invisible) {
        ClearFlags(zrn::EntityFlags::kVisible, false);
      } else {
        SetFlags(zrn::EntityFlags::kVisible, false);
      }
    }
  }

  if (const LSError error = SerializeActivities(archive, isStored(kStoredActivities)); error != LSOK) return error;

  AutoArray<AnimationPhaseState>& phases = CurrentState().AnimationStates();
  if (!loading) {
    if (const LSError error = SerializePhases(archive, phases, true); error != LSOK) return error;
  } else {
    AutoArray<AnimationPhaseState> stored = phases;
    if (const LSError error = SerializePhases(archive, stored, isStored(kStoredAnimationStates)); error != LSOK)
      return error;
    for (int32_t i = 0; i < std::min(stored.Size(), phases.Size()); ++i) phases[i] = stored[i];
  }

  if (secondPass) return LSOK;
  if (const LSError error = archive.SerializeBool("editorSimulationDisabled", simulationDisabled_, 1); error != LSOK)
    return error;
  if (const LSError error = archive.SerializeBool(kSwitchableKey, simulationSwitchable_, 1); error != LSOK)
    return error;
  // Below version 1 the object's part reads on the second pass as well.
  secondLoadPassArchiveFree_ =
      firstPass && state && archive.GetArVersion() >= 1 && (storedMembers & kSecondPassMembers) == 0;
  return LSOK;
}

Object* CreateEntityFromArchive(ParamArchive& archive, VehicleTypeBank* bank) {
  RString typeName;
  RString shapeName;
  // Each test just before its read, which the archive's read cursor then
  // meets at once.
  if (!archive.Exists("type") || archive.SerializeString("type", typeName, 1) != LSOK) return nullptr;
  if (!archive.Exists("shape") || archive.SerializeString("shape", shapeName, 1) != LSOK) return nullptr;
  Object* const made = NewNonAIVehicle(typeName.CStr(), shapeName.CStr(), false, bank);
  if (made != nullptr && made->GetObjectKind() == ObjectKind::Primary) made->SetKind(ObjectKind::Vehicle);
  return made;
}
