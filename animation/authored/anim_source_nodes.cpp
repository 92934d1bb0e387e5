// The leaves that play animations: once or looped, with a loop section
// between two events, or locked to a sync clock through a sync line.

#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_node_types.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_tables.h"

namespace zrn {

namespace anim_source_nodes {

// Keeps the two results in step: resolved is -1 whenever the animation is null, so the sample
// written afterwards never pairs an id with a missing clip.
Animation* ResolveSourceAnimation(const AnimSourceRef& source, const AnimEvalContext& context, int32_t& resolved) {
  resolved = -1;
  if (context.animSet == nullptr) return nullptr;
  Animation* const animation = source.GetAnimation(*context.animSet, context.groupSelection, resolved);
  if (animation == nullptr) resolved = -1;
  return animation;
}

// The negated comparison turns away a NaN window along with zero and negative ones. A clip played
// once that has already reached its end has no window left and so fires nothing more.
void FireSourceEvents(AnimEvalContext& context, const Animation& animation, float time, float window) {
  std::vector<AnimFiredEvent>* const list = context.eventList;
  if (list == nullptr || list->size() >= kAnimContextEventCapacity || !(window > 0.0f)) return;
  animation.CollectEvents(time, window, *list);
  // CollectEvents can push the list past its capacity, so the surplus at the end is cut.
  // firedEvents is assigned last, once the list has its final content.
  if (list->size() > kAnimContextEventCapacity) list->resize(kAnimContextEventCapacity);
  context.firedEvents = *list;
}

// A handle of -1 goes out from nodes that keep no state record, and only the synced source passes
// a sync advance worked out from its clip.
void SetSourceOutputs(AnimEvalContext& context, float remaining, float syncAdvance, int32_t handle) {
  context.remainingTime = remaining;
  context.syncAdvance = syncAdvance;
  context.stateTime = -kAnimLargestFloat;
  context.outgoingHandle = handle;
}

// A clip of one frame has no length to loop over.
float LoopedTime(float time, float length) {
  if (!(length > 0.0f) || !std::isfinite(time)) return 0.0f;
  float t = std::fmod(time, length);
  // fmod keeps the sign of the time, so -0.25 in a clip of length 2 becomes 1.75.
  if (t < 0.0f) t += length;
  // Adding the length to a tiny negative remainder can round up to the length itself, which has to
  // count as the start.
  return t < length ? t : 0.0f;
}

}  // namespace anim_source_nodes

// Source

void AnimNodeSource::Evaluate(AnimEvalContext& context) {
  Enter(context);
  int32_t resolved = -1;
  Animation* const animation = anim_source_nodes::ResolveSourceAnimation(source, context, resolved);
  float t = 0.0f;
  float d = 0.0f;
  // Stands only when the animation is missing; both branches below replace it.
  float remaining = 0.1f;
  if (animation == nullptr) {
    context.AddNodeMessage(this, "Animation missing %s", source.KeptName().c_str());
  } else {
    const float length = animation->Length();
    const float u = context.time + context.deltaTime;
    if (loop == AnimLoopType::kLoop) {
      t = anim_source_nodes::LoopedTime(u, length);
      // The step stays the plain delta because the difference of wrapped times would jump: from
      // 1.9 by 0.2 in a clip of length 2, t is 0.1 but d has to be 0.2.
      d = context.deltaTime;
      remaining = kAnimLargestFloat;
    } else {
      t = std::min(u, length);
      // The step is cut at the end of the clip. From 0.9 by 0.2 with length 1, t is 1, d is 0.1
      // and remaining is 0.
      d = t - context.time;
      remaining = u < length ? length - u : 0.0f;
    }
    context.AddSourceInfo(*this, t, length);
    anim_source_nodes::FireSourceEvents(context, *animation, t, d);
  }
  // Written without an animation too, with id -1 and zero times.
  WriteAnimSample(context, resolved, t, d, kAnimSampleTrailingByte, animation);
  anim_source_nodes::SetSourceOutputs(context, remaining, -kAnimLargestFloat, -1);
  Leave(context);
}

bool AnimNodeSource::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  source.Load(info, GetAnimSetTemplate());
  ReadLoopType(info, loop);
  return true;
}

