#include "server/script_action_links.h"

#include "bindings/commands/handlers/event_handler_commands.h"
#include "entities/entity_ai.h"
#include "entities/entity_user_actions.h"
#include "entities/ui_action_types.h"

namespace {

class ServerScriptActionTypes final : public ScriptActionTypes {
 public:
  int32_t FindType(const char* name) override { return UIActionTypeByName(name); }
  // The command runs only where the world is authoritative; its actions
  // are the scripts' own, so no offer is asked for.
  bool Perform(GameState& state, EntityAI& entity, int32_t type, EntityAI* target,
               const GameArrayType& operand) override {
    const Ref<Action> action = CreateAction(type);
    if (action == nullptr) return false;
    action->SetTarget(target);
    if (operand.Size() >= 3 && !action->SetParamsFromScript(state, operand)) return false;
    return action->Process(entity);
  }
};

}  // namespace

void InstallServerScriptActionTypes() {
  static ServerScriptActionTypes types;
  InstallScriptActionTypes(&types);
}
