/*
 * Makes unit machines from names and gives their code its variables. CreateBrainFSM asks the game
 * configuration first and the state-machine files second, so a configured class hides a file of
 * the same name. InstallUnitFSMs enters the records through which a saved machine is made empty
 * and then filled; the task machine's record has no factory and is not entered there.
 */
#include "unitai/fsm/brain_fsm.h"

#include <mutex>
#include <utility>

#include "config/global_config.h"
#include "config/param_file.h"
#include "entities/entity_object_values.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "entities/fsm_entity.h"
#include "entities/person.h"
#include "exprscript/game_state.h"
#include "unitai/fsm/fsm_type_bank.h"

namespace {

std::unique_ptr<FSM> CreateEmptyBrainFSM() { return std::make_unique<AIBrainFSMScripted>(); }

// A class "CfgFSMs" >> name in the game configuration.
bool IsConfiguredMachine(const RString& name) {
  const ParamEntryPtr machines = GlobalConfig().FindEntry("CfgFSMs");
  if (!machines || !machines->IsClass()) return false;
  const ParamEntryPtr machine = machines->FindEntry(name.CStr());
  return machine && machine->IsClass();
}

}  // namespace

AIBrainFSMScripted::AIBrainFSMScripted(Ref<FSMScriptedType> type, GameDataNamespace* space)
    : FSMScriptedTyped<Person>(std::move(type), space, nullptr) {}

FSMClassRecord& AIBrainFSMScripted::ClassRecord() {
  static FSMClassRecord record{"AIBrainFSMScripted", &CreateEmptyBrainFSM, nullptr};
  return record;
}

void AIBrainFSMScripted::BindOwner(GameState& state, Person& person) {
  state.VarSetLocal("_this", EntityObjectValue(&person), false, true);
}

AITeamMemberFSMScripted::AITeamMemberFSMScripted(Ref<FSMScriptedType> type, GameDataNamespace* space,
                                                 GameVarSpace* memberVariables)
    : FSMScriptedTyped<AITeamMemberContext>(std::move(type), space, memberVariables) {}

FSMClassRecord& AITeamMemberFSMScripted::ClassRecord() {
  // Made again by its task, never from its saved name alone.
  static FSMClassRecord record{"AITeamMemberFSMScripted", nullptr, nullptr};
  return record;
}

void AITeamMemberFSMScripted::SetVariable(const char* name, const GameValue& value) {
  // Names differing only in case share one variable: "Target" and "TARGET" both set "target". A
  // null name is handled as an empty one.
  RString lower(name != nullptr ? name : "");
  lower.Lower();
  // Declared before it is set, so the value lands in the machine's own space even when the
  // member's variables, which this space sees, hold the same name.
  Variables().VarLocal(lower.CStr());
  Variables().VarSet(lower.CStr(), value, false);
}

std::unique_ptr<FSM> CreateBrainFSM(const EntityType* entityType, const RString& name) {
  if (name.IsEmpty()) return nullptr;
  if (IsConfiguredMachine(name)) {
    // The condition and action factories come from the entity type. Without one a configured name
    // gives null; it does not fall through to the file search.
    if (entityType == nullptr) return nullptr;
    const Ref<FSMEntityType> type =
        FindFSMEntityType(name.CStr(), entityType->GetFSMConditionFactory(), entityType->GetFSMActionInFactory(),
                          entityType->GetFSMActionOutFactory());
    return type != nullptr ? std::make_unique<FSMEntity>(type.Get()) : nullptr;
  }
  Ref<FSMScriptedType> type = FSMTypeBank::New(name.CStr());
  if (type == nullptr) return nullptr;
  return std::make_unique<AIBrainFSMScripted>(std::move(type), CurrentEntityWorld().GetMissionNamespace());
}

void InstallUnitFSMs() {
  static std::once_flag added;
  // Repeated calls add each record only once.
  std::call_once(added, [] {
    FSMFactoryList().Add(FSMScriptedMachine::ClassRecord());
    FSMFactoryList().Add(AIBrainFSMScripted::ClassRecord());
  });
}
