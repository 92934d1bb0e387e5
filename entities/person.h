#pragma once
// The AI-capable being of the entity layer: an entity with inventory and
// weapons that also has a brain, a unit identity, a link to the connected
// player that controls it, items in its hands, a quick bar of ten item
// links and a table of statistics for scripts. The brain, the weapons, the
// transports and the player identities belong to later layers; the person
// reaches them through the narrow seams below, whose stand-ins answer
// "alive, not captive", "no weapon", "no action" and "no such player".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/serialize_class.h"
#include "core/character_statistics.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "entities/person_brain.h"
#include "entities/person_get_out.h"
#include "entities/person_messages.h"
#include "entities/weapons_state.h"
#include "network/messages/network_links.h"

class CharacterItemRecords;
class Turret;
class PersonHandsInventory;
class ParamClass;
class ValuePackReader;
class ValuePackWriter;

// The unit identity saved as "Info".
class AIUnitInfo : public SerializeClass {
 public:
  LSError Serialize(ParamArchive& archive) override;

  RString _name;
  RString _face;
  RString _glasses;
  RString _speaker;
  float _pitch = 1.0f;
};

// Life states of the brain, as scripts and the wire name them.
enum class LifeState : int32_t { Alive = 0, Dead = 1, Asleep = 2, Unconscious = 3 };

// A connected player's identity as the person applies it.
struct PersonPlayerIdentity {
  RString name;
  RString face;
  RString glasses;
  RString speaker;
  float pitch = 1.0f;
};

// The network manager's players, and its client's radio subscriptions.
class IPersonPlayers {
 public:
  virtual ~IPersonPlayers() = default;
  // False when the player is not known.
  virtual bool FindIdentity(int32_t player, PersonPlayerIdentity& identity) const = 0;
  // A life-state change: the radio and public-address subscriptions are
  // resent, and emptied first when the person went down.
  virtual void ResendSubscriptions(bool empty) = 0;
  // Which halves this process's network manager has, and the player id of
  // its own client (0 without one).
  virtual bool HasClient() const { return false; }
  virtual bool HasServer() const { return false; }
  virtual int32_t LocalPlayerId() const { return 0; }
};
void SetPersonPlayers(IPersonPlayers* players);

// Sends a person's subscription with code to the other side; installed by
// the network layer, without it nothing is sent.
using VariableSubscriptionSender = void (*)(Person& person, const char* name, float importance,
                                            const char* code);
void InstallVariableSubscriptionSender(VariableSubscriptionSender sender);
IPersonPlayers* CurrentPersonPlayers();

// A value a script writes into a character's animation graph variable.
struct AnimVariableValue {
  enum class Kind { Int, Float, Bool };
  Kind kind = Kind::Int;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  bool boolValue = false;
};

class Person : public EntityAIFull, public ICharacterRecord, public IWeaponsHolder {
 public:
  static constexpr int32_t kNoPlayer = 1;
  static constexpr int32_t kQuickBarSlots = 10;
  static constexpr int32_t kHistoryLimit = 128;
  // Received texts are cut to this before they are applied or logged.
  static constexpr size_t kMaxIdentityText = 256;

