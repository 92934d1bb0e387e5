#pragma once
// The engine entity: the native part of every script instance of "IEntity"
// and the base of every world object. It keeps a flag word and an event
// mask, a parent and child hierarchy with transforms relative to the
// parent's pivot, its visual object and physics controller, and marks itself
// and its ancestors dirty so that one update brings a whole tree up to date.
// The world it is registered in keeps it in its lists; the entity keeps
// those lists right as its flags and event mask change.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/matrix4.h"
#include "core/zrn/base_item.h"
#include "src/base_world/bounds.h"
#include "src/base_world/entity_event_handler.h"
#include "src/base_world/entity_flags.h"
#include "src/script/classes/entity_properties.h"
#include "src/script/vm/script_types.h"
#include "src/system/engine_events.h"

namespace zrn {

class BaseWorld;
class EntityHierarchy;
class PhysicsController;
class VisualObject;
class VisualResource;

// The record the world's event listener gets after an entity's handler ran.
class EntityEvent final : public Event {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Event::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "EntityEvent"; }

  EntityEvent(Entity* entity, Entity* other, uint32_t event, int64_t argument)
      : entity(entity), other(other), event(event), argument(argument) {}

  Entity* entity;
  Entity* other;
  uint32_t event;
  int64_t argument;
};

class EntityEventListener {
 public:
  virtual ~EntityEventListener() = default;
  virtual int32_t OnEntityEvent(const EntityEvent& event) = 0;
};

class Entity : public ManagedInstance, public EntityEventHandler {
 public:
  // The reference tag of entities in serialized records ("INST").
  static constexpr uint32_t kReferenceTag = 0x54534E49;

  Entity();
  // Copies the property values into the script members of the same names
  // once the entity has its class.
  explicit Entity(const EntityPropertySet* properties);
  ~Entity() override;

  // Entity memory is script memory while the script context exists.
  static void* operator new(size_t size);
  static void operator delete(void* block);
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

  bool Deserialize(SerializeInputAdapter& in) override;
  void Serialize(SerializeOutputAdapter& out) override;

  // --- what derived entities override ---
  // Whether the update pass refreshes the entity's spatial state.
  virtual bool WantsSpatialUpdate() const { return true; }
  // Null without a class.
  virtual const char* GetScriptClassName() const;
  // The script member "_name" when the class declares one as a string.
  virtual const char* GetName();
  // The world transform; the identity in the base.
  virtual Matrix4 GetTransform() const { return kIdentityMatrix4; }
  virtual void SetWorldTransform(const Matrix4& /*world*/) {}
  virtual void SetWorldOrigin(const Vector3& /*origin*/) {}
  // Empty (the minimum above the maximum) in the base.
  virtual Bounds GetWorldBounds() const;
  virtual Bounds GetVisualBounds() const;
  // Moves the entity as the physics does; the base sets the transform.
  virtual void MoveWorldTransform(const Matrix4& world) { SetWorldTransform(world); }
  virtual void SetWorldTransformMarked(const Matrix4& world);
  virtual void OnDelete() {}
  // One built-in component FindComponent tries first.
  virtual EntityComponent* GetOwnComponent() const { return nullptr; }
  virtual void OnPhysicsControllerChanged(PhysicsController* /*controller*/) {}

  // --- flags and events ---
  uint32_t Flags() const { return flags_; }
  bool IsDeleted() const { return (flags_ & EntityFlags::kDeleted) != 0; }
  // The new flag word.
  uint32_t SetFlags(uint32_t bits, bool recursive);
  // The bits of bits that were set.
  uint32_t ClearFlags(uint32_t bits, bool recursive);
  void MarkDirty(uint32_t extraBits);

  uint32_t EventMask() const { return eventMask_; }
  uint32_t EffectiveEventMask() const { return effectiveEventMask_; }
  // The new own mask.
  uint32_t SetEventMask(uint32_t bits);
  // The bits that were set; 0 changes nothing.
  uint32_t ClearEventMask(uint32_t bits);
  void UpdateEventMask();
  // Runs the handler of the event, then hands the record to the world's
  // listener (its result) or the script context's handler (0). Nothing,
  // with 0, when a given other entity or this one is deleted.
  int32_t SendEvent(Entity* other, uint32_t event, int64_t argument);

