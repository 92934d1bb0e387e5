#pragma once
// The moves still to play towards the move a controller asked for, and the
// step that plays them: transitions when their rules allow, phase advance
// with hooks and sound edges, the blend, and the displacement the
// animations make. One per layer of a character.

#include <cstdint>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "modelanim/moves/action_context.h"
#include "modelanim/moves/move_request.h"
#include "modelanim/moves/move_state.h"
#include "modelanim/moves/moves_type.h"
#include "modelanim/skeletal/animation_blend.h"

class ParamArchive;

struct StepBlendEntry {
  int32_t move = -1;
  float weight = 0.0f;
  // No animation, or one whose step vector is about zero.
  bool zeroStep = true;
};

// What one advance hands back to the owner.
struct MoveStepResult {
  // This step's horizontal displacement, for the owner to add.
  float offsetX = 0.0f;
  float offsetZ = 0.0f;
  bool soundEvent = false;
  // The sound edge that fired is the 1st, 3rd, 5th ... of its move.
  bool evenEdge = false;
  RString soundName;
  // The context of a move that finished.
  Ref<ActionContextBase> finishedContext;
};

// The velocity the playing moves give, with the speed range they allow.
struct MoveVelocity {
  float vx = 0.0f;
  float vz = 0.0f;
  float relMin = 0.0f;
  float relMax = 1000.0f;
};

class MoveQueue {
 public:
  using Path = MovePath;
  // The archive key prefix of the main layer, whose primary playback takes
  // the one context of saves from before each playback kept its own.
  static constexpr const char* kMainLayerPrefix = "move";

  explicit MoveQueue(int32_t defaultUpDegree);

  // Asks for a move; false when it cannot be reached or the primary is
  // terminal. changed tells whether the planned path changed. A queued
  // request the new plan leaves out, and a refused one, is cancelled.
  bool SetTarget(MoveState& state, const MovesTypeBase& type, bool& changed, MoveRequest request);
  // One simulation step of dt seconds, at the difficulty's share of the
  // moves' skill speed read now.
  bool Advance(MoveState& state, const MovesTypeBase& type, float dt, float speedFactor,
               MoveStepResult& result, bool& passedEnd, bool useStepBlending, MovesOwner* owner);
  // The same with that share (CurrentAnimSpeedCoef()) read once by a caller
  // that steps many layers: each step asks it for every move it times.
  bool Advance(MoveState& state, const MovesTypeBase& type, float dt, float speedFactor,
               MoveStepResult& result, bool& passedEnd, bool useStepBlending, MovesOwner* owner,
               float animSpeedCoef);
  void SetPrimaryMove(MoveState& state, const MovesTypeBase& type, MoveRequest request);
  // Both switch at once: the queued requests are cancelled (Reset's
  // pending and waiting ones too).
  void Reset(MoveState& state, const MovesTypeBase& type, MoveRequest request);
  void SwitchMove(MoveState& state, int32_t move, Ref<ActionContextBase> context);
  void SetInitialMove(MoveState& state, MoveRequest request);

  int32_t GetUpDegree(const MoveState& state, const MovesTypeBase& type) const;
  int32_t GetFinalMove(const MoveState& state) const;
  // Empty for -1.
  const char* GetFinalMoveName(const MoveState& state, const MovesTypeBase& type) const;
  int32_t GetLastQueuedMove() const { return path_.Empty() ? -1 : path_[path_.Size() - 1].move; }
  // The context the last queued request had is cancelled.
  void SetLastContext(Ref<ActionContextBase> context);
  int32_t GetActionValue(const MoveState& state) const;
  bool GetActionFlag(const MoveState& state) const;
  bool HasContext(const MoveState& state, int32_t function, bool includeSecondary) const;

  void AddFinishRequest(MoveRequest request);
  void UpdateFinishRequests();
  void NotifyFinishRequest(MovesOwner* owner);
  // Cancels the pending and waiting requests.
  void ClearFinishRequests();
  // Cancels and removes the pending request's context or, without one,
  // the first waiting request that has one.
  void CancelFinishRequest();
  // Drops the pending request alone (its context is released).
  void ClearPendingFinishRequest() { pendingFinish_ = MoveRequest(); }
  void NotifyPrimaryContext(MoveState& state, MovesOwner* owner);
  void SetReportedMove(int32_t move);

  LSError Serialize(MoveState& state, const char* prefix, const MovesTypeBase* type, ParamArchive& archive);

  // The step blend list advanced by dt; the displacement of this step.
  Vector3 UpdateStepBlend(float dt, float speedFactor, const MovesTypeBase& type, int32_t primary,
                          bool cut, int32_t extra, float animSpeedCoef);