// An unresolved source does not fail the call; it is recorded in valid_ instead.
bool AnimNodeSource::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = source.Resolve(info, GetAnimSetTemplate());
  return true;
}

// The order, source and then loop type, is the one Load reads.
bool AnimNodeSource::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  source.Save(info, GetAnimSetTemplate());
  WriteLoopType(info, loop);
  return true;
}

// SourceInLoopOut

AnimNodeSourceInLoopOut::AnimNodeSourceInLoopOut(AnimAllocator& allocator, IAnimGraph* graph)
    : AnimTypedNode(allocator, graph), source(&allocator) {
  outExpression.SetText("", nullptr);
}

AnimNodeSourceInLoopOut::~AnimNodeSourceInLoopOut() {
  source.Destroy();
  outExpression.Destroy();
}

// Plays up to the in event, repeats the section between the in and out events until the expression
// turns true, then finishes the current pass and runs on to the end of the clip. The record
// carries the number of finished loops and the decision to leave from one frame to the next, while
// the position itself is worked out anew from the context's time.
void AnimNodeSourceInLoopOut::Evaluate(AnimEvalContext& context) {
  Enter(context);
  int32_t handle = context.incomingHandle;
  bool fresh = false;
  auto* const record = static_cast<Record*>(FetchAnimState(context, handle, sizeof(Record), fresh));
  Record scratch{0, 0, 0};
  // Without a record the node still evaluates on zeroed scratch state, but nothing is remembered
  // and the outgoing handle is -1.
  Record& state = record != nullptr ? *record : scratch;
  if (fresh) state = Record{0, 0, 0};

  int32_t resolved = -1;
  Animation* const animation = anim_source_nodes::ResolveSourceAnimation(source, context, resolved);
  float t = 0.0f;
  float d = 0.0f;
  float remaining = 0.1f;
  if (animation != nullptr) {
    const float length = animation->Length();
    const float tIn = animation->FindEventTime(inEvent);
    const float tOut = animation->FindLastEventTime(outEvent);
    const float u = context.time + context.deltaTime;
    d = u - context.time;
    const float loopLength = tOut - tIn;
    // The negated test also catches a NaN length, besides an out event that lies at or before the
    // in event.
    if (!(loopLength > 0.0f)) {
      // Without a section to loop over the clip plays once.
      t = std::clamp(u, 0.0f, std::max(length, 0.0f));
      remaining = u < length ? length - u : 0.0f;
    } else if (u < tIn) {
      t = u;
      remaining = kAnimLargestFloat;
    } else {
      // Latched: once the expression has been true it is not evaluated again, so the exit holds
      // even if the condition turns false later. Before the in event it is not asked at all.
      if (state.out == 0) state.out = AnimExprBool(outExpression, context) ? 1 : 0;
      // Time since the in event less the loops already finished, that is, the position within the
      // current pass.
      float x = (u - tIn) - static_cast<float>(state.loopCount) * loopLength;
      // Remaining stays unbounded here even when the exit is decided, as the current pass is first
      // played out.
      if (x <= loopLength) {
        t = tIn + x;
        remaining = kAnimLargestFloat;
      } else if (state.out == 0) {
        // Whole loops at once: a long step must not walk loop by loop.
        const float loops = std::ceil((x - loopLength) / loopLength);
        x -= loops * loopLength;
        // Rounding can leave x a hair above the section after the subtraction.
        if (x > loopLength) x -= loopLength;
        // The cap keeps the float within the range that converts to an integer.
        state.loopCount = static_cast<uint16_t>(state.loopCount + static_cast<uint32_t>(std::min(loops, 65535.0f)));
        t = tIn + x;
        remaining = kAnimLargestFloat;
      } else {
        // loopCount no longer grows once out is set, so x runs on past the section into the tail.
        // With the section from 1 to 3, 3 loops done, length 4 and u = 9.5, x is 2.5, t is 3.5 and
        // 0.5 remains.
        t = std::min(tIn + x, length);
        remaining = length - t;
      }
    }
    if (!std::isfinite(t)) t = 0.0f;
    context.AddSourceInfo(*this, t, length);
    anim_source_nodes::FireSourceEvents(context, *animation, t, d);
  }
  WriteAnimSample(context, resolved, t, d, kAnimSampleTrailingByte, animation);
  anim_source_nodes::SetSourceOutputs(context, remaining, -kAnimLargestFloat, record != nullptr ? handle : -1);
  Leave(context);
}

