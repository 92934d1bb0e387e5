/*
 * Ties a script-written activity to the entity's activity list: one shared reference count governs
 * its life, and each step is answered by a script method.
 */
#include "bindings/scripting/scripted_activity.h"

namespace game {

const ActivityClassTypeInfo ScriptedActivityClassTypeInfo{"Scripted"};

int32_t EntityScriptedActivity::ReleaseReference() {
  // A release without a counted reference changes nothing.
  if (EntityActivity::RefCounter() <= 0) return 0;
  return EntityActivity::Release();
}

void EntityScriptedActivity::OnUsedZero() const {
  // The hook is const but releasing the instance is not, hence the cast; nothing may touch this
  // object afterwards.
  const_cast<EntityScriptedActivity*>(this)->zrn::Instance::Release();
}

bool EntityScriptedActivity::Simulate(float deltaT) {
  const int32_t index = onSimulate_.Find(*this);
  if (index < 0) return false;
  const zrn::Variable* const result = CallByIndex(index, {deltaT});
  return result != nullptr && result->value.i != 0;
}

bool EntityScriptedActivity::Simulate(Entity&, float deltaT, int32_t) {
  return Simulate(deltaT);
}

}  // namespace game
