/*
 * Steps a state machine on behalf of an entity that is passed in as the owner. The type describes
 * states, links, conditions and actions, while the machine holds its current state, its
 * thresholds, a time-out and a few flags. One Update runs the pending entry action, takes the
 * first link whose condition holds and then follows pass-through links. Actions can draw new
 * thresholds, which later conditions are compared with. Update returns true once the machine has
 * no state left.
 */
#include "entities/fsm_entity.h"

#include "config/param_archive.h"
#include "core/containers/auto_array.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/entity.h"
#include "entities/entity_world.h"

namespace fsm_entity {

constexpr float kDefaultThreshold = 0.5f;

std::unique_ptr<FSM> CreateEmpty() {
  return std::make_unique<FSMEntity>();
}

// Put at the head of the list at program start.
const FactoryRegistration<FSM> gRegistration(FSMFactoryList(), "FSMEntity", &CreateEmpty);

// Asks for the current World on each call, since another one may have been installed in between.
Time Now() {
  return CurrentEntityWorld().GetGameTime();
}

}  // namespace fsm_entity

// The entry action of the first state needs an owner, so it is left pending here and run by the
// first Update with one.
FSMEntity::FSMEntity(FSMEntityType* type) : type_(type), initNeeded_(true) {
  // A description without states has no state to start in.
  if (type_ != nullptr && type_->StateCount() > 0) SetCurrentState(type_->InitState());
  FitThresholds();
}

const FSMClassRecord& FSMEntity::ClassRecord() {
  return fsm_entity::gRegistration.Record();
}

// Values already held are kept and only new slots get the default: going from 3 to 5 adds two of
// 0.5, and a null type empties the vector.
void FSMEntity::FitThresholds() {
  const size_t count = type_ != nullptr ? static_cast<size_t>(type_->ThresholdCount()) : 0;
  thresholds_.resize(count, fsm_entity::kDefaultThreshold);
}

// Guards every lookup of the current state, including an index left over from a previous type.
bool FSMEntity::HasState() const {
  return type_ != nullptr && CurrentState() >= 0 && CurrentState() < type_->StateCount();
}

float FSMEntity::Threshold(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < thresholds_.size()
             ? thresholds_[static_cast<size_t>(index)]
             : fsm_entity::kDefaultThreshold;
}

void FSMEntity::SetThreshold(int32_t index, float value) {
  if (index >= 0 && static_cast<size_t>(index) < thresholds_.size())
    thresholds_[static_cast<size_t>(index)] = value;
}

const char* FSMEntity::GetName() const {
  return type_ != nullptr ? type_->GetName().CStr() : "";
}

const char* FSMEntity::GetStateName() const {
  return HasState() ? type_->State(CurrentState()).displayName.CStr() : "";
}

// Stored as a moment of game time, not a countdown: 5 seconds set at 100 expire at 105, and
// TimedOut turns true only after that moment.
void FSMEntity::SetTimeOut(float seconds) {
  timeOut_ = fsm_entity::Now().AddSeconds(seconds);
}
float FSMEntity::TimeOutLeft() const {
  return timeOut_.Diff(fsm_entity::Now());
}
bool FSMEntity::TimedOut() const {
  return timeOut_ < fsm_entity::Now();
}

// The sources are tried in order: folded value, function, script; with none of them the value
// stays 0. Negation turns a function's 0.3 into 0.7, which passes a held threshold of 0.5.
// Equality passes too.
bool FSMEntity::Holds(const FSMEntityCondition& condition, Entity& owner) const {
  float value = 0.0f;
  if (condition.folded) {
    value = condition.foldedValue;
  } else if (condition.function != nullptr) {
    value = condition.function->Evaluate(owner, condition.parameters.data(),
                                         static_cast<int32_t>(condition.parameters.size()));
    if (condition.negate) value = 1.0f - value;
  } else if (!condition.script.IsEmpty()) {
    value = owner.OnScriptEventValue(condition.script.CStr());
  }
  return HeldThreshold(condition.threshold) <= value;
}

void FSMEntity::RunIn(const FSMEntityAction& action, Entity& owner) {
  if (action.idle) return;
  for (const FSMThresholdSetting& setting : action.thresholds) {
    // With limits 0.2 and 0.6, a random 0.5 sets the threshold to 0.4.
    SetThreshold(setting.index,
                 setting.minimum + RandomFloat() * (setting.maximum - setting.minimum));
  }
  if (action.in != nullptr) {
    action.in->Run(owner, action.parameters.data(), static_cast<int32_t>(action.parameters.size()));
  } else if (!action.script.IsEmpty()) {
    owner.OnScriptEvent(action.script.CStr());
  }
}

void FSMEntity::RunOut(const FSMEntityAction& action, Entity& owner) {
  if (action.out != nullptr) {
    action.out->Run(owner, action.parameters.data(),
                    static_cast<int32_t>(action.parameters.size()));
  }
}

// A link has no duration, so both halves of its action run back to back, whereas a state's second
// half waits until the state is left.
void FSMEntity::RunLink(const FSMEntityLink& link, Entity& owner) {
  if (link.action.idle) return;
  RunIn(link.action, owner);
  RunOut(link.action, owner);
}

