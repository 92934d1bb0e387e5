// An AI entity's events: the test for a receiver, the raises of every
// argument shape, the queue of the World's postponed-event pass, and the
// three receivers in their order (the run-time handlers, the script
// class's "EE" method, the type's configured handler).

#include <string>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_object_values.h"
#include "entities/entity_script_events.h"
#include "entities/entity_world.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"
#include "objects/object_link.h"
#include "objects/object_world.h"

namespace entity_ai_events {
namespace {

// Event numbers index handlers_ and kEntityEventNames and select the bit in runtimeHandlerMask_:
// kHit, being 1, is tested by shifting the mask right by one place.
constexpr int32_t kHit = 1;
constexpr int32_t kInit = 13;
constexpr int32_t kHandleDamage = 18;
constexpr int32_t kHandleHeal = 22;
// A vehicle's impact below this raises no Hit.
constexpr float kHitByVehicleThreshold = 0.05f;

// An event waiting for the World's postponed-event pass. It holds its
// entity by a link, so that an entity deleted before the pass receives
// nothing, and its arguments by reference.
class EventVoidCall final : public PostponedObjectEvent {
 public:
  // Takes an EntityAI and not just an Object, which is what makes the cast in Process valid.
  EventVoidCall(EntityAI& entity, int32_t event, GameValue arguments)
      : entity_(&entity), event_(event), arguments_(std::move(arguments)) {}

  void Process() override {
    Object* const target = entity_.Get();
    // The link gives null once the entity is gone, and the event is then dropped without a word.
    if (target == nullptr) return;
    static_cast<EntityAI*>(target)->DoEvent(event_, arguments_);
  }

  std::string Describe() const override {
    // May be asked after the entity's deletion, so the name too goes through the link and has a
    // text for that case.
    const Object* const target = entity_.Get();
    return std::string("event ") + EntityEventName(event_) + " of " +
           (target != nullptr ? target->GetDebugName() : "a deleted entity");
  }

 private:
  ObjectLink entity_;
  int32_t event_;
  GameValue arguments_;
};

// The array [entity, ...] of a raise.
class EventArguments {
 public:
  // The raising entity is always the first value. The chained calls append in the order they are
  // written, and that order is what handlers see.
  explicit EventArguments(EntityAI& entity) { values_.Add(EntityObjectValue(&entity)); }
  // The parameter is written ::Object because this method's own name hides the type inside the
  // class.
  EventArguments& Object(::Object* object) {
    values_.Add(EntityObjectValue(object));
    return *this;
  }
  EventArguments& Text(const char* text) {
    // A null text becomes an empty string, so the positions of the values after it do not shift.
    values_.Add(GameValue(RString(text != nullptr ? text : "")));
    return *this;
  }
  EventArguments& Scalar(float value) {
    values_.Add(GameValue(value));
    return *this;
  }
  EventArguments& Bool(bool value) {
    values_.Add(GameValue(value));
    return *this;
  }
  EventArguments& Value(const GameValue& value) {
    values_.Add(value);
    return *this;
  }
  GameValue Get() const { return GameValue(values_); }

 private:
  GameArrayType values_;
};

// An argument value of at most kMaxEventArguments values; a longer array
// (a script's) is cut, told once per raise.
GameValue BoundedArguments(const EntityAI& entity, int32_t event, const GameValue& arguments) {
  // A value that is not an array passes unchanged, as does an array of exactly the limit. One
  // value more and the last is cut.
  if (arguments.GetType() != GameArray || arguments.GetArray().Size() <= kMaxEventArguments) return arguments;
  LstF("%s: event %s raised with %d arguments, the first %d kept", entity.GetDebugName(), EntityEventName(event),
       arguments.GetArray().Size(), kMaxEventArguments);
  // The cut goes into a new array, which leaves the one the script passed as it was.
  GameArrayType cut;
  for (int32_t i = 0; i < kMaxEventArguments; ++i) cut.Add(arguments.GetArray()[i]);
  return GameValue(cut);
}

}  // namespace
}  // namespace entity_ai_events

