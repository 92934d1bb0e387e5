/*
 * Builds the in-memory description of a configured state machine and shares finished ones through
 * a locked list. Both constructors only locate the configuration class and pass it to Load, which
 * creates the states first and then resolves links, initial state and final states against them by
 * name. Many configuration mistakes are reported and replaced by a fallback, so a description can
 * end up with no states. Thresholds are counted and pass-through pointers taken last, because both
 * read the finished links. FindFSMEntityType reuses a description only when the name and all three
 * factories match.
 */
#include "entities/fsm_entity_type.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_fsm_functions.h"

namespace fsm_entity_type {

constexpr const char kScriptPrefix[] = "script:";
// sizeof counts the terminating zero, so this is 8 - 1 = 7 and IsScript compares just the prefix,
// not the text after it.
constexpr size_t kScriptPrefixLength = sizeof kScriptPrefix - 1;

bool IsScript(const RString& text) {
  return StrNICmp(text.CStr(), kScriptPrefix, kScriptPrefixLength) == 0;
}

// A member's text; empty (and one "No entry" line from the configuration)
// when it is missing.
RString Text(const ParamEntry& owner, const char* name) {
  return owner.GetEntry(name)->GetValueString();
}

// The member class, or null when it is missing or no class (reported).
const ParamEntry* MemberClass(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr member = owner.FindEntry(name);
  if (member && member->IsClass()) return member.GetPointer();
  LstF("%s: class %s missing", owner.GetContext().CStr(), name);
  return nullptr;
}

// An optional array member's numbers; a scalar member counts as one.
std::vector<float> Floats(const ParamEntry& owner, const char* name) {
  std::vector<float> values;
  const ParamEntryPtr member = owner.FindEntry(name);
  if (!member) return values;
  if (!member->IsArray()) {
    if (!member->IsClass()) values.push_back(member->GetFloat());
    return values;
  }
  const int count = member->GetSize();
  // A negative size cast to size_t would ask for a huge reservation, hence the clamp to 0; the
  // loop below then runs no rounds.
  values.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) values.push_back(member->GetItem(i).GetFloat());
  return values;
}

// A configured integer index that must lie within the thresholds a
// machine may keep; false for anything else.
bool ValidThresholdIndex(float value) {
  // Tested as a float, before any cast, because converting NaN or an out-of-range value to an
  // integer is undefined. 1023.5 passes and is later cut to 1023; 1024 and -0.5 are refused.
  return std::isfinite(value) && value >= 0.0f && value < static_cast<float>(kMaxFSMThresholds);
}

}  // namespace fsm_entity_type

void ReportUnknownFSMFunction(const char* kind, const char* name) {
  LstF("%s: Unknown FSMEntity %s function: %s", "ReportStack not available", kind,
       name != nullptr ? name : "");
}

// The factories are kept by address and must outlive the description. After either early return it
// has no states, a state count of 0 and a threshold count of 0.
FSMEntityType::FSMEntityType(const char* name, const FSMConditionFactory& conditions,
                             const FSMActionFactory& actionsIn, const FSMActionFactory& actionsOut)
    : name_(name), conditions_(&conditions), actionsIn_(&actionsIn), actionsOut_(&actionsOut) {
  const ParamEntryPtr machines = GlobalConfig().FindEntry("CfgFSMs");
  if (!machines || !machines->IsClass()) {
    LstF("FSM %s: no class CfgFSMs", name_.CStr());
    return;
  }
  const ParamEntryPtr machine = machines->FindEntry(name);
  if (!machine || !machine->IsClass()) {
    LstF("FSM %s: no class CfgFSMs >> %s", name_.CStr(), name_.CStr());
    return;
  }
  Load(*machine);
}

FSMEntityType::FSMEntityType(const ParamEntry& machines, const char* name,
                             const FSMConditionFactory& conditions,
                             const FSMActionFactory& actionsIn, const FSMActionFactory& actionsOut)
    : name_(name), conditions_(&conditions), actionsIn_(&actionsIn), actionsOut_(&actionsOut) {
  const ParamEntryPtr machine = machines.FindEntry(name);
  if (!machine || !machine->IsClass()) {
    LstF("FSM %s: no class %s", name_.CStr(), machines.GetContext(name).CStr());
    return;
  }
  Load(*machine);
}

