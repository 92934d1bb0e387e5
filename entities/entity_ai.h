#pragma once
// The entity base of everything with inventory, brains or script state:
// EntityAI with its inventory (attachments by slot, a main cargo, proxy
// cargos, the lock word and slot locks), the records of where it is, its
// script event handlers, variables and user actions, its damage record;
// EntityAIFull; and ScriptedEntity, the entity the newer script language
// creates and drives. The brains and the AI itself come with the layers
// above.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/time.h"
#include "entities/cargo.h"
#include "entities/character_items.h"
#include "entities/character_record.h"
#include "entities/economy_link.h"
#include "entities/entity.h"
#include "entities/entity_events.h"
#include "entities/entity_obstacle.h"
#include "entities/entity_store_record.h"
#include "entities/entity_user_actions.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "entities/lights/entity_light_groups.h"
#include "entities/lights/light_positioned_colored.h"
#include "entities/proxy_flag_entity.h"
#include "entities/shot_launch.h"
#include "entities/turret_context.h"
#include "exprscript/game_instruction.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"
#include "network/messages/variables_difference.h"
#include "objects/object_link.h"
#include "src/physics/ragdoll_pose_source.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

struct AINoiseParams;
class NetworkMessageUpdateVehicleAI;
class EntityAIType;
class FindWeaponsFunc;
class ValuePackReader;
class ValuePackWriter;
struct EntityDamageInfo;
struct HitPartHit;
struct HitPartInfo;
struct InfectedZone;
class WRLoot_Group;
struct SynchronizedVariableDesc;
struct PersonBrain;
// What blinds of an explosion's ammunition: its reach in metres, its
// "blindingScript" and its class name.
struct ExplosionBlinding {
  float range = 0.0f;
  std::string script;
  std::string ammoClass;
};
class ScriptEventMethodTable;
class SerializeClass;
class WeaponsState;
class WeaponModePtr;
class MuzzleType;
class Person;
class AmmoType;
class SoundPars;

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

// An attached item and the slot it takes.
struct EntityAttachment {
  int32_t slot = -1;
  Ref<EntityAI> item;
};

// A source of noise the agent AI hears or sees: heard at distance d with
// (1 - d / range) x strength while d < range.
struct NoiseTemplate {
  float strength = 0.0f;
  float range = 0.0f;
};

class EntityAI : public Entity, public zrn::RagdollPoseSource, private EntityFrameListener {
 public:
  // Never destroyed yet; the earliest time there is.
  static constexpr Time kNever{0x7FFFFFFF};
  static constexpr Time kEarliest{-0x7FFFFFFF};
  // The lock a key sets in the lock word.
  static constexpr uint32_t kKeyLock = 2;
  // A descriptive name is cut to this many characters.
  static constexpr size_t kMaxDescriptiveName = 4095;
  // A self-inflicted hit replaces another source only this long after it.
  static constexpr float kOwnDamageSourceDelay = 60.0f;

  using DestructionCallback = void (*)(void* context, EntityAI& entity);

