#pragma once
// The radio messages of tasks: a task sent to a unit (handed to it when
// said), the receiver's confirmation, and its report of the result (which
// the task takes when said). Their sentences are named by the task kind's
// configuration.

#include "exprscript/game_value.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/radio/radio_message.h"

// Shared by the three: the task and its two ends.
class RadioMessageTaskBase : public RadioMessage {
 public:
  AITask* GetTask() const { return task_.Get(); }

 protected:
  RadioMessageTaskBase() = default;
  explicit RadioMessageTaskBase(Ref<AITask> task) : task_(std::move(task)) {}
  AIBrain* SendingUnit() const;
  AIBrain* ReceivingUnit() const;
  // The sentence named by the task kind's key, with the team member of the
  // given end as parameter 1; empty without both units.
  RString Sentence(SentenceParams& params, AIBrain* member, const char* key) const;
  // One game-value parameter per element of an array value, else one for
  // the whole value, spoken from `speaking` to `addressed`.
  static void AddValueParams(SentenceParams& params, const GameValue& value, AIBrain* speaking, AIBrain* addressed);
  // "Task" as a reference to the task, resolved on the second pass.
  LSError SerializeTaskLink(ParamArchive& archive);

  Ref<AITask> task_;
};

class RadioMessageTask final : public RadioMessageTaskBase {
 public:
  static constexpr const char* kTypeName = "TASK";
  RadioMessageTask() = default;
  // The params are what the sentence may speak of after the receiver: an
  // array gives one sentence parameter per element.
  explicit RadioMessageTask(Ref<AITask> task, GameValue params = GameValue())
      : RadioMessageTaskBase(std::move(task)), params_(std::move(params)) {}

  const char* TypeName() const override { return kTypeName; }
  const char* GetPriorityClass() const override { return "NormalCommand"; }
  RString PrepareSentence(SentenceParams& params) const override;
  AIBrain* GetSender() const override { return SendingUnit(); }
  // The receiver is given the task.
  void OnTransmitted(int32_t channelKind) override;
  // The base's keys, the whole task under "Task" and "Params".
  LSError Serialize(ParamArchive& archive) override;
  const GameValue& Params() const { return params_; }

 private:
  GameValue params_;
};

class RadioMessageTaskReceived final : public RadioMessageTaskBase {
 public:
  static constexpr const char* kTypeName = "TASK RECEIVED";
  RadioMessageTaskReceived() = default;
  explicit RadioMessageTaskReceived(Ref<AITask> task) : RadioMessageTaskBase(std::move(task)) {}

  const char* TypeName() const override { return kTypeName; }
  const char* GetPriorityClass() const override { return "Confirmation"; }
  RString PrepareSentence(SentenceParams& params) const override;
  AIBrain* GetSender() const override { return ReceivingUnit(); }
  LSError Serialize(ParamArchive& archive) override;
};

class RadioMessageTaskResult final : public RadioMessageTaskBase {
 public:
  static constexpr const char* kTypeName = "TASK RESULT";
  RadioMessageTaskResult() = default;
  RadioMessageTaskResult(Ref<AITask> task, int32_t state, GameValue result, RString sentence)
      : RadioMessageTaskBase(std::move(task)), state_(state), result_(std::move(result)), sentence_(std::move(sentence)) {}

  const char* TypeName() const override { return kTypeName; }
  const char* GetPriorityClass() const override { return "Completition"; }
  RString PrepareSentence(SentenceParams& params) const override;
  AIBrain* GetSender() const override { return ReceivingUnit(); }
  // The task takes the reported state and result.
  void OnTransmitted(int32_t channelKind) override;
  // The base's keys, "Task" (a reference), "state", "Result", "sentence".
  LSError Serialize(ParamArchive& archive) override;

 private:
  int32_t state_ = TSNone;
  GameValue result_;
  RString sentence_;
};
