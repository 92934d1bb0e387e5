#pragma once
// The sea gull: a small bird that flies by six controls modelled on a
// rotor craft (engine speed, lift, pitch and roll, wing dive and thrust)
// and follows the wanted values it is given. On a camera holder, so that a
// camera command steers it. SeaGullAuto, what the type creates, sets the
// wanted values from its autopilot, its state machines and the camera
// commands, and carries the bird over the network.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/time.h"
#include "entities/camera_holder.h"
#include "modelanim/moves/move_queue.h"
#include "modelanim/moves/move_state.h"
#include "vehicles/aircraft/sea_gull_visual_state.h"
#include "objects/sound_scene.h"
#include "vehicles/aircraft/sea_gull_type.h"

class FSMActionFactory;
class InputInterface;
class FSMConditionFactory;

// The functions the bird's state machines call, before the entity's own;
// the second action table names the same actions doing nothing.
const FSMConditionFactory& SeaGullFSMConditions();
const FSMActionFactory& SeaGullFSMActionsIn();
const FSMActionFactory& SeaGullFSMActionsOut();

class SeaGull : public CameraHolder {
 public:
  const char* GetControllerClassName() const override { return "Aircraft"; }
  static constexpr float kPeriod = 1.0f / 15.0f;
  static constexpr float kGravity = 9.8066f;
  // Bits of moveFlags.
  static constexpr int32_t kNoBackwards = 1;
  static constexpr int32_t kHoverAtTarget = 2;
  static constexpr int32_t kBrake = 4;
  static constexpr int32_t kLand = 8;

  explicit SeaGull(SeaGullType* type);
  ~SeaGull() override;

  size_t MemorySize() const override { return sizeof(SeaGull); }
  const SeaGullType& Type() const;
  const char* GetCategoryName() const override { return "Aircraft"; }

  // The wings' lift in model axes for a model speed, a main rotor and a
  // wing dive.
  static Vector3 Lift(const Vector3& modelSpeed, float mainRotor, float wingDive);
  // The type's air friction for a model speed, per model axis.
  Vector3 AirFriction(const Vector3& modelSpeed) const;
  // Ready to climb: wings and dive level, no thrust, full lift wanted.
  void ResetControls();
  // Whether an ambient-life area drives the bird.
  bool InAmbientArea() const { return Ambient() != nullptr; }

  // The flight step.
  void Simulate(float deltaT, int32_t importance) override;
  // The air friction the last step applied, in world axes.
  const Vector3& LastFriction() const { return lastFriction_; }
  // Each frame: the wings' beat while it plays (hushed while silenced),
  // and from time to time the owner's bird calls, which a bird of no area
  // tells the other machines. A destroyed bird of an area is quiet.
  void Sound(bool silent, float deltaT) override;
  // Both sounds stop.
  void StopSounds();
  // The wings' keyframes blended at the beat's phase: the flying frames
  // (times 0 ... 1) in flight, the folded ones (1 ... 2) at rest; then the
  // entity's own animation.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  bool WingsHeard() const { return flyWave_ != nullptr; }

  // The wanted controls (the network's position items).
  float rpmWanted = 1.0f;
  float mainRotorWanted = 1.5f;
  float cyclicForwardWanted = 0.0f;
  float cyclicAsideWanted = 0.0f;
  float wingDiveWanted = 0.0f;
  float thrustWanted = 0.0f;
  // The controls as they follow: 0 ... 1, 0 ... 2, -1 ... 1, -1 ... 1.
  float rpm = 1.0f;
  float mainRotor = 1.5f;
  float wingDive = 0.0f;
  float thrust = 0.0f;
  // 0 ... 1, with the rate it beats at; 1 in restPose folds the wings.
  float wingPhase = 0.0f;
  float wingRate = 0.5f;
  float restPose = 0.0f;
  bool landed = false;
  Time nextSingTime;
  int32_t moveFlags = 0;
  float brakeFactor = 0.0f;

 protected:
  // The frame the step moves to: upright where it stands once landed,
  // else advanced by its motion.
  Matrix4 PredictFrame(float deltaT) const;

 private:
  Vector3 lastFriction_{0.0f, 0.0f, 0.0f};
  std::unique_ptr<PlayingSound> flyWave_;
  std::unique_ptr<PlayingSound> singWave_;
};

class SeaGullAuto : public SeaGull {
 public:
  enum State : int32_t { kApproach = 0, kStraight = 1, kHover = 2, kLanded = 3 };
  // The player id of a bird that belongs to no player.
  static constexpr int32_t kNoPlayer = 1;
  // The longest "wait" or "setTimer" a state machine may ask for.
  static constexpr float kLongestWait = 3600.0f;

