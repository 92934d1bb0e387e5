#pragma once
// The character of every player: a human character on the animation graph
// with its player's input controller, its own look-at and weapons
// commands, the script handlers of its class ("CommandHandler",
// "CameraHandler"), and the agent state recorded at its last full step.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/time.h"
#include "entities/prediction_history.h"
#include "game/characters/human/human_commands.h"
#include "game/characters/human/human_temp.h"
#include "game/characters/player/vorn_player_commands.h"
#include "game/characters/player/vorn_player_camera_profile.h"
#include "game/characters/player/vorn_player_camera_stack.h"
#include "game/characters/player/vorn_player_input_controller.h"
#include "game/characters/player/vorn_player_item_accessor.h"

namespace zrn {
class Class;
}  // namespace zrn

class NetworkMessage;
class NetworkMessageContext;
class NetworkMessageFormat;

class VornPlayer;

// The script methods a player character calls; the script host installs
// its answer, running them under its instruction limits. The stand-in
// calls nothing.
class VornPlayerScriptCalls {
 public:
  virtual ~VornPlayerScriptCalls() = default;
  // "CommandHandler"(dt, main command type, whether it finished).
  virtual void CallCommandHandler(VornPlayer& player, int32_t handler, float dt, int32_t commandType,
                                  bool finished) {}
  // "CameraHandler"(dt, the world's camera type, the camera result): the
  // id of the camera the script wants; none when nothing answers.
  virtual std::optional<int32_t> CallCameraHandler(VornPlayer& player, int32_t handler, float dt) {
    return std::nullopt;
  }
};

// What the script host keeps with a player character for its calls; it
// goes with the character.
class VornPlayerScriptState {
 public:
  virtual ~VornPlayerScriptState() = default;
};

VornPlayerScriptCalls& CurrentVornPlayerScriptCalls();
// Null goes back to the stand-in.
void InstallVornPlayerScriptCalls(VornPlayerScriptCalls* calls);

// How long the default action is held before it becomes a continuous use,
// until the input system's options give it.
inline constexpr int32_t kDefaultUseHoldMs = 500;

// The input options the player's step reads; the stand-in answers the
// defaults.
class VornPlayerInputOptions {
 public:
  virtual ~VornPlayerInputOptions() = default;
  virtual int32_t UseHoldMs() const { return kDefaultUseHoldMs; }
};

VornPlayerInputOptions& CurrentVornPlayerInputOptions();
// Null goes back to the stand-in.
void InstallVornPlayerInputOptions(VornPlayerInputOptions* options);

class VornPlayer : public HumanTemp {
 public:
  // A player is stepped at 60 Hz, every period alike.
  static constexpr float kStepPeriod = 0.016666668f;
  static constexpr int32_t kNoHandler = -1;
  static constexpr size_t kRecordedStateBytes = 2048;

  // The handlers are looked up in the script class and its bases; without
  // a class the character has none.
  VornPlayer(HumanType& type, bool fullCreate, const CreationRecord& record, const zrn::Class* scriptClass);
  ~VornPlayer() override;

