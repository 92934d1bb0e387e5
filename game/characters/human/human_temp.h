#pragma once
// The human character whose body the animation graph drives instead of the
// older moves: it owns an animation-physics agent (graph instance,
// character controller, commands), takes the agent's root transform as its
// own each step, and answers the model's skeleton and bone queries from the
// graph's pose. Its owner steps it through StepCommands; the entity's own
// simulation slots do nothing.

#include <cstdint>
#include <memory>

#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "core/math/vector3.h"
#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/human/human_item_accessor.h"
#include "game/characters/human/human_temp_parts.h"
#include "game/characters/human/human_type.h"
#include "game/characters/soldier/soldier.h"

namespace zrn {
class CInputStream;
class COutputStream;
class Instance;
}  // namespace zrn

// What the character reads of its controlling player's input; the player
// character sets its own. The heading is the turn the player's input has
// gathered, radians about the vertical axis.
class HumanCommandAction;
class HumanCommandActionCallback;

class HumanInputHeading {
 public:
  virtual float AccumulatedHeading() const = 0;

 protected:
  ~HumanInputHeading() = default;
};

class HumanTemp : public Soldier {
 public:
  // The script record "HumanMovementState".
  struct SMovementState {
    static constexpr int32_t kNoCommand = 255;
    int32_t m_CommandTypeId = kNoCommand;
    int32_t m_iStanceIdx = 0;
    int32_t m_iMovement = 0;
  };

  static constexpr int32_t kControllerLayerMask = 16;
  static constexpr float kInstanceBlendSeconds = 0.3f;
  // Every part of the agent's state: graph, placement, main command, list.
  static constexpr uint8_t kAnimStateMask = 15;
  // The step flag of a command that turned the character itself.
  static constexpr uint32_t kStepKeepsGraphRotation = 2;

  // Without a graph to make an agent from, the character keeps none and
  // poses nothing (said once per type).
  HumanTemp(HumanType& type, bool fullCreate, const CreationRecord& record);
  ~HumanTemp() override;

  size_t MemorySize() const override { return sizeof(HumanTemp); }
  const HumanType& HumanKind() const { return *humanType_; }
  // Null only for a type whose graph did not load.
  gamelib::AnimPhysAgent* Agent() const { return agent_.get(); }
  const HumanBoneAttachments& BoneAttachments() const { return attachments_; }

  // The controller over the geometry level's box (floor 0.4 above the
  // feet, at least 0.4 high), with the shape's mass, on layer 16. False
  // without an agent, a geometry level or a world that makes one.
  bool CreateCharacterController();
  bool CreateCharacterController(zrn::PhysicsWorld& world, const ObjectLandscape* land);

  // The graph bone attached to the model bone writes its transform into
  // out; nothing happens for a bone without an attachment.
  void GetBoneTransform(int32_t level, Matrix4& out, int32_t modelBone) const;
  // The same starting from the identity.
  Matrix4 GetBoneTransform(int32_t level, int32_t bone) const override;
  // The level's skinning matrices from the physics skeleton when the body
  // has one, else from the graph's pose by bone name.
  bool AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const override;
  // A graph bone of the current pose: relative to its parent, in the
  // model, or in the world. False, out untouched, without an agent or for
  // a bone the mesh lacks.
  enum class BoneSpace { kLocal, kModel, kWorld };
  bool GetGraphBoneTransform(int32_t graphBone, BoneSpace space, Matrix4& out) const;

  // The weapon's aim when the character aims one, else the look turned
  // into the world; false, out untouched, for a dead character.
  bool GetAimDirection(Vector3& out) const;

  // The owner steps the character; these stay empty.
  void Simulate(float deltaT, int32_t precision) override {}
  void SimulateAI(float deltaT, int32_t precision) override {}

  // The agent's whole state; false without an agent or on a write failure.
  virtual bool WriteAnimState(zrn::COutputStream& stream) const;
  // A stream the agent cannot read leaves the character where it was.
  virtual bool ReadAnimState(zrn::CInputStream& stream, const void* creatorData);

  // The frame's animation step: on a full step the soldier's and person's
  // steps and a changed item's anim set, then the agent (which does not
  // move the entity itself), the player's heading unless a command turned
  // the character, and the resolved transform. The agent's step flags.
  uint32_t StepCommands(float deltaT, bool full);
  // The character's transform, and the camera's reference points two up
  // and two behind it.
  void ApplyAgentTransform(const Matrix4& transform);

