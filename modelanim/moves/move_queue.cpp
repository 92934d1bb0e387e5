/*
 * Plays a character's moves: it plans a path through the moves graph, steps the current move and
 * the one fading out, and reports finished or cancelled contexts. SetTarget fills path_; each
 * Advance lets ChooseTransition take the front of the path, then advances the phases, the blend
 * weight and the travelled offset. MoveState holds the two playbacks, while the queue holds the
 * path, the finish requests and the step blend. SetTarget, Reset and SwitchMove note the queued
 * contexts first, change the state, and only then cancel those held nowhere, so a callback meets a
 * settled queue.
 */
#include "modelanim/moves/move_queue.h"

#include <algorithm>

#include "modelanim/moves/move_edge.h"

namespace {

// Used when the primary move has no record to give a speed: a full blend then takes a sixth of a
// second.
constexpr float kNoMoveBlendSpeed = 6.0f;

bool IsLooped(const MoveInfoBase& info) {
  return info.animation && info.animation->Looped() == 1;
}

void SwapPlaybacks(MovePlayback& a, MovePlayback& b) {
  std::swap(a.move, b.move);
  std::swap(a.context, b.context);
  std::swap(a.time, b.time);
  std::swap(a.dtime, b.dtime);
  std::swap(a.window, b.window);
}

// The phase after a step: the end is passed when it reaches 1; a looped move
// wraps, another stops at 1 with the step shortened.
float StepPhase(float time, float& step, bool looped, bool& passedEnd) {
  float t = time + step;
  if (t >= 1.0f) {
    passedEnd = true;
    if (looped) {
      t -= 1.0f;
      // One wrap is taken off; if a whole pass still remains, the phase is put mid-move. From 0.8
      // a step of 1.5 gives 2.3, then 1.3, then 0.5.
      if (t >= 1.0f) t = 0.5f;
    } else {
      // From 0.9 a step of 0.3 is cut to 0.1, so the caller's travelled offset ends with the
      // animation.
      step -= t - 1.0f;
      t = 1.0f;
    }
  }
  return t;
}

}  // namespace

// The change time starts five seconds back, so a new queue does not look as if its up degree had
// just changed.
MoveQueue::MoveQueue(int32_t defaultUpDegree)
    : defaultUpDegree_(defaultUpDegree), upDegreeChangeTime_(GlobalGameTime.SubSeconds(5.0f)) {}

bool MoveQueue::SetTarget(MoveState& state, const MovesTypeBase& type, bool& changed, MoveRequest request) {
  DroppedContexts noted;
  // The new request's context is noted along with the queued ones: if planning refuses or ignores
  // the request and nothing else holds the context, CancelDropped gives it its cancel. The noted
  // references also keep contexts alive while path_ is rewritten.
  NoteContext(noted, request.context);
  NoteQueuedContexts(noted, false);
  const bool planned = PlanTarget(state, type, changed, std::move(request));
  CancelDropped(noted, state);
  return planned;
}

// Tries the cheap answers before a search: already playing, turning back a running blend, already
// the path's end. A terminal primary move refuses any other target.
bool MoveQueue::PlanTarget(MoveState& state, const MovesTypeBase& type, bool& changed, MoveRequest request) {
  changed = false;
  const int32_t wanted = request.move;
  if (wanted == state.primary.move) {
    if (request.context) state.primary.SetMove(std::move(request), true);
    if (!path_.Empty()) {
      path_.Clear();
      changed = true;
    }
    return true;
  }
  if (state.primary.move != -1) {
    const MoveInfoBase* const info = Info(type, state.primary.move);
    if (info != nullptr && info->terminal) return false;
  }
  // The wanted move is still fading out, so the blend is turned round in place rather than queued.
  // The interpolated edge checked is the one leading from the wanted move to the present primary,
  // and a context on the primary rules the shortcut out.
  if (wanted == state.secondary.move && state.primaryFactor < 1.0f && !state.primary.context &&
      type.FindEdge(state.secondary.move, state.primary.move).kind == MoveEdgeKind::Interpolated) {
    SwapPlaybacks(state.primary, state.secondary);
    if (request.context) state.primary.SetMove(std::move(request), true);
    // A blend at 0.3 goes on from 0.7, and the weight is derived again through MoveEase so that it
    // follows the progress.
    state.blendProgress = 1.0f - state.blendProgress;
    state.primaryFactor = MoveEase(state.blendProgress);
    path_.Clear();
    changed = true;
    return true;
  }
  // The existing path is kept, context and all; a different context in the request is not taken
  // over and is left to SetTarget's cancelling.
  if (!path_.Empty() && path_[path_.Size() - 1].move == wanted) return true;
  if (state.primary.move == -1) return false;
  const bool reached = type.FindPath(path_, state.primary.move, std::move(request));
  changed = reached;
  return reached;
}