  EntityAI(LODShape* shape, EntityAIType* type, const CreationRecord& record);
  ~EntityAI() override;
  EntityAI(const EntityAI&) = delete;
  EntityAI& operator=(const EntityAI&) = delete;
  // Wakes the physics body and gives it the velocity direction x speed;
  // nothing without a body.
  void SetPhysicsVelocity(const Vector3& direction, float speed);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::EntityAI || Entity::IsKindOf(kind);
  }
  // The server's replication sends what it carries along with it.
  ReplicationKind Kind() const override { return ReplicationKind::InventoryEntity; }
  // Its slots' and cargos' items travel to a client with it, and the
  // persons it carries.
  void VisitInventoryChildren(const std::function<void(Entity&)>& visit) const override;
  // The persons whose inventories belong to this entity's tree after its
  // own, by seat (a vehicle's driver and cargo); a seat may be empty (null).
  // A plain entity carries nobody.
  virtual int32_t InventoryOccupantSeats() const { return 0; }
  virtual EntityAI* InventoryOccupant(int32_t seat) const { return nullptr; }
  size_t MemorySize() const override { return sizeof(EntityAI); }
  bool IsEntityAI() const override { return true; }
  // The type the entity was made of; null only for an entity made without.
  EntityAIType* GetAIType() const { return aiType_; }
  // Null unless the type stands in the path agents' way and a navigation
  // took the entity in.
  EntityObstacle* Obstacle() const { return obstacle_.get(); }

  // --- network messages (entity_ai_messages.cpp) ---
  // Creation 55, general update 56, damage update 83; the entity's others.
  int32_t GetNMType(int32_t updateClass) const override;
  // The entity's items, then the AI entity's for the same class.
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  // The entity's transfer, then the location, lights, locks, variables,
  // textures, materials and the death flag of the class.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  // The entity's error plus 10000 for another death flag; 10 per light
  // flag, 100 for another lock word, 10 x the variables' difference, the
  // lock list's, textures' and materials' changes, and 1 while the script
  // asks for a synchronisation.
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // The general class's own terms added to `error` (the entity's
  // included), for a record already known to be an AI entity's.
  float AddAIGeneralError(float error, const NetworkMessageUpdateVehicleAI& message) const;
  // The entity's, plus 10000 for the damage class of a dead entity.
  float CalculateInitialError(int32_t updateClass) const override;
  // The creation message's part alone, for a client that made the entity
  // from the message's entity part.
  int32_t TransferAICreation(NetworkMessageContext& context);
  // How logs name the entity: its own name when it has one, else its type's
  // class and network id ("Apple:2:1234"), else its address ("#0x...").
  // Valid until the next call on this entity.
  const char* GetDebugName() const override;

  // --- where the entity itself is ---
  const InventoryLocation& CurrentLocation() const { return currentLocation_; }
  const InventoryLocation& PreviousLocation() const { return previousLocation_; }
  const InventoryLocation& NetworkLocation() const { return networkLocation_; }
  // The current location becomes the previous one. Taken by value: a
  // caller done with its location moves it in.
  virtual void SetCurrentInventoryLocation(InventoryLocation location);
  // The same for a place in the parent's cargo (its proxy cargo's for
  // proxy >= 0), made in the record the previous location leaves: a link
  // to the entity it named before is kept, not counted again.
  void SetCurrentCargoLocation(EntityAI* parent, int32_t proxy, int32_t row, int32_t col);
  // The location queued for the network becomes empty; marked dirty.
  void ClearInventoryLocation();
  // Lies on the ground at the place.
  void SetGroundLocation(const Vector3& position, const Quaternion& orientation);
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

  // --- what the AI's driving reads: the type's values, which a vehicle
  // may change by where it is (a floating one on water) ---
  virtual float GetSteeringPrecision() const;
  virtual float GetSteerAheadSimulation() const;
  virtual float GetSteerAheadPlanning() const;

  // --- event handlers ---
  const EventHandlers& Handlers(int32_t event) const { return handlers_[event]; }
  // The handler's id; -1 for an event not in the table or a full list.
  int32_t AddEventHandler(int32_t event, const RString& text);
  void RemoveEventHandler(int32_t event, int32_t id);
  void ClearEventHandlers(int32_t event);

  // --- raising events (entity_ai_events.cpp) ---
  // Whether anything receives the event: a run-time handler, the type's
  // configured handler or an "EE" method of the script class.
  bool HasEventHandler(int32_t event) const;
  // Init runs at once; every other event waits for the World's
  // postponed-event pass, and an entity gone by then receives none.
  void DoEventArgs(int32_t event, const GameValue& arguments);
  // Runs the event now: the run-time handlers in the order they were
  // added, the script method, then the configured handler.
  void DoEvent(int32_t event, const GameValue& arguments);
  // The value the configured handler, then the run-time handlers (the
  // last one's, unless it gave none), answer; the script method is not
  // asked.
  GameValue OnEventRet(int32_t event, const GameValue& arguments);
  // The raises, one per argument shape, each [entity, ...] and only when
  // something receives the event.
  // Virtual for the kinds and tests that follow the plain raises.
  virtual void OnEvent(int32_t event);
  virtual void OnEventWithObject(int32_t event, Object* object);
  void OnEventWithObjectAndText(int32_t event, Object* object, const char* text);
  void RaiseEventWithArgs(int32_t event, Object* first, Object* second);
  void OnEventWithText(int32_t event, const char* text);
  void OnEventWithTextAndScalar(int32_t event, const char* text, float value);
  void OnEventWithTextAndObject(int32_t event, const char* text, Object* object);
  void OnEventWithScalarAndText(int32_t event, float value, const char* text);
  void OnEventWithScalar(int32_t event, float value);
  void OnEventWithBool(int32_t event, bool value);
  // "HitPart" of one shot's hit (entity_ai_hit_part.cpp): radius, surface
  // and selections of the hit component of the geometry level (radius 1,
  // none without a shape, a loaded level or the component), a direct hit
  // without a fallback hit value. Nothing is built without a receiver.
  void RaiseHitPart(const HitPartHit& hit, ObjectType* ammo, Object* shooter);
  // The event with one 12-value array per hit, in order; at most
  // kMaxHitPartHits (more are cut, one line). Unlike the other raises the
  // argument array does not start with the entity: each hit's array does.
  void RaiseHitPartEvent(int32_t event, const std::vector<HitPartInfo>& hits);
  // These three ask only the run-time handlers: Hit is raised only for
  // one; the damage answered (0 without a handler or an answer) and the
  // heal answered (false likewise).
  void RaiseHit(Object* source, float impact);
  float AskHandleDamage(const char* selection, float damage, Object* source, const char* ammo,
                        const GameValue& hit);
  bool AskHandleHeal(Object* healer, bool flag);
  // With a receiver of HandleDamage the damage it answers (answered set);
  // the damage unchanged otherwise. A negative hit point index names no
  // selection; a hit point without a name is "?".
  virtual float HandleDamage(int32_t hitPoint, float damage, Object* source, const char* ammo,
                             const GameValue& hit, bool& answered);
  bool HandleHeal(Object* healer, bool flag, bool& answered);
  // The Hit event of a local entity hit by a vehicle hard enough, then
  // the hit-by-vehicle hook for any impact.
  virtual void OnHitByVehicle(Object* vehicle, float impact, bool suppress);
  virtual void OnHitByVehicleHook(Object* vehicle, float impact) {}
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
  // The run-time user action of that id; null for none.
  const UserActionDescription* FindUserActionById(int32_t id) const;

  // --- the action menu (entity_ai_actions.cpp) ---
  // The actions this entity offers the person (null: nobody acts).
  virtual void GetActions(const ActionCollector& collect, EntityAI* person);
  // The model components of the door of that number; null for no such
  // door (an entity has none).
  virtual const std::vector<int32_t>* DoorComponents(int32_t door) const { return nullptr; }
  // Whether a person at the position stands on the side the ladder is
  // stepped onto from at its top; an entity without ladders allows it.
  virtual bool IsOnLadderSide(int32_t ladder, const Vector3& position) const { return true; }
  // Those that involve a second entity; none here.
  virtual void GetActionsWith(const ActionCollector& collect, EntityAI* other, EntityAI* person) {}
  // The type's configured user actions whose condition holds now.
  virtual void CollectTypeUserActions(const ActionCollector& collect, EntityAI* person, bool inHandsOnly);
  // Appends the action's menu text and its default form; false when it
  // has none.
  virtual bool GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person);
  // Appends the text parameters the action's menu text takes; false when
  // it takes none from this entity.
  virtual bool GetActionParams(AutoArray<RString>& params, const Action& action, EntityAI* person) { return false; }
  // The target side of hiding a body; nothing for an entity that is none.
  virtual void HideBody() {}
  virtual void PerformAction(const Action& action, EntityAI* person);

  // The entity's state; unless the archive is of the reduced versions the
  // movement values; "isDead", "whenDestroyed"; unless reduced the
  // behaviour values, "nextUserActionId", "UserActions", the 56
  // "EventHandlers%s" classes (all written, each required on load),
  // "Variables" and the texture and material names; "InventoryLock"
  // (required), "userStopped", "pilotLight", "collisionLight". A load
  // empties the cargos and derives the grid point again.
  LSError Serialize(ParamArchive& archive) override;
  bool FinishLoadWithoutArchive() override { return false; }

  // --- the economy's record ---
  // Null until the economy links the entity (the store's EnsureLink).
  EconomyLink* EconomyLinkIfAny() const { return economyLink_.get(); }
  EconomyLink* GetEconomyRecord() const { return economyLink_.get(); }
  EconomyLink& EnsureEconomyLink();
  void ReleaseEconomyRecord() {
    if (economyLink_ != nullptr) ReleaseEconomyLink(*economyLink_);
    economyLink_.reset();
  }

  // --- the stored records (entity_store_record.h) ---
  // The storage record: the cargo block, the attachments (each through
  // the economy's item record), the stored-variables block and the
  // economy record's values (empty ones without it), damage, lifetime,
  // event id, state and persistent id.
  virtual void SaveStorage(ValuePackWriter& out, StorageRecordChildren& children);
  // False for a record cut short or with counts past its end; what was
  // restored before stays. More than 256 attachments, or one of a slot
  // that is not known, are skipped (one line) and the rest is read.
  virtual bool LoadStorage(ValuePackReader& in, StorageRecordChildren& children);
  // The stored block of the character store record.
  virtual void CallOnStoreSave(ValuePackWriter& out) const;
  virtual bool CallOnStoreLoad(ValuePackReader& in);
  // The child count and the child item records: cargo, then attachments.
  virtual void SaveCharacterChildren(ValuePackWriter& out, const EntityAI* character, bool nameForm) const;
  // Reads the place fields of an item record and makes the item here;
  // null when it could not be made.
  virtual EntityAI* CreateCharacterItem(const char* className, ValuePackReader& in, EntityAI* character,
                                        QuickBarPairs& quickBar);
  // One item record with its subtree into this entity; false when it made
  // nothing (the reader is then behind the record, when its length allows).
  virtual bool LoadCharacterItems(ValuePackReader& in, EntityAI* character, QuickBarPairs& quickBar,
                                  bool nameForm);
  // Run once an item's record is read whole.
  virtual void AfterCharacterLoad(EntityAI* character) {}
  virtual bool LoadCharacterChildren(ValuePackReader& in, EntityAI* character, QuickBarPairs& quickBar,
                                     bool nameForm);
  // One item record of this entity under a slot name.
  void SaveCharacterItem(ValuePackWriter& out, bool nameForm, const EntityAI* character, const char* slot,
                         int32_t row, int32_t column) const;
  // The end offset is the writer's position: its positions are the file's.
  void SaveStoreVariables(ValuePackWriter& out) const;
  bool LoadStoreVariables(ValuePackReader& in, const StorageRecordChildren& children);
  // What the last load kept for the next save; null when nothing.
  const KeptStoreRecords* KeptStore() const { return keptStore_.get(); }

  // --- inventory ---
  // Null when the type has no cargo.
  Cargo* GetCargo() const { return cargo_.get(); }
  // Changes whenever the attachments or the contents of the cargos of the
  // entity, or of any entity below it in its hierarchy, change, so a walk
  // over its inventory tree may be kept until then.
  uint32_t InventoryGeneration() const { return inventoryGeneration_; }
  // Told by this entity's attachments and cargos; passed up the hierarchy.
  void NoteInventoryChanged();
  int32_t ProxyCargoCount() const { return static_cast<int32_t>(proxyCargos_.size()); }
  // Null outside [0, ProxyCargoCount).
  Cargo* GetProxyCargo(int32_t index) const;
  // The main cargo when the type has one (an earlier one is destroyed),
  // then one per cargo proxy of the type, in the type's order.
  void CreateCargo();
  // Empties the main cargo and releases the proxy cargos.
  void ReleaseCargo();
  // In slot priority order.
  const std::vector<EntityAttachment>& Attachments() const { return attachments_; }
  int32_t AttachmentsCount() const { return static_cast<int32_t>(attachments_.size()); }
  // Null outside the list.
  EntityAI* GetAttachmentFromIndex(int32_t index) const;
  // The attachment in the slot; null for a negative slot or none.
  EntityAI* FindAttachment(int32_t slot) const;
  // The index of an attached item; -1 when it is not attached.
  int32_t FindAttachmentIndex(const EntityAI* item) const;
  // The attachment in the slot, else the slot's placeholder.
  EntityAI* FindAttachmentOrPlaceholder(int32_t slot) const;
  // Removes entries [index, index + count); outside the list one report
  // line and nothing removed.
  void DeleteAttachments(int32_t index, int32_t count);
  // --- what may enter (every test stops at the first unmet requirement) ---
  // The item's type derives from this type's "cargoClass" (any for none).
  bool AcceptsItemClass(const EntityAI& item) const;
  // Not locked, an accepted class, not this entity or above it, the single
  // item mode, the included and excluded classes.
  bool CanReceiveIntoCargo(const EntityAI& item) const;
  // A container lying in another's cargo takes items only when its type
  // allows the owned cargo to be rearranged.
  bool OwnedCargoAccessible() const;
  bool CanLockInventoryWithKey(EntityAI& key);
  bool CanUnlockInventoryWithKey(EntityAI& key);
  // The item is this entity or one of its hierarchy parents (a loop or a
  // chain deeper than the hierarchy allows counts as one).
  bool IsSelfOrAncestor(const EntityAI& item) const;
  // The entity holding this one: the parent of its location, else its
  // hierarchy parent; null for none.
  const EntityAI* InventoryParent() const;
  EntityAI* InventoryParent() {
    return const_cast<EntityAI*>(static_cast<const EntityAI*>(this)->InventoryParent());
  }

  // --- attachments ---
  bool HasAttachment(const EntityAI* item) const { return item != nullptr && FindAttachmentIndex(item) >= 0; }
  bool HasAttachmentEx(const EntityAI* item, int32_t slot) const;
  // The attachment test of one slot: free (with freeOnly) and accepted by
  // CanAttachInSlot.
  bool TestAddAttachmentEx(EntityAI* item, int32_t slot, bool freeOnly, bool withConditions);
  // Whether the item may sit in the slot, free or not: not locked, not a
  // locked slot, a slot the item fits and this type has, not this entity or
  // above it, the attach conditions (with withConditions). Kinds with rules
  // of their own for their slots override it.
  virtual bool CanAttachInSlot(EntityAI* item, int32_t slot, bool withConditions);
  // The same over the item type's slots in its order.
  bool TestAddAttachment(EntityAI* item, bool freeOnly, bool withConditions);
  // Over any slot the item's type lists (free slots only), with the
  // conditions; for one slot; and the same with occupied slots allowed.
  bool CanAddAttachment(EntityAI* item);
  bool CanAddAttachmentEx(EntityAI* item, int32_t slot);
  bool CanPlaceAttachment(EntityAI* item);
  bool CanPlaceAttachmentEx(EntityAI* item, int32_t slot);
  // The first slot, in the item type's order, that this type has, that is
  // empty and where the attach succeeds.
  bool AddAttachment(EntityAI& item);
  // Checks only the item's side; the caller has tested.
  bool AddAttachment(EntityAI& item, int32_t slot);
  bool CanRemoveAttachment(EntityAI* item);
  // The slot is not looked at: scripts rely on it.
  bool CanRemoveAttachmentEx(EntityAI* item, int32_t slot) { return CanRemoveAttachment(item); }
  bool RemoveAttachment(EntityAI& item);
  bool RemoveAttachmentEx(EntityAI& item, int32_t slot) { return RemoveAttachment(item); }
  bool CanSwapAttachment(EntityAI& attached, EntityAI& incoming);
  // Nothing is attached to or detached from a locked slot. False when an
  // unlocked slot is unlocked; marks dirty otherwise.
  bool SetSlotLock(int32_t slot, bool locked);
  bool IsSlotLocked(int32_t slot) const {
    return std::find(attachmentLocks_.begin(), attachmentLocks_.end(), slot) != attachmentLocks_.end();
  }
  // The slot's priority in this type: 128 for a slot it does not list.
  int32_t SlotPriority(int32_t slot) const;

  // --- main cargo and proxy cargos (an index outside the list: false) ---
  bool HasEntityInCargo(const EntityAI* item) const { return cargo_ != nullptr && cargo_->HasEntity(item); }
  bool HasEntityInCargoEx(const EntityAI* item, int32_t row, int32_t column) const;
  bool CanAddEntityInCargo(EntityAI* item);
  bool CanAddEntityInCargoEx(EntityAI* item, int32_t row, int32_t column);
  bool AddEntityInCargo(EntityAI& item);
  bool AddEntityInCargoEx(EntityAI& item, int32_t row, int32_t column);
  // The same with the item's reference handed over (a move's, taken out
  // of its last place): the cargo keeps that one instead of counting anew,
  // and leaves it with the caller when it refuses.
  bool AddEntityInCargoEx(EntityAI& item, int32_t row, int32_t column, Ref<EntityAI>& handed);
  bool CanRemoveEntityInCargo(EntityAI* item);
  bool CanRemoveEntityInCargoEx(EntityAI* item, int32_t row, int32_t column);
  bool RemoveEntityInCargo(EntityAI& item);
  bool RemoveEntityInCargoEx(EntityAI& item, int32_t row, int32_t column);
  // The same removal handing the cargo's reference to the caller once its
  // hooks ran (null when refused).
  Ref<EntityAI> TakeEntityInCargoEx(EntityAI& item, int32_t row, int32_t column);
  bool HasEntityInProxyCargo(const EntityAI* item, int32_t proxy, int32_t row, int32_t column) const;
  bool CanRemoveEntityInProxyCargo(EntityAI* item, int32_t proxy, int32_t row, int32_t column);
  bool RemoveEntityInProxyCargo(EntityAI& item, int32_t proxy, int32_t row, int32_t column);
  // Only the proxy cargo's room and the item's condition into inventory:
  // no lock, class filter or cargo-in condition (scripts rely on it).
  bool CanAddEntityInProxyCargo(EntityAI* item, int32_t proxy, int32_t row, int32_t column);
  bool AddEntityInProxyCargo(EntityAI& item, int32_t proxy, int32_t row, int32_t column);

  // --- creation by configuration class; null when made nothing ---
  EntityAI* CreateEntityInCargo(const char* className);
  EntityAI* CreateEntityInCargoEx(const char* className, int32_t row, int32_t column);
  EntityAI* CreateEntityInProxyCargo(const char* className, int32_t proxy, int32_t row, int32_t column);
  EntityAI* CreateAttachment(const char* className);
  EntityAI* CreateAttachmentEx(const char* className, int32_t slot);

  // --- anything in the inventory tree ---
  bool HasOwnedEntity(const EntityAI* item) const;
  bool CanAddOwnedEntity(EntityAI* item);
  // The item's swap into this inventory in place of one in it, and its
  // replacement of one in it ("replaceItemWithNew").
  bool CanSwapItem(EntityAI& present, EntityAI& other);
  bool CanReplaceItem(EntityAI& present, EntityAI& other);

  // The item entered this inventory's tree as a new entity (Init raised,
  // both marked dirty); a child was added (nothing at this level).
  virtual void OnCreatedInInventory(EntityAI& parent);
  // Once a new item has its place in this inventory tree: it becomes a
  // network object whose creation message carries that place. While its
  // parent has no network id yet, the parent's own creation brings it along.
  void AnnounceCreatedInInventory();
  virtual void OnChildAdded(EntityAI& child) {}
  // What parents and items tell each other; at this level each marks the
  // entities it names dirty (into hands also makes the person the item's
  // hierarchy parent).
  virtual void OnItemAttached(EntityAI& parent) { MarkNetworkDirty(0); }
  virtual void OnItemDetached(EntityAI& parent) { MarkNetworkDirty(0); }
  virtual void OnAttachmentAdded(EntityAI& item) { MarkNetworkDirty(0); }
  virtual void OnAttachmentRemoved(EntityAI& item) { MarkNetworkDirty(0); }
  // An item left this entity's cargo or one of its proxy cargos; nothing at
  // this level.
  virtual void OnCargoRemoved(EntityAI& item) {}
  virtual void OnTakenIntoHands(EntityAI& person);
  virtual void OnReleasedFromHands(EntityAI& person);
  // This entity used the item (whose "Used" event has run); nothing at
  // this level.
  virtual void OnItemUsed(EntityAI& item) {}
  // Back to simulation after lying on the ground when the type asks for it.
  virtual void RestoreSimulation();

  // --- the lock word ---
  void LockInventory(uint32_t mask);
  void UnlockInventory(uint32_t mask);
  // With the key lock (2), when the key may; false otherwise.
  bool LockInventoryWithKey(EntityAI& key);
  bool UnlockInventoryWithKey(EntityAI& key);
  bool IsInventoryLocked() const { return InventoryLockWord() != 0; }

  // --- enumeration ---
  enum class Enumeration : int32_t { kPreOrder = 0, kPostOrder = 1, kBottomUp = 2, kBreadthFirst = 3 };
  // Breadth-first lists at most this many entities.
  static constexpr size_t kMaxBreadthFirst = 512;
  // The free locations the tree offers the item, entity by entity in the
  // mode's order: its free attachment slot, its free cargo place, a free
  // cell of each proxy cargo.
  template <typename Each>
  void EnumerateInventory(EntityAI& item, Enumeration mode, Each&& each);
  // The entities of the tree in the mode's order.
  std::vector<EntityAI*> ListInventory(Enumeration mode);
  bool FindFreeAttachmentLocation(EntityAI& item, InventoryLocation& location);
  bool FindFreeCargoLocation(EntityAI& item, InventoryLocation& location);
  bool FindFreeProxyCargoLocation(EntityAI& item, int32_t proxy, InventoryLocation& location);
  // Refreshes the network state of the tree: the cargo's items, the
  // attachments, then this entity, each marked dirty.
  virtual void SendInventoryState();

  // --- placement ---
  // The action letter (A to L) of a move between two kinds of place; none
  // for kinds outside the table.
  static char PlacementAction(int32_t from, int32_t to);
  // Runs the action of the move from the kind last placed at to the new
  // kind, then keeps the new kind.
  void UpdateLocationState(int32_t newType, EntityAI* previousParent, EntityAI* newParent);
  int32_t PlacementType() const { return placementType_; }
  // Entering and leaving a hierarchy; nothing at this level.
  virtual void OnHierarchyAttached(EntityAI* parent) {}
  virtual void OnHierarchyDetached() {}
  // The network update a placement asks for.
  virtual void OnPlacementNetworkUpdate() { MarkNetworkDirty(0); }

  // --- locations, variables, setters ---
  // The network copy of the location; marked dirty.
  void SetInventoryLocationCopy(const InventoryLocation& location);
  // Leaves the hierarchy parent when it is the one given; when the person
  // owning the item changes, the new owner hears InventoryIn and the old one
  // InventoryOut, each [owner, item, new parent]. With the owner unchanged
  // and parentFollows (the placement step sets the new parent next, before
  // any hook), nobody could see the item between its parents: it leaves the
  // old one there, in one change, and true says so.
  virtual bool UpdateInventoryOwner(EntityAI* previousParent, EntityAI* newParent, bool parentFollows = false);
  // An item entered or left this person's inventory tree; nothing here.
  virtual void OnInventoryEntered(EntityAI& item) {}
  virtual void OnInventoryLeft(EntityAI& item) {}
  static EntityAI* OwningPerson(EntityAI* parent);
  // Stores the value under the lower-case name; when the variable has an
  // on-change statement and the value differs from the stored one, runs it
  // with "_this", "_variable" and "_value". Marked dirty in any case.
  void SetVariable(const char* name, const GameValue& value);
  // The synchronised variable of that lower-case name with its on-change
  // statement: the type's declaration; null for none.
  virtual const SynchronizedVariableDesc* FindOnChangeDeclaration(const char* lowerName) const;
  void SetSpecialAIBehaviour(const char* name);
  // The name's index in the world's target-category table (0 the empty
  // name); -1 for a null name or a full table.
  void SetTargetCategory(const char* name);

  // A stored cargo item back at its cell (anywhere for a -1); where that
  // no longer fits at the first free place, else on the ground beside the
  // entity with one report line: never lost. False only when it lies on
  // the ground.
  bool RestoreInCargo(EntityAI& item, int32_t row, int32_t column);
  const std::vector<EntityAttachment>& EmptySlotEntities() const { return emptySlotEntities_; }
  // The character fills its placeholders at construction.
  std::vector<EntityAttachment>& MutableEmptySlotEntities() { return emptySlotEntities_; }
  const std::vector<int32_t>& AttachmentLocks() const { return attachmentLocks_; }
  // The word the inventory tests read: 0 unlocked.
  uint32_t InventoryLockWord() const { return *lockWord_; }
  // Another entity's word answers for this one (null: its own again).
  void ShareInventoryLockWord(uint32_t* word) { lockWord_ = word != nullptr ? word : &inventoryLock_; }

  // --- life and damage ---
  bool IsDead() const { return isDead_ || GetDamage() >= 1.0f; }
  void SetDead(bool dead) { isDead_ = dead; }
  // The dead flag alone, whatever the damage says.
  bool DeadFlag() const { return isDead_; }
  // Refreshes isDead and lowers whenDestroyed to now once dead.
  void SetDamage(float value, bool local) override;
  void ApplyDamageResult(const DoDamageResult& result, Object* shooter, ObjectType* ammo,
                         const HitContext& hit) override;
  // Dammaged with the hit point's selection name and damage; nothing for
  // an index outside the type's hit points or a hit point without a name.
  void OnHitPointDamaged(int32_t hitPoint) override;
  // The damage events' bone weights: [[x, z, y] of the contact point], then
  // one [bone name, weight] per bone.
  static GameValue DamageInfoToValue(const EntityDamageInfo& info);

  // --- transform: the physics body of a static entity follows ---
  void SetTransform(const Matrix4& transform) override;
  void SetFramePosition(const Vector3& position) override;
  void SetFrameDirectionAndUp(const Vector3& direction, const Vector3& up) override;
  // On the server the Killed event with the killer first; then the
  // object's destruction; the destruction time lowered to now.
  void Destroy(Object* killer, float damage) override;
  // When the entity was first seen dead; kNever before.
  Time WhenDestroyed();
  Object* LastDamageSource() const { return lastDamageSource_.Get(); }
  Time LastDamageTime() const { return lastDamageTime_; }
  const RString& LastDamageSourceName() const { return lastDamageSourceName_; }
  bool CanAct() const { return !isDead_ && !upsideDown_; }
  // 1 when dead, else the damage up to 1.
  float NeedRepair() const;
  // 3 when dead, else the side.
  virtual int32_t EffectiveSide() const;
  // The side of the entity's type; a crewed vehicle answers its crew's.
  virtual int32_t Side() const { return side_; }
  // The entity's AI unit; a plain entity has none, a person answers its own.
  virtual const PersonBrain* AIUnit() const { return nullptr; }
  // The side an observer of that accuracy sees: from 1.5 on the entity's
  // own; below, the side of the type such an observer recognises, seen as
  // 3 (captive) when the entity's unit is a captive, except a side 4.
  int32_t SideAtAccuracy(float accuracy) const;
  // 1 over the ability of the entity's unit for that skill (never above 1
  // over the smallest normal float); 5 without a unit.
  float GetInvAbility(int32_t skill) const;

  // --- the explosion the entity's destruction sets off
  // (entity_ai_full_overrides.cpp) ---
  // The type's "secondaryExplosion" when it is not negative; a negative one
  // scales by its size what the entity carries that burns.
  virtual float GetSecondaryExplosion() const;
  // What burns aboard: a crewed vehicle's fuel; nothing for other entities.
  virtual float SecondaryExplosionLoad() const { return 0.0f; }

  // --- moving and lights ---
  void WakeUp();
  void Stop() { isStopped_ = true; }
  bool IsMoving() const { return !isStopped_; }
  // Whether its damage leaves the entity able to move (fuel aside); a
  // vehicle with broken wheels or engine answers false.
  virtual bool IsAbleToMove() const { return true; }
  // A script's stop ("stop"), saved with the entity.
  bool IsUserStopped() const { return userStopped_; }
  void SetUserStopped(bool stopped) { userStopped_ = stopped; }
  Time MoveStartTime() const { return moveStartTime_; }
  bool IsUpsideDown() const { return upsideDown_; }
  void SetUpsideDown(bool upsideDown) { upsideDown_ = upsideDown; }
  bool IsPilotLight() const { return pilotLight_; }
  // A light switched on or off is news for every client (either switch).
  void SetPilotLight(bool on) {
    if (pilotLight_ == on) return;
    pilotLight_ = on;
    MarkNetworkDirty(NMCUpdateGeneric);
  }
  virtual void SwitchLight(bool on) { SetPilotLight(on); }
  bool IsCollisionLight() const { return collisionLight_; }
  void SetCollisionLight(bool on) {
    if (collisionLight_ == on) return;
    collisionLight_ = on;
    MarkNetworkDirty(NMCUpdateGeneric);
  }
  void SetAmbient(AmbientController* ambient) override;
  float LimitSpeed() const { return limitSpeed_; }
  void SetLimitSpeed(float metresPerSecond) { limitSpeed_ = metresPerSecond; }
  float LimitSpeedForced() const { return limitSpeedForced_; }
  void SetLimitSpeedForced(float metresPerSecond) { limitSpeedForced_ = metresPerSecond; }
  // Seconds before an idle entity stops.
  float GetRestDelay() const { return 5.0f; }
  // The loudest of the sound templates heard at that distance.
  float SoundNoiseAt(float distance) const;
  // Each template at most once.
  void AddSoundNoise(const NoiseTemplate* noise);
  // The template stops sounding; nothing when it was not added.
  void RemoveSoundNoise(const NoiseTemplate* noise);
  uint32_t SpecialAIBehaviour() const { return specialAIBehaviour_; }
  int32_t SoundNoiseCount() const { return static_cast<int32_t>(soundNoiseSources_.size()); }
  // Multipliers of how well the agents see the entity; a value that is
  // not a finite number is not taken.
  void AddVisibilityBoost(float boost);
  // One boost of that value goes.
  void RemoveVisibilityBoost(float boost);
  int32_t VisibilityBoostCount() const { return static_cast<int32_t>(visibilityBoosts_.size()); }
  float VisibilityBoostSum() const;
  // Marked at creation by a type that makes light AI characters.
  bool IsLightAICharacter() const { return lightAICharacter_; }
  // Whether the agents' search for targets around them takes the entity
  // beside the players: a light AI character, or one with a lasting
  // noise, a visibility boost or a special AI behaviour. Read for every
  // object near every searching agent, so it is plain state, no lookup.
  bool MattersToAgents() const {
    return lightAICharacter_ || !soundNoiseSources_.empty() || !visibilityBoosts_.empty() ||
           specialAIBehaviour_ != 0;
  }

  // --- noise the agent AI hears and sees (entity_ai_state.cpp) ---
  // Whether the entity makes noise of its own when it moves; subclasses
  // that move silently answer false.
  virtual bool MakesOwnNoise() const { return true; }
  // 0.75 (0.1 without noise of its own), or, when the forward speed
  // exceeds a tenth of the model's scaled size s, 1.5 plus 0.6 x speed / s
  // up to 4; times the type's "audible".
  float GetMovementNoiseFactor() const;
  // The movement noise handed to the agent AI's noise sink at the entity's
  // position, its strength the parameters' times the movement factor.
  void MakeMovementNoise(const AINoiseParams& params);
  // A continuous visual noise of the type's table by name, at most once;
  // false for a name the table lacks.
  bool AddVisualNoise(const char* name);
  bool RemoveVisualNoise(const char* name);
  // The sum of the visual noises added; 0 with none.
  float VisualNoise() const;
  int32_t VisualNoiseCount() const { return static_cast<int32_t>(visualNoiseSources_.size()); }

  // --- the coarse grid point near the entity ---
  // Metres: the way covered in 5 s at 0.66 of the type's maximum speed,
  // within 20 to 500.
  float GridCellSize() const;
  // Moves the grid point when the entity lies more than a cell from it:
  // the position plus half a cell, rounded down per axis to the cell.
  void UpdateGridReference();
  const Vector3& GridReference() const { return gridReference_; }

  // --- script variables synchronised to clients ---
  // A variable the entity itself synchronises: its number and the
  // statement text (with its compiled code, where the receiving side
  // compiled it), as the creation message carries them.
  struct SynchronizedVariable {
    RString name;
    float value = 0.0f;
    RString expression;
    std::shared_ptr<const void> compiledCode;
  };
  // Stores the number and statement under the lower-case name (a new name
  // is appended); marked dirty. False, nothing stored (one line), for a new
  // name once the entity synchronises kMaxSynchronizedVariables, the type's
  // cap too.
  bool SetSynchronizedVariable(const char* name, float value, const RString& expression = RString());
  // Null for a name not synchronised.
  const SynchronizedVariable* FindSynchronizedVariable(const char* name) const;
  const std::vector<SynchronizedVariable>& SynchronizedVariables() const { return synchronizedVariables_; }
  // The whole list as a creation message brings it; false, nothing kept,
  // for more than kMaxSynchronizedVariables entries.
  bool ReplaceSynchronizedVariables(std::vector<SynchronizedVariable> variables);
  // The records whose variables travel with the entity and their
  // importance: its own list when it has one, else its type's.
  std::vector<SynchronizedVariableRecord> GetSynchronizedVariableList() const;
  // The record of that name (letter case counts); none when absent.
  std::optional<SynchronizedVariableRecord> FindSynchronizedVariableRecord(const char* name) const;
  // The entity's own records; none here (a person's come from its
  // subscriptions).
  virtual void OwnSynchronizedVariableRecords(std::vector<SynchronizedVariableRecord>& out) const {}
  // Whether the entity has records of its own; a kind that fills the
  // records above answers here too.
  virtual bool HasOwnSynchronizedVariableRecords() const { return false; }
  // Whether the list above has any entry, without building it.
  bool HasSynchronizedVariableList() const;

  // --- the script's own synchronisation (entity_script_sync.cpp) ---
  // Whether the script asked to send its data with the next update.
  bool WantsScriptSynchronization() const;
  void RequestScriptSynchronization();
  // Clears the request, then the bytes the script's "OnSynchronize" writes
  // (left as they were when its class has none).
  void WriteScriptSynchronization(AutoArray<uint8_t>& bytes);
  // Hands non-empty bytes to the script's "OnSynchronized".
  void ReadScriptSynchronization(std::span<const uint8_t> bytes);
  static constexpr size_t kMaxSynchronizedVariables = 256;

  // --- the flag on the model's flag proxy ---
  // The flag entity takes part in drawing only while it is shown.
  bool ShowsFlag() const { return showFlag_; }
  void SetShowFlag(bool show) { showFlag_ = show; }
  ProxyFlagEntity* Flag() const { return flag_.Get(); }
  // The flag entity, made on first use from the proxy's type and model
  // (".p3d" added to a model without an extension). When it cannot be
  // made: "No flag - <entity>,<model>,<type>" in the report log, "No flag"
  // through the error funnel, and null; the next call tries again.
  ProxyFlagEntity* EnsureFlag(const char* typeName, const char* modelName);
  void DropFlag() { flag_.Free(); }

  // --- marker lights: four lists by night vision and blinking ---
  enum MarkerLightList : int32_t { kSteadyMarkers = 0, kBlinkingMarkers = 1, kSteadyNightMarkers = 2,
                                   kBlinkingNightMarkers = 3, kMarkerLightListCount = 4 };
  // The light joins the list its kind names (blinking 0 steady, 1
  // blinking). Any other kind: "Bad light type %d in %s" (the kind and the
  // type's name) through the error funnel, and the light joins no list.
  bool AddMarkerLight(LightPositionedColored& light, int32_t blinking, bool nightVision);
  const std::vector<Ref<LightPositionedColored>>& MarkerLights(MarkerLightList list) const { return lights_[list]; }
  bool HasMarkerLights() const { return hasMarkerLights_; }
  void ReleaseMarkerLights();

  // --- the per-frame step (entity_ai_simulation.cpp) ---
  // The attachments' and the cargo's steps, the smoothed value, the weapon
  // step, the marker lights kept in step with the collision-light switch,
  // then the entity's own step.
  void Simulate(float deltaT, int32_t listIndex) override;
  // Stops the entity once the rest delay has passed since it last moved:
  // isStopped set, the speed and both motion vectors zero.
  void StopWhenIdle();
  // The flag on the model's flag proxy follows the proxy; tried again next
  // frame when it cannot be made. Then the path-graph obstacle follows.
  void UpdateFlagProxy(float deltaT, int32_t listIndex);
  float SmoothedValue() const { return smoothedValue_; }
  void SetSmoothedTarget(float target) {
    smoothedTarget_ = target;
    WakeStep();
  }
  // Each attachment's step, then the cargo items'. A loop a faulty script
  // made, or a tree deeper than the hierarchy allows, is not followed.
  // Classes that carry their contents only in some states narrow it. The
  // frame's step calls it only for an entity with attachments or cargo.
  virtual void SimulateContents(float deltaT, int32_t listIndex);
  // Armed entities run their weapon activities here.
  virtual void SimulateWeapons(float deltaT, int32_t listIndex) {}
  // Offers the finder its weapons holders until one answers true: a
  // character its own weapons, a vehicle each turret; none here.
  virtual bool VisitTurretWeapons(FindWeaponsFunc& find) const { return false; }
  virtual bool CollisionLightSwitchOn() const { return collisionLight_; }
  // The flag type the flag proxy should show; none at this level.
  virtual const char* WantedFlagType() const { return nullptr; }
  // Whether lights at that memory point (-1: none) move with the entity:
  // anything but a static map object, or a point of an animated part.
  virtual bool LightsFollowEntity(int32_t point) const;
  // Whether the lamps of the light groups show lit in a model level.
  virtual bool AreLightsOnInLevel(int32_t level) const { return IsPilotLight(); }
  // The person's night-vision state; a plain entity has none.
  virtual bool IsNightVisionOn() const { return false; }
  // Where the flag proxy of the model puts the flag now (world transform)
  // and the model it shows; none at this level.
  virtual bool FlagProxyPlace(Matrix4& worldTransform, RString& model) const { return false; }
  Time MarkerBlinkStart() const { return markerBlinkStart_; }
  bool NightMarkerToggle() const { return nightMarkerToggle_; }

  // --- light groups ---
  EntityLightGroups& LightGroups() { return lightGroups_; }
  const EntityLightGroups& LightGroups() const { return lightGroups_; }
  // The groups of the type's light configuration.
  void CreateLightGroups();
  // Positions, blinking with the pilot light, aggregates.
  void UpdateLights();
  void SetLightsOn(bool on) { lightGroups_.SetOn(on); }
  // A carried item and everything inside it (pre-order): blinking with the
  // lights off, then the aggregates.
  void UpdateSubtreeLights();

  // --- smaller operations (entity_ai_operations.cpp) ---
  // 0 without a controlling AI unit; a person answers its heal need.
  virtual float NeedHeal() const { return 0.0f; }
  // 0 when dead or without a fuel capacity; else the share of it missing.
  float NeedFuel() const;
  // The type's camouflage, raised by movement against the model's size.
  float VisibleCamouflage() const;
  // The economy lifetime's countdown: 0 without a record or while it
  // runs, 2 on the step that uses it up, 1 after.
  int32_t DepleteLifetime(float seconds);
  // False while no recipe bank knows the recipe.
  bool PerformRecipe(EntityAI* owner, const char* recipe, EntityAI* first, EntityAI* second);
  // Reports the main cargo's items and the attachments to the economy's
  // world statistics, each under the code its place takes for the given
  // code (7, 11, 15, 19; any other gives 2 and 3).
  void RecordContentStatistics(int32_t code) const;
  // The loudest sound noise heard at the point.
  float NoiseAt(const Vector3& point) const;
  // Damage at a point of the model, applied once the World has run its
  // postponed events.
  void LocalDamage(const Vector3& modelPosition, float amount, float range);
  // A fall's impact of 2 or more hurts, on the server only, in inverse
  // proportion to the type's armor; the amount applied comes back.
  float FallDamage(float impact);
  static float FallDamageOf(float impact, float armor);
  // The object whose part of the model holds the point, when that is
  // another entity shown on a proxy; null at this level.
  virtual Object* ProxyOwnerAt(const Vector3& modelPosition) const { return nullptr; }
  // Numeric script variables from the class's "tooltipResources" and
  // "Resources"; whether any was set.
  bool LoadTooltipResources();

  // --- drawing on a server that draws nothing ---
  // Whether a point of a level moves with the entity's animation: as the
  // entity's (its animation sources' bones among them), or while it sits
  // in a parent, or while its pilot light is on.
  bool IsPointAnimated(int32_t level, int32_t point) const override;
  // A type with hidden selections draws them by its texture and material
  // lists, never as the plain entity does.
  bool DrawsHiddenSelectionsAsEntity() const;
  // The proxies the entity draws: the flag's while it is shown; nothing is
  // drawn by a server, so this only answers whether there is any.
  bool HasProxiesToDraw() const { return showFlag_ && flag_ != nullptr; }
  // The material a parent's proxy lends the entity; empty for none.
  const RString& ProxyMaterial() const { return proxyMaterial_; }
  void SetProxyMaterial(const RString& material) { proxyMaterial_ = material; }
  // The material of the proxy at which this entity shows the child; none
  // at this level (entities that show their items at proxies answer).
  virtual RString ProxyMaterialForChild(const EntityAI& child) const { return RString(); }
  // One level of the model (nothing for a level it lacks): as the entity;
  // the proxy material taken again from the parent the entity sits in and
  // shown on the type's proxy-material section (the model's own without
  // one); the lights-on section shown while the pilot light is on; each
  // hidden selection with the texture and material set for it (the
  // model's own where neither is); the type's damage textures in state 2
  // at a total damage of 1, in state 1 from 0.5.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  // A proxy's transform after animation in that visual state: its bone's
  // pose times the proxy's own transform; the proxy's transform for a
  // proxy without a bone.
  Matrix4 GetAnimatedTransform(const ObjectVisualState& state, int32_t level, const Matrix4& proxyTransform,
                               int32_t proxyBone) const;
  // A proxy transform weighted toward the identity by w (0: unchanged, 1:
  // the identity), orthonormal again.
  static Matrix3 WeightProxyOrientation(const Matrix3& orientation, float weight);
  // The proxy weight of the entity; 0 at this level.
  virtual float ProxyWeight() const { return 0.0f; }

  // --- the economy's record (each does nothing without one) ---
  EconomyLink* SetEconomySourceKind(int32_t kind);
  EconomyLink* SetEconomyEventSpawnIndex(int32_t index);
  EconomyLink* SetEconomyLifetime(float seconds);
  EconomyLink* SetEconomyLootGroup(WRLoot_Group* group);
  EconomyLink* SetEconomyZone(InfectedZone* zone);

  // --- network ---
  // The attachments' and the cargo items' state sent at once, not with the
  // next round of dirty objects.
  void RefreshInventoryNetwork();

  // --- script state ---
  GameVarSpace& Variables() { return variables_; }
  const GameVarSpace& Variables() const { return variables_; }
  const AutoArray<RString>& ObjectTextures() const { return setObjectTextures_; }
  const AutoArray<RString>& ObjectMaterials() const { return setObjectMaterials_; }
  int32_t TargetCategory() const { return targetCategory_; }
  int64_t CreationTime() const { return creationTime_; }
  int32_t LastUpdateTime() const { return lastUpdateTime_; }
  void ClearStateFlag() { stateFlag_ = false; }
  bool StateFlag() const { return stateFlag_; }
  void SetStateFlag() { stateFlag_ = true; }
  // The first of the flags kept for the item layer; an item a character
  // lets go of takes the character's.
  uint8_t ItemLayerFlag() const { return itemFlags_[0]; }
  void SetItemLayerFlag(uint8_t flag) { itemFlags_[0] = flag; }
  // The object's name, its shape category and, for a remote entity, its
  // network description; at most kMaxDescriptiveName characters.
  RString DescriptiveName() const;
  // Silent at the natural pitch; vehicles answer their engines.
  void GetSoundParameters(float& volume, float& frequency) const {
    volume = 0.0f;
    frequency = 1.0f;
  }

  // --- deleting with contents (entity_ai_deletion.cpp) ---
  // Only an entity of the world's vehicle lists (object kind 8): every
  // entity inside it (attachments' trees, then the cargos' items' trees,
  // contents before their containers) and the entity last, each through
  // DeleteItem.
  void DeleteWithContents();
  void DeleteWithContentsOrDestroy() override { DeleteWithContents(); }
  // The first person among the item's parents is told the item goes; then
  // the item's network object is destroyed everywhere.
  static void DeleteItem(EntityAI& item);
  // After the network object went: marked dirty and, on the server, its
  // deletion sent for its network id. Items that keep a hierarchy state of
  // their own reset it first.
  virtual void OnObjectDestroyed(EntityAI* parent);
  // Holds an inventory tree of at most this many before the list grows.
  static constexpr size_t kDeletionListReserve = 512;

  // --- destruction ---
  void AddDestructionCallback(void* context, DestructionCallback callback);
  // Safe from inside a callback that runs.
  void RemoveDestructionCallback(void* context, DestructionCallback callback);
  // Registers with the World's frame listeners once; leaves them again.
  void RegisterFrameListener();
  void UnregisterFrameListener();
  bool IsFrameListenerRegistered() const { return frameListenerRegistered_; }

  // --- the storage record ---
  // The entity's binary record in the character store and the economy's
  // storage; a class appends its own part behind its base's. The record
  // of this level is empty.
  virtual void SaveStorage(ValuePackWriter& out) const {}
  // False for a record the entity cannot take.
  virtual bool LoadStorage(ValuePackReader& in) { return true; }

  // Clears the three location records, the event handlers and the
  // variables, then resets the Entity part.
  virtual void Reset();
  virtual void Blind(float amount) {}
  // An explosion whose ammunition blinds reaches the entity, seen at that
  // visibility (0 to 1); a plain entity is blinded by the visibility.
  virtual void BlindByExplosion(float visibility, const ExplosionBlinding& blinding, const Vector3& position) {
    Blind(visibility);
  }
  // The "Hit" handlers with [entity, shooter, damage] (entity_ai_events.cpp).
  void OnHit(Object* shooter, float damage, ObjectType* ammo, bool wasDestroyed) override;
  // Runs the event's run-time handlers, each with `_this` the arguments,
  // in the mission namespace.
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
  // The World chose another camera type to show with this entity under the
  // camera; `unit` is the player's person (null: none).
  virtual void OnCameraTypeChanged(Entity* unit) {}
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

 protected:
  // The World's per-frame call once registered; nothing at this level.
  virtual void OnWorldFrame() {}
  // A holder may add through it, so the next step looks at them again.
  std::vector<EntityAttachment>& MutableAttachments() {
    WakeStep();
    return attachments_;
  }
  std::vector<int32_t>& MutableAttachmentLocks() { return attachmentLocks_; }
  uint32_t& OwnInventoryLockWord() { return inventoryLock_; }
  // Whether this frame's own step (before the weapons') would change nothing.
  bool StepIsIdle() const;
  // Every writer of what the idle test reads calls it: the next step is the
  // whole one, which finds out again whether the entity lies idle.
  void WakeStep() { stepMayWork_ = true; }

 private:
  // The idle test of the entity's own fields, read in full.
  bool OwnFieldsIdle() const;
  // What follows a new current location: its event, the owner and the
  // placement steps.
  void AfterLocationRecorded();
  struct DestructionCallbackEntry {
    void* context = nullptr;
    DestructionCallback callback = nullptr;
  };

  void OnFrame() override { OnWorldFrame(); }
  // The archive's blocks (entity_ai.cpp).
  LSError SerializeMovement(ParamArchive& archive);
  // A loaded entity out of the lists is carried by its parent; else it is
  // in none.
  void ApplyLoadedMoveOut(bool moveOut) { moveOut ? MarkCarried() : ClearHierState(); }
  LSError SerializeWhenDestroyed(ParamArchive& archive);
  LSError SerializeBehaviour(ParamArchive& archive);
  LSError SerializeObjectTextures(ParamArchive& archive);
  void TransferAIGeneral(NetworkMessageContext& context);
  // The current location when valid (a ground one at the entity's place
  // now), else the pending network one when valid, else none.
  const InventoryLocation* LocationToSend();
  bool TestCargo(EntityAI* item, const int32_t* row, const int32_t* column);
  bool PlaceInCargo(Cargo& cargo, EntityAI& item, int32_t proxy, const int32_t* row,
                    const int32_t* column, Ref<EntityAI>* handed = nullptr);
  // A new entity of the class, its test, its preparation, its placement.
  template <typename Test, typename Place>
  EntityAI* CreateWith(const char* className, Test test, Place place);
  // Where inventory events go out (the item and, for slots, the slot id).
  void RaiseInventoryEvent(int32_t event, EntityAI& item, int32_t slot);
  void RaiseLocationEvent(int32_t event, EntityAI* previousParent, EntityAI* newParent);
  // The index of the action with the id; -1 when none has it.
  int32_t FindUserAction(int32_t id) const;
  void CopyObjectTexturesFromType();
  // A texture and a material by name, loaded once per name (entity_ai_animation.cpp).
  struct ShownSurface {
    RString textureName;
    Ref<Texture> texture;
    RString materialName;
    Ref<TexMaterial> material;
    void Resolve(const RString& textureWanted, const RString& materialWanted);
  };
  void RunDestructionCallbacks();
  // The type's marker lights, merged down to four lit ones; their on bits
  // each frame.
  void CreateMarkerLights();
  // The step of an item with something to do; never inlined into the idle one.
  [[gnu::noinline]] void SimulateBusy(float deltaT, int32_t listIndex);
  // The obstacle made on the first step a navigation takes it, then moved
  // with the entity.
  void StepObstacle(float deltaT);
  void UpdateMarkerLights(float deltaT);
  Time Now() const { return CurrentEntityWorld().GetGameTime(); }

  // The same pointer as the base's type, kept here for the per-frame step.
  // The idle step reads it and the wake flag beside it alone, 16 bytes on
  // one cache line: most items of a world lie idle, and their pass is
  // bound by the lines it reads.
  EntityAIType* aiType_ = nullptr;
  // Set by every writer of the fields OwnFieldsIdle reads, cleared by the
  // whole step when it finds them idle: while clear, they are.
  bool stepMayWork_ = true;
  bool collisionLight_ = false;
  // Whether any of the marker lists holds a light.
  bool hasMarkerLights_ = false;
  // Whether the base's own step has work: animated textures (fixed by the
  // type when made) or an ambient controller (kept by SetAmbient).
  bool baseStepWorks_ = false;
  uint32_t inventoryGeneration_ = 0;
  // What an inventory walk reads of each entity, side by side. No alignas:
  // some makers place entities in storage of ordinary alignment.
  std::unique_ptr<Cargo> cargo_;
  float smoothedValue_ = 0.0f;
  float smoothedTarget_ = 0.0f;
  std::vector<EntityAttachment> attachments_;
  // Bit e set while event e has a run-time handler: a raise without a
  // receiver reads it beside the type rather than the handler lists.
  uint64_t runtimeHandlerMask_ = 0;
  // The event methods of the script class the entity had when last asked;
  // beside the mask, so that a raise without receiver reads one place.
  mutable const ScriptEventMethodTable* scriptEvents_ = nullptr;
  std::vector<DestructionCallbackEntry> destructionCallbacks_;
  int32_t destructionCallbackIndex_ = -1;
  // Set while the contents' pass runs (a loop a script made stops there).
  bool simulatingContents_ = false;
  std::vector<const NoiseTemplate*> soundNoiseSources_;
  // Name hashes of the type's continuous visual noises.
  std::vector<uint32_t> visualNoiseSources_;
  uint32_t specialAIBehaviour_ = 0;
  std::vector<float> visibilityBoosts_;
  std::unique_ptr<EntityObstacle> obstacle_;
  bool lightAICharacter_ = false;
  Vector3 stratGoToPos_{0.0f, 0.0f, 0.0f};
  bool isDead_ = false;
  bool isStopped_ = false;
  bool showFlag_ = true;
  bool upsideDown_ = false;
  bool userStopped_ = false;
  bool pilotLight_ = false;
  Time moveStartTime_;
  // Fields 16 to 18: kept for subclasses.
  AutoArray<Ref<RefCount>> reservedList_;
  float reservedValue_ = 100000.0f;
  Time reservedTime_ = kEarliest;
  float limitSpeed_ = 0.0f;
  float limitSpeedForced_ = 0.0f;
  ObjectLink lastDamageSource_;
  Time lastDamageTime_;
  RString displayName_ = "Unknown";
  RString lastDamageSourceName_ = "Unknown";
  int32_t targetCategory_ = -1;
  Time whenDestroyed_ = kNever;
  AutoArray<RString> setObjectTextures_;
  AutoArray<RString> setObjectMaterials_;
  bool frameListenerRegistered_ = false;
  GameVarSpace variables_{nullptr, true};
  Vector3 gridReference_{0.0f, 0.0f, 0.0f};
  std::vector<SynchronizedVariable> synchronizedVariables_;
  Ref<ProxyFlagEntity> flag_;
  RString proxyMaterial_;
  ShownSurface proxySurface_;
  std::vector<ShownSurface> hiddenSurfaces_;
  std::array<std::vector<Ref<LightPositionedColored>>, kMarkerLightListCount> lights_;
  // The blink start of the markers, and the night-vision markers' toggle.
  Time markerBlinkStart_;
  float nightMarkerTimer_ = 0.0f;
  bool nightMarkerToggle_ = false;
  EntityLightGroups lightGroups_;
  std::vector<std::unique_ptr<Cargo>> proxyCargos_;
  uint32_t inventoryLock_ = 0;
  uint32_t* lockWord_ = &inventoryLock_;
  // The kind of place the entity was last placed at (0: none yet).
  int32_t placementType_ = 0;
  InventoryLocation currentLocation_;
  InventoryLocation previousLocation_;
  InventoryLocation networkLocation_;
  std::vector<EntityAttachment> emptySlotEntities_;
  std::vector<int32_t> attachmentLocks_;
  // Field 53: flags kept for the item layer.
  std::array<uint8_t, 2> itemFlags_{0, 1};
  int32_t lastUpdateTime_ = 0;
  bool stateFlag_ = false;
  int64_t creationTime_ = 0;
  int32_t side_ = 0;
  std::array<EventHandlers, kEntityEventCount> handlers_;
  void RefreshHandlerMask(int32_t event);
  int32_t nextUserActionId_ = 0;
  AutoArray<UserActionDescription> userActions_;
  bool allowDamage_ = true;
  bool lightOn_ = false;
  RString lastAttackerId_ = "Unknown";
  RString varNameAI_;
  mutable RString networkDebugName_;
  // Most entities never get one; those the economy places or stores do.
  std::unique_ptr<EconomyLink> economyLink_;
  std::unique_ptr<KeptStoreRecords> keptStore_;
  KeptStoreRecords& EnsureKeptStore();

 protected:
  // Keeps the bytes from the reader's position to its end as the stored
  // block the next save writes back.
  void KeepStoredBlock(const ValuePackReader& block);
};

