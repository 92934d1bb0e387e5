#pragma once
// The loaded description of one configured state machine (a class of
// "CfgFSMs"): its states, each with an entry action and its outgoing links
// by descending priority, the initial state and the number of threshold
// values a running machine keeps. Conditions and actions are functions of
// the owning entity class, found by name through the class's factories, or
// expression-language texts beginning with "script:". The program-wide
// store shares one description per name and set of factories.

#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/c_string.h"
#include "core/strings/rstring.h"

class Entity;
class ParamEntry;

// A condition function of an entity class: the entity, the parameters and
// their count give its value. An entity class defines its functions as
// static functions that take the owner (and cast it to the class they
// belong to). Function objects live as long as the program; two records
// name the same function when they hold the same object.
class FSMEntityConditionFunc {
 public:
  using Function = float (*)(Entity& owner, const float* parameters, int32_t count);
  // The value from the parameters alone, for a function whose answer
  // depends on nothing else (the owner and the moment play no part).
  using Constant = float (*)(const float* parameters, int32_t count);
  explicit constexpr FSMEntityConditionFunc(Function function, Constant constant = nullptr)
      : function_(function), constant_(constant) {}
  FSMEntityConditionFunc(const FSMEntityConditionFunc&) = delete;
  FSMEntityConditionFunc& operator=(const FSMEntityConditionFunc&) = delete;
  float Evaluate(Entity& owner, const float* parameters, int32_t count) const {
    return function_(owner, parameters, count);
  }
  // Whether a loaded condition may keep the value instead of calling.
  bool IsConstant() const { return constant_ != nullptr; }
  float ConstantValue(const float* parameters, int32_t count) const {
    return constant_(parameters, count);
  }

 private:
  Function function_;
  Constant constant_;
};

class FSMEntityActionFunc {
 public:
  using Function = void (*)(Entity& owner, const float* parameters, int32_t count);
  explicit constexpr FSMEntityActionFunc(Function function) : function_(function) {}
  FSMEntityActionFunc(const FSMEntityActionFunc&) = delete;
  FSMEntityActionFunc& operator=(const FSMEntityActionFunc&) = delete;
  void Run(Entity& owner, const float* parameters, int32_t count) const {
    function_(owner, parameters, count);
  }

 private:
  Function function_;
};

// Maps a function name to a function object; null for a name the factory
// cannot map.
class FSMConditionFactory {
 public:
  virtual ~FSMConditionFactory() = default;
  virtual const FSMEntityConditionFunc* Find(const char* name) const = 0;
};
class FSMActionFactory {
 public:
  virtual ~FSMActionFactory() = default;
  virtual const FSMEntityActionFunc* Find(const char* name) const = 0;
};

// One named function of a factory's table.
template <class Func>
struct FSMNamedFunction {
  const char* name;
  const Func* function;
};

// A factory of a class's own names (compared without case) before those of
// the class it derives from. The table is not owned. Without a fallback
// the factory is the root one: an unknown name is reported ("%s: Unknown
// FSMEntity %s function: %s") and maps to the given default.
template <class Func, class Factory>
class FSMFunctionTable final : public Factory {
 public:
  FSMFunctionTable(const FSMNamedFunction<Func>* table, int32_t count, const Factory* fallback,
                   const Func* unknown, const char* kind)
      : table_(table), count_(count), fallback_(fallback), unknown_(unknown), kind_(kind) {}
  const Func* Find(const char* name) const override;

 private:
  const FSMNamedFunction<Func>* table_;
  int32_t count_;
  const Factory* fallback_;
  const Func* unknown_;
  const char* kind_;
};
using FSMConditionTable = FSMFunctionTable<FSMEntityConditionFunc, FSMConditionFactory>;
using FSMActionTable = FSMFunctionTable<FSMEntityActionFunc, FSMActionFactory>;

// The report of an unknown function name.
void ReportUnknownFSMFunction(const char* kind, const char* name);

template <class Func, class Factory>
const Func* FSMFunctionTable<Func, Factory>::Find(const char* name) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (StrICmp(table_[i].name, name) == 0) return table_[i].function;
  }
  if (fallback_ != nullptr) return fallback_->Find(name);
  ReportUnknownFSMFunction(kind_, name);
  return unknown_;
}

// The most threshold values one machine keeps: a larger index in the
// configuration is refused like a negative one.
inline constexpr int32_t kMaxFSMThresholds = 1024;