void MoveQueue::SetPrimaryMove(MoveState& state, const MovesTypeBase& type, MoveRequest request) {
  const int32_t upDegreeBefore = GetUpDegree(state, type);
  state.primary.SetMove(std::move(request), true);
  if (state.primary.move != -1) {
    const MoveInfoBase* const info = Info(type, state.primary.move);
    const RString* const shape = info != nullptr ? type.CollisionShapeName(*info) : nullptr;
    if (shape != nullptr && !(*shape == collisionShapeName_)) {
      collisionShapeName_ = *shape;
      collisionShapeChanged_ = true;
    }
  }
  if (GetUpDegree(state, type) != upDegreeBefore) upDegreeChangeTime_ = GlobalGameTime;
}

void MoveQueue::Reset(MoveState& state, const MovesTypeBase& type, MoveRequest request) {
  DroppedContexts noted;
  NoteQueuedContexts(noted, true);
  path_.Clear();
  Ref<ActionContextBase> context = request.context;
  const int32_t move = request.move;
  SetPrimaryMove(state, type, std::move(request));
  state.primary.time = 0.0f;
  state.primary.dtime = 0.0f;
  state.secondary.SetMove(MoveRequest(move, std::move(context)), false);
  state.secondary.time = 0.0f;
  state.secondary.dtime = 0.0f;
  state.primaryFactor = 1.0f;
  state.blendProgress = 1.0f;
  state.finished = false;
  pendingFinish_ = MoveRequest();
  waitingFinish_.Clear();
  // Runs last, so a context that the reset itself puts back into play is found by Holds and not
  // cancelled.
  CancelDropped(noted, state);
}

// Unlike Reset, it leaves the finish requests alone and bypasses SetPrimaryMove, so the collision
// shape and the up degree's change time stay as they were.
void MoveQueue::SwitchMove(MoveState& state, int32_t move, Ref<ActionContextBase> context) {
  DroppedContexts noted;
  NoteQueuedContexts(noted, false);
  state.primary.SetMove(MoveRequest(move, context), true);
  state.primary.time = 0.0f;
  state.primary.dtime = 0.0f;
  state.secondary.SetMove(MoveRequest(move, std::move(context)), false);
  state.secondary.time = 0.0f;
  state.secondary.dtime = 0.0f;
  path_.Clear();
  path_.Realloc(0);
  state.primaryFactor = 1.0f;
  state.blendProgress = 1.0f;
  state.finished = false;
  CancelDropped(noted, state);
}

void MoveQueue::SetInitialMove(MoveState& state, MoveRequest request) {
  if (state.primary.move == -1) state.primary.SetMove(std::move(request), true);
}

int32_t MoveQueue::GetUpDegree(const MoveState& state, const MovesTypeBase& type) const {
  const MoveInfoBase* const info = Info(type, state.primary.move);
  return info != nullptr && info->actionMap ? info->actionMap->upDegree : defaultUpDegree_;
}

int32_t MoveQueue::GetFinalMove(const MoveState& state) const {
  return path_.Empty() ? state.primary.move : path_[path_.Size() - 1].move;
}

const char* MoveQueue::GetFinalMoveName(const MoveState& state, const MovesTypeBase& type) const {
  const int32_t move = GetFinalMove(state);
  return move == -1 ? "" : type.GetMoveName(move);
}

void MoveQueue::SetLastContext(Ref<ActionContextBase> context) {
  if (path_.Empty()) return;
  const Ref<ActionContextBase> replaced = std::move(path_[path_.Size() - 1].context);
  path_[path_.Size() - 1].context = std::move(context);
  if (replaced && replaced != path_[path_.Size() - 1].context && !replaced->performed) NotifyCancel(*replaced);
}

