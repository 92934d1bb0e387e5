// States and state machines: a machine plays one of its states, moves
// along the first transition whose condition holds and cross-fades the
// state it leaves over the transition's duration.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "animation/animation_log.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_node_types.h"

namespace zrn {

namespace anim_state_nodes {

// A record that the last pass left under the handle, without making one.
template <typename Record>
Record* ExistingRecord(AnimEvalContext& context, int32_t handle) {
  // The handle was stored by an earlier pass, so its range is checked before the control is asked.
  // A missing control, a handle of -1 and one at or past the limit all give null, which callers
  // take as no record.
  if (context.control == nullptr || handle < 0 || handle >= kAnimStateHandleLimit) return nullptr;
  return static_cast<Record*>(context.control->GetStateOfSize(handle, static_cast<int32_t>(sizeof(Record))));
}

// When the read fails, value keeps what it held. std::atoi stops at the first character that is
// not part of an integer, so 1.5 reads as 1.
bool ReadIntLine(SAnimLoadInfo& info, int32_t& value) {
  const char* text = nullptr;
  if (!info.ReadNumberLine(text)) return false;
  value = std::atoi(text);
  return true;
}

// The node body's remaining lines: editor data hunks up to its brace.
bool ReadBodyRest(SAnimLoadInfo& info, AnimNode& node) {
  // The closing brace taken here is the node's own, so the caller's next read starts at the
  // following hunk. A body without editor data passes, and a hunk of another name fails.
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    if (type != kAnimTokenBlock || std::strcmp(info.items[0], "EditorData") != 0) return false;
    AnimNodeEditorAcc* const accessor = node.GetEditorAcc();
    if (accessor == nullptr || !accessor->LoadEditorData(info)) return false;
    if (info.ReadLine() != kAnimTokenClose) return false;
  }
}

}  // namespace anim_state_nodes

// State

AnimNodeState::~AnimNodeState() {
  startCondition.Destroy();
}

// Unless storage is kNoTime, the content runs on a clock kept in the state's record: it is
// evaluated at storedTime and the clock moves on afterwards. Without normalized time, a start of 0
// and a delta of 0.1 play the first pass at 0 and the second at 0.1.
void AnimNodeState::Evaluate(AnimEvalContext& context) {
  Enter(context);
  if (storage == AnimTimeStorage::kNoTime) {
    // No record is kept in this mode. The incoming handle goes straight to the content, and the
    // handle the content leaves goes back to the caller, so it reaches the content again on the
    // next pass.
    EvaluateAnimInput(*this, link.target, context, context.incomingHandle);
    Leave(context);
    return;
  }
  int32_t handle = context.incomingHandle;
  bool fresh = false;
  auto* const record = static_cast<Record*>(FetchAnimState(context, handle, sizeof(Record), fresh));
  // Stands in when no record can be had: the content is still evaluated, but its clock is lost at
  // the end of the pass.
  Record scratch{0.0f, -1, 0};
  Record& state = record != nullptr ? *record : scratch;
  if (fresh || record == nullptr) {
    // The content must begin without a record of its own. A startTime of -kAnimLargestFloat means
    // that none was given, and the clock then begins at zero.
    state.contentHandle = -1;
    state.storedTime = context.startTime != -kAnimLargestFloat ? context.startTime : 0.0f;
  }
  const bool normalized = storage == AnimTimeStorage::kNormTime;
  const float savedTime = context.time;
  const float savedSyncTime = context.syncTime;
  // Only one of the context's two clocks is replaced, and it is put back once the content has run,
  // because the caller goes on using the same context.
  if (normalized) {
    context.syncTime = state.storedTime;
  } else {
    context.time = state.storedTime;
  }
  context.AddStateInfo(*this, state.storedTime, normalized);
  EvaluateAnimInput(*this, link.target, context, state.contentHandle);
  state.contentHandle = static_cast<int16_t>(context.outgoingHandle);
  if (normalized) {
    // A content without a sync clock leaves the state's clock where it is.
    if (context.syncAdvance > -kAnimLargestFloat && context.syncAdvance < kAnimLargestFloat)
      state.storedTime += context.syncAdvance;
    context.syncTime = savedSyncTime;
  } else {
    state.storedTime += context.deltaTime;
    context.time = savedTime;
  }
  // The content left its own handle in outgoingHandle, which is already kept in contentHandle. The
  // state's handle has to replace it, or the next pass would hand the content's record to the
  // state.
  context.outgoingHandle = record != nullptr ? handle : -1;
  context.stateTime = state.storedTime;
  Leave(context);
}