  const HumanInputHeading* inputController = nullptr;

  // --- placement from outside the step (human_temp_placement.cpp) ---
  // Creation, a load or a script's position command place the agent too,
  // so that the next step goes on from there.
  void SetTransform(const Matrix4& transform) override;
  void Move(const Matrix4& transform) override;

  // --- commands the character starts (human_temp_commands.cpp) ---
  // What the commands ask of the item in the hands; null: no limits.
  HumanItemAccessor* itemAccessor = nullptr;
  // While the agent steps the commands (and calls the scripts of their
  // callbacks), the commands are not started, replaced or deleted: each
  // operation below then refuses (said once per character) and answers
  // false.
  bool CommandsStepping() const { return commandsStepping_; }
  // The command becomes the agent's main command, which the character owns
  // from then on; the replaced one is deleted (its finish reported). False,
  // and the command dropped, without an agent.
  bool StartMainCommand(std::unique_ptr<gamelib::AnimPhysCommand> command);
  // Null without an agent or before the first main command.
  gamelib::AnimPhysCommand* MainCommand() const;
  // Beside the main command; the agent deletes it when it leaves its list.
  // False (the command deleted) without an agent or on a full list.
  bool AddCommandModifier(std::unique_ptr<gamelib::AnimPhysCommand> command);
  // Off the agent's list and deleted.
  void DeleteCommandModifier(gamelib::AnimPhysCommand* command);
  // A full-body action as the main command, linked with its callback; it
  // first takes a stance of the mask (bit 0 erect, 1 crouched, 2 prone).
  // False without an agent.
  bool StartFullBodyAction(int32_t actionId, Ref<HumanCommandActionCallback> callback, uint32_t stanceMask);
  // An upper-body action beside the main command; a running one is
  // canceled and deleted first. False without an agent or on a full list.
  bool StartActionModifier(int32_t actionId, Ref<HumanCommandActionCallback> callback);
  // The first listed action modifier, null without one.
  HumanCommandAction* ActionModifier() const;
  // The script record of the main command ("GetMovementState"): a move's
  // stance and movement, an action's graph stance; else no command and
  // the other members as they were.
  void GetMovementState(SMovementState& state) const;

 protected:
  // The item behaviour a changed item in the hands picked since the last
  // full step, null when nothing changed; the player's item accessor
  // answers it.
  virtual const HumanItemBehaviourEntry* TakeChangedItemBehaviour() { return nullptr; }
  // The gun pitch and yaw (radians, relative to the body) the character's
  // own aim holds, a player's where its weapon command aims; false when it
  // holds none and the gun keeps its wanted angles.
  virtual bool OwnGunAim(float& pitch, float& yaw) const { return false; }

 private:
  // Shots leave along the older layer's gun angles, which the graph never
  // turns: the character's own aim becomes them, except while a script's
  // forced fire holds its own aim, and the gun turns toward them.
  void StepGunAim(float deltaT);
  void BuildBoneAttachments();

  const HumanType* humanType_;
  std::unique_ptr<gamelib::AnimPhysAgent> agent_;
  HumanBoneAttachments attachments_;
  // The character's own commands leave the agent before the agent goes.
  void ReleaseCommands();
  // The main command the character started; goes before the agent.
  std::unique_ptr<gamelib::AnimPhysCommand> ownedMainCommand_;
  class CommandsSteppingScope {
   public:
    explicit CommandsSteppingScope(HumanTemp& owner) : owner_(owner) { owner_.commandsStepping_ = true; }
    ~CommandsSteppingScope() { owner_.commandsStepping_ = false; }
    CommandsSteppingScope(const CommandsSteppingScope&) = delete;
    CommandsSteppingScope& operator=(const CommandsSteppingScope&) = delete;

   private:
    HumanTemp& owner_;
  };
  // True (said) when the commands step now.
  bool RefuseWhileStepping();
  bool commandsStepping_ = false;
  bool steppingRefusalSaid_ = false;
  // Gives a local character stepped in a world with physics its
  // controller, once.
  void EnsureCharacterController();
  bool controllerTried_ = false;
};

// A character on the animation graph of the type; a type that is no human
// type gets an empty one (with a line), which poses nothing.
zrn::Instance* ConstructHumanTempInPlace(void* memory, const EntityType* type, bool fullCreate,
                                         const CreationRecord& record);
