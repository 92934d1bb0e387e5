#include "entities/entity_action_requests.h"

#include <optional>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_user_actions.h"
#include "objects/object.h"

bool EntityActionRequests::Refuse(int32_t player, const InputAction& request, const char* why) {
  refused_.fetch_add(1, std::memory_order_relaxed);
  LstFThrottled(10.0f, "action refused: action %d of player %d on %s: %s", request.type, player,
                request.target.ToString().c_str(), why);
  return false;
}

bool EntityActionRequests::Start(int32_t player, EntityAI* person, const InputAction& request, Object* target) {
  if (person == nullptr) return Refuse(player, request, "no person");
  auto* const entity = static_cast<EntityAI*>(CastToEntityAI(target));
  if (entity == nullptr) return Refuse(player, request, "no such entity");
  const Ref<Action> asked = TheActionTypes().Rebuild(request, entity);
  if (asked == nullptr) return Refuse(player, request, "unknown action");
  std::optional<UIAction> offered;
  entity->GetActions(
      [&](UIAction entry) {
        if (!offered && entry.action != nullptr && entry.action->SameAs(*asked)) offered = std::move(entry);
      },
      person);
  if (!offered) return Refuse(player, request, "not offered now");
  if (!ActionInReach(*offered->action, *person, offered->radius)) return Refuse(player, request, "out of reach");
  entity->PerformAction(*offered->action, person);
  return true;
}

EntityActionRequests& TheEntityActionRequests() {
  static EntityActionRequests requests;
  return requests;
}