bool AnimNodeState::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  // A link that fails to load is only reported; the other parts of the state are still read, while
  // a failure in any of those ends the load.
  if (!link.Load(info)) AddError(info, " in node ", AnimNameOrEmpty(name_));
  if (!startCondition.Load(info)) return false;
  if (!ReadTimeStorage(info, storage)) return false;
  // Text below ioVersion 2 has no exit line, so the flag is settled before the version is checked.
  exit = false;
  if (info.ioVersion >= 2) {
    int32_t flag = 0;
    if (!anim_state_nodes::ReadIntLine(info, flag)) return false;
    exit = flag != 0;
  }
  return true;
}

bool AnimNodeState::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = graph_ != nullptr && link.Resolve(info, *graph_);
  // The condition is compiled even when the link did not resolve, so one pass can report both
  // errors. Only a missing graph skips it.
  if (graph_ == nullptr || !startCondition.Compile(info, graph_->GetControls())) valid_ = false;
  return valid_;
}

bool AnimNodeState::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  link.Save(info);
  startCondition.Save(info);
  WriteTimeStorage(info, storage);
  info.writer.WriteInt(exit ? 1 : 0);
  return true;
}

void AnimNodeState::RenameInMachine(const char* text) {
  if (text == nullptr || text[0] == '\0') {
    AnimLog(kAnimLogError, "Cannot set state name to NOTHING");
    return;
  }
  if (machine == nullptr) {
    SetNameText(text);
    return;
  }
  const auto taken = [this](const std::string& candidate) {
    const int32_t id = AnimFindName(candidate.c_str());
    if (id == -1) return false;
    for (const AnimNodeState* other : machine->States())
      if (other != this && other->Name() == id) return true;
    return false;
  };
  std::string candidate = text;
  // The counter is added to the text asked for, not to the last candidate: if Walk and Walk0
  // belong to other states, the result is Walk1. The state's own present name does not count as
  // taken.
  for (int32_t counter = 0; taken(candidate); ++counter) candidate = std::string(text) + std::to_string(counter);
  SetNameText(candidate.c_str());
  // Transitions are saved by name, so they must take over the new one or the next load would not
  // find this state.
  machine->RenewTransitionNames();
}

// State machine

AnimNodeStateMachine::AnimNodeStateMachine(AnimAllocator& allocator, IAnimGraph* graph)
    : AnimTypedNode(allocator, graph) {}

AnimNodeStateMachine::~AnimNodeStateMachine() {
  for (AnimNodeState* state : states_) DestroyAnimNode(state);
}

// The machine owns the new state and destroys it in its destructor. Adding at the end keeps
// earlier indices good, but starts_ then no longer fits the number of states, so FindTransition
// scans the whole list until PostLoad runs again.
AnimNodeState* AnimNodeStateMachine::AddState(const char* name) {
  AnimNode* const node = CreateAnimNodeIn<AnimNodeState>(*allocator_, graph_);
  if (node == nullptr) return nullptr;
  auto* const state = static_cast<AnimNodeState*>(node);
  state->machine = this;
  if (name != nullptr) state->SetNameText(name);
  if (states_.size() == states_.capacity()) states_.reserve(states_.size() * 2 + 1);
  states_.push_back(state);
  return state;
}

AnimNodeState* AnimNodeStateMachine::FindState(int32_t nameId) const {
  const int32_t index = StateIndex(nameId);
  return index >= 0 ? states_[static_cast<size_t>(index)] : nullptr;
}

// A nameId of -1 means no name and matches nothing. If two states share a name the first one wins,
// so a transition cannot name the second.
int32_t AnimNodeStateMachine::StateIndex(int32_t nameId) const {
  if (nameId == -1) return -1;
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i]->Name() == nameId) return static_cast<int32_t>(i);
  return -1;
}

// The resolved indices decide and the names follow them. Negative indices, for any state or an
// unknown one, leave the name as it is.
void AnimNodeStateMachine::RenewTransitionNames() {
  for (Transition& transition : transitions_) {
    if (transition.fromIndex >= 0 && static_cast<size_t>(transition.fromIndex) < states_.size())
      transition.fromName = states_[static_cast<size_t>(transition.fromIndex)]->Name();
    if (transition.toIndex >= 0 && static_cast<size_t>(transition.toIndex) < states_.size())
      transition.toName = states_[static_cast<size_t>(transition.toIndex)]->Name();
  }
}