// One threshold value set when an action's "in" part runs: uniform in
// [minimum, maximum).
struct FSMThresholdSetting {
  int32_t index = 0;
  float minimum = 0.0f;
  float maximum = 0.0f;
};

struct FSMEntityCondition {
  // Null for a script (and for a name no factory maps).
  const FSMEntityConditionFunc* function = nullptr;
  bool negate = false;
  // The whole text, "script:" included; empty for a function.
  RString script;
  std::vector<float> parameters;
  int32_t threshold = 0;
  // The entity's "true" without negation: what an immediate transition
  // passes through.
  bool passThrough = false;
  // A function whose value depends on its parameters alone is asked once,
  // at load: the value (negation applied) is kept and no call is made.
  bool folded = false;
  float foldedValue = 0.0f;
};

struct FSMEntityAction {
  // Null for a script, and for a part that does nothing.
  const FSMEntityActionFunc* in = nullptr;
  const FSMEntityActionFunc* out = nullptr;
  RString script;
  std::vector<float> parameters;
  std::vector<FSMThresholdSetting> thresholds;
  // Nothing to run or set: no function part, no script and no threshold
  // settings. Found when the action is loaded (machines step often); an
  // action made otherwise is run part by part.
  bool idle = false;
};

struct FSMEntityLink {
  float priority = 0.0f;
  // The target state; -1 leaves the machine.
  int32_t to = -1;
  FSMEntityCondition condition;
  FSMEntityAction action;
};

struct FSMEntityState {
  RString className;
  RString displayName;
  FSMEntityAction entry;
  std::vector<FSMEntityLink> links;
  // The state's only link when its condition is the plain "true" (what an
  // immediate transition passes through); null otherwise.
  const FSMEntityLink* passThrough = nullptr;
};

class FSMEntityType final : public RefCount {
 public:
  // Loads the class of the name from the merged configuration's "CfgFSMs".
  FSMEntityType(const char* name, const FSMConditionFactory& conditions,
                const FSMActionFactory& actionsIn, const FSMActionFactory& actionsOut);
  // The same from the given "CfgFSMs" class.
  FSMEntityType(const ParamEntry& machines, const char* name, const FSMConditionFactory& conditions,
                const FSMActionFactory& actionsIn, const FSMActionFactory& actionsOut);

  // The states' pass-through links point into the description itself.
  FSMEntityType(const FSMEntityType&) = delete;
  FSMEntityType& operator=(const FSMEntityType&) = delete;

  const RString& GetName() const { return name_; }
  const FSMConditionFactory& ConditionFactory() const { return *conditions_; }
  const FSMActionFactory& ActionInFactory() const { return *actionsIn_; }
  const FSMActionFactory& ActionOutFactory() const { return *actionsOut_; }
  int32_t StateCount() const { return stateCount_; }
  const FSMEntityState& State(int32_t index) const { return states_[static_cast<size_t>(index)]; }
  int32_t InitState() const { return initState_; }
  // One more than the largest threshold index any condition or action uses.
  int32_t ThresholdCount() const { return thresholdCount_; }
  // The state of the class name (case ignored); -1 for none.
  int32_t FindState(const char* className) const;

 private:
  void Load(const ParamEntry& machine);
  void LoadState(const ParamEntry& state, FSMEntityState& into) const;
  void LoadLinks(const ParamEntry& links, FSMEntityState& into) const;
  void LoadCondition(const ParamEntry& condition, FSMEntityCondition& into) const;
  void LoadAction(const ParamEntry& action, FSMEntityAction& into) const;
  void LoadThresholdSettings(const ParamEntry& action, FSMEntityAction& into) const;
  void CountThresholds();

  RString name_;
  const FSMConditionFactory* conditions_;
  const FSMActionFactory* actionsIn_;
  const FSMActionFactory* actionsOut_;
  std::vector<FSMEntityState> states_;
  int32_t initState_ = 0;
  int32_t thresholdCount_ = 0;
  int32_t stateCount_ = 0;
  // Where the reports point.
  RString context_;
};

// The program-wide store: the description with the same three factories
// and the name (case ignored), made and kept on first use. Entries are
// never removed.
Ref<FSMEntityType> FindFSMEntityType(const char* name, const FSMConditionFactory& conditions,
                                     const FSMActionFactory& actionsIn,
                                     const FSMActionFactory& actionsOut);
// Empties the store (tests that load different configurations).
void ClearFSMEntityTypes();