  explicit SeaGullAuto(SeaGullType* type);

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::SeaGullAuto || SeaGull::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(SeaGullAuto); }
  // The autopilot's wanted values, then the flight model; a distant bird
  // (importance 2 or more) moves along the terrain without it.
  void Simulate(float deltaT, int32_t importance) override;
  // The decision step: on to the move target once the wait is over, else
  // hold where it is.
  void Think();
  // The wanted heading, height and speed towards the target, and the
  // autopilot's state by its distance.
  void FlyTo(const Vector3& target);
  // Folded on the ground; airborne at the height above it.
  void Land();
  void TakeOff(float height);
  // "landed" and "airborne", then the camera holder's commands.
  bool Command(const char* text) override;

  // --- the state machines' functions (sea_gull_auto.cpp) ---
  // A random move target within the reach around the bird at a random
  // height (on the ground when landing); parameters reach, lowest, usual
  // and highest height override the type's.
  void RandomMove(std::span<const float> parameters, bool landing);
  // The named action with its parameters; false for a name the bird does
  // not define.
  bool RunAction(const char* name, std::span<const float> parameters);
  // The named condition; none for a name the bird does not define.
  std::optional<bool> TestCondition(const char* name);
  const Vector3& MoveTarget() const { return setPars_.target.position; }
  void SetMoveTarget(const Vector3& target) { SetCameraTargetPosition(target); }

  // --- an ambient-life area's bird (sea_gull_area.cpp) ---
  // An area taking the bird starts it there (a restored save keeps it
  // where it was); none lets it go.
  void SetAmbient(AmbientController* area) override;
  LSError Serialize(ParamArchive& archive) override;
  // Lifted to a random height of the type's and flying, destroyed as a
  // man is, toward a point within its reach that lies nearer the centre
  // (the fifth drawn in any case).
  void StartInArea(AmbientController& area, const Vector3& centre);
  // Away from the camera as far as the area wants it gone: a new move
  // target it flies to; false when the area lets it stay (or there is no
  // camera, as on a server).
  bool FleeCamera();

  // --- a player's steering (sea_gull_manual.cpp) ---
  // Once per input frame of the player whose camera body the bird is: the
  // turn, the forward and sideways speed and the climb from his flying
  // keys, the look from his aim and look keys (only while he has the
  // bird's control), a call on "Fire", and landing or taking off by the
  // height he wants. A frame seen before changes nothing.
  void ManualPilot(InputInterface& input, int32_t inputFrame, bool hasControl, float deltaT);
  // The look: the aim inputs (each within -2 ... 2) turn it, the held look
  // keys and the direction offset add to it, within its limits; the drawn
  // look follows at most 2 rad/s. A destroyed bird looks straight ahead.
  void UpdateLook(InputInterface& input, float deltaT, float right, float up, float directionOffset);
  // Where a steered bird looks, in world axes, and that as an orientation
  // with the world's up.
  Vector3 LookDirection() const;
  Matrix3 LookOrientation() const;
  float LookPitch() const { return lookPitch_; }
  float LookYaw() const { return lookYaw_; }

  // --- its skeletal moves (sea_gull_moves.cpp) ---
  // With the type's moves: a bird playing no move takes the one the first
  // map of up degree 0 gives the action "default" (none when no map does),
  // then the moves play on for the step.
  void StepMoves(float deltaT);
  // The move that the playing move's action map (or, without one, the
  // moves' map of no actions) gives the action index is played from its
  // start; nothing for no such move or without moves.
  void SwitchAction(int32_t action);
  // With the type's moves, the level's bones as the playing moves pose
  // them; else the entity's own.
  bool AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const override;
  // The moves of the step's state.
  const MoveState& Moves() const;

  // --- the voice system's listener (sea_gull_voice.cpp) ---
  // A steered bird listens where the camera is, moving at its speed; the
  // voice of the player a bird belongs to is heard at full.
  void UpdateVoice() const;

  // --- messages (sea_gull_messages.cpp) ---
  // The server flies its birds: a client's update of one is refused (and
  // counted by the server).
  bool AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) override;
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  // Model axes.
  Vector3 pilotSpeed{0.0f, 0.0f, 0.0f};
  float pilotHeading = 0.0f;
  // Above the terrain.
  float pilotHeight = 0.0f;
  int32_t state = kApproach;
  Time nextThinkTime{0};
  Time waitUntil;
  Time timerUntil{0};
  int32_t playerId = kNoPlayer;

 private:
  // The wanted controls that fly the autopilot's wishes.
  void Pilot(float deltaT);
  void FlyKinematic(float deltaT);
  void AvoidTerrainAhead(float heightBonus);
  // now + p0, + r (p1 - p0) with two parameters; each within 0 ... 3600 s.
  Time WaitEnd(std::span<const float> parameters) const;
  // The ground's or the sea's height: what the bird's heights are above.
  float SurfaceAt(float x, float z) const;
  // The same, for the targets of moves.
  float SurfaceAboveWaterAt(float x, float z) const;

  // The moves still to play; what plays is in the bird's states.
  MoveQueue movesLayer_{0};
  // A player's steering: the look he turns (wanted and drawn), whether he
  // was turning, climbing or descending in the last frame, and that frame.
  float lookPitchWanted_ = 0.0f;
  float lookYawWanted_ = 0.0f;
  float lookPitch_ = 0.0f;
  float lookYaw_ = 0.0f;
  bool restoring_ = false;
  bool turning_ = false;
  bool climbing_ = false;
  bool descending_ = false;
  int32_t lastInputFrame_ = -1;
};
