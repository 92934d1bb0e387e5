#pragma once
// The entity base of everything with inventory, brains or script state:
// EntityAI with its script event handlers and user actions, EntityAIFull,
// and ScriptedEntity, the entity the newer script language creates and
// drives. The inventory, the brains and the AI itself come with the layers
// above; until then these keep Entity's formats and do nothing more.

#include <array>
#include <cstdint>
#include <memory>

#include "entities/character_record.h"
#include "entities/economy_link.h"
#include "entities/entity.h"
#include "entities/entity_events.h"
#include "entities/inventory_location.h"
#include "exprscript/game_instruction.h"
#include "exprscript/game_value.h"
#include "src/physics/ragdoll_pose_source.h"

class EntityAIType;
class SerializeClass;

// One user action of the entity's action menu.
struct UserActionDescription {
  int32_t id = 0;
  RString text;
  RString script;
  GameValue param;
  float priority = 0.0f;
  bool showWindow = true;
  bool hideOnUse = false;
  int32_t shortcut = -1;
  float radius = 2.0f;
  RString condition;
  // The condition as the global interpreter compiled it; never stored.
  GameInstructionList compiledCondition;

  // "id" and "param" are required; a load compiles the condition.
  LSError Serialize(ParamArchive& archive);
  // Compiles the condition in the World's mission namespace.
  void CompileCondition();
};

