/*
 * Narrows a script instance by its C++ type and then by its IsKindOf answer; null, or an instance
 * failing either test, gives null.
 */
#include "bindings/scripting/object_casts.h"

#include "entities/entity_ai.h"

namespace game {

NetworkObject* CastToObjectKind(zrn::Instance* instance, NetworkObjectKind kind) {
  auto* const object = dynamic_cast<NetworkObject*>(instance);
  return object != nullptr && object->IsKindOf(kind) ? object : nullptr;
}

EntityAI* CastToEntityAI(zrn::Instance* instance) {
  return dynamic_cast<EntityAI*>(CastToObjectKind(instance, NetworkObjectKind::EntityAI));
}

}  // namespace game
