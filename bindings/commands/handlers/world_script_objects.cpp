#include "bindings/commands/handlers/world_script_objects.h"

#include <typeinfo>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/app_links.h"
#include "economy/entity_lifetime.h"
#include "entities/entity_ai.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_var_space.h"
#include "network/messages/soft_link_tracker.h"
#include "objects/object.h"
#include "objects/object_link.h"

namespace world_script_handles {

// What the script objects of both classes share: the world object's own
// link tracker, which reads null once the object is destroyed and pins
// nothing (a map object's cell may unload, which destroys the object).
class WorldObjectHandle : public ScriptObject {
 public:
  explicit WorldObjectHandle(Object& object) : tracker_(object.GetTracker()) {}

  Object* Target() const { return NetworkObjectToObject(tracker_->Target()); }
  Object* WorldObject() const override { return Target(); }

  RString GetDebugName() const override {
    const Object* const object = Target();
    return object != nullptr ? object->DebugName() : RString("<NULL-object>");
  }
  ScriptNetworkId GetNetworkId() const override {
    const Object* const object = Target();
    if (object == nullptr) return {};
    const NetworkId id = object->GetNetworkId();
    return {id.creator, id.id};
  }
  virtual ScriptGameObject& AsGameObject() = 0;
  bool TracksObject(Object& object) const { return tracker_->Target() == static_cast<NetworkObject*>(&object); }

  // Every value of the object shares one datum, made on first use: the
  // datum only links to this handle and never changes, so a command that
  // returns the object allocates nothing.
  GameValue Value() {
    if (value_.GetData() == nullptr) value_ = GameValueFromObject(this);
    return value_;
  }

 protected:
  NetworkObject* Tracked() const { return tracker_->Target(); }

 private:
  Ref<TrackSoftLinks> tracker_;
  GameValue value_;
};

Vector3 PositionOf(const Object* object) {
  return object != nullptr ? object->GetVisualState().Position() : Vector3{};
}

class PlainObjectHandle final : public WorldObjectHandle, public ScriptGameObject {
 public:
  using WorldObjectHandle::WorldObjectHandle;
  Vector3 VisualPosition() const override { return PositionOf(Target()); }
  ScriptGameObject& AsGameObject() override { return *this; }
};

class EntityAIHandle final : public WorldObjectHandle, public ScriptEntityAI {
 public:
  using WorldObjectHandle::WorldObjectHandle;
  // Made only for an AI entity, whose tracker holds that entity or null.
  EntityAI* WorldEntityAI() const override { return static_cast<EntityAI*>(Tracked()); }
  Vector3 VisualPosition() const override { return PositionOf(Target()); }
  ScriptGameObject& AsGameObject() override { return *this; }
  bool IsDestroyed() const override {
    const Object* const object = Target();
    return object != nullptr && object->IsDestroyed();
  }
  int32_t GetSideNumber() const override {
    const Entity* const entity = AsWorldEntity(Target());
    return entity != nullptr ? entity->TargetSide() : TSideUnknown;
  }
  bool SetEntityVisible(bool) override { return false; }
  void ResetEconomyLifetime() override {
    if (EntityAI* const entity = WorldEntityAI()) ::ResetEconomyLifetime(*entity);
  }
  // The entity's own setter runs its type's change handlers and sends
  // the change to the clients; names are kept lower-cased, as the getters
  // look them up.
  void SetVariable(const char* name, const GameValue& value) override {
    if (EntityAI* const entity = WorldEntityAI()) {
      entity->SetVariable(name, value);
      return;
    }
    RString lower(name);
    lower.Lower();
    goneVariables_.VarSet(lower.CStr(), value, false);
  }
  // The entity's own space, which its stored record and its scripts share;
  // a space of the handle's own once the entity is gone.
  GameVarSpace& Variables() {
    EntityAI* const entity = WorldEntityAI();
    return entity != nullptr ? entity->Variables() : goneVariables_;
  }

 private:
  GameVarSpace goneVariables_;
};

}  // namespace world_script_handles

using world_script_handles::EntityAIHandle;
using world_script_handles::PlainObjectHandle;
using world_script_handles::WorldObjectHandle;

namespace {

// Asked for every object a script gets back: the class is final, so its
// type tells it without a cast's search of the class tree.
WorldScriptObjects* Installed() {
  ScriptObjectClasses& installed = TheScriptObjectClasses();
  return &typeid(installed) == &typeid(WorldScriptObjects) ? static_cast<WorldScriptObjects*>(&installed) : nullptr;
}

}  // namespace

// The script objects made so far, by world object. One whose object is gone
// is made again for a new object at the same address; the gone ones are
// swept whenever the table has doubled since the last sweep. Scripts look
// objects up once per returned value, so the table is flat (keys beside
// their handles, probed linearly) rather than a node per entry.
class WorldScriptObjectMap {
 public:
  WorldObjectHandle& For(Object& object) {
    if (!slots_.empty()) {
      for (size_t index = SlotOf(&object);; index = (index + 1) & Mask()) {
        Slot& slot = slots_[index];
        if (slot.key == nullptr) break;
        if (slot.key != &object) continue;
        // The tracker reads null once its object is destroyed, so the same
        // address tracked means this object.
        if (slot.handle->TracksObject(object)) return *slot.handle;
        slot.handle = Make(object);
        return *slot.handle;
      }
    }
    if (used_ >= sweepAt_) Sweep();
    if (2 * (used_ + 1) > slots_.size()) Rebuild(std::max<size_t>(64, slots_.size() * 2));
    Slot& slot = slots_[FreeSlotFor(&object)];
    slot.key = &object;
    slot.handle = Make(object);
    ++used_;
    return *slot.handle;
  }

