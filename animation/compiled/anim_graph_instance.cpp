/*
 * Runs one instance of a compiled graph, which owns a values table and a tree of node instances.
 * Update raises the stamp, ages the auto-reset variables and then steps the root; pose commands
 * and root motion are read from that root afterwards. The game writes variables through Settable,
 * which also raises the stamp so dependent expressions run again. State is saved either by
 * position or by id, and a graph without a root still answers every call.
 */
#include "animation/compiled/anim_graph_instance.h"

#include <cstring>

#include "animation/anim_core.h"
#include "animation/compiled/anim_expr_eval.h"
#include "animation/compiled/anim_pose_program.h"

namespace zrn {

namespace {

IAnimDebugger* AttachedAnimDebugger() {
  const AnimCore* const core = AnimCore::Current();
  return core != nullptr ? core->Debugger() : nullptr;
}

}  // namespace

AnimGraphInstance::AnimGraphInstance(const AnimSystem& system)
    : system_(system), values_(std::make_unique<AnimGraphVars>(system.Definitions())) {
  MakeRoot();
  // Comes last, so the debugger is handed an instance whose values and root already exist.
  if (IAnimDebugger* const debugger = AttachedAnimDebugger()) debugger->AddInstance(*this);
}

// Leaves the debugger's list before the members are destroyed, so no pointer to a dead instance
// stays there.
AnimGraphInstance::~AnimGraphInstance() {
  if (IAnimDebugger* const debugger = AttachedAnimDebugger()) debugger->RemoveInstance(*this);
}

void AnimGraphInstance::MakeRoot() {
  // Drops the old tree first. If the system has no root, the instance stays null, which the other
  // methods test for.
  root_ = AnimNodeOwnerInstance();
  if (!system_.HasRoot() || system_.Root().child == nullptr) return;
  root_.reference = &system_.Root();
  root_.instance = system_.Root().child->CreateInstance(system_.Root());
}

void AnimGraphInstance::Update(float step) {
  // Raised before any node runs, so cached expressions are computed afresh in this step.
  ++stamp_;
  AnimGraphVars& values = *values_;
  for (size_t i = 0; i < system_.VariableCount() && i < values.Count(); ++i) {
    AnimGraphValue& value = values[i];
    if (!value.def->autoReset) continue;
    // A write sets age 2. The next Update halves it to 1 and keeps the value; the following one
    // sees 1 and clears it, so nodes get one full update to read it.
    const uint8_t age = value.age;
    value.age = static_cast<uint8_t>(age >> 1);
    if (age < 2) {
      std::memset(value.raw, 0, sizeof value.raw);
      value.pinned = false;
    }
  }
  // Nodes run after the resets, so they do not see values that have just expired.
  if (root_.instance != nullptr) root_.instance->Update(*this, step);
}

// Answers the variable to write, or null when the index is no variable or the value is pinned.
// Variables come first in the table, so the VariableCount bound keeps callers from writing
// expressions. The stamp rises even on a refusal, which costs only a recomputation.
AnimGraphValue* AnimGraphInstance::Settable(int32_t index) {
  ++stamp_;
  if (index < 0 || static_cast<size_t>(index) >= system_.VariableCount() ||
      static_cast<size_t>(index) >= values_->Count())
    return nullptr;
  AnimGraphValue& value = (*values_)[static_cast<size_t>(index)];
  if (value.pinned) return nullptr;
  value.age = 2;
  return &value;
}

void AnimGraphInstance::SetBool(int32_t index, bool value) {
  if (AnimGraphValue* const target = Settable(index)) target->SetRawBool(value);
}

void AnimGraphInstance::SetInt(int32_t index, int32_t value) {
  if (AnimGraphValue* const target = Settable(index)) target->SetRawInt(value);
}

void AnimGraphInstance::SetFloat(int32_t index, float value) {
  if (AnimGraphValue* const target = Settable(index)) target->SetRawFloat(value);
}

void AnimGraphInstance::WritePoseCommands(AnimBlockWriter& writer) const {
  if (root_.instance != nullptr) {
    root_.instance->WritePoseCommands(writer);
    return;
  }
  // With no root the stream still gets one command, so its reader does not meet an empty program.
  WritePoseCommand(writer, kAnimPoseReferenceRoot);
}

void AnimGraphInstance::GetRootMotion(float (&rotation)[4], float (&translation)[3]) const {
  // Starts from the identity rotation and no movement, which is the answer when there is no root.
  rotation[0] = rotation[1] = rotation[2] = 0.0f;
  rotation[3] = 1.0f;
  translation[0] = translation[1] = translation[2] = 0.0f;
  if (root_.instance != nullptr) root_.instance->GetRootMotion(rotation, translation);
}

// Writes bare variable bytes in table order with no ids, so the state fits only an instance whose
// variables have the same layout.
void AnimGraphInstance::SaveState(AnimBlockWriter& writer) const {
  for (size_t i = 0; i < system_.VariableCount() && i < values_->Count(); ++i) writer.Write((*values_)[i].raw, 4);
  writer.WriteValue(static_cast<uint8_t>(root_.instance != nullptr ? 1 : 0));
  if (root_.instance != nullptr) root_.instance->SaveState(writer);
}

bool AnimGraphInstance::LoadState(AnimBlockReader& reader) {
  // Values read before a cut stay, as the state's own rule says.
  for (size_t i = 0; i < system_.VariableCount() && i < values_->Count(); ++i)
    if (!reader.Read((*values_)[i].raw, 4)) return false;
  uint8_t hasRoot = 0;
  if (!reader.ReadValue(hasRoot)) return false;
  return root_.instance == nullptr || root_.instance->LoadState(reader);
}

void AnimGraphInstance::SaveStateById(AnimBlockWriter& writer) {
  writer.WriteValue(static_cast<uint32_t>(values_->Count()));
  for (size_t i = 0; i < values_->Count(); ++i) {
    // Brings expressions up to date first, because the bytes are then copied straight from the
    // table.
    AnimReadValue(*this, static_cast<int32_t>(i));
    const AnimGraphValue& value = (*values_)[i];
    writer.BeginBlock();
    writer.WriteValue(value.def->id);
    writer.WriteValue(static_cast<uint8_t>(value.def->type));
    writer.Write(value.raw, 4);
    writer.EndBlock();
  }
  writer.WriteValue(static_cast<uint8_t>(root_.instance != nullptr ? 1 : 0));
  if (root_.instance != nullptr) root_.SaveStateById(writer, false);
}

bool AnimGraphInstance::LoadStateById(AnimBlockReader& reader) {
  uint32_t count = 0;
  // Rejects a count that could not fit in the bytes left, before the loop starts: with 40 bytes
  // remaining, anything above 10 fails.
  if (!reader.ReadValue(count) || count > reader.Remaining() / sizeof(uint32_t)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t id = 0;
    uint8_t type = 0;
    if (!reader.BeginBlock() || !reader.ReadValue(id) || !reader.ReadValue(type)) return false;
    for (size_t v = 0; v < values_->Count(); ++v) {
      AnimGraphValue& value = (*values_)[v];
      // Both id and type must match, so reordered variables still find their values. An entry
      // without a match leaves its bytes unread and goes straight to EndBlock.
      if (value.def->id != id || static_cast<uint8_t>(value.def->type) != type) continue;
      if (!reader.Read(value.raw, 4)) return false;
      break;
    }
    if (!reader.EndBlock()) return false;
  }
  uint8_t hasRoot = 0;
  if (!reader.ReadValue(hasRoot)) return false;
  return root_.instance == nullptr || root_.LoadStateById(reader, false);
}

void AnimGraphInstance::Reset() {
  MakeRoot();
  // Replaces the whole table, so pointers to values taken earlier become invalid. The stamp keeps
  // counting.
  values_ = std::make_unique<AnimGraphVars>(system_.Definitions());
}

int32_t AnimGraphInstance::FindValueByDef(const AnimGraphValueDef& definition) const {
  // Compares ids, not addresses, so a definition object from elsewhere finds its counterpart here.
  for (size_t i = 0; i < values_->Count(); ++i)
    if ((*values_)[i].def->id == definition.id) return static_cast<int32_t>(i);
  return -1;
}

AnimNodeInstance* AnimGraphInstance::FindInstance(int32_t key) {
  if (root_.instance == nullptr) return nullptr;
  // The root's key lives in the reference held here, so it is compared before the search goes down
  // into the tree.
  if (root_.reference != nullptr && root_.reference->key == key) return root_.instance.get();
  return root_.instance->FindInstance(key);
}

bool AnimGraphInstance::FindNodeTimes(int32_t key, float& previousTime, float& time, float& length) {
  const AnimNodeInstance* const node = FindInstance(key);
  // When no node has the key, the three outputs are left untouched.
  if (node == nullptr) return false;
  previousTime = node->PreviousTime();
  time = node->Time();
  length = node->Length();
  return true;
}

void AnimGraphInstance::ClearPins() {
  // Covers the whole table, not just the variables, since AnimReadValue honours a pin on
  // expressions too.
  for (size_t i = 0; i < values_->Count(); ++i) (*values_)[i].pinned = false;
}

}  // namespace zrn