bool AnimNodeStateMachine::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  // The list holds plain pointers, so the states are destroyed before it is cleared. The candidate
  // lists go too, since they index transitions that no longer exist.
  for (AnimNodeState* state : states_) DestroyAnimNode(state);
  states_.clear();
  transitions_.clear();
  candidates_.clear();
  starts_.clear();
  return LoadStates(info) && LoadTransitions(info);
}

bool AnimNodeStateMachine::LoadStates(SAnimLoadInfo& info) {
  if (info.ReadLine() != kAnimTokenBlock || info.items.size() < 2 || std::strcmp(info.items[0], "States") != 0)
    return false;
  // The number is only a hint for the allocation, capped so that a huge value cannot ask for huge
  // memory. With 5000 written, room for 1024 is reserved and the loop still reads on to the
  // closing brace.
  const int32_t reserve = std::atoi(info.items[1]);
  if (reserve > 0) states_.reserve(static_cast<size_t>(std::min(reserve, 1024)));
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    if (type != kAnimTokenBlock) return false;
    if (std::strcmp(info.items[0], "State") != 0) {
      AddError(info, "Anim Node state machine - unknown hunk", info.items[0]);
      return false;
    }
    AnimNodeState* const state = AddState(nullptr);
    if (state == nullptr) {
      AddError(info, "Anim Node state machine - cannot create state");
      return false;
    }
    if (!state->Load(info) || !anim_state_nodes::ReadBodyRest(info, *state)) {
      AddError(info, "Anim Node state machine - error loading state", AnimNameOrEmpty(state->Name()));
      // AddState put this state last, so pop_back removes exactly it. It must leave the list
      // before it is destroyed, or the machine's destructor would destroy it a second time.
      states_.pop_back();
      DestroyAnimNode(state);
      return false;
    }
  }
}

bool AnimNodeStateMachine::LoadTransitions(SAnimLoadInfo& info) {
  if (info.ReadLine() != kAnimTokenBlock || info.items.size() < 2 ||
      std::strcmp(info.items[0], "Transitions") != 0)
    return false;
  const int32_t reserve = std::atoi(info.items[1]);
  transitions_.clear();
  if (reserve > 0) transitions_.reserve(static_cast<size_t>(std::min(reserve, 1024)));
  for (;;) {
    const int32_t type = info.ReadLine();
    if (type == kAnimTokenClose) return true;
    if (type != kAnimTokenBlock) return false;
    if (std::strcmp(info.items[0], "Transition") != 0) {
      AddError(info, "Anim Node state machine - unknown hunk", info.items[0]);
      return false;
    }
    Transition& transition = transitions_.emplace_back();
    transition.duration.SetText("", nullptr);
    transition.startTime.SetText("", nullptr);
    const char* text = nullptr;
    if (!info.ReadNameLine(text)) return false;
    // Only names are known at this point; PostLoad turns them into state indices.
    transition.fromName = AnimInternName(text);
    if (!info.ReadNameLine(text)) return false;
    transition.toName = AnimInternName(text);
    if (!transition.condition.Load(info) || !transition.duration.Load(info) || !transition.startTime.Load(info))
      return false;
    int32_t check = 0;
    if (!anim_state_nodes::ReadIntLine(info, check)) return false;
    transition.checkAfterEvaluation = check != 0;
    if (!ReadBlendFunction(info, transition.blend)) return false;
    if (info.ReadLine() != kAnimTokenClose) return false;
  }
}