  size_t MemorySize() const override { return sizeof(VornPlayer); }
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::VornPlayer || HumanTemp::IsKindOf(kind);
  }

  // The world steps a player character through its own step, never its
  // simulation slots; its controller is kinematic, so the input replay
  // sends its backtracking state.
  bool IsPlayerCharacter() const override { return true; }
  void SimulatePlayerCharacter(float deltaT, bool full) override { Step(deltaT, full); }
  bool HasActivePhysics() const override { return false; }

  // A full step (input, commands, scripts, record) or an animation-only
  // one, which the next full step undoes by replaying the record.
  void Step(float deltaT, bool full);
  void StepFrame(float deltaT);
  // A placement from outside the step also drops the record, which would
  // otherwise put the character back where its last full step left it.
  void SetTransform(const Matrix4& transform) override;
  void Move(const Matrix4& transform) override;

  VornPlayerInputController& InputController() { return input_; }
  const VornPlayerInputController& InputController() const { return input_; }
  // Null for a character without an agent.
  const VornPlayerHumanCommandLookAt* LookAtCommand() const { return lookAt_.get(); }
  VornPlayerHumanCommandLookAt* LookAtCommand() { return lookAt_.get(); }
  VornPlayerHumanCommandWeapons* WeaponsCommand() { return weapons_.get(); }
  const VornPlayerHumanCommandWeapons* WeaponsCommand() const { return weapons_.get(); }

  // The graph's "Injured" and "Exhaustion" float variables;
  // gamelib::kAnimPhysNoVariable where the graph has none.
  uint16_t InjuredVariable() const { return injuredVariable_; }
  uint16_t ExhaustionVariable() const { return exhaustionVariable_; }
  int32_t CameraHandler() const { return cameraHandler_; }
  int32_t CommandHandler() const { return commandHandler_; }

  uint32_t RecordedStateLength() const { return recordedLength_; }
  bool LastStepWasFull() const { return replaySuppressed_; }
  bool HandsChangedThisStep() const { return handsChangedThisStep_; }
  VornPlayer* Shadow() const { return shadow_.Get(); }
  // Links a player that mirrors this one's agent state after each full
  // step, 1 m further along z, for debugging; a player newly linked takes
  // no input from then on. Null unlinks; this player itself, or one that
  // mirrors it, is refused.
  void SetShadow(VornPlayer* other);

  // --- use input, hands and camera (vorn_player_use.cpp) ---
  enum UseState : int32_t { kUseIdle = 0, kUsePressed = 4, kUseSingleDone = 5, kUseHoldStarted = 6 };
  // The default action of the player's input: a press released before the
  // hold time is a single use, one held that long starts a continuous use
  // that its release cancels. True while the hook used the input.
  bool ProcessUseInput();
  bool ProcessMeleeInput() override { return ProcessUseInput(); }
  int32_t UseStateValue() const { return useState_; }
  VornPlayerItemAccessor& ItemAccessor() { return *itemAccessor_; }
  const VornPlayerItemAccessor& ItemAccessor() const { return *itemAccessor_; }
  bool ForcedCameraRefresh() const { return forcedCameraRefresh_; }
  // A take into the hands, and a new item on its way into them, mark the
  // item accessor changed.
  bool AddEntityInHands(EntityAI* entity) override;
  void SetItemToHands(EntityAI* item) override;
  // The current camera's base angles (radians); false without a camera.
  virtual bool CurrentCameraAngles(float& pitch, float& yaw) const;

  // --- network (vorn_player_network.cpp) ---
  // Create 225, update 226, position 227, backtracking 228; the damage
  // class as any AI entity's.
  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  // Position and backtracking are the player's own; the create and update
  // messages are the person's.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // The server owns every player character; a client's copy takes only a
  // finite position inside the world.
  bool AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) override;
  // The client's states of this character by input step; null until the
  // first backtracking state arrives.
  const PredictionHistory* History() const { return history_.get(); }

 protected:
  // The use of the item in the hands by kind (single, continuous start,
  // continuous cancel with the seconds held).
  virtual void DispatchUse(int32_t kind, float seconds);
  const HumanItemBehaviourEntry* TakeChangedItemBehaviour() override;
  // Where the weapon command last aimed the weapon.
  bool OwnGunAim(float& pitch, float& yaw) const override;

 private:
  void CreateOwnCommands();
  // The handlers of the script class and its bases.
  void ResolveHandlers(const zrn::Class& scriptClass);
  void BindGraphVariables();
  void ReplayRecordedState();
  void RecordState();
  void StepCamera(float deltaT);
  void StepShadow();

  VornPlayerInputController input_;
  std::unique_ptr<VornPlayerItemAccessor> itemAccessor_;
  std::unique_ptr<VornPlayerHumanCommandLookAt> lookAt_;
  std::unique_ptr<VornPlayerHumanCommandWeapons> weapons_;
  uint16_t injuredVariable_;
  uint16_t exhaustionVariable_;
  int32_t cameraHandler_ = kNoHandler;
  int32_t commandHandler_ = kNoHandler;
  std::array<uint8_t, kRecordedStateBytes> recordedState_{};
  uint32_t recordedLength_ = 0;
  // Set by every full step, cleared by every animation-only one.
  bool replaySuppressed_ = false;
  bool handsChangedThisStep_ = false;
  bool recordFailureSaid_ = false;
  // A character the script factory made learns its class after it is
  // built: its handlers are looked up at its first full step.
  bool handlersResolved_ = false;
  bool cameraHandlerMissingSaid_ = false;
  std::string scriptClassName_;
  Ref<VornPlayer> shadow_;
  int32_t useState_ = kUseIdle;
  Time usePressed_;
  bool useHeldBefore_ = false;
  // The history's view of this character.
  class HistoryOwner final : public PredictionOwner {
   public:
    explicit HistoryOwner(const VornPlayer& player) : player_(player) {}
    std::optional<BodyState> ActiveBodyState() const override { return std::nullopt; }
    Matrix3 VisualOrientation() const override;
    Vector3 VisualPosition() const override;

   private:
    const VornPlayer& player_;
  };
  HistoryOwner historyOwner_{*this};
  std::unique_ptr<PredictionHistory> history_;
  bool forcedCameraRefresh_ = false;

  // --- camera stack (vorn_player_camera_step.cpp) ---
 public:
  // A camera of the id from the installed camera factory, blending in
  // over the current one; an id that makes no camera pushes nothing and
  // the current camera stays.
  bool PushCamera(int32_t id, float blendTime);
  // The stack's cameras into the player's camera result; without a camera
  // the result takes the character's own camera transform.
  void UpdateCameraStack(float dt);
  void ClearCameras() { cameraStack_.Clear(); }
  // Null when no camera is active.
  VornPlayerCamera* GetCurrentCamera() const { return cameraStack_.Current(); }
  const VornPlayerCameraStack& CameraStack() const { return cameraStack_; }
  const VornPlayerCamera::SCameraResult& CameraResult() const { return cameraResult_; }
  // The camera step: the camera "CameraHandler" asks for (pushed when
  // forced, when none is active or when it is another one: blending in
  // over 0.3 s, at once when none was active), the stack into the
  // result, and a camera behind its pivot pulled in front of what lies
  // between. Nothing without a main command or an answer.
  void UpdateCamera(float dt, bool force);
  // What the native cameras read of this character.
  const VornPlayerCameraSubject& CameraSubject() const { return cameraSubject_; }
  // The script host's state of this character; null until it keeps one.
  std::unique_ptr<VornPlayerScriptState>& ScriptState() { return scriptState_; }

  static constexpr float kCameraBlendSeconds = 0.3f;
  static constexpr float kCameraPullInRadius = 0.2f;

 private:
  // The camera behind its pivot comes in front of the first object
  // between the pivot and it.
  void PullCameraIn();
  class CameraSubjectOf final : public VornPlayerCameraSubject {
   public:
    explicit CameraSubjectOf(const VornPlayer& player) : player_(player) {}
    float AimPitchChange() const override { return player_.input_.GetAimChange().pitch; }
    float AimYawChange() const override { return player_.input_.GetAimChange().yaw; }
    bool FreeLook() const override { return player_.input_.CameraIsFreeLook(); }
    Matrix4 BoneTransform(int32_t bone) const override;

   private:
    const VornPlayer& player_;
  };
  CameraSubjectOf cameraSubject_{*this};
  std::unique_ptr<VornPlayerScriptState> scriptState_;
  // Declared last: the cameras go before the rest of the character they
  // may read.
  VornPlayerCamera::SCameraResult cameraResult_;
  VornPlayerCameraStack cameraStack_;
};

// The entity when it is a player character, else null (also for null).
VornPlayer* CastToVornPlayer(Entity* entity);
const VornPlayer* CastToVornPlayer(const Entity* entity);

// A player character of the type: for a type whose simulation is
// "humantemp" or "vornplayer", else a plain soldier.
zrn::Instance* ConstructVornPlayerInPlace(void* memory, const EntityType* type, bool fullCreate,
                                          const CreationRecord& record);
inline constexpr size_t kVornPlayerNativeSize = sizeof(VornPlayer);