template <typename Each>
void EntityAI::EnumerateInventory(EntityAI& item, Enumeration mode, Each&& each) {
  for (EntityAI* const entity : ListInventory(mode)) {
    InventoryLocation location;
    if (entity->FindFreeAttachmentLocation(item, location)) each(location);
    if (entity->FindFreeCargoLocation(item, location)) each(location);
    for (int32_t proxy = 0; proxy < entity->ProxyCargoCount(); ++proxy) {
      if (entity->FindFreeProxyCargoLocation(item, proxy, location)) each(location);
    }
  }
}

// The level of the entity hierarchy that holds and fires weapons: persons
// and crewed vehicles. It owns no weapons: each weapon slot (a person, a
// vehicle's own position, each turret) has a weapons state of the class
// that embeds it, reached through the per-slot walks. What needs weapon
// types is answered by the weapons layer (entities/weapons_state.h).
class EntityAIFull : public EntityAI {
 public:
  EntityAIFull(LODShape* shape, EntityAIType* type, const CreationRecord& record);
  ~EntityAIFull() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::EntityAIFull || EntityAI::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(EntityAIFull); }
  // The velocity with the impulse gathered in this step.
  virtual Vector3 PendingVelocity() const { return CurrentState().Speed(); }

  // "UpdateVehicleAIFull" for the generic update; its items are EntityAI's.
  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
    return EntityAI::CreateFormat(updateClass, format);
  }

  // --- fire visibility and the last shot's target ---
  bool GetAimOffset(Vector3& out) const {
    out = aimOffset;
    return true;
  }
  float GetVisibleFire() const { return visibleFire; }
  float GetAudibleFire() const { return audibleFire; }
  // The larger of the entity's own and the last shot's.
  float GetAudibility(float own) const { return std::max(own, audibleFire); }
  float GetVisibility(float own) const { return std::max(own, visibleFire); }
  Object* GetFireTarget() const { return fireTarget.Get(); }
  float GetCameraInterest() const { return cameraInterest; }
  // Fire visibility fades while nothing fires.
  void DecayFireVisibility(float deltaT);

  // --- the weapon slots ---
  // A person's or a vehicle's own weapons state; null at this level.
  virtual WeaponsState* GetWeaponsState() { return nullptr; }
  // Each answers true to stop; none at this level.
  virtual bool ForEachTurret(ITurretFunc& func) { return false; }
  virtual bool ForEachTurretEx(ITurretFuncEx& func) { return false; }
  virtual bool GetPrimaryGunnerTurret(TurretContext& out) { return false; }
  virtual bool FindTurret(const Person& gunner, TurretContext& out) { return false; }
  virtual bool IsControlledByLocalPlayer() const { return false; }
  // A turret's own local-control test (none at this level), else whether
  // the local player controls the entity.
  virtual bool IsSlotControlledLocally(const TurretContextEx& context) const {
    return context.turret == nullptr && IsControlledByLocalPlayer();
  }
  bool HasTurretWeapons(const TurretContext& context) const;

  // --- the camera's view of the entity ---
  // The camera state's field of view becomes this; a process without a
  // camera state (the dedicated server) keeps none.
  virtual void SetCameraFov(float fov) {}

  // --- whole-entity answers over every slot ---
  bool HasWeapons();
  bool CanFireAnyWeapon();
  // The cartridges carried times their ammunition's "hit"; what full
  // magazines would give.
  float GetAmmoHit();
  float GetMaxAmmoHit();
  // The fullness of the emptiest magazine times 1.5; only for an entity
  // that is not destroyed (else 0).
  float NeedsRearm();
  bool IsCombatUnit();
  // Each slot's empty muzzles take a magazine.
  void AutoReload(bool instant);
  // Only for a muzzle type with "autoReload" (or the difficulty's), or
  // for others than the local player's entity.
  bool TryAutoReload(WeaponsState& weapons, const WeaponModePtr& mode, bool allowNonPlayers, bool instant);
  // The magazine goes into the first muzzle of the type unless one is on
  // its way; false with "Cannot use magazine %s in muzzle %s".
  bool RequestMagazineLoad(const TurretContext& context, const MuzzleType* muzzleType, EntityAI& magazine);
  // The reload, forced fire, burst and counter-measures of every slot, and
  // the fire-visibility decay.
  void SimulateWeapons(float deltaT, int32_t listIndex) override;
  // Whether the inherited per-frame step (EntityAIFull::Simulate) would
  // change nothing for an entity whose slots hold no weapon, so that a
  // class that knows it holds none may skip it: the entity's own step
  // idle, no fire to fade and no camera on this machine to steer from.
  bool UnarmedStepIsIdle() const;
  bool FindLastShot(WeaponsState*& weapons);
  void RemoveWeapons(bool quiet);

  // --- hooks the character and vehicle classes fill in ---
  virtual void OnWeaponAdded() {}
  virtual void OnWeaponsChanged() {}
  virtual void OnWeaponsRemoved() {}
  // Characters override this one, ground vehicles AimWeapon; a class that
  // overrides neither aims nothing.
  virtual bool SelectWeapon(const TurretContextEx& context, const WeaponModePtr& mode, int32_t flag);
  virtual bool AimWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const Vector3& direction) {
    return false;
  }
  virtual bool AimTurretWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const Vector3& direction) {
    return AimWeapon(context, mode, direction);
  }
  // Along the forward direction lifted to a height of 3, normalised.
  virtual bool AimForcedFire(const TurretContextEx& context, const WeaponModePtr& mode);
  bool SelectOwnedWeapon(const TurretContextEx& context, const WeaponModePtr& mode);
  // The forward axis of the entity.
  virtual Vector3 GetWeaponDirection(const TurretContextEx& context, const WeaponModePtr& mode) const;
  virtual Vector3 GetWeaponPosition(const TurretContextEx& context, const WeaponModePtr& mode) const {
    return Vector3(0.0f, 0.0f, 0.0f);
  }
  virtual bool IsReadyToFire(const TurretContextEx& context, const WeaponModePtr& mode);
  // The direction corrected by the position's ballistics computer for its
  // set distance; unchanged at this level.
  virtual Vector3 CorrectAimForBallistics(const TurretContextEx& context, const WeaponModePtr& mode,
                                          const Vector3& direction) const {
    return direction;
  }
  // Whether the position may fire at all as it sits now; every position
  // may at this level.
  virtual bool MayContextFire(const TurretContextEx& context) { return true; }
  // At this level nothing is fired: said, and false.
  virtual bool Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool forceLock);
  virtual bool CanFire() const { return false; }
  virtual bool IsFireAllowed() const { return true; }
  virtual bool IsWeaponLowered() const { return false; }
  virtual bool CanAimWeapon() const { return true; }
  virtual bool IsActionAllowedWithWeapon() const { return true; }
  virtual bool UsesMagazineActions() const { return true; }
  virtual bool UsesAutoAim() const { return false; }
  virtual bool GetGunnerCursor() const { return false; }
  virtual bool IsLocalPlayerUnit() const { return false; }
  virtual bool HasQueuedWeaponChanges() const { return false; }
  virtual void ProcessQueuedWeaponChanges() {}
  virtual void SetAimInput(float x, float y) {}
  virtual void PlayWeaponAnimation(const WeaponModePtr& mode) {}
  virtual void StartReloadAction(const WeaponModePtr& mode) {}
  virtual float GetAimingError() const { return 0.0f; }
  virtual float GetAimLimit() const { return -1.0f; }
  virtual float GetRecoilFactor() const { return 0.5f; }
  virtual float GetAimSpeedFactor() const { return 1.0f; }
  virtual float GetAimingCoef() const { return 1.0f; }
  virtual Vector3 GetAimCorrection(const Vector3& aim) const { return aim; }
  virtual Color GetCursorColor() const { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
  // "Not used".
  virtual bool SelectWeaponBySlot(int32_t slot);

  // --- firing (entity_ai_full_fire.cpp): the launchers, the after-shot
  // step, reloading and recoil; the weapons layer does the work ---
  // True when a projectile was made or making it is another machine's
  // job; false when nothing could be fired.
  bool FireBullet(const TurretContextEx& context, const WeaponModePtr& mode, const ShotLaunch& shot);
  bool FireShell(const TurretContextEx& context, const WeaponModePtr& mode, const ShotLaunch& shot);
  bool FireMissile(const TurretContextEx& context, const WeaponModePtr& mode, const ShotLaunch& shot);
  // After one cartridge left: the shot's sounds, fire visibility, recoil,
  // "Fired", "FiredNear" and the shot's noise; a remote shot is made here
  // first. False only for a mode that is not valid.
  virtual bool OnFired(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo,
                       Object* target, const ShotLaunch* remote);
  // The projectile of a shot another machine fired (or the server's shot
  // of a checked request): the launcher the ammunition's kind picks.
  virtual bool ReplayShot(const TurretContextEx& context, const WeaponModePtr& mode, Object* target,
                          const ShotLaunch& shot);
  // The bookkeeping of a shot: the fire time, OnFired, barrel wear, the
  // announcement of a local player's shot, reload, burst and the cartridge.
  bool ProcessShot(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, const ShotLaunch& shot);
  bool AreFireSoundsReady(WeaponsState& weapons, const WeaponModePtr& mode);
  // False while a load of the muzzle is pending.
  bool RequestMuzzleLoad(WeaponsState& weapons, const WeaponModePtr& mode, EntityAI& item, bool chamber);
  bool LoadNextMagazine(WeaponsState& weapons, const WeaponModePtr& mode, bool now);
  // True only when a magazine went into the muzzle.
  bool ReloadMuzzle(WeaponsState& weapons, const WeaponModePtr& mode, bool now, bool chamber, int32_t slot);
  // "needReload", "reload" and "setWeaponReloadingTime" of the primary
  // gunner's weapons.
  float GetReloadNeed();
  void ReloadAllWeapons();
  bool SetWeaponReloadingTime(Person* gunner, const char* muzzleName, float phase);
  // A stronger running recoil is never cut short by a weaker one.
  void StartRecoil(const char* name, float factor, const Vector3& modifier);
  void ApplyRecoilToCamera();
  // Whether the entity is too busy to fire (a character in an action);
  // never at this level.
  virtual bool IsBusyForWeapons() const { return false; }
  // The muzzle type's "shotAction" after a shot with rounds left; the
  // character classes play it, nothing here.
  virtual void PlayShotAction(const RString& action) {}
  // The muzzle of the mode in world space.
  Vector3 GetWeaponPositionWorld(const TurretContextEx& context, const WeaponModePtr& mode) const;
  EntityRecoil weaponRecoil;
  // The weapon actions of the entity's own slot join the entity's offers
  // to its own person; their texts and performing them.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  void GetActionsWith(const ActionCollector& collect, EntityAI* other, EntityAI* person) override;
  bool GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;
  // None during a burst of the primary slot.
  virtual bool CanUseWeaponActions();
  // The player's weapon keys of one step (next mode, optics mode); a mode
  // hidden from the player or out of ammunition gives way by itself.
  void ProcessWeaponInput(const WeaponInputKeys& keys, const TurretContextEx& context);
  // The general and damage updates report their code 1 as done (0).
  int32_t TransferMsg(NetworkMessageContext& context) override;

  // --- the entity's answers beside firing, and the weapon sounds
  // (entity_ai_full_overrides.cpp) ---
  // A negative "secondaryExplosion" also counts the carried ammunition.
  float GetSecondaryExplosion() const override;
  // Every hit point's damage above `limit` is lowered to it.
  void LimitHitDamage(float limit);
  // EntityAI's state, then "cameraInterest" (absent: 0) unless the archive
  // is of the reduced versions.
  LSError Serialize(ParamArchive& archive) override;
  // Kind 1 never; kind 0 not for a mode whose muzzle hides its cursor;
  // otherwise only for the entity's own unit, its driver's or the slot
  // gunner's.
  virtual bool ShowsWeaponCursor(const TurretContextEx& context, const WeaponModePtr& mode, int32_t kind,
                                 const EntityAI* person) const;
  // The unit of whoever steers the entity; a vehicle answers its driver's.
  virtual const PersonBrain* DriverUnit() const { return nullptr; }
  // The entity's own area widened by one grid cell on every side.
  bool IsInActiveArea(int32_t listIndex) override;
  // An emptied supply entity of a "forceSupply" type goes too; every slot
  // drops its weapons.
  void OnDelete() override;
  // Where a spent case leaves the weapon: false (identity, no speed) for a
  // mode that is not valid or a muzzle without its two case points.
  virtual bool GetWeaponTransform(const TurretContextEx& context, const WeaponModePtr& mode, Matrix4& transform,
                                  Vector3& velocity) const;
  // The first of the object's draw factors; nothing scales an entity's.
  float GetDrawFactor(bool flag) const { return 1.0f; }
  // The tail sound of the entity's shots; characters and vehicles have
  // their own, this level an empty one.
  virtual const SoundPars& GetWeaponSoundPars(const TurretContextEx& context, const WeaponModePtr& mode) const;
  // How far indoors the entity stands for its sounds (0 to 1); a character
  // answers its own.
  virtual float SoundInterior() const { return 0.0f; }
  // A vehicle's inside-view value while it carries the camera; none else.
  virtual std::optional<float> InsideViewValue() const { return std::nullopt; }
  // The muzzle type's empty click and the prepare sound of the mode, on its
  // muzzle's fire-sound state (nothing without one).
  void PlayDrySound(const TurretContextEx& context, const WeaponModePtr& mode);
  void PlayPrepareSound(const TurretContextEx& context, const WeaponModePtr& mode);
  // The machine's own player's "Headlights" key switches the lights of the
  // entity its unit is; another machine's entity asks the server.
  void ProcessHeadlightsKey(const Object& camera);

  // The fields of the level. The fire fields come last: every armed
  // entity's weapon step reads them, and so they lie beside what a class
  // built on this one reads first.
  float cameraInterest = 0.0f;
  ObjectLink fireTarget;
  bool reloadEnabled = true;
  Vector3 aimOffset{0.0f, 0.0f, 0.0f};
  float aimCoefficients[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float audibleFire = 0.0f;
  float visibleFire = 0.0f;
  float visibleFireTime = 1e10f;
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
  using EntityAI::LoadStorage;
};