namespace {

// The first context, in the queue's order, with an action value.
template <class Path>
const ActionContextBase* ActionContextOf(const MoveState& state, const Path& path) {
  const auto valued = [](const Ref<ActionContextBase>& context) {
    return context && context->GetActionValue() != ActionContextBase::kNoActionValue;
  };
  if (state.primaryFactor > kMoveWeightZero && valued(state.primary.context)) return state.primary.context.Get();
  if (state.primaryFactor < kMoveWeightOne && valued(state.secondary.context)) return state.secondary.context.Get();
  for (const MoveRequest& request : path) {
    if (valued(request.context)) return request.context.Get();
  }
  return nullptr;
}

}  // namespace

int32_t MoveQueue::GetActionValue(const MoveState& state) const {
  const ActionContextBase* const context = ActionContextOf(state, path_);
  return context != nullptr ? context->GetActionValue() : ActionContextBase::kNoActionValue;
}

bool MoveQueue::GetActionFlag(const MoveState& state) const {
  const ActionContextBase* const context = ActionContextOf(state, path_);
  // The flag comes from the context that supplies the action value; a flag on a context without a
  // value is not seen.
  return context != nullptr && context->GetActionFlag();
}

bool MoveQueue::HasContext(const MoveState& state, int32_t function, bool includeSecondary) const {
  const auto has = [function](const Ref<ActionContextBase>& context) {
    return context && context->GetFunction() == function;
  };
  if (has(state.primary.context)) return true;
  // A secondary standing at its end no longer counts. The moves waiting in path_ are not searched.
  if (includeSecondary && state.secondary.time < 1.0f && has(state.secondary.context)) return true;
  if (has(pendingFinish_.context)) return true;
  for (const MoveRequest& request : waitingFinish_) {
    if (has(request.context)) return true;
  }
  return false;
}

void MoveQueue::AddFinishRequest(MoveRequest request) {
  if (pendingFinish_.move == -1 && !pendingFinish_.context) {
    pendingFinish_ = std::move(request);
  } else {
    waitingFinish_.Add(std::move(request));
  }
}

// A reported move takes the free slot ahead of the waiting requests; while the slot is taken it
// stays in lastReportedMove_ for a later call. Waiting requests move up at most one per call,
// oldest first.
void MoveQueue::UpdateFinishRequests() {
  const bool pending = pendingFinish_.move != -1 || pendingFinish_.context;
  if (lastReportedMove_ != -1 && !pending) {
    pendingFinish_ = MoveRequest(lastReportedMove_);
    lastReportedMove_ = -1;
  }
  if (pendingFinish_.move == -1 && !pendingFinish_.context && !waitingFinish_.Empty()) {
    pendingFinish_ = std::move(waitingFinish_[0]);
    waitingFinish_.Delete(0);
  }
}

void MoveQueue::NotifyFinishRequest(MovesOwner* owner) {
  if (pendingFinish_.context) {
    // The context is taken out and the slot emptied before OnFinish, so a callback that queues a
    // request finds the slot free.
    const Ref<ActionContextBase> context = std::move(pendingFinish_.context);
    pendingFinish_ = MoveRequest();
    context->OnFinish(owner);
    return;
  }
  pendingFinish_ = MoveRequest();
  // With no context pending, the first waiting request that has one is finished instead; those
  // before it without a context stay queued. Returning right after the call keeps the loop off an
  // array the callback may have changed.
  for (int i = 0; i < waitingFinish_.Size(); ++i) {
    if (!waitingFinish_[i].context) continue;
    const Ref<ActionContextBase> context = std::move(waitingFinish_[i].context);
    waitingFinish_.Delete(i);
    context->OnFinish(owner);
    return;
  }
}

void MoveQueue::ClearFinishRequests() {
  DroppedContexts noted;
  NoteContext(noted, pendingFinish_.context);
  for (const MoveRequest& request : waitingFinish_) NoteContext(noted, request.context);
  pendingFinish_ = MoveRequest();
  waitingFinish_.Clear();
  for (const Ref<ActionContextBase>& context : noted) NotifyCancel(*context);
}

