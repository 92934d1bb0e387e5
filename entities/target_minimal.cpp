/*
 * Answers questions about a target from the object itself at the moment of asking, so nothing here
 * can grow stale. A query that needs the object binds it through Live() into a local link, casts
 * it to the class that has the answer, and gives a neutral value when the object is gone or of
 * another class. SaveRef turns the link into an object id, and MinimalTargetOf hands out the one
 * target an entity keeps.
 */
#include "entities/target_minimal.h"

#include "config/param_archive.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "objects/object.h"
#include "objects/object_type.h"
#include "objects/object_visual_state.h"

namespace {

// How well a minimal target recognises its object's type.
constexpr float kMinimalAccuracy = 4.0f;

ObjectLink LinkFor(Object& entity) {
  // Anything but a static map object is linked by pointer, which is why SaveRef has two ways to
  // find an id.
  ObjectLink link = entity.IsStaticMapObject() ? ObjectLink(entity.GetObjectId()) : ObjectLink(&entity);
  // A new link holds a lock, which would keep a static object's cell.
  link.Unlock();
  return link;
}

const EntityAI* AsEntityAI(const Object* object) { return dynamic_cast<const EntityAI*>(object); }

}  // namespace

TargetMinimal::TargetMinimal(Object& entity) : Target(LinkFor(entity)) {}

// An object that is no Entity has no entity type and gives null, as does a link whose object is
// gone.
EntityType* TargetMinimal::GetType() const {
  const ObjectLink live = Live();
  const auto* const entity = dynamic_cast<const Entity*>(live.Get());
  if (entity == nullptr) return nullptr;
  if (const EntityAI* const ai = AsEntityAI(entity); ai != nullptr && ai->GetAIType() != nullptr) {
    return const_cast<EntityAIType*>(ai->GetAIType()->TypeAtAccuracy(kMinimalAccuracy));
  }
  // Reached for an entity without AI, or one whose AI type is null; no accuracy applies here.
  return entity->GetEntityType();
}

Vector3 TargetMinimal::GetSpeed() const {
  const ObjectLink live = Live();
  const auto* const entity = dynamic_cast<const Entity*>(live.Get());
  return entity != nullptr ? entity->ScriptGetSpeed() : Vector3();
}

// A link without an object answers false, so IsKnownAlive, the negation of this, answers true for
// it.
bool TargetMinimal::IsDestroyed() const {
  const ObjectLink live = Live();
  const Object* const object = live.Get();
  if (object == nullptr) return false;
  const EntityAI* const ai = AsEntityAI(object);
  return ai != nullptr ? ai->IsDead() : object->IsDestroyed();
}

int32_t TargetMinimal::GetSide() const {
  const ObjectLink live = Live();
  const EntityAI* const ai = AsEntityAI(live.Get());
  if (ai == nullptr) return kSideUnknown;
  // A captive is seen as a civilian.
  const PersonBrain* const unit = ai->AIUnit();
  // The conditional binds looser than the and: a unit that is captive gives 3, while a missing
  // unit or a free one gives the entity's own side.
  return unit != nullptr && unit->captive != 0 ? 3 : ai->Side();
}

Time TargetMinimal::GetLastSeen() const { return CurrentEntityWorld().GetGameTime(); }

Vector3 TargetMinimal::GetPosition() const {
  const ObjectLink live = Live();
  const Object* const object = live.Get();
  return object != nullptr ? object->GetVisualState().Position() : Vector3();
}

Vector3 TargetMinimal::GetDirection() const {
  const ObjectLink live = Live();
  const Object* const object = live.Get();
  // The fallback is a unit vector along z, so the result has a length even without an object.
  return object != nullptr ? object->GetVisualState().Orientation().Direction() : Vector3(0.0f, 0.0f, 1.0f);
}

bool TargetMinimal::IsKindOf(const EntityType* type) const {
  const ObjectLink live = Live();
  const auto* const entity = dynamic_cast<const Entity*>(live.Get());
  // Tests the entity's own type, not the one GetType reports at limited accuracy, so the two can
  // differ for the same object.
  return entity != nullptr && type != nullptr && entity->GetEntityType() != nullptr &&
         TypeDerivesFrom(entity->GetEntityType(), type);
}

float TargetMinimal::GetSize() const {
  const ObjectLink live = Live();
  const Object* const object = live.Get();
  return object != nullptr ? object->VisibleSize(object->GetVisualState()) : 0.0f;
}

Vector3 TargetMinimal::GetAimPoint() const {
  const ObjectLink live = Live();
  const Object* const object = live.Get();
  return object != nullptr ? object->GetAimPoint(object->GetVisualState().Transform()) : Vector3();
}

LSError TargetMinimal::SaveRef(ParamArchive& archive) const {
  RString kind = "minimal";
  if (const LSError result = archive.SerializeString("targetType", kind, 0); result != LSOK) return result;
  int64_t id = idExact_.Tracker().GetObjectId();
  // A link made from a pointer may carry no id of its own; zero means that, and the object is
  // asked instead. With no object either, the id becomes -1, the default value given to the
  // archive below.
  if (id == 0) {
    const Object* const object = idExact_.Get();
    id = object != nullptr ? object->GetObjectIdValue() : -1;
  }
  return ParamArchive::SerializeTemplate(archive, "id", id, 0, -1);
}

TargetMinimal& MinimalTargetOf(Entity& entity) {
  Ref<TargetMinimal>& kept = entity.ListBookkeeping().minimalTarget;
  // The entity's bookkeeping owns the target through this Ref; the returned reference is good for
  // as long as something holds it.
  if (kept == nullptr) kept = Ref<TargetMinimal>(new TargetMinimal(entity));
  return *kept;
}