// The first match wins, and Load admits no second state of the same name. Load also calls this
// while states_ is still growing, to detect duplicates.
int32_t FSMEntityType::FindState(const char* className) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (StrICmp(states_[i].className.CStr(), className) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

// Works in two passes: the first creates the states with their entry actions, the second fills
// their links. A link stores its target as an index and may name a state that comes later in the
// configuration, so no link can be resolved before states_ is complete.
void FSMEntityType::Load(const ParamEntry& machine) {
  context_ = machine.GetContext();
  const ParamEntry* const states = fsm_entity_type::MemberClass(machine, "States");
  if (states != nullptr) {
    const int count = states->GetEntryCount();
    for (int i = 0; i < count; ++i) {
      const ParamEntryPtr state = states->GetEntryByIndex(i);
      if (!state->IsClass()) continue;
      // Links and saves find states by name: a state without one, or with
      // the name of an earlier one, could never be found again.
      if (state->GetName().IsEmpty() || FindState(state->GetName().CStr()) >= 0) {
        LstF("%s: state \"%s\" is nameless or named twice, left out", context_.CStr(),
             state->GetName().CStr());
        continue;
      }
      // This reference holds only until states_ grows again, so each round takes a new one.
      FSMEntityState& added = states_.emplace_back();
      added.className = state->GetName();
      added.displayName = fsm_entity_type::Text(*state, "name");
      if (const ParamEntry* const init = fsm_entity_type::MemberClass(*state, "Init"))
        LoadAction(*init, added.entry);
    }
  }

  const RString init = fsm_entity_type::Text(machine, "initState");
  initState_ = FindState(init.CStr());
  if (initState_ < 0) {
    LstF("%s: Wrong init state %s", context_.CStr(), init.CStr());
    // Falls back to the first state. With no states at all, 0 is not a valid index either, so a
    // user of InitState must look at StateCount first.
    initState_ = 0;
  }

  std::vector<RString> finals;
  if (const ParamEntryPtr list = machine.FindEntry("finalStates"); list && list->IsArray()) {
    for (int i = 0; i < list->GetSize(); ++i) finals.push_back(list->GetItem(i).GetValue());
  } else {
    LstF("%s: finalStates is no array", context_.CStr());
  }

  for (FSMEntityState& state : states_) {
    const bool final = std::any_of(finals.begin(), finals.end(), [&](const RString& name) {
      return StrICmp(name.CStr(), state.className.CStr()) == 0;
    });
    // A final state gets one hand-made link that leaves the machine, and its configured links are
    // not read. The condition's threshold stays 0, which CountThresholds counts like any other
    // index.
    if (final) {
      FSMEntityLink& leave = state.links.emplace_back();
      leave.priority = 1.0f;
      leave.to = -1;
      leave.condition.function = conditions_->Find("true");
      if (leave.condition.function == nullptr) leave.condition.function = &EntityTrueCondition();
      leave.condition.passThrough = leave.condition.function == &EntityTrueCondition();
      continue;
    }
    if (states == nullptr) continue;
    // Looked up by name, because entries skipped in the first pass make positions in states_
    // differ from those in the configuration.
    const ParamEntryPtr stateClass = states->FindEntry(state.className.CStr());
    if (!stateClass || !stateClass->IsClass()) continue;
    if (const ParamEntry* const links = fsm_entity_type::MemberClass(*stateClass, "Links"))
      LoadLinks(*links, state);
  }
  CountThresholds();
  stateCount_ = static_cast<int32_t>(states_.size());
  // Taken only now: adding or sorting links moves them and would leave these pointers dangling. A
  // state with two or more links gets none, since another link might be the one to follow.
  for (FSMEntityState& state : states_) {
    if (state.links.size() == 1 && state.links.front().condition.passThrough)
      state.passThrough = &state.links.front();
  }
}

void FSMEntityType::LoadLinks(const ParamEntry& links, FSMEntityState& into) const {
  const int count = links.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr link = links.GetEntryByIndex(i);
    if (!link->IsClass()) continue;
    FSMEntityLink& added = into.links.emplace_back();
    added.priority = link->GetEntry("priority")->GetFloat();
    if (const ParamEntry* const condition = fsm_entity_type::MemberClass(*link, "condition"))
      LoadCondition(*condition, added.condition);
    if (const ParamEntry* const action = fsm_entity_type::MemberClass(*link, "action"))
      LoadAction(*action, added.action);
    const RString to = fsm_entity_type::Text(*link, "to");
    // FindState answers -1 for an unmatched name, the same value that means leaving the machine,
    // so the report below needs no further assignment.
    added.to = FindState(to.CStr());
    // A target no state has would leave the machine in no state it can
    // step: the link leaves the machine instead.
    if (added.to < 0)
      LstF("%s: link %s leads to no state %s, it ends the machine", context_.CStr(),
           link->GetName().CStr(), to.CStr());
  }
  // Stable, so links of equal priority keep their configured order: priorities 1, 5, 1 become 5,
  // then the first 1, then the second.
  std::stable_sort(
      into.links.begin(), into.links.end(),
      [](const FSMEntityLink& a, const FSMEntityLink& b) { return a.priority > b.priority; });
}

