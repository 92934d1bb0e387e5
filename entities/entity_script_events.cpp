// Configuration texts that run as expression-language code on the entity:
// "script:" (compared without case) and then statements or one
// expression, with "_this" the entity in a scope of its own.

#include <atomic>
#include <limits>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"

namespace entity_script_events {

constexpr const char kPrefix[] = "script:";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;

// The code after the prefix; null when the text has none.
const char* ScriptCode(const char* text) {
  if (text == nullptr || StrNICmp(text, kPrefix, kPrefixLength) != 0) return nullptr;
  return text + kPrefixLength;
}

std::atomic<EntityObjectValueHook> gObjectValueHook{nullptr};
std::atomic<bool> gObjectValueAbsentReported{false};

// A context of its own with "_this" bound, closed again when it goes.
class EntityScriptScope {
 public:
  EntityScriptScope(GameState& state, Entity& entity)
      : state_(state), handle_(state.BeginContext(&locals_)) {
    state_.VarSetLocal("_this", EntityObjectValue(&entity), false, true);
  }
  ~EntityScriptScope() { state_.EndContext(handle_); }
  EntityScriptScope(const EntityScriptScope&) = delete;
  EntityScriptScope& operator=(const EntityScriptScope&) = delete;

 private:
  GameState& state_;
  GameVarSpace locals_;
  uint32_t handle_;
};

}  // namespace entity_script_events

void InstallEntityObjectValueHook(EntityObjectValueHook hook) {
  entity_script_events::gObjectValueHook.store(hook, std::memory_order_release);
}

GameValue EntityObjectValue(Object* object) {
  const EntityObjectValueHook hook =
      entity_script_events::gObjectValueHook.load(std::memory_order_acquire);
  if (hook != nullptr) return hook(object);
  if (!entity_script_events::gObjectValueAbsentReported.exchange(true)) {
    LstF("%s", "Object values of entity scripts: not present in this build, \"_this\" is nil");
  }
  return GameValue();
}

void Entity::OnScriptEvent(const char* text) {
  const char* const code = entity_script_events::ScriptCode(text);
  if (code == nullptr) return;
  GameState& state = GlobalGameState();
  const entity_script_events::EntityScriptScope scope(state, *this);
  state.Execute(code, nullptr, CurrentEntityWorld().GetObjectScriptNamespace());
}

float Entity::OnScriptEventValue(const char* text) {
  const char* const code = entity_script_events::ScriptCode(text);
  if (code == nullptr) return std::numeric_limits<float>::lowest();
  GameState& state = GlobalGameState();
  const entity_script_events::EntityScriptScope scope(state, *this);
  const GameValue result = state.EvaluateExpression(
      code, nullptr, CurrentEntityWorld().GetObjectScriptNamespace(), "script", "");
  return result.GetScalar();
}