  void Clear() {
    slots_.clear();
    used_ = 0;
    sweepAt_ = 1024;
  }

 private:
  struct Slot {
    const Object* key = nullptr;
    Ref<WorldObjectHandle> handle;
  };

  static Ref<WorldObjectHandle> Make(Object& object) {
    if (AsWorldEntityAI(&object) != nullptr) return Ref<WorldObjectHandle>(new EntityAIHandle(object));
    return Ref<WorldObjectHandle>(new PlainObjectHandle(object));
  }

  size_t Mask() const { return slots_.size() - 1; }
  size_t SlotOf(const Object* key) const {
    // Objects are aligned, so the low bits say nothing: Fibonacci hashing
    // spreads the rest over the power-of-two table.
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> 32) & Mask();
  }
  size_t FreeSlotFor(const Object* key) const {
    size_t index = SlotOf(key);
    while (slots_[index].key != nullptr) index = (index + 1) & Mask();
    return index;
  }

  // Moves the live entries into a table of the given power-of-two size.
  void Rebuild(size_t size) {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(size);
    used_ = 0;
    for (Slot& entry : old) {
      if (entry.key == nullptr) continue;
      slots_[FreeSlotFor(entry.key)] = std::move(entry);
      ++used_;
    }
  }

  void Sweep() {
    for (Slot& slot : slots_) {
      if (slot.key != nullptr && slot.handle->Target() == nullptr) slot = Slot{};
    }
    Rebuild(slots_.size());
    sweepAt_ = std::max<size_t>(1024, used_ * 2);
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  size_t sweepAt_ = 1024;
};

WorldScriptObjects::WorldScriptObjects()
    : previous_(InstallScriptObjectClasses(this)), map_(std::make_unique<WorldScriptObjectMap>()) {}

WorldScriptObjects::~WorldScriptObjects() { InstallScriptObjectClasses(previous_); }

ScriptGameObject* WorldScriptObjects::AsGameObject(ScriptObject& object) {
  if (object.WorldObject() == nullptr) {
    // Gone, or no world object at all.
    if (dynamic_cast<WorldObjectHandle*>(&object) != nullptr) return nullptr;
    return previous_ != nullptr ? previous_->AsGameObject(object) : nullptr;
  }
  return &static_cast<WorldObjectHandle&>(object).AsGameObject();
}

ScriptObject& WorldScriptObjects::ScriptObjectFor(Object& object) { return map_->For(object); }

GameValue WorldScriptObjects::ValueFor(Object& object) {
  return map_->For(object).Value();
}

void WorldScriptObjects::ForgetAll() { map_->Clear(); }

void ForgetWorldScriptObjects() {
  if (WorldScriptObjects* const objects = Installed()) objects->ForgetAll();
}

GameValue GameValueFromWorldObject(Object* object) {
  WorldScriptObjects* const objects = object != nullptr ? Installed() : nullptr;
  if (object != nullptr && objects == nullptr) ReportMissingStep("Give scripts the world's objects as values");
  return objects != nullptr ? objects->ValueFor(*object) : GameValueFromObject(nullptr);
}

namespace {

[[gnu::always_inline]] inline const ScriptObject* ScriptObjectOf(const GameValue& value) {
  // An object datum is known by its class without asking its type; any
  // other datum of the object type is a nil.
  if (!value.IsInline() && value.GetData() != nullptr && &typeid(*value.GetData()) == &typeid(GameDataObject)) {
    return static_cast<const GameDataObject*>(value.GetData())->GetObject();
  }
  if (value.IsNilOrEmpty() || value.GetType() != GameObject) return nullptr;
  return static_cast<const GameDataObject*>(value.GetData())->GetObject();
}

}  // namespace

Object* GameValueToWorldObject(const GameValue& value) {
  const ScriptObject* const object = ScriptObjectOf(value);
  return object != nullptr ? object->WorldObject() : nullptr;
}

EntityAI* GameValueToWorldEntityAI(const GameValue& value) {
  const ScriptObject* const object = ScriptObjectOf(value);
  return object != nullptr ? object->WorldEntityAI() : nullptr;
}

Entity* AsWorldEntity(Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Entity) ? static_cast<Entity*>(object) : nullptr;
}

const Entity* AsWorldEntity(const Object* object) { return AsWorldEntity(const_cast<Object*>(object)); }

EntityAI* AsWorldEntityAI(Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::EntityAI) ? static_cast<EntityAI*>(object) : nullptr;
}

const EntityAI* AsWorldEntityAI(const Object* object) { return AsWorldEntityAI(const_cast<Object*>(object)); }

GameVarSpace* WorldObjectVariables(Object& object) {
  WorldScriptObjects* const objects = Installed();
  if (objects == nullptr) return nullptr;
  auto* const entity = dynamic_cast<EntityAIHandle*>(&objects->ScriptObjectFor(object));
  return entity != nullptr ? &entity->Variables() : nullptr;
}

GameValue MissionObjectValues::ObjectValue(Object* object) { return GameValueFromWorldObject(object); }

void MissionObjectValues::OnMissionStart(Entity& entity) {
  if (previous_ != nullptr) {
    previous_->OnMissionStart(entity);
  } else {
    WorldMissionEntities::OnMissionStart(entity);
  }
}