void MoveQueue::CancelFinishRequest() {
  Ref<ActionContextBase> cancelled;
  if (pendingFinish_.context) {
    cancelled = std::move(pendingFinish_.context);
    pendingFinish_ = MoveRequest();
  } else {
    for (int i = 0; i < waitingFinish_.Size(); ++i) {
      if (!waitingFinish_[i].context) continue;
      cancelled = std::move(waitingFinish_[i].context);
      waitingFinish_.Delete(i);
      break;
    }
  }
  if (cancelled && !cancelled->performed) NotifyCancel(*cancelled);
}

void MoveQueue::NoteContext(DroppedContexts& noted, const Ref<ActionContextBase>& context) {
  if (!context || context->performed) return;
  for (const Ref<ActionContextBase>& known : noted) {
    // One context can sit in several places; noting it once keeps it from being cancelled twice.
    if (known.Get() == context.Get()) return;
  }
  noted.push_back(context);
}

void MoveQueue::NoteQueuedContexts(DroppedContexts& noted, bool finishRequests) const {
  for (const MoveRequest& request : path_) NoteContext(noted, request.context);
  if (!finishRequests) return;
  NoteContext(noted, pendingFinish_.context);
  for (const MoveRequest& request : waitingFinish_) NoteContext(noted, request.context);
}

// A new member that stores contexts has to be searched here too, or CancelDropped would cancel one
// still in use.
bool MoveQueue::Holds(const MoveState& state, const ActionContextBase* context) const {
  if (state.primary.context.Get() == context || state.secondary.context.Get() == context) return true;
  if (pendingFinish_.context.Get() == context) return true;
  for (const MoveRequest& request : path_) {
    if (request.context.Get() == context) return true;
  }
  for (const MoveRequest& request : waitingFinish_) {
    if (request.context.Get() == context) return true;
  }
  return false;
}

void MoveQueue::CancelDropped(DroppedContexts& noted, const MoveState& state) {
  if (noted.empty()) return;
  for (const Ref<ActionContextBase>& context : noted) {
    // Both tests are made afresh for each context, since an earlier OnCancel may have performed or
    // requeued a later one.
    if (!context->performed && !Holds(state, context.Get())) NotifyCancel(*context);
  }
}

void MoveQueue::NotifyCancel(ActionContextBase& context) {
  // A cancel raised from inside OnCancel is dropped rather than postponed, which stops callbacks
  // from recursing through the queue.
  if (cancelling_) return;
  cancelling_ = true;
  context.OnCancel();
  cancelling_ = false;
}

void MoveQueue::NotifyPrimaryContext(MoveState& state, MovesOwner* owner) {
  if (!state.primary.context) return;
  // Reset and SwitchMove give both playbacks the same context; clearing the second keeps it from
  // being found again after it has finished.
  if (state.secondary.context == state.primary.context) state.secondary.context = Ref<ActionContextBase>();
  const Ref<ActionContextBase> context = std::move(state.primary.context);
  state.primary.context = Ref<ActionContextBase>();
  context->OnFinish(owner);
}

void MoveQueue::SetReportedMove(int32_t move) {
  if (move == reportedMove_) return;
  reportedMove_ = move;
  // A -1 changes only reportedMove_, so the last real move stays for UpdateFinishRequests, and the
  // same move can be reported again after it.
  if (move != -1) lastReportedMove_ = move;
}

