#include "unitai/fsm/ai_task_type.h"

#include <strings.h>

#include <atomic>
#include <vector>

#include "banks/streams/output_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "config/param_preprocess.h"
#include "core/diagnostics.h"
#include "entities/archive_defaults.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_state.h"
#include "exprscript/script_file_search.h"
#include "unitai/fsm/fsm_type_bank.h"

namespace ai_task_type {
namespace {

constexpr const char* kSection = "CfgTasks";

std::atomic<TaskMissionConfig> gMissionConfig{nullptr};

ParamFile& CurrentMissionConfig() {
  const TaskMissionConfig config = gMissionConfig.load();
  return config != nullptr ? config() : MissionConfig();
}

// "CfgTasks" >> name in the mission's configuration, then the game's.
ParamEntryPtr FindTaskClass(const RString& className) {
  for (ParamFile* const config : {&CurrentMissionConfig(), &GlobalConfig()}) {
    const ParamEntryPtr section = config->FindEntry(kSection);
    if (!section || !section->IsClass()) continue;
    ParamEntryPtr found = section->FindEntry(className.CStr());
    if (found && found->IsClass()) return found;
  }
  return ParamEntryPtr();
}

RString TextOf(const ParamEntryPtr& entry) {
  return entry && !entry->IsClass() && !entry->IsArray() ? entry->GetValueString() : RString();
}

// A member every kind has: its absence is reported as the configuration
// reports any missing entry, and reads as empty.
RString Required(const ParamEntryPtr& owner, const char* key) {
  const ParamEntryPtr found = owner->FindEntry(key);
  if (!found) {
    owner.GetEntry(key);
    return RString();
  }
  return TextOf(found);
}

}  // namespace
}  // namespace ai_task_type

TaskMissionConfig InstallTaskMissionConfig(TaskMissionConfig config) {
  return ai_task_type::gMissionConfig.exchange(config);
}

AITaskType::AITaskType(const RString& className) : className_(className) {
  const ParamEntryPtr config = ai_task_type::FindTaskClass(className);
  if (!config) {
    WarningMessageF("Class %s.%s not found", ai_task_type::kSection, className.CStr());
    return;
  }
  name_ = ai_task_type::Required(config, "name");
  const RString fsmName = ai_task_type::Required(config, "fsm");
  if (!fsmName.IsEmpty()) {
    const RString path = TheScriptFileSearch().FindScriptFile(fsmName.CStr());
    if (!path.IsEmpty()) fsmType_ = FSMTypeBank::New(path.CStr());
  }
  const RString conditionName = ai_task_type::Required(config, "condition");
  if (!conditionName.IsEmpty()) {
    const RString path = TheScriptFileSearch().FindScriptFile(conditionName.CStr());
    QOStrStream text;
    if (!path.IsEmpty() && PreprocessConfigFile(text, path.CStr())) {
      condition_ = RString(text.Text());
      conditionCode_ = GameValue(new GameDataCode(GlobalGameState(), condition_, nullptr));
    }
  }
  description_ = ai_task_type::Required(config, "description");
  const ParamEntryPtr shortText = config->FindEntry("descriptionShort");
  descriptionShort_ = shortText ? ai_task_type::TextOf(shortText) : description_;
  const ParamEntryPtr hudText = config->FindEntry("descriptionHUD");
  descriptionHUD_ = hudText ? ai_task_type::TextOf(hudText) : descriptionShort_;
  destination_ = ai_task_type::Required(config, "destination");
  const ParamEntryPtr resources = config->FindEntry("resources");
  if (!resources) {
    config.GetEntry("resources");
  } else if (resources->IsArray()) {
    for (int i = 0; i < resources->GetSize(); ++i) resources_.Add(resources->GetItem(i).GetValue());
  }
}

RString AITaskType::GetConfigString(const char* key) const {
  // Looked up again each time: a kind may outlive the mission description
  // it was read from, and an entry of a cleared tree must not be held.
  const ParamEntryPtr config = ai_task_type::FindTaskClass(className_);
  return config ? ai_task_type::TextOf(config->FindEntry(key)) : RString();
}

LSError AITaskType::Serialize(ParamArchive& archive) {
  if (archive.IsSaving()) {
    if (const LSError e = archive.SerializeString("name", className_, 1); e != LSOK) return e;
  }
  if (const LSError e = SerializeWithDefault(archive, "instancesCreated", instancesCreated_, 0); e != LSOK) return e;
  return SerializeWithDefault(archive, "instancesDeleted", instancesDeleted_, 0);
}

namespace ai_task_type {
namespace {

// Links only: a kind lives while a member's table or a task holds it, so a
// later mission reads its own configuration again.
std::vector<LLink<AITaskType>>& Bank() {
  static std::vector<LLink<AITaskType>> bank;
  return bank;
}

}  // namespace
}  // namespace ai_task_type

Ref<AITaskType> AITaskTypeBank::Find(const char* className) {
  if (className == nullptr || className[0] == '\0') return Ref<AITaskType>();
  std::vector<LLink<AITaskType>>& bank = ai_task_type::Bank();
  std::erase_if(bank, [](const LLink<AITaskType>& kept) { return kept.Get() == nullptr; });
  for (const LLink<AITaskType>& kept : bank) {
    if (strcasecmp(kept.Get()->ClassName().CStr(), className) == 0) return kept.Get();
  }
  // Only a class of the configurations makes a kind: any other name a
  // script or a save passes leaves the bank as it is.
  if (!ai_task_type::FindTaskClass(RString(className))) return Ref<AITaskType>();
  Ref<AITaskType> type = new AITaskType(RString(className));
  bank.emplace_back(type.Get());
  return type;
}