bool AnimNodeStateMachine::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = true;
  if (states_.empty()) {
    char text[256];
    std::snprintf(text, sizeof text, "No States in state machine %s", AnimNameOrEmpty(name_));
    AddError(info, text);
    valid_ = false;
  }
  for (AnimNodeState* state : states_) {
    if (!state->PostLoad(info)) valid_ = false;
  }
  // Each state's PostLoad pointed info.node at itself, so it is set back to the machine before the
  // transitions compile their expressions.
  info.node = this;
  const AnimGraphControls* const controls = graph_ != nullptr ? &graph_->GetControls() : nullptr;
  for (size_t i = 0; i < transitions_.size(); ++i) {
    Transition& transition = transitions_[i];
    const int index = static_cast<int>(i);
    const int32_t from = StateIndex(transition.fromName);
    const int32_t to = StateIndex(transition.toName);
    // Here -1 stands for any state and -2 for a name that was not found, which can never equal a
    // current state. With the states Idle and Run, a transition from Run gets 1, one without a
    // name gets -1 and one from Jump gets -2.
    transition.fromIndex = static_cast<int16_t>(transition.fromName == -1 ? -1 : (from == -1 ? -2 : from));
    transition.toIndex = static_cast<int16_t>(to);
    char text[256];
    if (transition.fromName != -1 && from == -1) {
      std::snprintf(text, sizeof text, "Anim Node state machine - unknown state %s in transition %d",
                    AnimNameOrEmpty(transition.fromName), index);
      AddError(info, text);
      valid_ = false;
    }
    if (to == -1) {
      std::snprintf(text, sizeof text, "Anim Node state machine - ToState must be always valid - %s in transition %d",
                    AnimNameOrEmpty(transition.fromName), index);
      AddError(info, text);
      valid_ = false;
    }
    if (controls == nullptr || !transition.condition.Compile(info, *controls)) {
      std::snprintf(text, sizeof text, "Anim Node state machine - Condition invalid in transition %d", index);
      AddError(info, text);
      valid_ = false;
    }
    if (controls == nullptr || !transition.duration.Compile(info, *controls)) {
      std::snprintf(text, sizeof text, "Anim Node state machine - Duration invalid in transition %d", index);
      AddError(info, text);
      valid_ = false;
    }
    if (controls == nullptr || !transition.startTime.Compile(info, *controls)) {
      std::snprintf(text, sizeof text, "Anim Node state machine - StartTime invalid in transition %d", index);
      AddError(info, text);
      valid_ = false;
    }
  }
  // This has to come last, because the lists are built from the indices resolved in the loop
  // above.
  ListTransitionsByState();
  return true;
}

// Each state gets two runs in candidates_, for checks before and after evaluation; starts_ holds
// where each run begins, plus a final end. Take two states and the transitions 0 (from state 0,
// before), 1 (from any, before) and 2 (from state 1, after): candidates_ becomes 0, 1, 1, 2 and
// starts_ becomes 0, 2, 2, 3, 4.
void AnimNodeStateMachine::ListTransitionsByState() {
  candidates_.clear();
  starts_.clear();
  for (size_t state = 0; state < states_.size(); ++state) {
    for (const bool after : {false, true}) {
      starts_.push_back(static_cast<uint32_t>(candidates_.size()));
      for (size_t i = 0; i < transitions_.size(); ++i) {
        const Transition& transition = transitions_[i];
        if (transition.checkAfterEvaluation != after || transition.toIndex < 0) continue;
        // A transition from any state is also listed for the state it leads to, so it can restart
        // that state.
        if (transition.fromIndex != -1 && transition.fromIndex != static_cast<int32_t>(state))
          continue;
        candidates_.push_back(static_cast<int16_t>(i));
      }
    }
  }
  starts_.push_back(static_cast<uint32_t>(candidates_.size()));
}

bool AnimNodeStateMachine::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  AnimTextWriter& writer = info.writer;
  writer.OpenBlock("States");
  writer.WriteInt(static_cast<int32_t>(states_.size()));
  for (AnimNodeState* state : states_) {
    writer.OpenBlock("State");
    writer.NewLine();
    state->Save(info);
    // A state without an accessor gets no hunk, which ReadBodyRest accepts when the text is loaded
    // again.
    if (AnimNodeEditorAcc* const accessor = state->EditorAccIfMade()) {
      writer.OpenBlock("EditorData");
      accessor->SaveEditorData(info);
      writer.CloseBlock();
    }
    writer.CloseBlock();
  }
  writer.CloseBlock();
  writer.OpenBlock("Transitions");
  writer.WriteInt(static_cast<int32_t>(transitions_.size()));
  for (const Transition& transition : transitions_) {
    writer.OpenBlock("Transition");
    writer.NewLine();
    writer.WriteQuoted(AnimNameOrEmpty(transition.fromName));
    writer.WriteQuoted(AnimNameOrEmpty(transition.toName));
    writer.NewLine();
    transition.condition.Save(info);
    transition.duration.Save(info);
    transition.startTime.Save(info);
    writer.WriteInt(transition.checkAfterEvaluation ? 1 : 0);
    WriteBlendFunction(info, transition.blend);
    writer.CloseBlock();
  }
  writer.CloseBlock();
  return true;
}