// Returns true only for a cut made because no edge joins the two moves; the other transitions
// change the state and return false. While a blend runs the path waits, unless its next move is
// the one fading out.
bool MoveQueue::ChooseTransition(MoveState& state, const MovesTypeBase& type, bool& stepCut) {
  if (path_.Empty()) return false;
  const bool reverse = path_[0].move == state.secondary.move;
  if (!reverse && state.primaryFactor < kMoveWeightOne) return false;
  if (state.primary.move == -1) return false;
  const MoveInfoBase* const current = Info(type, state.primary.move);
  if (current != nullptr && current->terminal) return false;

  if (path_[0].move == state.primary.move) {
    state.primary.SetMove(std::move(path_[0]), true);
    path_.Delete(0);
    return false;
  }
  const auto endBlend = [&state, reverse](float start) {
    if (reverse) {
      state.blendProgress = 1.0f - state.blendProgress;
      state.primaryFactor = MoveEase(state.blendProgress);
    } else {
      state.blendProgress = start;
      state.primaryFactor = start;
    }
  };
  const auto cut = [&] {
    SetPrimaryMove(state, type, std::move(path_[0]));
    state.secondary.SetMove(MoveRequest(), false);
    state.finished = false;
    state.primary.time = 0.0f;
    state.primary.dtime = 0.0f;
    endBlend(1.0f);
    path_.Delete(0);
  };
  const MoveEdge edge = type.FindEdge(state.primary.move, path_[0].move);
  switch (edge.kind) {
    case MoveEdgeKind::None:
      cut();
      return true;
    case MoveEdgeKind::Simple:
      // The flag comes from the previous step, as AdvancePrimary clears it only after this choice.
      // A looped move thus leaves by such an edge at the end of a pass.
      if (!state.finished) return false;
      cut();
      if (!reverse) stepCut = true;
      return false;
    case MoveEdgeKind::Interpolated: {
      const bool looped = current != nullptr && IsLooped(*current);
      const float minPlayTime = current != nullptr ? current->minPlayTime : 0.0f;
      // minPlayTime is a phase, not seconds: with 0.4 a move must be two fifths through. Looped
      // moves and edges that ignore it may leave at once.
      if (!looped && edge.ignoreMinPlayTime == 0 && !(state.primary.time >= minPlayTime)) return false;
      const float oldTime = state.primary.time;
      const float oldWalkcycles = current != nullptr ? current->walkcycles : 0.0f;
      // The old move must be copied to the secondary before SetPrimaryMove overwrites it. The
      // windows are swapped so that the held phases go with it.
      state.secondary.SetMove(MoveRequest(state.primary.move, state.primary.context), false);
      state.secondary.time = oldTime;
      state.secondary.dtime = 0.0f;
      std::swap(state.primary.window, state.secondary.window);
      SetPrimaryMove(state, type, std::move(path_[0]));
      state.finished = false;
      const MoveInfoBase* const next = Info(type, state.primary.move);
      switch (next != nullptr ? next->interpolationRestart : 0) {
        case 0:
          // Carries the position within a walk cycle over: two cycles at phase 0.8 make 1.6, so
          // 0.6 of a cycle is done, and a next move of three cycles starts at 0.2.
          state.primary.time = next != nullptr && oldWalkcycles > 0.0f && next->walkcycles > 0.0f
                                   ? std::fmod(oldWalkcycles * oldTime, 1.0f) / next->walkcycles
                                   : 0.0f;
          state.primary.dtime = 0.0f;
          break;
        case 1:
          state.primary.time = 0.0f;
          state.primary.dtime = 0.0f;
          break;
        case 2:
          state.primary.time = 1.0f - oldTime;
          state.primary.dtime = 0.0f;
          break;
        default:
          break;
      }
      endBlend(0.0f);
      path_.Delete(0);
      return false;
    }
    default:
      path_.Delete(0);
      return false;
  }
}

inline void MoveQueue::FireHooks(const MoveInfoBase& info, MovePlayback& primary, float oldTime,
                                 float step, MoveStepResult& result) const {
  const AutoArray<AnimHook>& hooks = info.hooks;
  if (hooks.Empty() || oldTime > hooks[hooks.Size() - 1].time) return;
  const float end = oldTime + step;
  int soundEdges = 0;
  for (const AnimHook& hook : hooks) {
    if (hook.time > end) break;
    // The span is open at its start and closed at its end, so a hook hit exactly by one step does
    // not fire again in the next.
    const bool fires = hook.time > oldTime;
    if (hook.kind == AnimHookKind::SoundEdge) {
      if (fires && info.soundEnabled) {
        result.soundEvent = true;
        result.soundName = info.soundOverride;
        result.evenEdge = soundEdges % 2 == 0;
      }
      // Edges already passed are counted too, so evenEdge follows the edge's place in the move,
      // not in the step: the third has index 2 and is even.
      ++soundEdges;
    } else if (fires && primary.context) {
      primary.context->OnAnimHook(hook.type, hook.param);
    }
  }
}