bool EntityAI::HasEventHandler(int32_t event) const {
  // The range test must precede the shift below, since shifting by a negative count is undefined.
  if (event < 0 || event >= kEntityEventCount) return false;
  if (((runtimeHandlerMask_ >> event) & 1) != 0) return true;
  if (aiType_ != nullptr && aiType_->EventHandlers().HasText(event)) return true;
  const zrn::Class* const cls = GetClass();
  if (cls == nullptr) return false;
  // The method table is cached per script class and fetched again when the entity's class is no
  // longer the one it was made for.
  if (scriptEvents_ == nullptr || scriptEvents_->Class() != cls) scriptEvents_ = ScriptEventMethodsOf(cls);
  return scriptEvents_->MethodIndex(event) >= 0;
}

// Init runs at once, before this returns; every other event waits for the postponed pass. A caller
// must not expect the effects of such an event's handlers on the next line.
void EntityAI::DoEventArgs(int32_t event, const GameValue& arguments) {
  using namespace entity_ai_events;
  if (event < 0 || event >= kEntityEventCount) return;
  const GameValue bounded = BoundedArguments(*this, event, arguments);
  if (event == kInit) {
    DoEvent(event, bounded);
    return;
  }
  CurrentObjectWorld().PostponeEvent(Ref<PostponedObjectEvent>(new EventVoidCall(*this, event, bounded)));
}

// Runs the receivers immediately, all three in turn: one that handles the event does not stop the
// next.
void EntityAI::DoEvent(int32_t event, const GameValue& arguments) {
  if (event < 0 || event >= kEntityEventCount) return;
  const ProfilerScope scope("entEH", "EntityAI::DoEvent");
  RunEventHandlers(event, arguments);
  if (const zrn::Class* const cls = GetClass()) {
    // HasEventHandler can return before it reaches the script class, so the cached table may still
    // be null or belong to another class here.
    if (scriptEvents_ == nullptr || scriptEvents_->Class() != cls) scriptEvents_ = ScriptEventMethodsOf(cls);
    if (scriptEvents_->MethodIndex(event) >= 0) CallScriptEventMethod(*this, *scriptEvents_, event, arguments);
  }
  if (aiType_ != nullptr) aiType_->EventHandlers().Run(event, arguments);
}

// Runs at once, as the caller needs the answer. The configured handler is evaluated first but
// serves only as a fallback: if it gives 0.5 and the run-time handlers give 0.2, the result is
// 0.2; if they give nothing, it is 0.5. The script class's method is not asked.
GameValue EntityAI::OnEventRet(int32_t event, const GameValue& arguments) {
  if (event < 0 || event >= kEntityEventCount) return GameValue();
  const ProfilerScope scope("entEH", "EntityAI::OnEventRet");
  const GameValue configured = aiType_ != nullptr ? aiType_->EventHandlers().Evaluate(event, arguments) : GameValue();
  const GameValue last = handlers_[event].EvaluateAll(arguments, EntityEventName(event));
  return last.IsNilOrEmpty() || last.GetType() == GameNothing ? configured : last;
}

// This and the raises below test for a receiver first, so that no argument array is built when
// nobody listens.
void EntityAI::OnEvent(int32_t event) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Get());
}

void EntityAI::OnEventWithObject(int32_t event, Object* object) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Object(object).Get());
}

void EntityAI::OnEventWithObjectAndText(int32_t event, Object* object, const char* text) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Object(object).Text(text).Get());
}

void EntityAI::RaiseEventWithArgs(int32_t event, Object* first, Object* second) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Object(first).Object(second).Get());
}

void EntityAI::OnEventWithText(int32_t event, const char* text) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Text(text).Get());
}

// Handlers see [entity, text, value]. OnEventWithScalarAndText puts the last two the other way
// round, so the two raises cannot stand in for each other.
void EntityAI::OnEventWithTextAndScalar(int32_t event, const char* text, float value) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Text(text).Scalar(value).Get());
}

void EntityAI::OnEventWithTextAndObject(int32_t event, const char* text, Object* object) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Text(text).Object(object).Get());
}

