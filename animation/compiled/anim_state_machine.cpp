/*
 * Reads a state machine's tables from a block and runs instances of it: each update advances the
 * running states, finishes blends that are due and then starts at most one transition. A machine
 * holds either one current state or a linked stack of blends, newest first, whose bottom record
 * holds the state being left. State instances are shared, so one state may appear in several
 * blends; the update count stamped on it keeps it from advancing twice. Poses and root motion are
 * mixed from the record weights of the last update. Saving and loading walk the same stack and
 * find states and transitions by id.
 */
#include "animation/compiled/anim_state_machine.h"

#include <algorithm>
#include <cmath>

#include "animation/compiled/anim_expr_eval.h"
#include "animation/compiled/anim_pose_program.h"
#include "animation/compiled/anim_quat.h"

namespace zrn {
namespace anim_machine {

// Groups may name gates themselves; deeper gates give nothing, and a
// transition of a state resolves at most so many below it, so that gates
// naming each other cannot multiply the work.
constexpr int32_t kMaxGateDepth = 16;
constexpr int32_t kResolveBudget = 256;
// Saved blend stacks nested deeper than the stack cap are refused.
constexpr int32_t kMaxLoadedRecords = static_cast<int32_t>(kAnimMaxBlendStack);

// Ids are 64 bits wide from version 2 on; older data holds 32 bits, which are widened so that the
// rest of the code handles one type.
bool ReadId(AnimBlockReader& reader, uint32_t version, uint64_t& id) {
  if (version >= 2) return reader.ReadValue(id);
  uint32_t narrow = 0;
  if (!reader.ReadValue(narrow)) return false;
  id = narrow;
  return true;
}

// Reads a counted list whose entries must all lie in 0..limit-1, so later code can index the
// tables without checking. On failure the list may be partly filled.
bool ReadIndices(AnimBlockReader& reader, std::vector<int32_t>& indices, size_t limit) {
  uint32_t count = 0;
  // The count is held against the bytes left before the resize, so a damaged count cannot ask for
  // a huge allocation: with 40 bytes left, at most 10 indices pass.
  if (!reader.ReadValue(count) || count > reader.Remaining() / sizeof(int32_t)) return false;
  indices.resize(count);
  for (int32_t& index : indices)
    if (!reader.ReadValue(index) || index < 0 || static_cast<size_t>(index) >= limit) return false;
  return true;
}

// The sign is tested before the cast, because -1 as size_t would be a very large number.
bool InTable(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

// Accepts null, since a blend restored from a save may lack the state it leaves.
void FireExit(AnimGraphContext& graph, const AnimStateInstance* state) {
  if (state != nullptr && state->Definition().exitEvent != nullptr) state->Definition().exitEvent->TryFire(graph);
}

// Walks to the bottom of the stack and gives the state being left there, the one whose exit event
// is due when the blend ends. The result may be null.
const AnimStateInstance* Oldest(const AnimActiveTransition& newest) {
  const AnimActiveTransition* record = &newest;
  while (record->older != nullptr) record = record->older.get();
  return record->from.get();
}

void Identity(float (&rotation)[4], float (&translation)[3]) {
  rotation[0] = rotation[1] = rotation[2] = 0.0f;
  rotation[3] = 1.0f;
  translation[0] = translation[1] = translation[2] = 0.0f;
}

// Writes one state's node in either of the two save forms. LoadStateNode must read with the same
// byId choice, as the two forms take different calls.
void SaveNode(AnimBlockWriter& writer, const AnimStateInstance& state, bool byId) {
  if (byId) {
    state.Owner().SaveStateById(writer, false);
  } else {
    state.Node().SaveState(writer);
  }
}

}  // namespace anim_machine

bool AnimBlendCurveWeight(uint32_t curve, float p, float& weight) {
  switch (static_cast<AnimBlendCurve>(curve)) {
    case AnimBlendCurve::kLinear:
      weight = p;
      return true;
    case AnimBlendCurve::kEaseOut:
      weight = p * (2.0f - p);
      return true;
    case AnimBlendCurve::kEaseIn:
      weight = p * p;
      return true;
    case AnimBlendCurve::kEaseInOut:
      // Two parabolas that meet at p = 0.5, where both give 0.5; the second reaches 1 at p = 1.
      weight = p < 0.5f ? 2.0f * p * p : (4.0f - 2.0f * p) * p - 1.0f;
      return true;
  }
  return false;
}

// The block holds the counts, then states, groups, transitions and the initial index, in that
// order. States and groups name transitions that are not read yet, so their indices are checked
// against the counts and not against loaded entries.
bool AnimStateMachineTemplate::Load(AnimBlockReader& reader, const AnimLoadContext& context) {
  if (!AnimNodeTemplate::Load(reader, context)) return false;
  const uint32_t v = context.version;
  uint32_t stateCount = 0;
  uint32_t transitionCount = 0;
  uint32_t groupCount = 0;
  if (!reader.ReadValue(stateCount) || !reader.ReadValue(transitionCount)) return false;
  if (v >= 22 && !reader.ReadValue(groupCount)) return false;
  // A state takes at least its reference and its count, a group its id and
  // count, a transition its id and fixed fields.
  const size_t remaining = reader.Remaining();
  // Each count is compared with the bytes left divided by the least size of an entry, which bounds
  // the resizes below and cannot overflow as a multiplication could. With 100 bytes left, at most
  // 5 states pass. A machine without states is refused because an instance needs one to start in.
  if (stateCount == 0 || stateCount > remaining / 20 || transitionCount > remaining / 25 ||
      groupCount > remaining / 8)
    return false;
  states.clear();
  transitions.clear();
  groups.clear();
  states.resize(stateCount);
  transitions.resize(transitionCount);
  groups.resize(groupCount);
  bool loaded = true;
  for (AnimStateDef& state : states) {
    if (!state.entry.Load(reader, context)) return false;
    if (!anim_machine::ReadIndices(reader, state.transitions, transitionCount)) return false;
    if (v >= 30) {
      uint8_t hasExit = 0;
      if (!reader.ReadValue(hasExit)) return false;
      if (hasExit != 0) {
        uint32_t kind = 0;
        if (!reader.ReadValue(kind)) return false;
        state.exitEvent = AnimEvent::Create(kind);
        if (state.exitEvent == nullptr || !state.exitEvent->Load(reader, context)) return false;
      }
    }
  }
  for (AnimTransitionGroup& group : groups)
    if (!anim_machine::ReadId(reader, v, group.id) ||
        !anim_machine::ReadIndices(reader, group.transitions, transitionCount))
      return false;
  for (AnimTransitionDef& transition : transitions) {
    if (!anim_machine::ReadId(reader, v, transition.id)) return false;
    // Data before version 22 has four more bytes here that are not used; they must be skipped to
    // keep the following fields aligned with the reader.
    if (v < 22 && !reader.Skip(sizeof(uint32_t))) return false;
    uint8_t atEnd = 0;
    // A target of -1 is allowed, as a gate gives one of its group's members instead of itself.
    // Conditions are indices into the graph's definitions.
    if (!reader.ReadValue(transition.target) ||
        (transition.target != -1 && !anim_machine::InTable(transition.target, stateCount)) ||
        !anim_machine::ReadIndices(reader, transition.conditions, context.definitions.size()) ||
        !reader.ReadValue(transition.duration) || !reader.ReadValue(transition.startTime) ||
        !reader.ReadValue(atEnd) || !reader.ReadValue(transition.curve))
      return false;
    transition.atEnd = atEnd != 0;
    // A NaN here would make the comparisons with time and remaining false and spoil the blend's
    // progress, so such data is refused.
    if (!std::isfinite(transition.duration) || !std::isfinite(transition.startTime)) return false;
    if (v >= 39 && !reader.ReadValue(transition.priority)) return false;
    if (v >= 38) {
      uint8_t sync = 0;
      if (!reader.ReadValue(sync)) return false;
      transition.syncNormalized = sync != 0;
    }
    if (v >= 22 && (!reader.ReadValue(transition.group) ||
                    (transition.group != -1 && !anim_machine::InTable(transition.group, groupCount))))
      return false;
    if (v >= 25) {
      uint32_t windowCount = 0;
      if (!reader.ReadValue(windowCount) || windowCount > reader.Remaining() / sizeof(float)) return false;
      transition.windows.resize(windowCount);
      for (AnimTransitionWindow& window : transition.windows) {
        // Versions 25 to 36 store only the start, which makes a point window. From version 37 an
        // end is always stored, but it counts only when its flag is set; both must be read either
        // way.
        window.to = kAnimPointWindow;
        if (!reader.ReadValue(window.from)) return false;
        if (v >= 37) {
          float to = 0.0f;
          uint8_t hasEnd = 0;
          if (!reader.ReadValue(to) || !reader.ReadValue(hasEnd)) return false;
          if (hasEnd != 0) window.to = to;
        }
      }
    }
  }
  // The instance constructor indexes the states with this value unchecked, so it has to be in
  // range here.
  if (!reader.ReadValue(initial) || !anim_machine::InTable(initial, stateCount)) return false;
  return loaded;
}

std::unique_ptr<AnimNodeInstance> AnimStateMachineTemplate::CreateInstance(const AnimChildRef& /*reference*/) const {
  return std::make_unique<AnimStateMachineInstance>(*this, AnimNewInstanceSeed());
}

// Linear search; the first match wins, and null means that the id is not in this machine, which
// loading a save has to expect.
const AnimStateDef* AnimStateMachineTemplate::FindState(uint64_t nodeId) const {
  for (const AnimStateDef& state : states)
    if (state.entry.nodeId == nodeId) return &state;
  return nullptr;
}

const AnimTransitionDef* AnimStateMachineTemplate::FindTransition(uint64_t id) const {
  for (const AnimTransitionDef& transition : transitions)
    if (transition.id == id) return &transition;
  return nullptr;
}

// Keeps a reference to the definition and builds a new node from it, so the template must outlive
// the state and its tables must not be reloaded meanwhile.
AnimStateInstance::AnimStateInstance(const AnimStateDef& definition) : definition_(definition) {
  owner_.reference = &definition.entry;
  owner_.instance = definition.entry.child->CreateInstance(definition.entry);
}

// The stamp starts at -1 while the machine's first update counts 1, so a new state is never taken
// for one already updated.
void AnimStateInstance::UpdateOnce(AnimGraphContext& graph, float step, int32_t count) {
  if (stamp_ == count) return;
  owner_.instance->Update(graph, step);
  stamp_ = count;
}

// The initial state is created at once but gets its first update only with the machine's own.
AnimStateMachineInstance::AnimStateMachineInstance(const AnimStateMachineTemplate& nodeTemplate, uint32_t seed)
    : AnimNodeInstance(nodeTemplate, seed), machine_(nodeTemplate) {
  current_ = std::make_shared<AnimStateInstance>(machine_.states[static_cast<size_t>(machine_.initial)]);
}

const AnimStateInstance* AnimStateMachineInstance::Source() const {
  return newest_ != nullptr ? newest_->to.get() : current_.get();
}

size_t AnimStateMachineInstance::StackDepth() const {
  size_t depth = 0;
  for (const AnimActiveTransition* record = newest_.get(); record != nullptr; record = record->older.get()) ++depth;
  return depth;
}

// Gives the transition that index leads to now, or null. All conditions must hold; a gate then
// tries its members in order, depth first, and the first that resolves wins, so a gate's own
// duration and target play no part.
const AnimTransitionDef* AnimStateMachineInstance::Resolve(AnimGraphContext& graph, int32_t index, int32_t depth,
                                                           int32_t& budget) const {
  if (depth > anim_machine::kMaxGateDepth || budget <= 0) return nullptr;
  // The budget is passed by reference and shared by all branches below one listed transition, so
  // it bounds the total number of visits, where the depth limit bounds only the length of a chain.
  --budget;
  const AnimTransitionDef& transition = machine_.transitions[static_cast<size_t>(index)];
  for (const int32_t condition : transition.conditions)
    if (!AnimReadBool(graph, condition)) return nullptr;
  if (transition.group < 0) return &transition;
  for (const int32_t member : machine_.groups[static_cast<size_t>(transition.group)].transitions)
    if (const AnimTransitionDef* const given = Resolve(graph, member, depth + 1, budget)) return given;
  return nullptr;
}

// Lists the transitions that may leave source now, each with the blend duration it would get. It
// runs after the states were advanced, so time already includes step.
size_t AnimStateMachineInstance::Collect(AnimGraphContext& graph, const AnimStateInstance& source, float step,
                                         Candidate (&candidates)[kAnimMaxCandidates]) const {
  const AnimNodeInstance& node = source.Node();
  const float time = node.Time();
  const float length = node.Length();
  size_t count = 0;
  for (const int32_t index : source.Definition().transitions) {
    if (count == kAnimMaxCandidates) break;
    int32_t budget = anim_machine::kResolveBudget;
    const AnimTransitionDef* const transition = Resolve(graph, index, 0, budget);
    // A transition without a target is dropped here, after its gate chose it; the gate's later
    // members are not tried in its place.
    if (transition == nullptr || transition->target < 0) continue;
    Candidate candidate;
    candidate.def = transition;
    bool hit = false;
    for (const AnimTransitionWindow& window : transition->windows) {
      // The second test catches a start that this step crossed, even when the window is shorter
      // than the step. For a point window at 0.5 with step 0.1, time 0.55 hits because 0.45 lies
      // before the start, while time 0.65 does not. The point window's end is the lowest float, so
      // the first test fails for it.
      if (time >= window.from && (time <= window.to || time - step < window.from)) {
        hit = true;
        candidate.windowHit = true;
        // The window's start as a fraction of the clip; Start uses it only for a switch without a
        // blend.
        candidate.normalizedStart = length > 0.0f ? window.from / length : 0.0f;
        candidate.duration = transition->duration;
        break;
      }
    }
    if (!hit) {
      if (!transition->atEnd) {
        // Without a hit, a transition that has windows must wait, unless it may also start at the
        // end of the clip.
        if (!transition->windows.empty()) continue;
        candidate.duration = transition->duration;
      } else {
        const float remaining = length - time;
        const bool finished = node.IsFinished();
        // An end transition starts early enough for its blend to end with the clip. With length
        // 2.0, duration 0.3 and time 1.8, the remaining 0.2 becomes the blend's duration; at time
        // 1.5 it still waits. A finished node has nothing left to blend over, so it switches at
        // once.
        if (remaining > transition->duration && !finished) continue;
        candidate.duration = finished ? 0.0f : remaining;
      }
    }
    candidates[count++] = candidate;
  }
  return count;
}

// Advances one blend and everything under it, then sets its weight from the time left.
void AnimStateMachineInstance::UpdateRecord(AnimGraphContext& graph, AnimActiveTransition& record, float step,
                                            int32_t count) {
  record.remaining -= step;
  // A blend that ends in this step no longer advances what it leaves, since the caller drops that
  // part right afterwards.
  if (record.remaining > 0.0f) {
    if (record.older != nullptr) {
      UpdateRecord(graph, *record.older, step, count);
      // When the older blend ends first, the state it entered becomes the one this blend leaves.
      // The record then holds from instead of older, and Oldest, Running and the pose code rely on
      // from being at the bottom only.
      if (record.older->remaining <= 0.0f) {
        anim_machine::FireExit(graph, anim_machine::Oldest(*record.older));
        record.from = std::move(record.older->to);
        record.older.reset();
      }
    } else if (record.from != nullptr) {
      record.from->UpdateOnce(graph, step, count);
    }
  }
  if (record.to != nullptr) record.to->UpdateOnce(graph, step, count);
  // Progress is measured against the transition's full duration, even when Start was given a
  // shorter one: a blend with duration 0.4 and 0.1 left begins at progress 0.75. With no duration,
  // progress is 1.
  const float duration = record.def != nullptr ? record.def->duration : 0.0f;
  float progress = duration > 0.0f ? 1.0f - record.remaining / duration : 1.0f;
  progress = std::clamp(progress, 0.0f, 1.0f);
  float weight = record.weight;
  if (AnimBlendCurveWeight(record.def != nullptr ? record.def->curve : 0, progress, weight)) record.weight = weight;
}

// Finds a live instance of the wanted state, so that going back to a state still blending out
// continues that instance instead of making a second one. Null means that a new one is needed.
std::shared_ptr<AnimStateInstance> AnimStateMachineInstance::Running(int32_t target) const {
  const AnimStateDef* const wanted = &machine_.states[static_cast<size_t>(target)];
  if (newest_ == nullptr) return current_ != nullptr && &current_->Definition() == wanted ? current_ : nullptr;
  for (const AnimActiveTransition* record = newest_.get(); record != nullptr; record = record->older.get()) {
    if (record->to != nullptr && &record->to->Definition() == wanted) return record->to;
    if (record->older == nullptr && record->from != nullptr && &record->from->Definition() == wanted)
      return record->from;
  }
  return nullptr;
}

// Enters the chosen target, through a new record when the duration is positive and otherwise at
// once. The caller must hold its own reference to source, as this method moves or drops the
// members that own it.
void AnimStateMachineInstance::Start(AnimGraphContext& graph, const Candidate& chosen,
                                     const AnimStateInstance& source, int32_t count) {
  const AnimTransitionDef& transition = *chosen.def;
  // Must come before newest_ and current_ are moved below, as the search reads both.
  std::shared_ptr<AnimStateInstance> target = Running(transition.target);
  if (target == nullptr)
    target = std::make_shared<AnimStateInstance>(machine_.states[static_cast<size_t>(transition.target)]);
  const float d = chosen.duration;
  if (d > 0.0f) {
    auto record = std::make_unique<AnimActiveTransition>();
    record->def = &transition;
    record->to = target;
    record->remaining = d;
    // The whole running stack, or else the current state, becomes what the new blend leaves.
    // Either way current_ is empty afterwards. The new record's weight is 0, so the pose does not
    // jump in this update.
    if (newest_ != nullptr) {
      record->older = std::move(newest_);
    } else {
      record->from = std::move(current_);
    }
    newest_ = std::move(record);
    AnimNodeInstance& node = target->Node();
    if (transition.startTime > 0.0f) {
      // duration - d is the part of the blend skipped by a late start; the target is moved ahead
      // by the same amount. With startTime 0.2, duration 0.3 and d = 0.2, it begins at about 0.3.
      node.SetTime(graph, transition.startTime + (transition.duration - d));
    } else if (!chosen.windowHit && transition.syncNormalized) {
      const AnimNodeInstance& from = source.Node();
      // Puts the target at the same fraction of its length as the source: 0.5 of 2.0 seconds gives
      // 0.25.
      node.SetNormalizedTime(graph, from.Length() > 0.0f ? from.Time() / from.Length() : 0.0f);
    } else if (!target->UpdatedAt(count)) {
      // A reused target that already advanced in this update is left alone; a new one gets its
      // first update here and is stamped.
      node.Update(graph, transition.duration - d);
      target->MarkUpdated(count);
    }
    return;
  }
  // A switch without a blend leaves the source right now, so its exit event fires before the
  // target is placed.
  anim_machine::FireExit(graph, &source);
  AnimNodeInstance& node = target->Node();
  if (transition.startTime > 0.0f) {
    node.SetTime(graph, transition.startTime);
  } else if (chosen.windowHit) {
    node.SetNormalizedTime(graph, chosen.normalizedStart);
  } else if (!target->UpdatedAt(count)) {
    node.Update(graph, 0.0f);
    target->MarkUpdated(count);
  }
  // Drops every blend still running; target holds its own reference, so a state reused from the
  // stack survives.
  newest_.reset();
  current_ = std::move(target);
}

// The order matters: states advance first, finished blends are then settled, and only then are
// transitions looked for, so that they see the new times. A state whose blend has just ended can
// thus be left in the same update.
void AnimStateMachineInstance::Update(AnimGraphContext& graph, float step) {
  AnimNodeInstance::Update(graph, step);
  const int32_t count = ++updateCount_;
  if (newest_ != nullptr) {
    UpdateRecord(graph, *newest_, step, count);
    // When the newest blend is complete, its weight leaves nothing to older ones, so the whole
    // stack goes, even if older blends still had time left.
    if (newest_->remaining <= 0.0f) {
      anim_machine::FireExit(graph, anim_machine::Oldest(*newest_));
      current_ = std::move(newest_->to);
      newest_.reset();
    }
  } else if (current_ != nullptr) {
    current_->UpdateOnce(graph, step, count);
  }
  // While a blend runs, this is the state being entered, so only that state's transitions can
  // fire.
  const AnimStateInstance* const source = Source();
  if (source == nullptr) return;
  Candidate candidates[kAnimMaxCandidates];
  const size_t found = Collect(graph, *source, step, candidates);
  if (found == 0) return;
  // The lowest priority wins; among equals the first in the state's list,
  // so that runs repeat.
  const Candidate* chosen = &candidates[0];
  for (size_t i = 1; i < found; ++i)
    if (candidates[i].def->priority < chosen->def->priority) chosen = &candidates[i];
  // A full stack takes no further blend until one finishes.
  if (chosen->duration > 0.0f && StackDepth() >= kAnimMaxBlendStack) return;
  // The source stays alive through the switch: the stack may hold its last
  // reference.
  const std::shared_ptr<AnimStateInstance> keep =
      newest_ != nullptr ? newest_->to : current_;
  Start(graph, *chosen, *keep, count);
}

// Flattens the stack into one share per state, then writes a chain of two-way blends that gives
// the same mix.
void AnimStateMachineInstance::WritePoseCommands(AnimBlockWriter& writer) const {
  if (newest_ == nullptr) {
    if (current_ != nullptr) current_->Node().WritePoseCommands(writer);
    return;
  }
  const AnimStateInstance* states[kAnimMaxBlendStates];
  float shares[kAnimMaxBlendStates];
  size_t n = 0;
  // A state held by several blends gets one entry with its shares added up, so its pose is written
  // once.
  const auto add = [&](const AnimStateInstance* state, float share) {
    if (state == nullptr) return;
    for (size_t i = 0; i < n; ++i)
      if (states[i] == state) {
        shares[i] += share;
        return;
      }
    if (n == kAnimMaxBlendStates) return;
    states[n] = state;
    shares[n] = share;
    ++n;
  };
  float factor = 1.0f;
  for (const AnimActiveTransition* record = newest_.get(); record != nullptr; record = record->older.get()) {
    // Each record takes its weight of what the newer ones left over, and the bottom state takes
    // the rest. With weights 0.5 (newest) and 0.4 the shares are 0.5, 0.2 and 0.3, which add up to
    // 1.
    add(record->to.get(), record->weight * factor);
    factor *= 1.0f - record->weight;
    if (record->older == nullptr) add(record->from.get(), factor);
  }
  if (n == 0) {
    WritePoseCommand(writer, kAnimPoseInput);
    return;
  }
  float remaining = 1.0f;
  for (size_t k = n - 1; k >= 1; --k) {
    // The part left to states 0..k-1 once state k has its share. For shares 0.5, 0.2 and 0.3, the
    // first blend is 0.7 and the second 1 - 0.2 / 0.7, about 0.714; 0.7 * 0.714 gives state 0 its
    // 0.5 again. With nothing remaining, 1 avoids a division by zero.
    const float blend = remaining > 0.0f ? 1.0f - shares[k] / remaining : 1.0f;
    WritePoseBlend(writer, blend);
    states[k]->Node().WritePoseCommands(writer);
    remaining -= shares[k];
  }
  states[0]->Node().WritePoseCommands(writer);
}

// Mixes from the bottom of the stack upwards with the same weights as the pose, so movement fits
// what is shown. A missing state counts as no motion.
void AnimStateMachineInstance::Motion(const AnimActiveTransition& record, float (&rotation)[4],
                                      float (&translation)[3]) const {
  anim_machine::Identity(rotation, translation);
  if (record.older != nullptr) {
    Motion(*record.older, rotation, translation);
  } else if (record.from != nullptr) {
    record.from->Node().GetRootMotion(rotation, translation);
  }
  float toRotation[4];
  float toTranslation[3];
  anim_machine::Identity(toRotation, toTranslation);
  if (record.to != nullptr) record.to->Node().GetRootMotion(toRotation, toTranslation);
  const float w = record.weight;
  // The outputs hold the older motion up to here and are overwritten with the mix. Translations
  // mix linearly: 1 and 3 at weight 0.25 give 1.5.
  anim_quat::ToArray(QuaternionSlerp(anim_quat::FromArray(rotation), anim_quat::FromArray(toRotation), w), rotation);
  for (int c = 0; c < 3; ++c) translation[c] = translation[c] * (1.0f - w) + toTranslation[c] * w;
}

void AnimStateMachineInstance::GetRootMotion(float (&rotation)[4], float (&translation)[3]) const {
  if (newest_ != nullptr) {
    Motion(*newest_, rotation, translation);
  } else if (current_ != nullptr) {
    current_->Node().GetRootMotion(rotation, translation);
  }
}

// Tests each state's own key before searching inside its node, and goes from the newest blend to
// the oldest, so the most recently entered match is found.
AnimNodeInstance* AnimStateMachineInstance::FindInstance(int32_t key) {
  const auto search = [key](AnimStateInstance* state) -> AnimNodeInstance* {
    if (state == nullptr) return nullptr;
    if (state->Definition().entry.key == key) return &state->Node();
    return state->Node().FindInstance(key);
  };
  if (newest_ == nullptr) return search(current_.get());
  for (AnimActiveTransition* record = newest_.get(); record != nullptr; record = record->older.get()) {
    if (AnimNodeInstance* const found = search(record->to.get())) return found;
    if (record->older == nullptr) return search(record->from.get());
  }
  return nullptr;
}

// Writes the time left, a block for what is being left and a block for the state being entered.
// The record's own transition id is written by the caller, as LoadRecord needs the definition
// first. The weight is not stored; the next update derives it from the time left.
void AnimStateMachineInstance::SaveRecord(AnimBlockWriter& writer, const AnimActiveTransition& record,
                                          bool byId) const {
  writer.WriteValue(record.remaining);
  writer.BeginBlock();
  if (record.older != nullptr) {
    // Marks what follows: 0 for an older blend with its transition id, 1 for a state with its node
    // id. Load and LoadRecord branch on this byte.
    writer.WriteValue(uint8_t{0});
    writer.WriteValue(record.older->def != nullptr ? record.older->def->id : uint64_t{0});
    SaveRecord(writer, *record.older, byId);
  } else {
    writer.WriteValue(uint8_t{1});
    writer.WriteValue(record.from != nullptr ? record.from->Definition().entry.nodeId : uint64_t{0});
    if (record.from != nullptr) anim_machine::SaveNode(writer, *record.from, byId);
  }
  writer.EndBlock();
  writer.BeginBlock();
  writer.WriteValue(record.to != nullptr ? record.to->Definition().entry.nodeId : uint64_t{0});
  if (record.to != nullptr) anim_machine::SaveNode(writer, *record.to, byId);
  writer.EndBlock();
}

void AnimStateMachineInstance::Save(AnimBlockWriter& writer, bool byId) const {
  AnimNodeInstance::SaveStateById(writer);
  writer.BeginBlock();
  if (newest_ != nullptr) {
    writer.WriteValue(uint8_t{0});
    writer.WriteValue(newest_->def != nullptr ? newest_->def->id : uint64_t{0});
    SaveRecord(writer, *newest_, byId);
  } else {
    writer.WriteValue(uint8_t{1});
    writer.WriteValue(current_ != nullptr ? current_->Definition().entry.nodeId : uint64_t{0});
    if (current_ != nullptr) anim_machine::SaveNode(writer, *current_, byId);
  }
  writer.EndBlock();
}

void AnimStateMachineInstance::SaveStateById(AnimBlockWriter& writer) const { Save(writer, true); }
void AnimStateMachineInstance::SaveState(AnimBlockWriter& writer) const { Save(writer, false); }
bool AnimStateMachineInstance::LoadStateById(AnimBlockReader& reader) { return Load(reader, true); }
bool AnimStateMachineInstance::LoadState(AnimBlockReader& reader) { return Load(reader, false); }

// An id that this machine lacks gives null without clearing loaded, so a removed state is not a
// read error. If the node's own data fails to load, loaded is cleared but the new state is still
// returned.
std::shared_ptr<AnimStateInstance> AnimStateMachineInstance::LoadStateNode(AnimBlockReader& reader, uint64_t id,
                                                                          bool byId, bool& loaded) {
  const AnimStateDef* const definition = machine_.FindState(id);
  if (definition == nullptr) return nullptr;
  auto state = std::make_shared<AnimStateInstance>(*definition);
  const bool read = byId ? state->Owner().LoadStateById(reader, false) : state->Node().LoadState(reader);
  loaded = read && loaded;
  return state;
}

// Rebuilds one blend and, by recursion, those under it, in the order SaveRecord wrote them. Null
// means that the blend cannot be used; loaded turns false only for data that could not be read.
std::unique_ptr<AnimActiveTransition> AnimStateMachineInstance::LoadRecord(AnimBlockReader& reader,
                                                                           const AnimTransitionDef& def, bool byId,
                                                                           int32_t depth, bool& loaded) {
  auto record = std::make_unique<AnimActiveTransition>();
  record->def = &def;
  // A time left that is not finite is refused, as a NaN would never count down to the end of the
  // blend.
  if (!reader.ReadValue(record->remaining) || !std::isfinite(record->remaining) || !reader.BeginBlock()) {
    loaded = false;
    return nullptr;
  }
  uint8_t kind = 0;
  uint64_t id = 0;
  bool below = false;
  if (reader.ReadValue(kind) && reader.ReadValue(id)) {
    if (kind == 0) {
      const AnimTransitionDef* const olderDef = machine_.FindTransition(id);
      if (olderDef != nullptr && depth < anim_machine::kMaxLoadedRecords) {
        record->older = LoadRecord(reader, *olderDef, byId, depth + 1, loaded);
        below = record->older != nullptr;
      }
    } else {
      record->from = LoadStateNode(reader, id, byId, loaded);
      below = record->from != nullptr;
    }
  } else {
    loaded = false;
  }
  if (!reader.EndBlock() || !reader.BeginBlock() || !reader.ReadValue(id)) {
    loaded = false;
    return nullptr;
  }
  record->to = LoadStateNode(reader, id, byId, loaded);
  if (!reader.EndBlock()) loaded = false;
  // A blend without the state it enters cannot be installed.
  if (record->to == nullptr) return nullptr;
  // Without what it leaves, the blend completes on the next update.
  if (!below) record->remaining = 0.0f;
  return record;
}

// Replaces the running state or stack only once a usable one has been built, so unknown ids leave
// the machine as it was. Each branch clears the other member, which keeps a current state and a
// blend stack from existing together.
bool AnimStateMachineInstance::Load(AnimBlockReader& reader, bool byId) {
  if (!AnimNodeInstance::LoadStateById(reader)) return false;
  if (!reader.BeginBlock()) return false;
  uint8_t kind = 0;
  uint64_t id = 0;
  if (!reader.ReadValue(kind) || !reader.ReadValue(id)) return false;
  bool loaded = true;
  if (kind == 1) {
    if (std::shared_ptr<AnimStateInstance> state = LoadStateNode(reader, id, byId, loaded)) {
      newest_.reset();
      current_ = std::move(state);
    }
  } else if (const AnimTransitionDef* const def = machine_.FindTransition(id)) {
    if (std::unique_ptr<AnimActiveTransition> record = LoadRecord(reader, *def, byId, 0, loaded)) {
      current_.reset();
      newest_ = std::move(record);
    }
  }
  return reader.EndBlock() && loaded;
}

}  // namespace zrn