inline bool MoveQueue::AdvancePrimary(MoveState& state, const MoveInfoBase* info, float dt,
                                      float speedFactor, float animSpeedCoef,
                                      MoveStepResult& result, bool& passedEnd,
                                      bool useStepBlending) {
  state.finished = false;
  MovePlayback& primary = state.primary;
  if (info == nullptr) {
    state.finished = static_cast<bool>(primary.context);
    return false;
  }
  const float speed = info->GetSpeed(animSpeedCoef);
  // Done within the frame: no phase, no offset and no hooks, and finished is set for the next
  // transition.
  if (speed > kInstantMoveSpeed) {
    primary.time = 0.0f;
    primary.dtime = 0.0f;
    state.finished = true;
    return false;
  }
  float step = speed * dt * speedFactor;
  const float oldTime = primary.time;
  bool ended = false;
  primary.time = StepPhase(oldTime, step, IsLooped(*info), ended);
  primary.dtime = step;
  if (ended) {
    state.finished = true;
    passedEnd = true;
  }
  if (!useStepBlending && info->animation) {
    const Vector3& vector = info->animation->Step();
    result.offsetX -= vector.x * step * state.primaryFactor;
    result.offsetZ -= vector.z * step * state.primaryFactor;
  }
  // Comes last because a hook's callback may switch the move; Advance checks for that on return.
  FireHooks(*info, primary, oldTime, step, result);
  return true;
}

inline void MoveQueue::AdvanceSecondary(MoveState& state, const MoveInfoBase* primary,
                                        const MoveInfoBase* info, float dt, float speedFactor,
                                        float animSpeedCoef, MoveStepResult& result,
                                        bool useStepBlending) {
  MovePlayback& secondary = state.secondary;
  if (info != nullptr) {
    const float speed = info->GetSpeed(animSpeedCoef);
    if (speed > kInstantMoveSpeed) {
      secondary.time = 0.0f;
      secondary.dtime = 0.0f;
    } else {
      float step = speed * dt * speedFactor;
      bool ended = false;
      secondary.time = StepPhase(secondary.time, step, IsLooped(*info), ended);
      secondary.dtime = step;
      if (!useStepBlending && info->animation) {
        const Vector3& vector = info->animation->Step();
        // Weighted by the factor from before this step, the complement of what AdvancePrimary
        // used; updating the blend first would make the shares miss 1.
        result.offsetX -= vector.x * step * (1.0f - state.primaryFactor);
        result.offsetZ -= vector.z * step * (1.0f - state.primaryFactor);
      }
    }
  }
  state.blendProgress += dt * (primary != nullptr ? primary->interpolationSpeed : kNoMoveBlendSpeed);
  if (state.blendProgress > 1.0f) {
    state.blendProgress = 1.0f;
    state.primaryFactor = 1.0f;
  } else {
    state.primaryFactor = MoveEase(state.blendProgress);
  }
}

bool MoveQueue::Advance(MoveState& state, const MovesTypeBase& type, float dt, float speedFactor,
                        MoveStepResult& result, bool& passedEnd, bool useStepBlending, MovesOwner* owner) {
  return Advance(state, type, dt, speedFactor, result, passedEnd, useStepBlending, owner,
                 CurrentAnimSpeedCoef());
}

bool MoveQueue::Advance(MoveState& state, const MovesTypeBase& type, float dt, float speedFactor,
                        MoveStepResult& result, bool& passedEnd, bool useStepBlending,
                        MovesOwner* owner, float animSpeedCoef) {
  bool stepCut = false;
  const bool forced = !path_.Empty() && ChooseTransition(state, type, stepCut);
  // The primary move's record is found once; only a hook that switches
  // the move (or the subclass) makes the step look again.
  const int32_t primaryMove = state.primary.move;
  const int32_t subclass = animSubclass_;
  const MoveInfoBase* primaryInfo = Info(type, primaryMove);
  const bool advanced = AdvancePrimary(state, primaryInfo, dt, speedFactor, animSpeedCoef, result,
                                       passedEnd, useStepBlending);
  if (state.primary.move != primaryMove || animSubclass_ != subclass)
    primaryInfo = Info(type, state.primary.move);
  // Read before AdvanceSecondary can complete the blend, so the finish handling below waits at
  // least until the step after.
  const bool blending = state.primaryFactor < kMoveWeightOne;
  if (blending) {
    AdvanceSecondary(state, primaryInfo, Info(type, state.secondary.move), dt, speedFactor,
                     animSpeedCoef, result, useStepBlending);
  }
  if (useStepBlending) {
    const MoveInfoBase* const info = Info(type, state.primary.move);
    const int32_t extra = !path_.Empty() && info != nullptr && info->CanBlendStep() ? path_[path_.Size() - 1].move : -1;
    const Vector3 r =
        UpdateStepBlend(dt, speedFactor, type, state.primary.move, stepCut, extra, animSpeedCoef);
    result.offsetX = -r.x;
    result.offsetZ = -r.z;
  }
  if (blending) return true;

  state.primaryFactor = 1.0f;
  state.blendProgress = 1.0f;
  // A pending request for this move, or one equivalent to it, is met once the move plays at full
  // weight, so the slot is freed.
  if (type.GetEquivalentMove(state.primary.move) == type.GetEquivalentMove(pendingFinish_.move) &&
      (pendingFinish_.move != -1 || pendingFinish_.context)) {
    pendingFinish_ = MoveRequest();
  }
  if (state.finished) {
    if (!state.primary.context && owner != nullptr) {
      const MoveInfoBase* const info = Info(type, state.primary.move);
      if (info != nullptr) state.primary.context = info->CreateFinishContext();
    }
    if (state.primary.context) {
      // Handed to the caller through the result and taken off the playback, so the next step does
      // not return it again.
      result.finishedContext = std::move(state.primary.context);
      state.primary.context = Ref<ActionContextBase>();
    }
  }
  return advanced || forced;
}