void EntityAI::OnEventWithScalarAndText(int32_t event, float value, const char* text) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Scalar(value).Text(text).Get());
}

void EntityAI::OnEventWithScalar(int32_t event, float value) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Scalar(value).Get());
}

void EntityAI::OnEventWithBool(int32_t event, bool value) {
  if (!HasEventHandler(event)) return;
  DoEventArgs(event, entity_ai_events::EventArguments(*this).Bool(value).Get());
}

// Only a run-time handler for Hit opens this raise. Once it is queued, DoEvent offers it to all
// three receivers.
void EntityAI::RaiseHit(Object* source, float impact) {
  using namespace entity_ai_events;
  if (((runtimeHandlerMask_ >> kHit) & 1) == 0) return;
  DoEventArgs(kHit, EventArguments(*this).Object(source).Scalar(impact).Get());
}

float EntityAI::AskHandleDamage(const char* selection, float damage, Object* source, const char* ammo,
                                const GameValue& hit) {
  using namespace entity_ai_events;
  if (handlers_[kHandleDamage].Count() == 0) return 0.0f;
  // The array reads [entity, selection, damage, source, ammo, hit].
  const GameValue answer = OnEventRet(
      kHandleDamage, EventArguments(*this).Text(selection).Scalar(damage).Object(source).Text(ammo).Value(hit).Get());
  // Only a number counts as an answer; a handler that returns a text or a boolean gives 0.0f.
  return answer.GetType() == GameScalar ? answer.GetScalar() : 0.0f;
}

bool EntityAI::AskHandleHeal(Object* healer, bool flag) {
  using namespace entity_ai_events;
  if (handlers_[kHandleHeal].Count() == 0) return false;
  return OnEventRet(kHandleHeal, EventArguments(*this).Object(healer).Bool(flag).Get()).GetBool();
}

float EntityAI::HandleDamage(int32_t hitPoint, float damage, Object* source, const char* ammo, const GameValue& hit,
                             bool& answered) {
  using namespace entity_ai_events;
  answered = false;
  if (!HasEventHandler(kHandleDamage)) return damage;
  answered = true;
  RString selection;
  // A negative hit point leaves the selection empty, which handlers can tell from a hit point
  // without a usable name, shown as "?".
  if (hitPoint >= 0) {
    const EntityType* const type = GetEntityType();
    if (type != nullptr && hitPoint < type->HitPoints().Size()) selection = type->HitPoints()[hitPoint].Name();
    if (selection.IsEmpty()) selection = "?";
  }
  return AskHandleDamage(selection.CStr(), damage, source, ammo, hit);
}

// A false result has two meanings, no receiver or a handler that said no, and answered separates
// them.
bool EntityAI::HandleHeal(Object* healer, bool flag, bool& answered) {
  answered = false;
  if (!HasEventHandler(entity_ai_events::kHandleHeal)) return false;
  answered = true;
  return AskHandleHeal(healer, flag);
}

void EntityAI::OnHitByVehicle(Object* vehicle, float impact, bool suppress) {
  // The Hit event needs a local entity and an impact of at least 0.05, while the hook needs only a
  // positive impact. An impact of 0.03 therefore reaches the hook without a Hit, and 0 does
  // neither.
  if (IsLocal() && impact >= entity_ai_events::kHitByVehicleThreshold && !suppress) RaiseHit(vehicle, impact);
  if (impact > 0.0f) OnHitByVehicleHook(vehicle, impact);
}

void EntityAI::RunEventHandlers(int32_t event, const GameValue& arguments) {
  // Leaving early on an empty list also spares building the label below, which lives just long
  // enough for the RunAll call.
  if (event < 0 || event >= kEntityEventCount || handlers_[event].IsEmpty()) return;
  handlers_[event].RunAll(arguments, (std::string("event handler ") + kEntityEventNames[event]).c_str());
}

// The damage is passed on as the impact, with no lower threshold as OnHitByVehicle has. The
// ammunition type and the flag are not used.
void EntityAI::OnHit(Object* shooter, float damage, ObjectType*, bool) { RaiseHit(shooter, damage); }