// The old state is left before the index changes, and the index changes before the new entry
// action runs. A target outside the type's states ends the machine: with 4 states, both -1 and 4
// do.
bool FSMEntity::SwitchFrom(const FSMEntityType& type, const FSMEntityState& from, int32_t target,
                           Entity& owner) {
  RunOut(from.entry, owner);
  if (target < 0 || target >= type.StateCount()) {
    SetCurrentState(kNoState);
    return true;
  }
  SetCurrentState(target);
  RunIn(type.State(target).entry, owner);
  return false;
}

const FSMEntityLink* FSMEntity::PassThroughLink(const FSMEntityState& state) const {
  const FSMEntityLink* const link = state.passThrough;
  // The condition is not evaluated but counted as 1, so only a held threshold above 1 blocks the
  // link.
  return link != nullptr && HeldThreshold(link->condition.threshold) <= 1.0f ? link : nullptr;
}

void FSMEntity::Init(Entity& owner) {
  if (HasState()) RunIn(type_->State(CurrentState()).entry, owner);
  initNeeded_ = false;
}

// Without an owner no condition or action can run, so this only reports whether the machine has
// ended.
bool FSMEntity::Update(FSMContext*) {
  return !HasState();
}

bool FSMEntity::Update(Entity& owner) {
  if (!HasState()) return true;
  // An action may replace the owner's machines, this one included: the
  // owner keeps a replaced machine, and with it its type, to the step's end.
  // Actions never change the machine's type or state: a state found valid
  // stays so until the machine switches.
  const FSMEntityType& type = *type_;
  if (initNeeded_) Init(owner);

  const FSMEntityState& state = type.State(CurrentState());
  const FSMEntityLink* taken = nullptr;
  // The order of the links is their priority: once one holds, the conditions after it are not
  // evaluated in this step.
  for (const FSMEntityLink& link : state.links) {
    if (Holds(link.condition, owner)) {
      taken = &link;
      break;
    }
  }
  if (taken == nullptr) return false;
  RunLink(*taken, owner);
  if (SwitchFrom(type, state, taken->to, owner)) return true;

  const int32_t entered = CurrentState();
  // The limit stops a loop that never comes back to the entered state. With 3 states, entering 0
  // and passing 0 to 1, 1 to 2 and 2 to 1, it ends after 4 moves.
  for (int32_t step = 0; step <= type.StateCount(); ++step) {
    const FSMEntityState& now = type.State(CurrentState());
    const FSMEntityLink* const through = PassThroughLink(now);
    if (through == nullptr) break;
    RunLink(*through, owner);
    if (SwitchFrom(type, now, through->to, owner)) return true;
    if (CurrentState() == entered) break;
  }
  return false;
}

// The state index is kept and no entry action is run.
void FSMEntity::SetType(FSMEntityType* type) {
  type_ = type;
  FitThresholds();
}

LSError FSMEntity::Serialize(ParamArchive& archive) {
  if (const LSError error = FSM::Serialize(archive); error != LSOK) return error;
  // Saved by name, so the state is found again even if its index in the type has changed. An empty
  // name stands for a machine without a state.
  RString state =
      archive.IsSaving() && HasState() ? type_->State(CurrentState()).className : RString();
  if (const LSError error = archive.SerializeString("curState", state, 1); error != LSOK)
    return error;
  const bool firstLoadPass = archive.IsLoading() && archive.GetPass() == 1;
  if (firstLoadPass) {
    int32_t index = kNoState;
    if (!state.IsEmpty()) {
      // The type has to be set before loading, as a name cannot be looked up without it.
      index = type_ != nullptr ? type_->FindState(state.CStr()) : kNoState;
      // A state the type does not have cannot be stepped: the machine ends.
      if (index < 0)
        LstF("FSM %s: saved state %s is none of its states, the machine ends", GetName(),
             state.CStr());
    }
    SetCurrentState(index);
  }
  if (const LSError error = archive.SerializeTime("timeOut", timeOut_, 1); error != LSOK)
    return error;
  // Keeps a loaded machine from repeating an entry action that ran before the save.
  if (const LSError error = archive.SerializeBool("initNeeded", initNeeded_, 1); error != LSOK)
    return error;
  if (const LSError error = archive.SerializeBool("isExclusive", exclusive_, 1); error != LSOK)
    return error;
  if (archive.IsSaving()) {
    if (thresholds_.empty()) return LSOK;
    AutoArray<float> values;
    for (const float value : thresholds_) values.Add(value);
    return archive.SerializeFloatArray("thresholds", values, 1);
  }
  if (!firstLoadPass) return LSOK;
  // A failed read keeps the values, which cover the type's indices.
  AutoArray<float> values;
  if (archive.Exists("thresholds")) {
    if (const LSError error = archive.SerializeFloatArray("thresholds", values, 1); error != LSOK)
      return error;
  }
  thresholds_.clear();
  for (int i = 0; i < values.Size(); ++i) thresholds_.push_back(values[i]);
  // A save of another version of the type may hold more or fewer values
  // than its conditions use.
  if (type_ != nullptr) FitThresholds();
  return LSOK;
}
