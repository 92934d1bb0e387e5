#pragma once
// A kind of task a team member may be given, read once from its class of
// "CfgTasks" (the mission's configuration first, then the game's): the
// texts and destination its tasks evaluate, the state-machine file every
// task of the kind runs, and how many tasks of the kind were made and
// ended. A kind whose class is in neither configuration stays empty: its
// tasks answer no text and no destination and their machines never step.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "config/serialize_class.h"
#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "unitai/fsm/fsm_scripted_type.h"

class ParamFile;

// The running mission's configuration (its "description.ext"), which the
// missions layer holds: installed by the composition root. Without it the
// program's mission configuration file is read.
using TaskMissionConfig = ParamFile& (*)();
TaskMissionConfig InstallTaskMissionConfig(TaskMissionConfig config);

class AITaskType final : public RemoveLLinks, public SerializeClass {
 public:
  explicit AITaskType(const RString& className);

  const RString& ClassName() const { return className_; }
  // The kind's identity ("name"); empty for a kind without a class.
  const RString& GetName() const { return name_; }
  // Null without "fsm" or when its file is not found.
  const Ref<FSMScriptedType>& GetFSMType() const { return fsmType_; }
  const RString& Description() const { return description_; }
  const RString& DescriptionShort() const { return descriptionShort_; }
  const RString& DescriptionHUD() const { return descriptionHUD_; }
  const RString& Destination() const { return destination_; }
  // The preprocessed text of the "condition" script and its compiled code
  // (kept; nothing runs it).
  const RString& ConditionSource() const { return condition_; }
  const GameValue& ConditionCode() const { return conditionCode_; }
  const AutoArray<RString>& Resources() const { return resources_; }
  // A text member of the kind's class; empty without one.
  RString GetConfigString(const char* key) const;

  int32_t InstancesCreated() const { return instancesCreated_; }
  int32_t InstancesDeleted() const { return instancesDeleted_; }
  void CountCreated() { ++instancesCreated_; }

  // "name" (written only when saving), "instancesCreated",
  // "instancesDeleted".
  LSError Serialize(ParamArchive& archive) override;

 private:
  RString className_;
  RString name_;
  Ref<FSMScriptedType> fsmType_;
  RString condition_;
  GameValue conditionCode_;
  RString description_;
  RString descriptionShort_;
  RString descriptionHUD_;
  RString destination_;
  AutoArray<RString> resources_;
  int32_t instancesCreated_ = 0;
  int32_t instancesDeleted_ = 0;
};

// The kinds by class name, each read on first use and known while in use.
// Only classes of "CfgTasks" make kinds, so the bank is bounded by the
// configurations.
class AITaskTypeBank {
 public:
  // The kind of the class (case ignored); null when neither configuration
  // has such a class.
  static Ref<AITaskType> Find(const char* className);
};