int32_t AnimNodeStateMachine::FindTransition(AnimEvalContext& context, bool afterEvaluation, int32_t current) const {
  // Evaluated every frame by every character: only the transitions that
  // may leave the current state are looked at.
  const size_t pass = 2 * static_cast<size_t>(current) + (afterEvaluation ? 1 : 0);
  // The lists are used only while their size fits the present number of states. Otherwise the scan
  // below applies the same tests in the same order, so both ways choose the same transition.
  if (current >= 0 && starts_.size() == 2 * states_.size() + 1 && pass + 1 < starts_.size()) {
    // Runs keep the order of transitions_, so of several conditions that hold the earliest
    // transition wins.
    for (uint32_t k = starts_[pass]; k < starts_[pass + 1]; ++k) {
      const auto i = static_cast<size_t>(candidates_[k]);
      if (AnimExprBool(transitions_[i].condition, context)) return static_cast<int32_t>(i);
    }
    return -1;
  }
  for (size_t i = 0; i < transitions_.size(); ++i) {
    const Transition& transition = transitions_[i];
    if (transition.checkAfterEvaluation != afterEvaluation || transition.toIndex < 0) continue;
    if (transition.fromIndex != -1 && transition.fromIndex != current) continue;
    if (AnimExprBool(transition.condition, context)) return static_cast<int32_t>(i);
  }
  return -1;
}

// Puts the state being left at the head of the fade list, along with its content handle, so that
// it can play on while it fades. Its values must be copied before the record is overwritten with
// the new state, whose content starts from -1. If no fade record can be had, the machine still
// switches.
void AnimNodeStateMachine::StartTransition(AnimEvalContext& context, Record& record, int32_t index) {
  const Transition& transition = transitions_[static_cast<size_t>(index)];
  int32_t handle = -1;
  bool fresh = false;
  auto* const fade = static_cast<FadeRecord*>(FetchAnimState(context, handle, sizeof(FadeRecord), fresh));
  if (fade != nullptr) {
    *fade = FadeRecord{context.deltaTime,          AnimExprFloat(transition.duration, context),
                       record.currentState,        record.contentHandle,
                       static_cast<int16_t>(index), record.fadeHead};
    record.fadeHead = static_cast<int16_t>(handle);
  }
  record.currentState = transition.toIndex;
  record.contentHandle = -1;
}

// contentHandle is read and written back: callers pass the slot in the machine's record or in a
// fade, so each playing state keeps its own content. The index must already be in range.
void AnimNodeStateMachine::EvaluateState(int32_t index, AnimEvalContext& context, int16_t& contentHandle,
                                         bool& exitState) {
  AnimNodeState* const state = states_[static_cast<size_t>(index)];
  EvaluateAnimInput(*this, state, context, contentHandle);
  contentHandle = static_cast<int16_t>(context.outgoingHandle);
  exitState = state->exit;
}