  // The pose: the two moves' animations added to the blend lists.
  void AddBlends(const MoveState& state, AnimationBlendLists& lists, const MovesTypeBase& type,
                 float maskWeight, const BlendAnimSelections* mask) const;
  void AddBlendsStartPose(const MoveState& state, AnimationBlendLists& lists, const MovesTypeBase& type) const;
  void PreloadPhases(MoveState& state, const MovesTypeBase& type, float dt) const;
  MoveVelocity GetMoveVelocity(const MoveState& state, const MovesTypeBase& type) const;
  // The same at a share of the skill speed the caller read.
  MoveVelocity GetMoveVelocity(const MoveState& state, const MovesTypeBase& type,
                               float animSpeedCoef) const;
  float GetElapsedSeconds(const MoveState& state, const MovesTypeBase& type) const;
  float GetRemainingSeconds(const MoveState& state, const MovesTypeBase& type) const;

  const Path& GetPath() const { return path_; }
  int32_t AnimSubclass() const { return animSubclass_; }
  void SetAnimSubclass(int32_t subclass) { animSubclass_ = subclass; }
  int32_t DefaultUpDegree() const { return defaultUpDegree_; }
  Time UpDegreeChangeTime() const { return upDegreeChangeTime_; }
  bool CollisionShapeChanged() const { return collisionShapeChanged_; }
  void ClearCollisionShapeChanged() { collisionShapeChanged_ = false; }
  const RString& CollisionShapeName() const { return collisionShapeName_; }
  int32_t ReportedMove() const { return reportedMove_; }
  int32_t LastReportedMove() const { return lastReportedMove_; }
  const MoveRequest& PendingFinishRequest() const { return pendingFinish_; }
  const AutoArray<MoveRequest>& WaitingFinishRequests() const { return waitingFinish_; }
  const AutoArray<StepBlendEntry>& StepBlend() const { return stepBlend_; }
  const Vector3& StepVelocity() const { return stepVelocity_; }

 private:
  const MoveInfoBase* Info(const MovesTypeBase& type, int32_t move) const {
    return type.GetEffectiveInfo(move, animSubclass_);
  }
  using DroppedContexts = std::vector<Ref<ActionContextBase>>;
  bool PlanTarget(MoveState& state, const MovesTypeBase& type, bool& changed, MoveRequest request);
  static void NoteContext(DroppedContexts& noted, const Ref<ActionContextBase>& context);
  void NoteQueuedContexts(DroppedContexts& noted, bool finishRequests) const;
  bool Holds(const MoveState& state, const ActionContextBase* context) const;
  // Each noted context the layer no longer holds hears OnCancel, once the
  // layer is in its new state: a cancel may ask for a move of its own.
  void CancelDropped(DroppedContexts& noted, const MoveState& state);
  // What a cancel asks for drops its requests without a notice, so that
  // cancels cannot call each other without end.
  void NotifyCancel(ActionContextBase& context);
  // Step 1 of an advance; answers whether a cut forces the answer true,
  // and tells the step blending about a cut.
  bool ChooseTransition(MoveState& state, const MovesTypeBase& type, bool& stepCut);
  // The primary's record is the caller's, found once a step.
  bool AdvancePrimary(MoveState& state, const MoveInfoBase* info, float dt, float speedFactor,
                      float animSpeedCoef, MoveStepResult& result, bool& passedEnd,
                      bool useStepBlending);
  void AdvanceSecondary(MoveState& state, const MoveInfoBase* primary, const MoveInfoBase* info,
                        float dt, float speedFactor, float animSpeedCoef, MoveStepResult& result,
                        bool useStepBlending);
  void FireHooks(const MoveInfoBase& info, MovePlayback& primary, float oldTime, float step,
                 MoveStepResult& result) const;
  void AddStepEntry(const MovesTypeBase& type, int32_t move, bool cut, float animSpeedCoef);
  LSError SerializePlayback(MovePlayback& playback, const RString& key, const MovesTypeBase* type,
                            ParamArchive& archive, bool legacyContext);

  int32_t defaultUpDegree_;
  int32_t animSubclass_ = -1;
  bool cancelling_ = false;
  Time upDegreeChangeTime_;
  bool collisionShapeChanged_ = false;
  RString collisionShapeName_;
  int32_t reportedMove_ = -1;
  int32_t lastReportedMove_ = -1;
  MoveRequest pendingFinish_;
  AutoArray<MoveRequest> waitingFinish_;
  AutoArray<StepBlendEntry> stepBlend_;
  Vector3 stepVelocity_;
  // Last: its inline requests would part the fields every step reads.
  Path path_;
};