void MoveQueue::AddStepEntry(const MovesTypeBase& type, int32_t move, bool cut,
                             float animSpeedCoef) {
  if (move == -1) return;
  const MoveInfoBase* const info = Info(type, move);
  if (info == nullptr || info->GetSpeed(animSpeedCoef) > kInstantMoveSpeed) return;
  StepBlendEntry entry;
  entry.move = move;
  entry.weight = cut ? 1.0f : 0.0f;
  // A move that stays in place still gets an entry: it adds no motion, but its weight slows the
  // average.
  entry.zeroStep = !info->animation || info->animation->Step().SquaredSize() <= 1e-10f;
  stepBlend_.Add(entry);
}

Vector3 MoveQueue::UpdateStepBlend(float dt, float speedFactor, const MovesTypeBase& type,
                                   int32_t primary, bool cut, int32_t extra, float animSpeedCoef) {
  const auto listed = [this](int32_t move) {
    for (const StepBlendEntry& entry : stepBlend_) {
      if (entry.move == move) return true;
    }
    return false;
  };
  const bool extraListed = listed(extra);
  if (stepBlend_.Empty() || !listed(primary)) AddStepEntry(type, primary, cut, animSpeedCoef);
  if (!extraListed) AddStepEntry(type, extra, false, animSpeedCoef);

  Vector3 sum;
  float weights = 0.0f;
  for (int i = 0; i < stepBlend_.Size(); ++i) {
    StepBlendEntry& entry = stepBlend_[i];
    const MoveInfoBase* const info = Info(type, entry.move);
    if (info == nullptr) continue;
    if (entry.move == primary || entry.move == extra) {
      entry.weight += dt * info->interpolationSpeed;
    } else {
      // Moves no longer wanted fade three times as fast as wanted ones grow: at speed 4 and dt
      // 0.05, 0.6 down against 0.2 up.
      entry.weight -= 3.0f * dt * info->interpolationSpeed;
    }
    entry.weight = std::min(entry.weight, 1.0f);
    if (!(entry.weight > 0.0f)) {
      // The entry moving into this place waits for the next pass.
      stepBlend_.Delete(i);
      continue;
    }
    if (!info->animation) continue;
    // A walk at 2 with weight 0.5 beside a still move of equal weight averages 1. Entries without
    // an animation were skipped above and do not dilute it.
    weights += entry.weight;
    if (!entry.zeroStep)
      sum += info->animation->Step() * (info->GetSpeed(animSpeedCoef) * entry.weight * speedFactor);
  }
  if (weights < 0.00001f) weights = 1.0f;
  const Vector3 target = sum * (1.0f / weights);
  const float limit = 20.0f * dt;
  for (int axis = 0; axis < 3; ++axis) {
    // Each axis may change by 20 per second: with dt 0.05 and a target 3 higher, the velocity
    // rises by 1 in this step.
    stepVelocity_[axis] += std::clamp(target[axis] - stepVelocity_[axis], -limit, limit);
  }
  return stepVelocity_ * dt;
}