void FSMEntityType::LoadCondition(const ParamEntry& condition, FSMEntityCondition& into) const {
  const RString function = fsm_entity_type::Text(condition, "function");
  if (fsm_entity_type::IsScript(function)) {
    into.script = function;
  } else {
    // What stands before the first letter is a prefix; without its white
    // space, "1-" negates.
    const char* text = function.CStr();
    // For "1 - true" the name starts at "true" and the collected prefix is "1-", so the condition
    // is negated. The unsigned char casts matter because the character tests are undefined for
    // negative values.
    const char* name = text;
    while (*name != '\0' && std::isalpha(static_cast<unsigned char>(*name)) == 0) ++name;
    std::string prefix;
    for (const char* c = text; c != name; ++c) {
      if (std::isspace(static_cast<unsigned char>(*c)) == 0) prefix += *c;
    }
    into.negate = prefix == "1-";
    into.function = conditions_->Find(name);
    if (into.function == nullptr)
      LstF("%s: Wrong condition %s", condition.GetContext().CStr(), function.CStr());
    // Compares function objects, not names. A negated "true" is excluded because it yields 1 - 1 =
    // 0.
    into.passThrough = into.function == &EntityTrueCondition() && !into.negate;
  }
  into.parameters = fsm_entity_type::Floats(condition, "parameters");
  // Needs the function and the parameters loaded above. A constant value of 0.25 is kept as 0.75
  // when the condition is negated.
  into.folded = into.function != nullptr && into.function->IsConstant();
  if (into.folded) {
    const float value = into.function->ConstantValue(into.parameters.data(),
                                                     static_cast<int32_t>(into.parameters.size()));
    into.foldedValue = into.negate ? 1.0f - value : value;
  }
  // A missing or refused threshold leaves index 0, so the condition still refers to a value the
  // machine holds.
  into.threshold = 0;
  if (const ParamEntryPtr threshold = condition.FindEntry("threshold")) {
    const float value = threshold->GetFloat();
    if (fsm_entity_type::ValidThresholdIndex(value)) {
      into.threshold = static_cast<int32_t>(value);
    } else {
      LstF("%s: Wrong threshold %g", condition.GetContext().CStr(), static_cast<double>(value));
    }
  }
}

void FSMEntityType::LoadAction(const ParamEntry& action, FSMEntityAction& into) const {
  const RString function = fsm_entity_type::Text(action, "function");
  if (fsm_entity_type::IsScript(function)) {
    into.script = function;
  } else {
    into.in = actionsIn_->Find(function.CStr());
    into.out = actionsOut_->Find(function.CStr());
    // Must come before EntityNoAction is turned into null below; afterwards an unmapped name would
    // look the same as a part that does nothing.
    if (into.in == nullptr || into.out == nullptr) {
      LstF("%s: Wrong action %s", action.GetContext().CStr(), function.CStr());
    }
    // A part that does nothing is not called at all: machines step often.
    if (into.in == &EntityNoAction()) into.in = nullptr;
    if (into.out == &EntityNoAction()) into.out = nullptr;
  }
  into.parameters = fsm_entity_type::Floats(action, "parameters");
  LoadThresholdSettings(action, into);
  // Computed last because it reads the threshold settings. An action with no function part and no
  // script is still not idle if it sets a threshold; parameters alone do not count.
  into.idle = into.in == nullptr && into.out == nullptr && into.script.IsEmpty() &&
              into.thresholds.empty();
}