  Person(LODShape* shape, EntityAIType* type, const CreationRecord& record);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Person || EntityAIFull::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Person); }
  // How the person holds itself for an eye that looks at it: 0 standing,
  // 1 crouched, 2 prone. A plain person stands; the human character
  // answers from its current move.
  virtual int32_t SightPosture() const { return 0; }
  // The item in the hands travels with the person as its inventory does.
  void VisitInventoryChildren(const std::function<void(Entity&)>& visit) const override {
    EntityAI::VisitInventoryChildren(visit);
    if (EntityAI* const held = GetEntityInHands()) visit(*held);
  }

  // --- network ---
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // The general class's own terms added to `error` (the AI entity's
  // included), for a record already known to be a brain's.
  float AddBrainError(float error, const NetworkMessageUpdateVehicleBrain& message) const;
  // A remote owner's update: the entity's rules, and on the server the
  // brain's values and foreign quick-bar entries are not taken.
  bool AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) override;

  // --- identity ---
  AIUnitInfo& Info() { return _info; }
  const AIUnitInfo& Info() const { return _info; }
  int32_t RemotePlayer() const { return _remotePlayer; }
  // A change re-applies the identity, and a player (not 1) is recorded
  // with the World as this person's.
  void SetRemotePlayer(int32_t player);
  void ApplyPlayerIdentity();
  // The admin log names a killed person as a soldier, by its player name.
  bool IsSoldier() const override { return true; }
  std::string GetPersonName() const override;
  bool HasPlayerId() const { return _remotePlayer != kNoPlayer; }
  // The World's player is this person.
  bool IsRealPlayer() const;
  bool IsPlayer() const { return HasPlayerId() || IsRealPlayer(); }
  // Whether this process runs the person as a player character: a game
  // client only its own player's, a hosting client also any person a
  // player is attached to, a process without a client only its World's
  // player. (The entity's IsLocal tells who owns it on the network.)
  bool IsLocalPerson() const;
  // The voice class for a speaker type; empty for none.
  RString ResolveVoice(const ParamClass& config, const RString& speakerType) const;
  virtual bool HasIdentityType(const RString& /*name*/) const { return true; }
  virtual void SetFace(const RString& /*face*/, const RString& /*name*/) {}
  virtual void SetGlasses(const RString& /*name*/) {}
  // Stores the value in the animation graph's variable of that name; false
  // (nothing stored) for a person without a graph or such a variable.
  virtual bool SetAnimVariable(const char* /*name*/, const AnimVariableValue& /*value*/) { return false; }
  // How many times the identity was applied; diagnostics for tests.
  int32_t IdentityApplications() const { return identityApplications_; }
  // Until this time the person takes no landing damage (a unit just let
  // out of a vehicle).
  void SetTimeStamp(Time time) { _timeStamp = time; }
  Time TimeStamp() const { return _timeStamp; }
  // Keeps the person fully simulated for at least `seconds` more of game
  // time: a later deadline is kept, an earlier one extended. Nothing on a
  // server simplifies a person's step yet, so only the deadline is kept.
  void KeepActive(float seconds);
  Time KeptActiveUntil() const { return keptActiveUntil_; }

  // --- brain ---
  PersonBrain* Brain() const { return _brain.get(); }
  const PersonBrain* AIUnit() const override { return _brain.get(); }
  // The task layer's identity of this person (tasks, diary, skills), made
  // by the installed identity factory (person_identity.h); the person only
  // saves and loads it.
  void SetIdentity(std::unique_ptr<SerializeClass> identity) { _identity = std::move(identity); }
  SerializeClass* GetIdentity() const { return _identity.get(); }
  void ReleaseLinks() override;

  // --- quick bar ---
  int32_t GetQuickBarSize() const { return _quickBar.Size(); }
  void ResizeQuickBar(int32_t count);
  NetworkObject* GetEntityInQuickBar(int32_t index) const;
  void SetEntityInQuickBar(int32_t index, NetworkObject* entity);
  // An item that leaves the person's tree leaves the quick bar too, with
  // everything inside it.
  void OnInventoryLeft(EntityAI& item) override;
  int32_t FindInQuickBar(const NetworkObject* entity) const;
  // The index is valid, the person owns the entity and the slot is empty.
  bool CanAddEntityToQuickBarEx(const NetworkObject* entity, int32_t index) const;
  // The size becomes the capacity the inventory layer gives (the person's
  // type and its attachments' types), at most 10. Until it knows one, the
  // size is kept as it is: shrinking would drop items a player placed.
  void UpdateQuickBarSize();
  // A dirty mark refreshes the quick bar's size first.
  void MarkNetworkDirty(int32_t updateClass) override;
  // The entity is in (or on its way into) the hands, in the person's own
  // inventory, or in the inventory of the item in (or on its way into)
  // the hands.
  virtual bool HasOwnedEntity(const NetworkObject* entity) const;

  // --- hands ---
  EntityAI* GetEntityInHands() const { return _itemInHands.Get(); }
  EntityAI* GetEntityTakenToHands() const { return _itemToHands.Get(); }
  void SetItemInHands(EntityAI* item);
  // The item on its way into the hands alone (null: none on its way).
  void SetEntityTakenToHands(EntityAI* item) { _itemToHands = item; }
  // Only while nothing is locked; the time of the change is kept.
  bool LockInHands(NetworkObject* entity);
  // Only for the locked entity.
  bool UnlockInHands(const NetworkObject* entity);
  NetworkObject* LockedInHands() const { return _lockedInHands.Get(); }
  Time LockChangeTime() const { return lockChangeTime_; }
  // Clears the item being taken (when it is the one in the hands) and the item in the hands.
  void DropHandsLinks();

  // --- what may go into and out of the hands; the inventory layer answers
  // through person_hands.h ---
  bool HasEntityInHands(const EntityAI* entity) const { return entity == _itemInHands.Get(); }
  // An inventory item that may move and whose conditions allow it.
  bool TestIntoHands(EntityAI* entity);
  // Not while another item is locked or the hands are blocked, nor while an
  // item is on its way into them; a character adds rules of its own.
  virtual bool CanAddEntityInHands(EntityAI* entity);
  // The item in (or on its way into) the hands, when nothing holds them
  // still and its conditions allow it.
  bool CanRemoveItemFromHands(EntityAI* entity);
  bool CanRemoveEntityInHands() { return CanRemoveItemFromHands(_itemInHands.Get()); }
  // A held item of another kind leaves first, when it may; false when not.
  // A character takes the item through its own rules first.
  virtual bool AddEntityInHands(EntityAI* entity);
  void SetEntityInHands(EntityAI* entity);
  void RemoveEntityInHands(EntityAI* entity);
  // The item on its way stays only while its place is valid and in the person.
  void OnEntityLeftHands(EntityAI* entity);
  void ClearHands();
  // Whether the entity may be taken into the hands now: it may go into
  // them and no other item is on its way; or it is a magazine and a weapon
  // is held.
  bool MayTakeToHands(EntityAI* entity);
  // The item's own transfer with the person, when it may be taken and is
  // an inventory item.
  bool TransferIntoHands(EntityAI* entity);
  // When the entity may go into the hands and no other item is on its way:
  // the entity is marked for its next update; the item held goes back to
  // the inventory when it is the one named, else it is swapped with the
  // entity; with empty hands the entity goes into them. The server does it
  // at once, a client asks the server. False when it may not be taken.
  bool TakeEntityToHands(EntityAI* entity);
  // A new entity of the type straight into the hands, placed at the
  // person and registered with the network; null (nothing kept) when
  // nothing is made or it may not go into the hands.
  EntityAI* CreateEntityInHands(const char* typeName);
  // The held item leaves the hands for its previous place, else the first
  // of 60 free places of the inventory, else the ground. A client asks the
  // server. False with nothing held or while the hands are held still.
  bool ReturnItemInHandsToInventory();
  static constexpr int32_t kFreeLocationsTried = 60;
  // Whether the hands are busy with something of their own; the human
  // character answers.
  virtual bool AreHandsBlocked() const { return false; }
  // Plays the named action of the character's moves; false without moves
  // or without that action.
  virtual bool PlayAction(const RString& /*name*/) { return false; }
  // A building's ladders and door locks, the character's own actions; the
  // plain person can do none of them.
  virtual bool IsOnLadder(const Object& /*building*/, int32_t /*ladder*/) const { return false; }
  virtual bool TakeLadder(Object& /*building*/, int32_t /*ladder*/, bool /*atTop*/) { return false; }
  virtual bool LeaveLadder(Object& /*building*/, int32_t /*ladder*/) { return false; }
  // Starts locking (or unlocking) the door; the action ends in the
  // building's LockDoor.
  virtual bool StartDoorLockAction(Object& /*building*/, int32_t /*door*/, bool /*lock*/) { return false; }
  // Whether the item in the hands picks locks and is not destroyed.
  virtual bool HoldsLockPick() const { return false; }
  // Alive while the brain is: life state 0.
  bool IsAliveCharacter() const;

  // --- weapons ---
  // The person's weapons and magazines are the items of its inventory
  // (through the inventory layer); its current weapon is the weapon in its
  // hands with that weapon's current muzzle and mode. It removes nothing by
  // name; removing all weapons destroys the weapons it carries.
  EntityAI& WeaponsOwner() override { return *this; }
  WeaponsState* GetWeaponsState() override { return &_weaponsState; }
  const WeaponsState& Weapons() const { return _weaponsState; }
  bool ForEachWeapon(WeaponItemVisit visit) const override;
  bool AddWeapon(EntityAI& weapon) override;
  bool RemoveWeaponByName(const char* className) override { return false; }
  bool RemoveAllWeapons(WeaponItemVisit accept) override;
  bool RemoveAllWeaponsQuietly() override { return false; }
  bool ForEachMagazine(WeaponItemVisit visit) const override;
  bool AddMagazine(EntityAI& magazine) override;
  bool RemoveItem(EntityAI& item) override;
  bool RemoveMagazineByName(const char* className) override { return false; }
  bool RemoveMagazines(WeaponItemVisit accept) override { return false; }
  void GetCurrentWeapon(WeaponModePtr& out) const override;
  // The weapon goes into the hands when they take it; a valid mode then
  // becomes the weapon's current muzzle and mode.
  void SetCurrentWeapon(const WeaponModePtr& mode) override;
  // Whether the inventory would take the item.
  bool CanAddWeaponItem(EntityAI& item);
  // The character's own weapons.
  bool VisitTurretWeapons(FindWeaponsFunc& find) const override;
  // The person's one weapon slot: itself, with its weapons state.
  bool ForEachTurret(ITurretFunc& func) override;
  bool ForEachTurretEx(ITurretFuncEx& func) override;
  bool GetPrimaryGunnerTurret(TurretContext& out) override;
  // Its own slot, asked for itself.
  bool FindTurret(const Person& gunner, TurretContext& out) override;
  // While it is the world's player.
  bool IsControlledByLocalPlayer() const override;
  // The reload of a muzzle by the person's own action; none at this level
  // (false): its weapons' holder loads the muzzle at once.
  virtual bool StartWeaponReloadAction(const WeaponModePtr& mode, bool chamber) { return false; }
  // The person's weapon mode follows a change of the weapon under it;
  // nothing at this level.
  virtual void UpdateWeaponMode(const WeaponModePtr& mode) {}
  // Of the current weapon: its mode value (-1 without a weapon), whether it
  // can fire in the mode, whether it is loaded.
  int32_t CurrentWeaponModeValue() const;
  bool CanFireWeaponMode(int32_t mode) const;
  bool IsWeaponLoaded() const;
  // When the weapon takes the magazine for the muzzle: the server reloads
  // at once, a client asks the server. False when it does not take it.
  bool ReloadWeaponEx(EntityAI& weapon, int32_t muzzle, EntityAI& magazine);
  // The same for the weapon's current muzzle.
  bool ReloadWeapon(EntityAI& weapon, EntityAI& magazine);
  // The server drops the item at once; a client asks the server.
  void DropWeaponItem(EntityAI& item);
  // An item the person carries is being deleted: the person drops every
  // reference it keeps to it (in or on its way into the hands, locked in
  // them, in the quick bar, the carried-items cache). A character adds its
  // own links.
  virtual void RemoveDeletedItem(EntityAI& item);
  // Whether the person's current move lets it use actions (crafting among
  // them). A character without a moves configuration always may.
  virtual bool CanUseActions() const { return true; }
  // --- placed explosives (a character answers; any other person owns
  // none and deactivates nothing) ---
  // Whether the bomb is in the person's list of pipe bombs it placed.
  virtual bool OwnsPipeBomb(const Entity& bomb) const { return false; }
  virtual void RemovePipeBomb(const Entity& bomb) {}
  virtual bool CanDeactivateMines() const { return false; }
  // Whether the person may deactivate explosives others placed.
  virtual bool CanDeactivateExplosives() const { return false; }
  // The items of the inventory tree (through the inventory layer), then the
  // item in the hands, then the item on its way into them when it is another.
  void ForEachCargoItem(const std::function<void(EntityAI& item)>& visit) const;

  // --- variables subscribed for synchronisation (person_subscriptions.cpp) ---
  struct VariableSubscription {
    RString name;  // lower case
    float importance = 0.0f;
    RString codeText;
    GameInstructionList code;
  };
  static constexpr size_t kMaxSubscriptions = 256;
  // The entry of the lower-cased name takes the importance and code, or
  // goes for an importance not above 0; a new name is appended for an
  // importance above 0 (none beyond kMaxSubscriptions, one line), and a new
  // name raises VariableSynchronized with [person, name] either way.
  void SubscribeVariable(const char* name, float importance, const RString& codeText,
                         const GameInstructionList& code);
  // Subscribes here, then sends the subscription to the other side when it
  // has code.
  void SynchronizeVariable(const char* name, float importance, const RString& codeText,
                           const GameInstructionList& code);
  const std::vector<VariableSubscription>& Subscriptions() const { return _subscriptions; }
  void OwnSynchronizedVariableRecords(std::vector<SynchronizedVariableRecord>& out) const override;
  bool HasOwnSynchronizedVariableRecords() const override { return !_subscriptions.empty(); }

  // --- ids and statistics ---
  // -1 for 0 and for an id already held; else the new entry's index.
  int32_t AddIdToHistory(int32_t id);
  const std::vector<int32_t>& IdHistory() const { return _idHistory; }
  CharacterStatistics& Statistics() { return _stats; }

  // --- statistics for scripts; a statistic the person lacks is left alone ---
  void StatUpdate(std::string_view name, float value);
  // Adds the horizontal distance from the statistic's last position to the
  // person's (or the given) position, which becomes the last one.
  void StatUpdateByPosition(std::string_view name);
  void StatUpdateByGivenPos(std::string_view name, const Vector3& position);
  void StatUpdateByTime(std::string_view name);
  // The total as a whole number, and as "hh:mm"; false for a statistic the
  // person lacks (the text is left alone).
  bool StatGetCounter(std::string_view name, std::string& text) const;
  bool StatGetAsTime(std::string_view name, std::string& text) const;

  // --- seats ---
  // The action played on leaving the seat in the transport by the precise
  // get-out; empty for none.
  RString GetPreciseGetOutAction(const IGetOutTransport& transport) const;
  // --- the action menu ---
  // Busy with an activity the menu offers only to cancel; none here.
  virtual bool IsBusyWithCancellableActivity() const { return false; }
  // The menu is blocked in the gunner's view; never here.
  virtual bool IsActionMenuBlocked() const { return false; }
  // Where the named move starts, in model space, from where the person
  // stands: a get-in move's start is where its approach must end. Zero
  // for a move, or move data, the person lacks.
  virtual Vector3 GetMoveOffset(const RString& move) const { return Vector3(0.0f, 0.0f, 0.0f); }
  // Starts getting into the vehicle's place of the get-in action type (1
  // and 2 the driver, 3 the cargo seat, 4 the turret): the vehicle's own
  // get-in plays the get-in move and seats the person. False when the
  // vehicle seats nobody there.
  virtual bool StartGetIn(IGetOutTransport& vehicle, int32_t actionType, Turret* turret,
                          int32_t cargoIndex) {
    return vehicle.StartGetIn(*this, actionType, turret, cargoIndex);
  }

  // --- camera ---
  // How far the World's camera has switched into the gunner view (weight)
  // and the part of it past which the weapon's optics show (threshold);
  // either may be null. True when the optics show.
  bool GetGunnerViewBlend(float* weight, float* threshold) const;
  // Whether the current visual state may show the gunner view; the human
  // character may refuse.
  virtual bool GunnerViewStateValid() const { return true; }

  // --- damage ---
  // The damage an impact of factor c gives (0 below the threshold).
  static float CollisionDamageAmount(float impact, float damageCoefficient);
  // An impact at the speed from the entity met (the human character's
  // free-fall step calls it with the impulse past its threshold): the person takes the
  // damage CollisionDamageAmount gives at its origin with radius 1 through
  // the general damage path (on the server; clients learn of it from the
  // server).
  void CollisionDamage(Object* source, float speed);
  // How strongly an impact reaches the person, and how much of it it takes;
  // the human character refines both.
  virtual float CollisionImpactFactor() const { return GetInvArmor(); }
  virtual float CollisionDamageCoefficient() const { return 1.0f; }

  // --- storage record ---
  void WriteStorageHeader(ValuePackWriter& out, int32_t economyValue) const override;
  static bool ReadStorageHeader(ValuePackReader& in, CharacterRecordHeader& header);
  void WriteStorage(ValuePackWriter& out) const override;
  // False (one report line naming the character) for a record whose
  // lengths run past its bytes; the person is left as it was then. With a
  // header the person stands at the stored place. The entity's own block and the child item records are read by the
  // layer that keeps item records (character_items.h; the item under "HND"
  // into the hands, then each item's quick-bar slot); until it is
  // installed they are kept as stored, and the next WriteStorage writes
  // them back unchanged, so no stored item is lost; a part the layer
  // refuses is kept and written back the same way. The caller puts the
  // person into the World and tells the network.
  bool LoadStorage(ValuePackReader& in, const CharacterRecordHeader* header) override;
  using EntityAI::LoadStorage;
  int32_t StoredChildCount() const { return kept_.childCount; }

  void Simulate(float deltaT, int32_t listIndex) override;

  // The entity's state; then the brain ("Brain") from archive version
  // 0x20000 on, else the unit part ("Info", "skill"); then "Identity" (a
  // save without it loads), "ItemInHands" and the weapons state (the
  // weapons layer's part).
  LSError Serialize(ParamArchive& archive) override;
  static constexpr int32_t kBrainArchiveVersion = 0x20000;

 private:
  // Into the hands from where the person carries it; false when refused.
  bool TakeWeaponIntoHands(EntityAI& weapon);
  // A lock, or the blocking code, holds the hands still; the locked entity
  // itself still counts for additions.
  bool HandsHeldStill(const EntityAI* entity) const;
  LSError SerializeInfo(ParamArchive& archive);
  LSError SerializeItemInHands(ParamArchive& archive);
  int32_t TransferBrainUpdate(NetworkMessageContext& context);
  void TransferIdentity(NetworkMessageContext& context);

  std::unique_ptr<PersonBrain> _brain;
  std::unique_ptr<SerializeClass> _identity;
  AIUnitInfo _info;
  int32_t _remotePlayer = kNoPlayer;
  Time _timeStamp;
  Time keptActiveUntil_;
  std::vector<int32_t> _idHistory;
  std::vector<VariableSubscription> _subscriptions;
  // Links, not references: a peer may name the person itself, or two
  // persons each other, and a held reference would keep both alive.
  AutoArray<NetworkTrackerRef> _quickBar;
  Ref<EntityAI> _itemInHands;
  Ref<EntityAI> _itemToHands;
  // Walks going over `carried_` now: while one is, a visit that changed
  // the inventory gets a list of its own instead of a rebuilt one.
  mutable int32_t carriedWalks_ = 0;
  // The weapons and magazines the last walk found, kept while the inventory
  // layer's stamp, the layers themselves and the hands are unchanged: the
  // weapon step walks them for every armed person every frame. What that
  // step reads, from the hands to the weapons' list, lies side by side.
  struct CarriedWeaponItems {
    bool valid = false;
    uint64_t stamp = 0;
    const WeaponItems* layer = nullptr;
    const PersonHandsInventory* inventory = nullptr;
    Ref<EntityAI> held;
    Ref<EntityAI> taken;
    std::vector<Ref<EntityAI>> weapons;
    std::vector<Ref<EntityAI>> magazines;
    // One link per weapon, so the weapon modes made from the list every
    // frame share its link record rather than making and freeing one.
    std::vector<ObjectLink> weaponLinks;
  };
  bool VisitCarriedItems(bool magazines, WeaponItemVisit visit) const;
  void GatherCarriedItems(CarriedWeaponItems& into) const;
  void ForgetCarriedItems() const;
  mutable CarriedWeaponItems carried_;
  NetworkTrackerRef _lockedInHands;
  CharacterStatistics _stats;
  WeaponsState _weaponsState{*this};
  Time lockChangeTime_;
  int32_t identityApplications_ = 0;
  // The parts of the last loaded storage record no one has read: all of
  // them without an item-record layer, else what the layer refused.
  struct KeptStorage {
    std::vector<uint8_t> ownBlock;
    // With a layer: its own block was refused and is written back as kept.
    bool ownBlockKept = false;
    int32_t childCount = 0;
    std::vector<uint8_t> childRecords;  // each: int32 length, then its bytes
  };
  KeptStorage kept_;
  void WriteKeptBlock(ValuePackWriter& out) const;
  void WriteStoredItems(const CharacterItemRecords& records, ValuePackWriter& out) const;
  // The parts the layer refused.
  KeptStorage ReadStoredItems(CharacterItemRecords& records, const KeptStorage& stored);
};

// How far the camera is in the gunner view, and whether that is far
// enough to show the weapon's optics (the weight past 1 - threshold).
bool GunnerViewBlend(const CameraSwitch& camera, bool visualStateValid, float* weight, float* threshold);

// What the World's character operations ask of any character entity: a
// person is alive at life state 0, a scripted entity while neither deleted
// nor destroyed; other entities are not characters.
bool IsCharacterAlive(const Entity& entity);

// "StatGetAsTime": whole minutes of a total in seconds as "hh:mm".
std::string StatisticAsTime(float totalSeconds);

// A text from outside cut to the limit with control characters replaced.
RString CleanIdentityText(const RString& text);