// A pass checks the early transitions, evaluates the current state, blends the fading states over
// it and then checks the late transitions. At most one transition of each kind starts per pass.
// References into the record are held while the children run, so the code relies on their fetches
// not moving it.
void AnimNodeStateMachine::Evaluate(AnimEvalContext& context) {
  Enter(context);
  if (states_.empty()) {
    EvaluateAnimInput(*this, nullptr, context, -1);
    Leave(context);
    return;
  }
  const auto stateCount = static_cast<int32_t>(states_.size());
  int32_t handle = context.incomingHandle;
  bool fresh = false;
  auto* const stored = static_cast<Record*>(FetchAnimState(context, handle, sizeof(Record), fresh));
  Record scratch{0, -1, -1, 0};
  Record& record = stored != nullptr ? *stored : scratch;
  if (fresh || stored == nullptr) {
    record = Record{0, -1, -1, 0};
    // The loop does not stop at the first hit: if the start conditions of states 0 and 2 hold, the
    // machine starts in 2. If none holds it starts in 0.
    for (int32_t i = 0; i < stateCount; ++i)
      if (AnimExprBool(states_[static_cast<size_t>(i)]->startCondition, context))
        record.currentState = static_cast<int16_t>(i);
  }
  // A record from a saved state may name a state this machine lacks.
  if (record.currentState < 0 || record.currentState >= stateCount) record.currentState = 0;

  const float savedStartTime = context.startTime;
  const int32_t before = FindTransition(context, false, record.currentState);
  if (before >= 0) {
    StartTransition(context, record, before);
    // The start time is meant for the new state alone, so it is put back right after that state
    // has been evaluated and before the fades run.
    context.startTime = AnimExprFloat(transitions_[static_cast<size_t>(before)].startTime, context);
  }

  // Marks where the tags of this evaluation begin, so that a late transition can drop them.
  const uint32_t tagCount = context.tagCount;
  const bool active = context.active;
  bool exitState = false;
  EvaluateState(record.currentState, context, record.contentHandle, exitState);
  context.startTime = savedStartTime;
  // Evaluating the fading states overwrites these three values, so the current state's are kept
  // aside and restored after the loop.
  const float syncAdvance = context.syncAdvance;
  const float remaining = context.remainingTime;
  const float stateTime = context.stateTime;

  // Fades, newest first: each one weighs its state over what lies below.
  float weight = 1.0f;
  // Points at the slot that holds the next handle, first in the machine's record and then in a
  // fade. Writing -1 through it cuts the list at either place.
  int16_t* link = &record.fadeHead;
  uint32_t walked = 0;
  while (*link != -1) {
    auto* const fade = anim_state_nodes::ExistingRecord<FadeRecord>(context, *link);
    // A missing record, or one with a state or transition this machine lacks, ends the fade. The
    // walked limit stops a list that runs too long or loops back on itself.
    bool ends = fade == nullptr || walked >= kFadeListLimit || fade->state < 0 || fade->state >= stateCount ||
                fade->transition < 0 || static_cast<size_t>(fade->transition) >= transitions_.size();
    if (!ends) {
      fade->elapsed += context.deltaTime;
      // Written as a negated comparison so that a NaN duration ends the fade as well. With elapsed
      // at zero or more, a zero duration ends here too and never reaches the division below.
      ends = !(fade->elapsed < fade->duration);
    }
    if (ends) {
      // This fade and every older one are over.
      int16_t next = *link;
      for (uint32_t n = 0; next != -1 && n <= kFadeListLimit; ++n) {
        auto* const old = anim_state_nodes::ExistingRecord<FadeRecord>(context, next);
        ReleaseAnimState(context, next);
        next = old != nullptr ? old->next : -1;
      }
      *link = -1;
      break;
    }
    const Transition& transition = transitions_[static_cast<size_t>(fade->transition)];
    const float x = AnimCurveValue(transition.blend, fade->elapsed / fade->duration);
    // Weights multiply down the list. If the curve gives 0.25 for the newest fade and 0.5 for the
    // next, their states are blended in at 0.75 and then 0.375.
    weight *= 1.0f - x;
    context.active = false;
    bool fadeExit = false;
    EvaluateState(fade->state, context, fade->contentHandle, fadeExit);
    context.active = active;
    WriteAnimBlend(context, weight);
    link = &fade->next;
    ++walked;
  }
  // The late conditions and the caller must see the current state's values, not those of the last
  // fade evaluated.
  context.syncAdvance = syncAdvance;
  context.remainingTime = remaining;
  context.stateTime = stateTime;

  const int32_t after = FindTransition(context, true, record.currentState);
  if (after >= 0) {
    StartTransition(context, record, after);
    const Transition& transition = transitions_[static_cast<size_t>(after)];
    // The tags written since the mark came from the state now left and from the fades; the new
    // state writes its own in their place.
    if (active) context.tagCount = tagCount;
    context.startTime = AnimExprFloat(transition.startTime, context);
    context.active = true;
    EvaluateState(record.currentState, context, record.contentHandle, exitState);
    context.startTime = savedStartTime;
    float elapsed = context.deltaTime;
    // The walk over the fades is already done for this pass, so the new fade's time is advanced
    // here.
    if (auto* const fade = anim_state_nodes::ExistingRecord<FadeRecord>(context, record.fadeHead)) {
      fade->elapsed += context.deltaTime;
      elapsed = fade->elapsed;
    }
    const float duration = AnimExprFloat(transition.duration, context);
    // The new state was evaluated last, so its weight is the curve value itself and not one minus
    // it, as for the fades. The floor avoids a division by zero: with 0.1 elapsed, a duration of 0
    // is held to 1 and a duration of 0.4 gives 0.25 to the curve.
    WriteAnimBlend(context, AnimCurveValue(transition.blend, std::min(1.0f, elapsed / std::max(duration, 0.0001f))));
  }
  // Only an exit state passes its remaining time up. For the others the largest float tells the
  // caller that no end is in sight.
  if (!exitState) context.remainingTime = kAnimLargestFloat;
  context.active = active;
  // The children left their own handles here, so the machine's is put back, or -1 when it ran on
  // the scratch record.
  context.outgoingHandle = stored != nullptr ? handle : -1;
  Leave(context);
}

}  // namespace zrn