// Reads in the order Save writes: source, in event, out event, expression. Each name is interned
// before text is reused for the next.
bool AnimNodeSourceInLoopOut::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  source.Load(info, GetAnimSetTemplate());
  const char* text = nullptr;
  if (!info.ReadNameLine(text)) return false;
  inEvent = AnimInternName(text);
  if (!info.ReadNameLine(text)) return false;
  outEvent = AnimInternName(text);
  return outExpression.Load(info);
}

bool AnimNodeSourceInLoopOut::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = source.Resolve(info, GetAnimSetTemplate());
  // The expression compiles against the graph's controls, so a node without a graph can never be
  // valid.
  if (graph_ == nullptr || !outExpression.Compile(info, graph_->GetControls())) valid_ = false;
  return true;
}

bool AnimNodeSourceInLoopOut::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  source.Save(info, GetAnimSetTemplate());
  info.writer.WriteQuoted(AnimNameOrEmpty(inEvent));
  info.writer.WriteQuoted(AnimNameOrEmpty(outEvent));
  info.writer.NewLine();
  outExpression.Save(info);
  return true;
}

// SourceSync

namespace anim_source_nodes {

// The initial values are what the node outputs when there is no animation, no sync line or no
// successful walk.
struct SyncWalk {
  float t = 0.0f;
  float d = 0.0f;
  float remaining = 0.1f;
  float syncAdvance = 0.01f;
};

// Searches forward from the event after from and goes round the end at most once. The starting
// event is never a match, so -1 comes back if no other event has the id. With ids A, B, A, B, from
// 3 and id A, the answer is 0 with wrapped set.
int32_t NextEventOf(const std::vector<AnimEventKey>& events, int32_t from, int32_t id, bool& wrapped) {
  const auto count = static_cast<int32_t>(events.size());
  int32_t at = from;
  wrapped = false;
  for (int32_t step = 0; step < count; ++step) {
    if (++at == count) {
      at = 0;
      wrapped = true;
    }
    if (at == from) return -1;
    if (events[static_cast<size_t>(at)].nameId == id) return at;
  }
  return -1;
}

// Maps the sync clock to a clip time by finding the two events around the current phase and
// interpolating between them, then walks delta forward through the events to learn how far the
// clock should move. The whole part of the sync time picks the cycle, the fraction is the phase
// within it. out is written only on success.
bool WalkSync(const Animation& animation, const AnimSyncLine& line, float syncTime, float delta, SyncWalk& out) {
  const std::vector<AnimEventKey>& events = animation.Events();
  const auto K = static_cast<int32_t>(std::min<uint32_t>(line.count, kAnimSyncLineEntries));
  if (K == 0 || events.empty() || !std::isfinite(syncTime) || !std::isfinite(delta)) return false;
  const float L = animation.Length();
  const auto E = static_cast<int32_t>(events.size());
  const auto phase = [&line](int32_t k) { return line.phases[k]; };
  const auto id = [&line](int32_t k) { return line.events[k]; };

  int32_t cycles = 0;
  int32_t i0 = -1;
  // The clip has as many cycles as it has events of the line's first entry; without one there is
  // nothing to align to.
  for (int32_t i = 0; i < E; ++i) {
    if (events[static_cast<size_t>(i)].nameId != id(0)) continue;
    if (i0 == -1) i0 = i;
    ++cycles;
  }
  if (cycles == 0) return false;
  // With 2 cycles, a sync time of 5.25 gives b = 1.25, so cycle 1 at phase 0.25.
  float b = std::fmod(syncTime, static_cast<float>(cycles));
  if (b < 0.0f) b += static_cast<float>(cycles);
  const float c = std::floor(b);
  const float u = std::clamp(b - c, 0.0f, 1.0f);
  const bool pastLast = u >= phase(K - 1);
  // Past the last entry the upper event is the first entry of the following cycle, and after the
  // final cycle that is cycle 0 again.
  int32_t k = static_cast<int32_t>(c) + (pastLast ? 1 : 0);
  if (k >= cycles) k = 0;

  // These values serve both wrapped cases, before the first entry and after the last; only the
  // branch between two entries changes them.
  int32_t lo = K - 1;
  int32_t hi = 0;
  float f = 0.0f;
  if (u >= phase(0)) {
    int32_t j = 1;
    while (j < K && !(u < phase(j))) ++j;
    if (j < K) {
      lo = j - 1;
      hi = j;
      f = (u - phase(lo)) / (phase(hi) - phase(lo));
    } else {
      // With phases 0.1 and 0.6, a phase of 0.85 gives 0.25 / 0.5 = 0.5.
      f = (u - phase(K - 1)) / (phase(0) + 1.0f - phase(K - 1));
    }
  } else {
    // The last entry is moved back a cycle: with the same phases, 0.05 lies between -0.4 and 0.1,
    // so f is 0.9.
    f = (u - (phase(K - 1) - 1.0f)) / (phase(0) - (phase(K - 1) - 1.0f));
  }
  // A phase span of zero has no usable fraction, so the position falls on the lower event.
  if (!std::isfinite(f)) f = 0.0f;

  // The (k+1)-th event of the upper entry, counted from the first cycle.
  int32_t ih = -1;
  int32_t seen = 0;
  for (int32_t step = 0, at = i0; step < E; ++step, at = (at + 1) % E) {
    if (events[static_cast<size_t>(at)].nameId == id(hi) && ++seen == k + 1) {
      ih = at;
      break;
    }
  }
  if (ih == -1) return false;
  int32_t il = -1;
  for (int32_t step = 1; step < E; ++step) {
    // The remainder of a negative number is negative in C++, hence the added E before the second
    // modulo. With ih 1, step 3 and 4 events the index is 2.
    const int32_t at = ((ih - step) % E + E) % E;
    if (events[static_cast<size_t>(at)].nameId == id(lo)) {
      il = at;
      break;
    }
  }
  if (il == -1) return false;

  const float tIl = events[static_cast<size_t>(il)].time;
  const float tIh = events[static_cast<size_t>(ih)].time;
  float tLo = tIl;
  float tHi = tIh;
  float p = 0.0f;
  if (il < ih) {
    p = tIl + (tIh - tIl) * f;
  } else {
    // The lower event belongs to the previous lap of the clip. With L = 2, events at 1.5 and 0.5
    // and f = 0.25, p is first -0.25 and then 1.75, and the bounds move along to 1.5 and 2.5.
    tLo = tIl - L;
    p = tLo + (tIh - tLo) * f;
    if (p < 0.0f) {
      p += L;
      tLo = tIl;
      tHi = tIh + L;
    }
  }

  float q = p + delta;
  // The cycle that the upper entry's phase counts from. It goes up whenever the walk passes from
  // the last entry to the first.
  float base = c + (pastLast ? 1.0f : 0.0f);
  float newPhase = kAnimLargestFloat;
  int32_t hiEvent = ih;
  // Each step moves to the next entry; a walk of more laps than this is
  // not a frame's step.
  for (int32_t guard = 0; guard < 4 * E + 4 * K && q >= -L; ++guard) {
    if (q < tHi) {
      // When the lower entry is not before the upper one, it lies in the preceding cycle, so its
      // phase is taken one lower. The formula then gives back b itself for a zero step.
      const float from = lo >= hi ? phase(lo) - 1.0f : phase(lo);
      const float span = tHi - tLo;
      const float along = span > 0.0f ? (q - tLo) / span : 0.0f;
      newPhase = from + (phase(hi) - from) * along + base;
      break;
    }
    lo = hi;
    if (++hi == K) {
      hi = 0;
      base += 1.0f;
    }
    tLo = tHi;
    bool wrapped = false;
    const int32_t next = NextEventOf(events, hiEvent, id(hi), wrapped);
    if (next == -1) break;
    if (wrapped) {
      // The next event lies in a new lap, so q and the lower bound drop by one length to stay
      // comparable with its time. With L = 2, q = 2.1 and a lower bound of 1.5 become 0.1 and
      // -0.5.
      q -= L;
      tLo -= L;
    }
    hiEvent = next;
    tHi = events[static_cast<size_t>(next)].time;
  }
  // The time reported is the one at the current sync time, before the step is added.
  out.t = std::clamp(p, 0.0f, std::max(L, 0.0f));
  out.d = q - p;
  // If the walk ended without finding the segment that holds q, there is no new phase, and the
  // largest float is passed on in place of an advance.
  out.syncAdvance = newPhase == kAnimLargestFloat ? kAnimLargestFloat : newPhase - b;
  out.remaining = kAnimLargestFloat;
  return true;
}

}  // namespace anim_source_nodes

