// Configuration texts that run as expression-language code on the entity:
// "script:" (compared without case) and then statements or one
// expression, with "_this" the entity in a scope of its own. And the
// script methods that receive an entity's events.

#include "entities/entity_script_events.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "entities/script_values_from_game.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"
#include "src/script/vm/script_args.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"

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

// --- run-time handlers --------------------------------------------------------------------------

void EventHandler::Run(const GameValue& arguments, const char* what) const {
  // The space of this run's locals, "_this" among them: no handler sees
  // another's.
  GameState& state = GlobalGameState();
  GameVarSpace locals(state.GetLocalVariables());
  if (!IsEntityWorldInstalled()) return;
  const ReportedRun run(state, what != nullptr ? what : "event handler", &locals);
  locals.VarLocal("_this");
  locals.VarSet("_this", arguments, false);
  state.Execute(text.CStr(), nullptr, CurrentEntityWorld().GetMissionNamespace());
}

GameValue EventHandler::Evaluate(const GameValue& arguments, const char* what) const {
  GameState& state = GlobalGameState();
  GameVarSpace locals(state.GetLocalVariables());
  if (!IsEntityWorldInstalled()) return GameValue();
  const ReportedRun run(state, what != nullptr ? what : "event handler", &locals);
  locals.VarLocal("_this");
  locals.VarSet("_this", arguments, false);
  return state.EvaluateMultiple(text.CStr(), nullptr, CurrentEntityWorld().GetMissionNamespace(),
                                what != nullptr ? what : "", "");
}

// --- the event methods of script classes -------------------------------------------------------

namespace entity_script_events {
namespace {

std::atomic<EntityFromValueHook> gFromValueHook{nullptr};

// "EE" and the event's name; a name that does not fit has no method.
bool MethodName(int32_t event, char (&name)[256]) {
  const int written = std::snprintf(name, sizeof name, "EE%s", kEntityEventNames[event]);
  return written > 0 && static_cast<size_t>(written) < sizeof name;
}

// HitPart's list holds only the hits (each of which starts with the
// entity); every other event's list starts with the entity, which is the
// method's own instance and no parameter.
constexpr int32_t kHitPartEvent = 19;
size_t FirstMethodArgument(int32_t event) {
  return event == kHitPartEvent ? 0 : 1;
}

// The arguments as the call takes them, each by its parameter's type; what
// they need (texts, vectors, the containers and instances made for arrays)
// stays alive beside them until the call is over.
class MethodArguments {
 public:
  MethodArguments(zrn::ScriptContext& context, const GameValue& arguments, const zrn::FunctionRecord& function,
                  size_t first)
      : values_(context) {
    if (arguments.GetType() != GameArray) return;
    const GameArrayType& array = arguments.GetArray();
    const size_t wanted = std::min<size_t>(function.paramCount, function.locals.size());
    for (size_t i = first; i < static_cast<size_t>(array.Size()) && args_.size() < wanted; ++i) {
      const zrn::Variable* const parameter = function.locals[args_.size()];
      if (parameter == nullptr) {
        args_.emplace_back(nullptr);
        continue;
      }
      args_.push_back(values_.ForParameter(array[static_cast<int32_t>(i)], *parameter));
    }
  }
  const std::vector<zrn::ScriptArg>& Get() const { return args_; }

 private:
  ScriptValuesFromGame values_;
  std::vector<zrn::ScriptArg> args_;
};

// The call with the first n arguments: a call's argument list is fixed in
// length, so each length has its own.
template <size_t... I>
void CallWith(zrn::Instance& instance, int32_t index, const zrn::ScriptArg* args, std::index_sequence<I...>) {
  instance.CallByIndex(index, {args[I]...});
}

template <size_t N>
void CallWithCount(zrn::Instance& instance, int32_t index, const zrn::ScriptArg* args, size_t count) {
  if constexpr (N > 0) {
    if (count < N) {
      CallWithCount<N - 1>(instance, index, args, count);
      return;
    }
  }
  CallWith(instance, index, args, std::make_index_sequence<N>{});
}

}  // namespace
}  // namespace entity_script_events

void InstallEntityFromValueHook(EntityFromValueHook hook) {
  entity_script_events::gFromValueHook.store(hook, std::memory_order_release);
}

Object* EntityFromValue(const GameValue& value) {
  const EntityFromValueHook hook = entity_script_events::gFromValueHook.load(std::memory_order_acquire);
  return hook != nullptr ? hook(value) : nullptr;
}

ScriptEventMethodTable::ScriptEventMethodTable(const zrn::Class* cls) : class_(cls) {
  indices_.fill(-1);
  if (cls == nullptr) return;
  serial_ = cls->Serial();
  for (int32_t event = 0; event < kEntityEventCount; ++event) {
    char name[256];
    if (!entity_script_events::MethodName(event, name)) continue;
    const int32_t index = cls->FindFunctionIndex(name);
    if (index < 0 || static_cast<size_t>(index) >= cls->Functions().size()) continue;
    const zrn::FunctionRecord* const function = cls->Functions()[static_cast<size_t>(index)];
    if (function == nullptr || function->code == nullptr) continue;
    indices_[event] = static_cast<int16_t>(index);
  }
}

const ScriptEventMethodTable* ScriptEventMethodsOf(const zrn::Class* cls) {
  if (cls == nullptr) return nullptr;
  // Main thread only, as every event is; a class's table is made once.
  // Scripts that are compiled again free their classes, and a new class
  // may take a freed one's address: its serial tells it apart, and its
  // table is made anew rather than answering the old class's methods.
  static std::unordered_map<const zrn::Class*, std::unique_ptr<ScriptEventMethodTable>> tables;
  std::unique_ptr<ScriptEventMethodTable>& table = tables[cls];
  if (table == nullptr || table->ClassSerial() != cls->Serial())
    table = std::make_unique<ScriptEventMethodTable>(cls);
  return table.get();
}

void CallScriptEventMethod(zrn::Instance& instance, const ScriptEventMethodTable& methods, int32_t event,
                           const GameValue& arguments) {
  const int32_t index = methods.MethodIndex(event);
  const zrn::Class* const cls = instance.GetClass();
  if (index < 0 || cls == nullptr || static_cast<size_t>(index) >= cls->Functions().size()) return;
  const zrn::FunctionRecord* const function = cls->Functions()[static_cast<size_t>(index)];
  zrn::ScriptModule* const module = cls->Module();
  if (function == nullptr || module == nullptr || module->Context() == nullptr) return;
  const entity_script_events::MethodArguments args(*module->Context(), arguments, *function,
                                                   entity_script_events::FirstMethodArgument(event));
  entity_script_events::CallWithCount<kMaxEventArguments>(instance, index, args.Get().data(), args.Get().size());
}
