/*
 * Implements the entity: its flags and event masks, its place in a tree, its transform, its
 * components, and its deletion and storage. Setters change the entity at once and mark it and its
 * ancestors dirty; Update later climbs to the root and places descendants from their parents,
 * refreshes visuals and informs the world. A linked entity keeps a transform local to its parent's
 * pivot in a hierarchy record that exists only while it has a parent or a child. Delete strips the
 * entity, then leaves the freeing to the world's removal queue, or frees it directly when it has
 * no world.
 */
#include "src/base_world/entity.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/math/matrix3.h"
#include "core/memory/global_allocator.h"
#include "src/base_world/base_world.h"
#include "src/base_world/entity_hierarchy.h"
#include "src/base_world/landscape.h"
#include "src/base_world/physics_controller.h"
#include "src/base_world/transform_component.h"
#include "src/base_world/visual_object.h"
#include "src/script/classes/managed_classes.h"
#include "src/script/host/entity_events.h"
#include "src/script/host/quillon_script_context.h"
#include "src/system/serialize_adapters.h"

namespace zrn {

const TypeInfo EntityEvent::kTypeInfo{"EntityEvent"};
const TypeInfo EntityHierarchy::kTypeInfo{"EntityHierarchy"};
const TypeInfo PhysicsController::kTypeInfo{"PhysicsController"};
const TypeInfo TransformComponent::kTypeInfo{"TransformComponent"};

namespace {

// The largest finite float. Boxes start with it as their minimum and its negative as their
// maximum, so the first point merged in replaces both.
constexpr float kEmptyBoundsLimit = 3.4028235e38f;
// Added on each side of a visual's box: a span of 0 to 1 becomes -0.1 to 1.1.
constexpr float kVisualBoundsMargin = 0.1f;

// Element-wise, a NaN pair counting as equal: a matrix set again from the
// same values is no change.
bool SameFloats(const float* a, const float* b, int count) {
  for (int n = 0; n < count; ++n) {
    if (a[n] == b[n]) continue;
    if (std::isnan(a[n]) && std::isnan(b[n])) continue;
    return false;
  }
  return true;
}

// Reads the matrix as twelve consecutive floats, nine of orientation and three of position, which
// the assertion on the size guards. The comparison is exact, with no tolerance.
bool SameMatrix(const Matrix4& a, const Matrix4& b) {
  static_assert(sizeof(Matrix4) == 12 * sizeof(float));
  return SameFloats(reinterpret_cast<const float*>(&a), reinterpret_cast<const float*>(&b), 12);
}

bool SameOrientation(const Matrix3& a, const Matrix3& b) {
  return SameFloats(a.m, b.m, 9);
}

bool SamePosition(const Vector3& a, const Vector3& b) {
  return SameFloats(&a.x, &b.x, 3);
}

// The float travels as raw bits in the low half of the argument, so they are copied and not
// converted: 0x3F800000 comes out as 1.0.
float FloatArgument(int64_t argument) {
  const auto bits = static_cast<uint32_t>(argument);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

const void* PointerArgument(int64_t argument) {
  return reinterpret_cast<const void*>(static_cast<intptr_t>(argument));
}

// Prefers the context of the entity's own script module. An entity without a class or module, or
// whose context is of another type, gets the global one, which may be null.
QuillonScriptContext* ContextOf(const Entity& entity) {
  const Class* const cls = entity.GetClass();
  ScriptModule* const module = cls != nullptr ? cls->Module() : nullptr;
  auto* const own =
      module != nullptr ? dynamic_cast<QuillonScriptContext*>(module->Context()) : nullptr;
  return own != nullptr ? own : QuillonScriptContext::Global();
}

void RunHandler(Entity& entity, Entity* other, uint32_t event, int64_t argument) {
  const auto extra = static_cast<int32_t>(argument);
  // Matches one exact event value; a combination of bits or an unknown event goes to EOnEvent,
  // which alone receives the argument at its full 64 bits.
  switch (event) {
    case EntityEvents::kTouch: return entity.EOnTouch(other, extra);
    case EntityEvents::kInit: return entity.EOnInit(other, extra);
    case EntityEvents::kExtra: return entity.EOnExtra(other, extra);
    case EntityEvents::kNotVisible: return entity.EOnNotVisible(other, extra);
    case EntityEvents::kFrame: return entity.EOnFrame(other, FloatArgument(argument));
    case EntityEvents::kVisible: return entity.EOnVisible(other, extra);
    case EntityEvents::kPostFrame: return entity.EOnPostFrame(other, extra);
    case EntityEvents::kAnimEvent: return entity.EOnAnimEvent(other, PointerArgument(argument));
    case EntityEvents::kSoundEvent: return entity.EOnSoundEvent(other, PointerArgument(argument));
    case EntityEvents::kSimulate: return entity.EOnSimulate(other, FloatArgument(argument));
    case EntityEvents::kPostSimulate: return entity.EOnPostSimulate(other, FloatArgument(argument));
    case EntityEvents::kJointBreak: return entity.EOnJointBreak(other, extra);
    case EntityEvents::kPhysicsMove: return entity.EOnPhysicsMove(other, extra);
    case EntityEvents::kContact: return entity.EOnContact(other, PointerArgument(argument));
    case EntityEvents::kPhysicsSteady: return entity.EOnPhysicsSteady(other, extra);
    default: return entity.EOnEvent(other, event, argument);
  }
}

// Everything below the entity, parents before children, children in list
// order; an explicit stack, so a deep hierarchy built by scripts
// cannot exhaust the machine stack.
template <typename Visit>
void ForEachBelow(Entity& root, Visit visit) {
  std::vector<Entity*> pending{&root};
  std::vector<Entity*> children;
  while (!pending.empty()) {
    Entity* const entity = pending.back();
    pending.pop_back();
    // The visitor runs before the child links are read, and siblings already wait on the stack as
    // plain pointers. It must therefore not free entities or relink the tree.
    if (entity != &root) visit(*entity);
    children.clear();
    for (Entity* child = entity->FirstChild(); child != nullptr; child = child->NextSibling())
      children.push_back(child);
    // Pushed in reverse because the stack is popped from the back, so the first child is visited
    // first.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

}  // namespace

// After a rotation any corner may become an extreme, so all eight are transformed. The three bits
// of corner pick the side on each axis: 5, binary 101, takes the maximum x, the minimum y and the
// maximum z.
Bounds VisualObject::WorldBounds(const Matrix4& transform) const {
  const Bounds local = LocalBounds();
  Bounds world;
  for (int axis = 0; axis < 3; ++axis) {
    world.mins[axis] = kEmptyBoundsLimit;
    world.maxs[axis] = -kEmptyBoundsLimit;
  }
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 point{(corner & 1) != 0 ? local.maxs[0] : local.mins[0],
                        (corner & 2) != 0 ? local.maxs[1] : local.mins[1],
                        (corner & 4) != 0 ? local.maxs[2] : local.mins[2]};
    const Vector3 placed = transform.TransformPoint(point);
    const float xyz[3] = {placed.x, placed.y, placed.z};
    for (int axis = 0; axis < 3; ++axis) {
      world.mins[axis] = std::min(world.mins[axis], xyz[axis]);
      world.maxs[axis] = std::max(world.maxs[axis], xyz[axis]);
    }
  }
  return world;
}

Entity::Entity() : ManagedInstance(nullptr) {}

Entity::Entity(const EntityPropertySet* properties) : ManagedInstance(nullptr) {
  EntityClass::InitFromProperties(*this, properties);
}

// An entity freed while still linked or registered leaves no pointer to
// itself behind.
Entity::~Entity() {
  if (hierarchy_ != nullptr) DetachHierarchy();
  if (world_ != nullptr) world_->ForgetEntity(*this);
}

// Takes memory from the global script context if there is one, else from the engine heap. Operator
// delete chooses the same way, so the pair matches as long as the context exists at both moments
// or at neither.
void* Entity::operator new(size_t size) {
  void* block = nullptr;
  if (QuillonScriptContext* const context = QuillonScriptContext::Global()) {
    block = context->Alloc(size, nullptr, "src/baseWorld/zrn_entity", 117);
  } else {
    block = MemAlloc(size);
  }
  // An ordinary operator new must throw on failure, because the constructor would run on whatever
  // it returns.
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Entity::operator delete(void* block) {
  if (block == nullptr) return;
  if (QuillonScriptContext* const context = QuillonScriptContext::Global()) {
    context->Free(block);
  } else {
    MemFree(block);
  }
}

// An instance that its script context counts as live has to be deleted through that context, which
// tracks it. Anything else is deleted directly.
void Entity::Destroy(Entity* entity) {
  if (entity == nullptr) return;
  Class* const cls = entity->GetClass();
  ScriptContext* const context =
      cls != nullptr && cls->Module() != nullptr ? cls->Module()->Context() : nullptr;
  if (context != nullptr && context->IsLiveInstance(entity)) {
    context->DeleteInstance(entity, true);
    return;
  }
  delete entity;
}

// --- names ----------------------------------------------------------------------

const char* Entity::GetScriptClassName() const {
  const Class* const cls = GetClass();
  return cls != nullptr ? cls->Name() : nullptr;
}

const char* Entity::GetName() {
  const Class* const cls = GetClass();
  if (cls == nullptr) return nullptr;
  const MemberVariable* const member = cls->FindVariable("_name");
  // The text is read only from a per-instance variable that is a single string; for anything else
  // the slot would not hold one text pointer.
  if (member == nullptr || !member->IsInstanceMember() || member->Kind() != kKindString ||
      member->IsStaticArray()) {
    return nullptr;
  }
  const char* text = nullptr;
  // Offsets count 4-byte units, so offset 3 is byte 12. The pointer returned is the one in the
  // script variable, not a copy of the text.
  std::memcpy(&text, ScriptContext::GetVarPtrAtOffset(*this, member->offset * 4u), sizeof text);
  return text;
}

// --- bounds -----------------------------------------------------------------------

Bounds Entity::GetWorldBounds() const {
  // An inverted box, minimum above maximum, stands for no extent: merging it into another box by
  // min and max changes nothing.
  Bounds empty;
  for (int axis = 0; axis < 3; ++axis) {
    empty.mins[axis] = kEmptyBoundsLimit;
    empty.maxs[axis] = -kEmptyBoundsLimit;
  }
  return empty;
}

// Uses the visual if there is one, then the physics controller, and finally a box of zero size at
// the entity's position. Only the visual's box gets the margin.
Bounds Entity::GetVisualBounds() const {
  const Matrix4 transform = GetTransform();
  if (visual_ != nullptr) {
    Bounds bounds = visual_->WorldBounds(transform);
    for (int axis = 0; axis < 3; ++axis) {
      bounds.mins[axis] -= kVisualBoundsMargin;
      bounds.maxs[axis] += kVisualBoundsMargin;
    }
    return bounds;
  }
  if (physics_ != nullptr) return physics_->GetBounds();
  const float at[3] = {transform.position.x, transform.position.y, transform.position.z};
  Bounds point;
  std::memcpy(point.mins, at, sizeof at);
  std::memcpy(point.maxs, at, sizeof at);
  return point;
}

void Entity::SetWorldTransformMarked(const Matrix4& world) {
  SetFlags(EntityFlags::kDirty, false);
  SetWorldTransform(world);
}

// --- flags ---------------------------------------------------------------------------

uint32_t Entity::SetFlags(uint32_t bits, bool recursive) {
  const uint32_t old = flags_;
  const uint32_t now = old | bits;
  if ((bits & EntityFlags::kRegistrationBits & ~old) != 0)
    MarkDirty(EntityFlags::kRegistrationDirty);
  if (world_ != nullptr && (now & ~old & EntityFlags::kActive) != 0) world_->AddToActiveList(*this);
  if (((old ^ now) & EntityFlags::kStatic) != 0) {
    // The landscape hears of the change while flags_ still has the old static bit.
    if (BaseWorld* const landscape = GetLandscape()) landscape->OnEntityChanged(*this, true);
    MarkDirty(EntityFlags::kRegistrationDirty);
  }
  if (visual_ != nullptr && ((old ^ now) & EntityFlags::kVisible) != 0)
    visual_->SetVisible((now & EntityFlags::kVisible) != 0);
  // The bits are added to the present flags_ and not assigned from now, since MarkDirty may have
  // set further bits since old was read.
  flags_ |= bits;
  // The walk already reaches the whole subtree, so each entity below is set without recursion of
  // its own.
  if (recursive) ForEachBelow(*this, [bits](Entity& below) { below.SetFlags(bits, false); });
  return flags_;
}

// Returns just the bits that were set and are now cleared, unlike SetFlags, which returns the full
// flags. With flags 0110, clearing 0011 returns 0010.
uint32_t Entity::ClearFlags(uint32_t bits, bool recursive) {
  const uint32_t old = flags_;
  const uint32_t cleared = old & bits;
  if ((cleared & EntityFlags::kRegistrationBits) != 0) MarkDirty(EntityFlags::kRegistrationDirty);
  if (world_ != nullptr && (cleared & EntityFlags::kActive) != 0)
    world_->RemoveFromActiveList(*this);
  if (world_ != nullptr && (cleared & EntityFlags::kStatic) != 0) {
    if (BaseWorld* const landscape = GetLandscape()) landscape->OnEntityChanged(*this, true);
    MarkDirty(EntityFlags::kRegistrationDirty);
  }
  flags_ &= ~bits;
  if (recursive) ForEachBelow(*this, [bits](Entity& below) { below.ClearFlags(bits, false); });
  return cleared;
}

void Entity::MarkDirty(uint32_t extraBits) {
  flags_ |= extraBits | EntityFlags::kDirty;
  for (Entity* ancestor = Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
    // Relies on the rule that everything above a dirty entity is dirty too, so the climb can stop
    // at the first ancestor already marked.
    if ((ancestor->flags_ & EntityFlags::kDirty) != 0) break;
    ancestor->flags_ |= EntityFlags::kDirty;
  }
}

// --- events ----------------------------------------------------------------------------

uint32_t Entity::SetEventMask(uint32_t bits) {
  const uint32_t old = eventMask_;
  eventMask_ |= bits;
  if (eventMask_ != old) UpdateEventMask();
  return eventMask_;
}

uint32_t Entity::ClearEventMask(uint32_t bits) {
  const uint32_t cleared = eventMask_ & bits;
  if (cleared == 0) return 0;
  eventMask_ &= ~bits;
  UpdateEventMask();
  return cleared;
}

// The effective mask joins the entity's own bits with those of the added components. It has to be
// rebuilt whenever either changes, which the mask setters and AddComponent and RemoveComponent do.
void Entity::UpdateEventMask() {
  uint32_t components = 0;
  for (const EntityComponent* component : components_) components |= component->EventMask();
  const uint32_t old = effectiveEventMask_;
  effectiveEventMask_ = components | eventMask_;
  if (physics_ != nullptr) physics_->OnEventMaskChanged(*this, old, effectiveEventMask_);
  if (world_ == nullptr) return;
  // The world list is touched only when the combined bit flips. If a component asking for the
  // event is removed while the entity's own mask still asks for it, the entity stays listed.
  const bool had = (old & EntityEvents::kNotVisible) != 0;
  const bool has = (effectiveEventMask_ & EntityEvents::kNotVisible) != 0;
  if (has && !had) world_->AddToNotVisibleList(*this);
  if (had && !has) world_->RemoveFromNotVisibleList(*this);
}

int32_t Entity::SendEvent(Entity* other, uint32_t event, int64_t argument) {
  if (other != nullptr && (other->IsDeleted() || IsDeleted())) return 0;
  // The entity's own handler runs before anything outside it hears of the event.
  RunHandler(*this, other, event, argument);
  const EntityEvent record(this, other, event, argument);
  // A listener on the world replaces the direct route to the script handler, and its result is
  // returned. On the direct route the handler's result is dropped and the answer is 0.
  if (world_ != nullptr && world_->EventListener() != nullptr)
    return world_->EventListener()->OnEntityEvent(record);
  if (QuillonScriptContext* const context = ContextOf(*this)) {
    context->EntityEventHandler().HandleEvent(EntityEventRecord{this, other, event, argument});
  }
  return 0;
}

int32_t ScriptEntityEventListener::OnEntityEvent(const EntityEvent& event) {
  if (event.entity == nullptr) return 0;
  QuillonScriptContext* const context = ContextOf(*event.entity);
  if (context == nullptr) return 0;
  return context->EntityEventHandler().HandleEvent(
      EntityEventRecord{event.entity, event.other, event.event, event.argument});
}

// --- hierarchy --------------------------------------------------------------------------

Entity* Entity::Parent() const {
  return hierarchy_ != nullptr ? hierarchy_->parent : nullptr;
}
Entity* Entity::FirstChild() const {
  return hierarchy_ != nullptr ? hierarchy_->firstChild : nullptr;
}
Entity* Entity::NextSibling() const {
  return hierarchy_ != nullptr ? hierarchy_->nextSibling : nullptr;
}

// Records are made on demand, so an entity outside any tree has none. A reference obtained here is
// valid until DropHierarchyIfUnused or DetachHierarchy frees the record.
EntityHierarchy& Entity::MakeHierarchy() {
  if (hierarchy_ == nullptr) hierarchy_ = std::make_unique<EntityHierarchy>();
  return *hierarchy_;
}

void Entity::DropHierarchyIfUnused() {
  if (hierarchy_ != nullptr && hierarchy_->parent == nullptr && hierarchy_->firstChild == nullptr)
    hierarchy_.reset();
}

// The entity itself counts. AddChild and Deserialize ask this of the future parent to keep loops
// out of the tree.
bool Entity::IsSelfOrAncestor(const Entity* candidate) const {
  for (const Entity* link = this; link != nullptr; link = link->Parent()) {
    if (link == candidate) return true;
  }
  return false;
}

// The entity must have no parent yet. It goes in front of before, or at the end when before is
// null or not in the list: with children A and C, before C gives A, this, C.
void Entity::LinkBelow(Entity& parent, uint32_t pivot, Entity* before) {
  EntityHierarchy& record = MakeHierarchy();
  EntityHierarchy& parentRecord = parent.MakeHierarchy();
  Entity** link = &parentRecord.firstChild;
  while (*link != nullptr && *link != before) link = &(*link)->hierarchy_->nextSibling;
  // The successor has to be read before the link is overwritten, or the entity would point at
  // itself.
  record.nextSibling = *link;
  *link = this;
  record.parent = &parent;
  record.pivot = pivot;
}

void Entity::UnlinkFromParent() {
  Entity* const parent = Parent();
  if (parent == nullptr) return;
  for (Entity** link = &parent->hierarchy_->firstChild; *link != nullptr;
       link = &(*link)->hierarchy_->nextSibling) {
    if (*link != this) continue;
    *link = hierarchy_->nextSibling;
    break;
  }
  hierarchy_->nextSibling = nullptr;
  hierarchy_->parent = nullptr;
  // The parent may have lost its last child and with it the need for a record. The entity's own
  // record remains, for the caller to drop or reuse.
  parent->DropHierarchyIfUnused();
}

bool Entity::AddChild(Entity& parent, Entity& child, uint32_t pivot) {
  // An ancestor of the parent as its child would close a loop that the
  // walks up to the root and down the tree never leave.
  if (parent.IsSelfOrAncestor(&child)) return false;
  // Already a child of this parent: nothing changes, not even the pivot.
  if (child.Parent() == &parent) return false;
  // Read before the removal below, which moves the child to its old local transform.
  const Matrix4 world = child.GetTransform();
  if (child.Parent() != nullptr) RemoveChild(*child.Parent(), child, false);
  child.LinkBelow(parent, pivot, nullptr);
  child.hierarchy_->localFromWorld = false;
  // The former world transform becomes the local one; the child is placed
  // even when that equals the identity it started from.
  child.hierarchy_->local = world;
  // The child moves by the parent's placement. With no rotation, a child at x 10 put under a pivot
  // at x 100 ends at 110.
  child.PlaceUnderParent(world);
  child.AfterMove();
  return true;
}

bool Entity::RemoveChild(Entity& parent, Entity& child, bool keepTransform) {
  if (parent.hierarchy_ == nullptr || child.Parent() != &parent) return false;
  // Copied first, because dropping the record below may free it.
  const Matrix4 local = child.hierarchy_->local;
  child.UnlinkFromParent();
  child.DropHierarchyIfUnused();
  // The child has no parent now, so its former local transform becomes its world transform. With
  // keepTransform it stays where it was.
  if (!keepTransform) child.SetTransform(local);
  return true;
}

void Entity::DetachHierarchy() {
  if (hierarchy_ == nullptr) return;
  for (Entity* child = hierarchy_->firstChild; child != nullptr;) {
    EntityHierarchy& record = *child->hierarchy_;
    // Saved before the child's record may be freed. The children keep their world transforms and
    // their own subtrees.
    Entity* const next = record.nextSibling;
    record.parent = nullptr;
    record.nextSibling = nullptr;
    child->DropHierarchyIfUnused();
    child->MarkDirty(0);
    child = next;
  }
  // With no children left, the removal from the parent below can already free the record; the
  // final reset covers an entity that had no parent.
  hierarchy_->firstChild = nullptr;
  if (Entity* const parent = Parent()) {
    RemoveChild(*parent, *this, false);
  }
  hierarchy_.reset();
}

// --- transforms ----------------------------------------------------------------------------

Matrix4 Entity::PivotTransform(uint32_t pivot) const {
  const Matrix4 transform = GetTransform();
  Matrix4 world;
  if (visual_ != nullptr && visual_->PivotTransform(transform, pivot, world)) return world;
  return transform;
}

// Needs a parent. The pivot's transform stands on the left, so local is applied first and the
// result is in world space.
void Entity::PlaceUnderParent(const Matrix4& local) {
  const Entity& parent = *hierarchy_->parent;
  SetWorldTransform(parent.PivotTransform(hierarchy_->pivot) * local);
}

void Entity::AfterMove() {
  if (physics_ != nullptr) physics_->SetTransform(GetTransform());
  MarkDirty(0);
}

Matrix4 Entity::LocalTransform() const {
  return Parent() != nullptr ? hierarchy_->local : GetTransform();
}

// Local to the parent's pivot when linked, world otherwise. This entity is placed at once, while
// entities below it follow at the next Update; false means nothing changed.
bool Entity::SetTransform(const Matrix4& transform) {
  if (Parent() != nullptr) {
    // While localFromWorld is set, the stored local is not yet derived from the world transform,
    // so equality with it proves nothing.
    if (!hierarchy_->localFromWorld && SameMatrix(transform, hierarchy_->local)) return false;
    hierarchy_->local = transform;
    hierarchy_->localFromWorld = false;
    PlaceUnderParent(transform);
  } else {
    if (SameMatrix(transform, GetTransform())) return false;
    SetWorldTransform(transform);
  }
  AfterMove();
  return true;
}

bool Entity::SetOrigin(const Vector3& origin) {
  if (Parent() != nullptr) {
    if (!hierarchy_->localFromWorld && SamePosition(hierarchy_->local.position, origin))
      return false;
    // The local orientation is not kept.
    hierarchy_->local = Matrix4{kIdentityMatrix3, origin};
    hierarchy_->localFromWorld = false;
    PlaceUnderParent(hierarchy_->local);
  } else {
    if (SamePosition(GetTransform().position, origin)) return false;
    SetWorldOrigin(origin);
  }
  AfterMove();
  return true;
}

bool Entity::SetAngles(const Vector3& angles) {
  Matrix3 rotation;
  // The components are taken as yaw, pitch and roll, in that order.
  rotation.SetFromYawPitchRoll(angles.x, angles.y, angles.z);
  if (Parent() != nullptr) {
    if (SameOrientation(hierarchy_->local.orientation, rotation)) return false;
    hierarchy_->local.orientation = rotation;
    PlaceUnderParent(hierarchy_->local);
  } else {
    const Matrix4 transform = GetTransform();
    if (SameOrientation(transform.orientation, rotation)) return false;
    SetWorldTransform(Matrix4{rotation, transform.position});
    // The orientation just set is a pure rotation, so the mark for a scaled transform no longer
    // holds.
    ClearFlags(EntityFlags::kScaledTransform, false);
  }
  AfterMove();
  return true;
}

// --- components ------------------------------------------------------------------------------

EntityComponent* Entity::FindComponent(const TypeInfo* type) const {
  if (EntityComponent* const own = GetOwnComponent(); own != nullptr && own->IsKindOf(type))
    return own;
  if (hierarchy_ != nullptr && hierarchy_->IsKindOf(type)) return hierarchy_.get();
  if (physics_ != nullptr && physics_->IsKindOf(type)) return physics_.get();
  for (EntityComponent* const component : components_) {
    if (component->IsKindOf(type)) return component;
  }
  return nullptr;
}

VisualObject* Entity::SetVisualObject(VisualResource* object, const char* options) {
  BaseWorld* const landscape = GetLandscape();
  std::unique_lock<std::mutex> guard;
  // Held until the function returns, so the swap and the report to the landscape happen under one
  // lock. Without a landscape the guard stays empty.
  if (landscape != nullptr) guard = std::unique_lock<std::mutex>(landscape->Lock());
  // The old visual is destroyed before the new one is created. A null object therefore just
  // removes it, and a failed creation leaves the entity without a visual.
  visual_.reset();
  if (object != nullptr) {
    visual_ = object->CreateVisualObject(*this, options != nullptr ? options : "");
    if (visual_ != nullptr) {
      visual_->Animate(0.0f, 0, nullptr);
      visual_->SetOwner(this);
    }
  }
  if (landscape != nullptr && (flags_ & EntityFlags::kStatic) != 0)
    landscape->OnEntityChanged(*this, false);
  MarkDirty(EntityFlags::kRegistrationDirty | EntityFlags::kObjectChanged);
  return visual_.get();
}

void Entity::SetPhysicsController(std::unique_ptr<PhysicsController> controller) {
  // The hook runs before the swap, so during the call physics_ still holds the old controller,
  // alive.
  OnPhysicsControllerChanged(controller.get());
  physics_ = std::move(controller);
}

std::unique_ptr<PhysicsController> Entity::TakePhysicsController() {
  OnPhysicsControllerChanged(nullptr);
  // Ownership passes to the caller and physics_ is left null.
  return std::move(physics_);
}

void Entity::AddComponent(EntityComponent* component) {
  if (component == nullptr) return;
  // The list keeps plain pointers and nothing here deletes them, so a component must be removed
  // before it is freed. One added twice is listed twice, and RemoveComponent takes out one entry
  // at a time.
  components_.push_back(component);
  UpdateEventMask();
}

void Entity::RemoveComponent(EntityComponent* component) {
  const auto found = std::find(components_.begin(), components_.end(), component);
  if (found == components_.end()) return;
  components_.erase(found);
  UpdateEventMask();
}

// --- update ------------------------------------------------------------------------------------

uint32_t Entity::Update() {
  if (IsDeleted() || (flags_ & EntityFlags::kDirty) == 0) return 0;
  Entity* root = this;
  while (root->Parent() != nullptr) root = root->Parent();
  return UpdateHierarchy(*root, nullptr);
}

uint32_t Entity::UpdateHierarchy(Entity& root, const Matrix4* rootBase) {
  struct Pending {
    Entity* entity;
    Matrix4 base;
    bool hasBase;
  };
  // Without rootBase the root keeps its present world transform. With one it is placed like a
  // child, which requires it to have a hierarchy record.
  std::vector<Pending> pending{{&root, rootBase != nullptr ? *rootBase : kIdentityMatrix4,
                                rootBase != nullptr}};
  std::vector<Pending> children;
  uint32_t result = 0;
  while (!pending.empty()) {
    // A copy, since the pop destroys the element and later pushes may move the storage.
    const Pending step = pending.back();
    pending.pop_back();
    Entity& entity = *step.entity;
    if (step.hasBase) {
      EntityHierarchy& record = *entity.hierarchy_;
      // Happens after loading, when only the world transform is known. With no rotation, a child
      // at x 110 under a base at x 100 gets local x 10, so the placement below leaves it where it
      // was.
      if (record.localFromWorld) {
        Matrix4 inverse;
        inverse.SetInvertRotation(step.base);
        record.local = inverse * entity.GetTransform();
        record.localFromWorld = false;
      }
      entity.SetWorldTransform(step.base * record.local);
      if (PhysicsController* const physics = entity.physics_.get()) {
        physics->SetTransform(entity.GetTransform());
        physics->SetActive(0);
        // A dynamic body carried by its parent loses its own motion, which would otherwise pull it
        // away from the place just set.
        if (physics->IsDynamic()) {
          physics->SetVelocity(Vector3{});
          physics->SetAngularVelocity(Vector3{});
        }
      }
    }
    uint32_t own = EntityFlags::kDirty;
    if ((entity.flags_ & EntityFlags::kVisualDirty) != 0 && entity.visual_ != nullptr) {
      entity.visual_->Refresh(entity);
      own = EntityFlags::kDirty | EntityFlags::kVisualDirty;
    }
    const bool spatial = entity.WantsSpatialUpdate();
    if (spatial && entity.visual_ != nullptr) entity.visual_->ReleaseLights(own);
    if (entity.world_ != nullptr &&
        (spatial || (entity.flags_ & EntityFlags::kRegistrationDirty) != 0)) {
      entity.world_->OnEntityChanged(entity, false);
      if ((entity.flags_ & (EntityFlags::kVisible | EntityFlags::kSolid | EntityFlags::kTrigger)) !=
          0) {
        entity.world_->OnEntityBounds(entity, entity.GetWorldBounds());
      }
    }
    // Cleared only now, because the steps above decide by these bits.
    entity.flags_ &= ~EntityFlags::kUpdateBits;
    result |= own;
    children.clear();
    for (Entity* child = entity.FirstChild(); child != nullptr; child = child->NextSibling())
      children.push_back({child, entity.PivotTransform(child->hierarchy_->pivot), true});
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return result;
}

// --- deletion ----------------------------------------------------------------------------------

void Entity::Delete() {
  // A second call does nothing, so script destructors run and the removal is queued only once.
  if (IsDeleted()) return;
  if (Class* const cls = GetClass()) {
    // Script destructors run first, while the entity still has its links, visual and physics.
    if (ScriptContext* const context = cls->Module() != nullptr ? cls->Module()->Context() : nullptr)
      context->RunDestructors(*cls, *this);
  }
  OnDelete();
  DetachHierarchy();
  BaseWorld* const world = world_;
  if (world != nullptr) {
    world->OnEntityChanged(*this, true);
    // No world list may keep a deleted entity: the flush finishes the
    // removal and frees it.
    world->TakeOffLists(*this);
    world->QueuePendingRemoval(*this);
  }
  // Assigned, not added: every other flag is dropped along with the deletion.
  flags_ = EntityFlags::kDeleted;
  // Done before the controller is released, so that it can still be told when the mask changes.
  ClearEventMask(EntityEvents::kAll);
  visual_.reset();
  physics_.reset();
  // No world flush will free this entity, so it is destroyed here. Callers must not touch an
  // entity after Delete.
  if (world == nullptr) Destroy(this);
}

// --- serialization -------------------------------------------------------------------------------

namespace {

Entity* EntityReference(SerializeInputAdapter& in) {
  auto* const instance = static_cast<Instance*>(in.ReadTypedReference(Entity::kReferenceTag));
  // Gives null when the reference is empty or names an instance that is not an entity.
  return dynamic_cast<Entity*>(instance);
}

void WriteEntityReference(SerializeOutputAdapter& out, const Entity* entity) {
  // Written as an Instance pointer, the same base that EntityReference casts to when reading.
  out.WriteReference(Entity::kReferenceTag, static_cast<const Instance*>(entity));
}

}  // namespace

// The order of the writes is the format and must match Deserialize. The world transform is stored,
// not the local one, as three orientation rows followed by the position.
void Entity::Serialize(SerializeOutputAdapter& out) {
  Instance::Serialize(out);
  out.WriteInt(static_cast<int32_t>(flags_));
  out.WriteBool(hierarchy_ != nullptr);
  if (hierarchy_ != nullptr) {
    WriteEntityReference(out, hierarchy_->parent);
    out.WriteInt(static_cast<int32_t>(hierarchy_->pivot));
    WriteEntityReference(out, hierarchy_->nextSibling);
    WriteEntityReference(out, hierarchy_->firstChild);
  }
  const Matrix4 transform = GetTransform();
  SerializeMatrix matrix;
  for (int row = 0; row < 3; ++row) {
    matrix[row] = {transform.orientation.m[3 * row], transform.orientation.m[3 * row + 1],
                   transform.orientation.m[3 * row + 2]};
  }
  matrix[3] = transform.position;
  out.WriteMatrix(matrix);
  out.WriteInt(static_cast<int32_t>(eventMask_));
}

bool Entity::Deserialize(SerializeInputAdapter& in) {
  if (GetClass() != nullptr && !Instance::Deserialize(in)) return false;
  const auto flags = static_cast<uint32_t>(in.ReadInt());
  const bool linked = in.ReadBool();
  Entity* parent = nullptr;
  uint32_t pivot = 0;
  Entity* next = nullptr;
  if (linked) {
    parent = EntityReference(in);
    pivot = static_cast<uint32_t>(in.ReadInt());
    next = EntityReference(in);
    // The children link themselves below this entity from their own
    // records, so the list always holds exactly the entities whose parent
    // it is; the stored first child is not needed for that.
    EntityReference(in);
  }
  SerializeMatrix matrix;
  in.ReadMatrix(matrix);
  const auto eventMask = static_cast<uint32_t>(in.ReadInt());
  // The entity's values are read into locals first, so a read error returns before its flags,
  // links or transform change.
  if (in.ReadError()) return false;

  // A record never makes an entity deleted: that is the end of its life,
  // not a state to load.
  flags_ = flags & ~EntityFlags::kDeleted;
  if (Parent() != nullptr) UnlinkFromParent();
  // A parent that is this entity or hangs below it would close a loop:
  // the entity stays unlinked.
  if (parent != nullptr && !parent->IsSelfOrAncestor(this)) {
    // The stored sibling helps only once it hangs below the same parent. If A precedes B and A
    // loads first, B is not there yet and is later appended after A; if B loads first, A is put in
    // front of it. Either way the order is restored.
    if (next != nullptr && next->Parent() != parent) next = nullptr;
    LinkBelow(*parent, pivot, next);
  } else {
    DropHierarchyIfUnused();
  }
  Matrix4 transform;
  for (int row = 0; row < 3; ++row) {
    transform.orientation.m[3 * row] = matrix[row].x;
    transform.orientation.m[3 * row + 1] = matrix[row].y;
    transform.orientation.m[3 * row + 2] = matrix[row].z;
  }
  transform.position = matrix[3];
  // The local transform was not stored and the parent may not have its own yet, so UpdateHierarchy
  // derives it later from the world transform set below.
  if (hierarchy_ != nullptr && hierarchy_->parent != nullptr) hierarchy_->localFromWorld = true;
  SetWorldTransform(transform);
  eventMask_ = eventMask;
  // Makes the next Update refresh the visual and report the entity to its world.
  MarkDirty(EntityFlags::kVisualDirty | EntityFlags::kRegistrationDirty);
  return true;
}

}  // namespace zrn