void AnimNodeSourceSync::Evaluate(AnimEvalContext& context) {
  Enter(context);
  int32_t resolved = -1;
  Animation* const animation = anim_source_nodes::ResolveSourceAnimation(source, context, resolved);
  const IAnimSyncTable* const table = graph_ != nullptr ? graph_->GetSyncTable() : nullptr;
  anim_source_nodes::SyncWalk walk;
  // The line index may be unset or not fit the graph's table, so it is checked at every evaluation
  // before use.
  if (animation != nullptr && table != nullptr && syncLine.line >= 0 &&
      static_cast<size_t>(syncLine.line) < table->Lines().size()) {
    const AnimSyncLine& line = table->Lines()[static_cast<size_t>(syncLine.line)];
    if (anim_source_nodes::WalkSync(*animation, line, context.syncTime, context.deltaTime, walk)) {
      context.AddSourceInfo(*this, walk.t, animation->Length());
    } else {
      walk = anim_source_nodes::SyncWalk{};
    }
  }
  WriteAnimSample(context, resolved, walk.t, walk.d, kAnimSampleTrailingByte, animation);
  anim_source_nodes::SetSourceOutputs(context, walk.remaining, walk.syncAdvance, -1);
  Leave(context);
}

// Any part that cannot be read fails the node. The sync table is null without a graph, and
// syncLine.Load is called all the same.
bool AnimNodeSourceSync::Load(SAnimLoadInfo& info) {
  if (!AnimNode::Load(info)) return false;
  if (!source.Load(info, GetAnimSetTemplate())) return false;
  if (!ReadLoopType(info, loop)) return false;
  return syncLine.Load(info, graph_ != nullptr ? graph_->GetSyncTable() : nullptr);
}

bool AnimNodeSourceSync::PostLoad(SAnimPostLoadInfo& info) {
  info.node = this;
  valid_ = source.Resolve(info, GetAnimSetTemplate());
  // Source and sync line both have to resolve for the node to be valid, and the sync line is tried
  // even when the source has failed.
  if (!syncLine.Resolve(info, graph_ != nullptr ? graph_->GetSyncTable() : nullptr)) valid_ = false;
  return true;
}

bool AnimNodeSourceSync::Save(SAnimSaveInfo& info) {
  AnimNode::Save(info);
  info.writer.NewLine();
  source.Save(info, GetAnimSetTemplate());
  WriteLoopType(info, loop);
  syncLine.Save(info);
  return true;
}

}  // namespace zrn