class EntityAI : public Entity, public zrn::RagdollPoseSource {
 public:
  EntityAI(LODShape* shape, EntityAIType* type, const CreationRecord& record);
  // Wakes the physics body and gives it the velocity direction x speed;
  // nothing without a body.
  void SetPhysicsVelocity(const Vector3& direction, float speed);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::EntityAI || Entity::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(EntityAI); }
  bool IsEntityAI() const override { return true; }
  // The type the entity was made of; null only for an entity made without.
  EntityAIType* GetAIType() const { return aiType_; }

  // --- where the entity itself is ---
  const InventoryLocation& CurrentLocation() const { return currentLocation_; }
  const InventoryLocation& PreviousLocation() const { return previousLocation_; }
  const InventoryLocation& NetworkLocation() const { return networkLocation_; }
  // The current location becomes the previous one.
  virtual void SetCurrentInventoryLocation(const InventoryLocation& location);
  // The item entered or left a cargo of the parent (null: no parent given).
  virtual void OnEnteredCargo(EntityAI* parent) {}
  virtual void OnLeftCargo(EntityAI* parent) {}

  void SetVarName(const RString& name) override { varNameAI_ = name; }
  const RString& VarNameAI() const { return varNameAI_; }
  bool AllowDamage() const { return allowDamage_; }
  bool AllowsDamage() const override { return allowDamage_; }
  void SetAllowDamage(bool allow) { allowDamage_ = allow; }
  // The id text of the last entity that hit this one.
  const RString& LastAttackerId() const { return lastAttackerId_; }

  // --- event handlers ---
  EventHandlerList& Handlers(int32_t event) { return handlers_[event]; }
  const EventHandlerList& Handlers(int32_t event) const { return handlers_[event]; }
  // The handler's id; -1 for an event not in the table or a full list.
  int32_t AddEventHandler(int32_t event, const RString& text);
  void RemoveEventHandler(int32_t event, int32_t id);
  void ClearEventHandlers(int32_t event);
  virtual bool HasEventHandler(int32_t event) const { return false; }
  virtual void RaiseEvent(int32_t event) {}
  // What a ragdoll made for the entity reads of it: the named bones'
  // current and previous transforms (false, nothing written, without a
  // model, skeleton or type) and a bone's index (-1 without one).
  bool GetRagdollPose(AutoArray<Matrix4>& current, AutoArray<Matrix4>& previous,
                      const AutoArray<RString>& bones) const {
    return GetRagdollBoneTransforms(current, previous, bones);
  }
  int32_t FindSkeletonBone(const char* name) const override { return GetBoneIndex(name); }
  // The ragdoll's view of the pose: for every bone the definition names,
  // the definition's rest frame and that frame as the entity animates it;
  // other bones keep the identity.
  bool GetRagdollPose(std::vector<Matrix4>& current, std::vector<Matrix4>& rest,
                      const zrn::RagdollDef& definition) override;
  // A person keeps the bone matrices of its ragdoll; the entity has none.
  void SetRagdollBoneMatrix(const Matrix4& /*matrix*/, int32_t /*skeletonBone*/) override {}
  void Move(const Matrix4& transform) override { Entity::Move(transform); }
  // A user animation source reached its wanted phase: the script event
  // "UserAnimDone" with the source's name and the phase.
  virtual void OnUserAnimDone(const RString& source, float phase);

  // --- user actions ---
  // The new action's id; -1 (one line) when the entity has the most.
  int32_t AddUserAction(const RString& text, const RString& script, const GameValue& arguments, float priority,
                        bool showWindow, bool hideOnUse, int32_t shortcut, const RString& condition);
  void RemoveUserAction(int32_t id);
  void SetUserActionText(int32_t id, const RString& text);
  int32_t NextUserActionId() const { return nextUserActionId_; }
  int32_t UserActionCount() const { return userActions_.Size(); }
  const UserActionDescription& UserAction(int32_t index) const { return userActions_[index]; }

  // The entity's state, then "nextUserActionId", "UserActions" and the 56
  // "EventHandlers%s" classes (all written, each required on load).
  LSError Serialize(ParamArchive& archive) override;
  bool FinishLoadWithoutArchive() override { return false; }

  // --- the economy's record ---
  // Null until the economy links the entity.
  EconomyLink* EconomyLinkIfAny() const { return economyLink_.get(); }
  EconomyLink& EnsureEconomyLink();

  // What the layers above fill; nothing here.
  virtual void Reset();
  virtual void Blind(float amount) {}
  // The "Hit" handlers with [entity, shooter, damage] (entity_ai_events.cpp).
  void OnHit(Object* shooter, float damage, ObjectType* ammo, bool wasDestroyed) override;
  // Runs the event's handlers, each with `_this` the arguments, in the
  // mission namespace.
  void RunEventHandlers(int32_t event, const GameValue& arguments);
  // Hits spread over the hit points (entity_ai_damage.cpp): a position hit
  // by distance, a hit on one of its own fire-geometry components by that
  // component; the whole object takes its share, the total of a result at
  // most 2000. Nothing while damage is not allowed.
  void DoDamage(DoDamageResult& result, const Vector3& position, float damage, float range, ObjectType* ammo,
                bool useThreshold) override;
  void DoHit(DoDamageResult& result, const HitContext& hit, float damage, float range, Object* owner,
             int32_t index) override;
  virtual void SetLootCategory(int32_t category) {}
  // The light a script switches; classes with lights of their own follow
  // it.
  virtual bool IsLightOn() const { return lightOn_; }
  virtual void SetLightOn(bool on) { lightOn_ = on; }

  // --- the camera on the entity ---
  // What the World's camera type choice asks of the entity it is on, with
  // `person` the one commanding it (may be null). Camera types are the
  // World's: 0 inside view, 1 optics, 2 outside view, 3 group view.
  // Characters and crewed vehicles answer for themselves; an entity has no
  // inside view of its own, cuts between any two types and never forces
  // the optics.
  virtual LODShape* GetInternalViewShape(const Entity* person) const { return nullptr; }
  virtual bool HasInternalView(const ObjectVisualState& state, const Entity* person) const { return false; }
  virtual bool ForcesGunnerView(const Entity* person, int32_t cameraType) const { return false; }
  virtual bool CanBlendCameraTypes(const Entity* person, int32_t to, int32_t from) const { return false; }
  virtual bool CanCutCameraTypes(const Entity* person, int32_t to, int32_t from) const { return true; }
  // Transitions per second.
  virtual float CameraTypeTransitionSpeed(const Entity* person, int32_t to, int32_t from) const { return 1.5f; }
  virtual void OnCameraTypeProgress(const Entity* person, int32_t to, int32_t from, float progress) {}
  // Once, at the midpoint of a cut; `held` is what the person holds.
  virtual void OnCameraTypeCut(Object* held) {}
  // Asks for the model level the view of the type shows (inside: the
  // entity's view level; optics: the inside-view model's first level;
  // outside: the model's first level); true when it is already in memory.
  virtual bool PreloadView(const Entity* person, int32_t cameraType);
  virtual bool IsViewChangeBlocked() const { return false; }
  // The person's optics zoom, whose refused flag the camera choice sets;
  // none without optics.
  virtual bool HasZoom() const { return false; }
  virtual void SetOpticsRefused(bool refused) {}
  // What a drawn interface asks of the camera entity: its overlay seen from
  // the inside, its HUD, and of its commanding person the person's own
  // view overlay and whether its own chat display is open.
  virtual void DrawCameraOverlay() {}
  virtual void DrawHUD() {}
  virtual void DrawViewOverlay() {}
  virtual bool HasChatDisplayOpen() const { return false; }

 private:
  // The index of the action with the id; -1 when none has it.
  int32_t FindUserAction(int32_t id) const;

  EntityAIType* aiType_ = nullptr;
  InventoryLocation previousLocation_;
  InventoryLocation currentLocation_;
  InventoryLocation networkLocation_;
  std::array<EventHandlerList, kEntityEventCount> handlers_;
  int32_t nextUserActionId_ = 0;
  AutoArray<UserActionDescription> userActions_;
  bool allowDamage_ = true;
  bool lightOn_ = false;
  RString lastAttackerId_ = "Unknown";
  RString varNameAI_;
  // Most entities never get one; those the economy places or stores do.
  std::unique_ptr<EconomyLink> economyLink_;
};

class EntityAIFull : public EntityAI {
 public:
  using EntityAI::EntityAI;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::EntityAIFull || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(EntityAIFull); }
  // The velocity with the impulse gathered in this step.
  virtual Vector3 PendingVelocity() const { return CurrentState().Speed(); }
};

// Steps nothing of its own, counts as always in an active area and is
// never saved. As a player's character its stored record is the header, its
// identity (its network id, no name and value pairs), no store data of its
// own and no items.
class ScriptedEntity : public EntityAI, public ICharacterRecord {
 public:
  ScriptedEntity(LODShape* shape, EntityAIType* type, const CreationRecord& record);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ScriptedEntity || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ScriptedEntity); }
  // Visible when the engine entity is, with or without a model.
  bool IsVisibleModel() const override;
  LSError Serialize(ParamArchive& archive) override { return LSOK; }
  void Simulate(float deltaT, int32_t listIndex) override {}
  bool IsInActiveArea(int32_t listIndex) override { return true; }

  void WriteStorageHeader(ValuePackWriter& out, int32_t economyValue) const override;
  void WriteStorage(ValuePackWriter& out) const override;
  bool LoadStorage(ValuePackReader& in, const CharacterRecordHeader* header) override;
};

