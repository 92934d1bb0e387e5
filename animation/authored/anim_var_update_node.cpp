// The node that decides which values of up to three graph variables its
// subtree sees: the live ones, recorded as they go by, or the ones it
// recorded before (an outgoing state keeps playing with the values it had
// when it was left).

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_node_types.h"

namespace zrn {

namespace anim_var_update_node {

constexpr size_t kValuesOffset = 4;

int16_t ContentHandle(const void* record) {
  int16_t handle = -1;
  std::memcpy(&handle, record, sizeof handle);
  return handle;
}
void SetContentHandle(void* record, int32_t handle) {
  const auto value = static_cast<int16_t>(handle);
  std::memcpy(record, &value, sizeof value);
}
int32_t RecordedValue(const void* record, size_t index) {
  int32_t value = 0;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + kValuesOffset + index * 4, sizeof value);
  return value;
}
void SetRecordedValue(void* record, size_t index, int32_t value) {
  std::memcpy(static_cast<uint8_t*>(record) + kValuesOffset + index * 4, &value, sizeof value);
}

}  // namespace anim_var_update_node

void AnimNodeVarUpdate::Evaluate(AnimEvalContext& context) {
  Enter(context);
  int32_t handle = context.incomingHandle;
  bool fresh = false;
  void* const record = valid_ ? FetchAnimState(context, handle, RecordSize(), fresh) : nullptr;
  if (record == nullptr || context.control == nullptr) {
    // Without a record there is nothing to show: the subtree sees live values.
    EvaluateAnimInput(*this, link.target, context, -1);
    context.outgoingHandle = -1;
    Leave(context);
    return;
  }
  uint8_t mode = context.active ? kRecordActive : kRecordInactive;
  if (fresh) {
    // Values the first pass does not record start at 0 rather than unknown.
    std::memset(record, 0, static_cast<size_t>(RecordSize()));
    anim_var_update_node::SetContentHandle(record, -1);
    mode = static_cast<uint8_t>(mode | kRecordFirst);
  }
  std::vector<int32_t>& values = context.control->Values();
  std::array<int32_t, kMaxVariables> live{};
  std::array<bool, kMaxVariables> swapped{};
  for (size_t i = 0; i < static_cast<size_t>(variableCount); ++i) {
    const int32_t index = variables[i].variable;
    if (index < 0 || static_cast<size_t>(index) >= values.size()) continue;
    int32_t& value = values[static_cast<size_t>(index)];
    if ((variables[i].flag & mode) != 0) {
      anim_var_update_node::SetRecordedValue(record, i, value);
    } else {
      live[i] = value;
      swapped[i] = true;
      value = anim_var_update_node::RecordedValue(record, i);
    }
  }
  EvaluateAnimInput(*this, link.target, context, anim_var_update_node::ContentHandle(record));
  anim_var_update_node::SetContentHandle(record, context.outgoingHandle);
  context.outgoingHandle = handle;
  for (size_t i = 0; i < static_cast<size_t>(variableCount); ++i)
    if (swapped[i]) values[static_cast<size_t>(variables[i].variable)] = live[i];
  Leave(context);
}

bool AnimNodeVarUpdate::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  if (!link.Load(info)) AddError(info, "in node ", AnimNameOrEmpty(name_));
  const char* text = nullptr;
  if (!info.ReadNumberLine(text)) {
    AddError(info, "AnimNodeVarUpdate: in node - expecting number of variables");
    variableCount = 0;
    return true;
  }
  const int32_t count = std::atoi(text);
  // The record has room for three values; a node without any has no record.
  if (count < 1 || count > kMaxVariables) {
    AddError(info, "AnimNodeVarUpdate: number of variables must be 1 to 3, not ", text, " in node ",
             AnimNameOrEmpty(name_));
    variableCount = 0;
    return false;
  }
  variableCount = count;
  for (int32_t i = 0; i < count; ++i) {
    if (!variables[static_cast<size_t>(i)].Load(info)) {
      AddError(info, "in node ", AnimNameOrEmpty(name_));
      break;
    }
  }
  return true;
}

bool AnimNodeVarUpdate::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = graph_ != nullptr && link.Resolve(info, *graph_) && variableCount > 0;
  for (int32_t i = 0; i < variableCount; ++i) {
    AnimVarRef& variable = variables[static_cast<size_t>(i)];
    if (graph_ == nullptr || !variable.Resolve(info, graph_->GetControls())) {
      AddError(info, "Unknown variable ", AnimNameOrEmpty(variable.nameId));
      valid_ = false;
    }
  }
  return true;
}

bool AnimNodeVarUpdate::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  link.Save(info);
  info.writer.WriteInt(variableCount);
  for (int32_t i = 0; i < variableCount; ++i) variables[static_cast<size_t>(i)].Save(info);
  return true;
}

}  // namespace zrn