  uint32_t LastVisQuery() const { return lastVisQuery_; }
  void SetLastVisQuery(uint32_t query) { lastVisQuery_ = query; }

  // --- hierarchy ---
  // Refused for the parent itself, a child already in the list and an
  // ancestor of the parent.
  static bool AddChild(Entity& parent, Entity& child, uint32_t pivot);
  static bool RemoveChild(Entity& parent, Entity& child, bool keepTransform);
  // Unlinks every child and the entity from its parent.
  void DetachHierarchy();
  Entity* Parent() const;
  Entity* FirstChild() const;
  Entity* NextSibling() const;
  const EntityHierarchy* Hierarchy() const { return hierarchy_.get(); }

  // --- transforms; each false when nothing changed ---
  bool SetTransform(const Matrix4& transform);
  bool SetOrigin(const Vector3& origin);
  // Radians.
  bool SetAngles(const Vector3& angles);
  // The transform relative to the parent's pivot; the world transform for a
  // root.
  Matrix4 LocalTransform() const;

  // --- components ---
  EntityComponent* FindComponent(const TypeInfo* type) const;
  VisualObject* GetVisualObject() const { return visual_.get(); }
  VisualObject* SetVisualObject(VisualResource* object, const char* options);
  PhysicsController* GetPhysicsController() const { return physics_.get(); }
  void SetPhysicsController(std::unique_ptr<PhysicsController> controller);
  // Hands the controller to the caller, the entity left without one.
  std::unique_ptr<PhysicsController> TakePhysicsController();
  // Further components; the entity does not own them.
  void AddComponent(EntityComponent* component);
  void RemoveComponent(EntityComponent* component);

  // --- update and deletion ---
  // Brings the entity's whole tree up to date from its root; the combined
  // result bits of the pass, 0 for a deleted or clean entity.
  uint32_t Update();
  // The final release: script destructors, hierarchy, world lists,
  // components; the memory goes at once outside a world, with the world's
  // next FlushPendingRemovals inside one.
  void Delete();

  // --- world registration (the world's own bookkeeping) ---
  BaseWorld* World() const { return world_; }
  void SetWorld(BaseWorld* world) { world_ = world; }
  int64_t Id() const { return id_; }
  void SetId(int64_t id) { id_ = id; }

  // Frees an entity whichever way it was made: a script instance goes back
  // to its context, any other through operator delete.
  static void Destroy(Entity* entity);

 protected:
  // Replaces the whole flag word, internal bits included, with no list or
  // component told: for derived entities that load or fake their state.
  void OverwriteFlags(uint32_t flags) { flags_ = flags; }

 private:
  static uint32_t UpdateHierarchy(Entity& entity, const Matrix4* base);
  // The transform children hang from for a pivot.
  Matrix4 PivotTransform(uint32_t pivot) const;
  // Places the world transform from local under the parent's pivot.
  void PlaceUnderParent(const Matrix4& local);
  void AfterMove();
  EntityHierarchy& MakeHierarchy();
  void DropHierarchyIfUnused();
  // Whether candidate is this entity or one of its ancestors.
  bool IsSelfOrAncestor(const Entity* candidate) const;
  // Links this entity below parent, before the child before (appended when
  // before is not in the list).
  void LinkBelow(Entity& parent, uint32_t pivot, Entity* before);
  void UnlinkFromParent();

  uint32_t flags_ = EntityFlags::kDirty;
  uint32_t eventMask_ = 0;
  uint32_t effectiveEventMask_ = 0;
  uint32_t lastVisQuery_ = 0;
  std::unique_ptr<VisualObject> visual_;
  std::unique_ptr<EntityHierarchy> hierarchy_;
  std::unique_ptr<PhysicsController> physics_;
  BaseWorld* world_ = nullptr;
  int64_t id_ = 0;
  std::vector<EntityComponent*> components_;
};

// The entity behind a script instance the script host vouched for
// (IsEntityInstance).
inline Entity* AsEntity(Instance* instance) {
  return static_cast<Entity*>(instance);
}

}  // namespace zrn