void FSMEntityType::LoadThresholdSettings(const ParamEntry& action, FSMEntityAction& into) const {
  const ParamEntryPtr thresholds = action.FindEntry("thresholds");
  // Settings are optional, so a missing member is passed over without a report.
  if (!thresholds || !thresholds->IsArray()) return;
  for (int i = 0; i < thresholds->GetSize(); ++i) {
    const IParamArrayValue& item = thresholds->GetItem(i);
    // [index, minimum, maximum], the index one a machine can keep.
    if (!item.IsArrayValue() || item.GetItemCount() != 3 ||
        !fsm_entity_type::ValidThresholdIndex(item.GetItem(0)->GetFloat())) {
      LstF("%s: Wrong thresholds structure (item %d)", action.GetContext().CStr(), i);
      continue;
    }
    // The index was checked above, so the cast is defined: [2, 0.1, 0.9] gives index 2 with bounds
    // 0.1 and 0.9.
    into.thresholds.push_back(FSMThresholdSetting{static_cast<int32_t>(item.GetItem(0)->GetFloat()),
                                                  item.GetItem(1)->GetFloat(),
                                                  item.GetItem(2)->GetFloat()});
  }
}

// Running machines read thresholds without a bounds test, so every place that holds an index must
// be visited here. Condition index 0 and an entry setting of index 4 give a count of 5; with no
// links and no settings it is 0.
void FSMEntityType::CountThresholds() {
  int32_t largest = -1;
  auto settings = [&](const FSMEntityAction& action) {
    for (const FSMThresholdSetting& setting : action.thresholds)
      largest = std::max(largest, setting.index);
  };
  for (const FSMEntityState& state : states_) {
    settings(state.entry);
    for (const FSMEntityLink& link : state.links) {
      largest = std::max(largest, link.condition.threshold);
      settings(link.action);
    }
  }
  thresholdCount_ = largest + 1;
}

// --- the store
// -------------------------------------------------------------------------------------

namespace fsm_entity_type {

// The mutex guards the list of types; the descriptions themselves are reference counted and can
// outlive their entry.
struct Store {
  std::mutex mutex;
  std::vector<Ref<FSMEntityType>> types;
};

Store& TheStore() {
  // Constructed on first call, which the language makes thread-safe.
  static Store store;
  return store;
}

}  // namespace fsm_entity_type

Ref<FSMEntityType> FindFSMEntityType(const char* name, const FSMConditionFactory& conditions,
                                     const FSMActionFactory& actionsIn,
                                     const FSMActionFactory& actionsOut) {
  fsm_entity_type::Store& store = fsm_entity_type::TheStore();
  {
    // Held for the search only; the returned Ref keeps the description alive after the lock is
    // gone.
    const std::lock_guard<std::mutex> lock(store.mutex);
    for (const Ref<FSMEntityType>& type : store.types) {
      if (&type->ConditionFactory() == &conditions && &type->ActionInFactory() == &actionsIn &&
          &type->ActionOutFactory() == &actionsOut && StrICmp(type->GetName().CStr(), name) == 0) {
        return type;
      }
    }
  }
  // Loading reports through the funnels, which must not run under the lock.
  Ref<FSMEntityType> made(new FSMEntityType(name, conditions, actionsIn, actionsOut));
  // Another thread may have stored the same description while this one was loading without the
  // lock, so the search is repeated. The stored one wins, and the surplus copy is released after
  // the lock, since it was declared earlier.
  const std::lock_guard<std::mutex> lock(store.mutex);
  for (const Ref<FSMEntityType>& type : store.types) {
    if (&type->ConditionFactory() == &conditions && &type->ActionInFactory() == &actionsIn &&
        &type->ActionOutFactory() == &actionsOut && StrICmp(type->GetName().CStr(), name) == 0) {
      return type;
    }
  }
  // A description whose class was not found is stored too, so later requests get it without
  // loading again.
  store.types.push_back(made);
  return made;
}

void ClearFSMEntityTypes() {
  fsm_entity_type::Store& store = fsm_entity_type::TheStore();
  // Declared outside the locked block so that the references are dropped after the mutex is
  // released. Descriptions still held elsewhere stay alive.
  std::vector<Ref<FSMEntityType>> gone;
  {
    const std::lock_guard<std::mutex> lock(store.mutex);
    gone.swap(store.types);
  }
}
