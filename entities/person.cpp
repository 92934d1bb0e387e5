/*
 * Implements the behaviour shared by characters: who controls a person, what it looks and sounds
 * like, what it holds and carries, and how this state is sent, saved and stored. Brain, identity,
 * inventory, weapons and item records sit behind interfaces fetched through Make and Current
 * functions, so most methods here decide and delegate. Incoming network data passes
 * AcceptsRemoteUpdate and TransferMsg, and the server keeps its own view of brain, player and
 * hands lock. The hands links, the quick bar and the cached carried lists describe the same items
 * and have to change together when an item leaves. Saved games go through Serialize in two passes,
 * while storage records are checked whole by LoadStorage and written back by WriteStorage in the
 * same order.
 */
#include "entities/person.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <iterator>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "entities/character_items.h"
#include "entities/entity_events.h"
#include "entities/entity_type_classes.h"
#include "entities/inventory_tree.h"
#include "entities/person_hands.h"
#include "entities/person_identity.h"
#include "entities/weapon_animation_sources.h"
#include "entities/person_requests.h"
#include "network/messages/network_transfer.h"
#include "objects/object_damage.h"
#include "objects/object_network.h"

namespace person {

// Null until SetPersonPlayers is called. Users here load the pointer once into a local and test
// that copy, so a change between test and use cannot hand them a null. Nothing here deletes the
// object, so whoever sets it keeps ownership.
std::atomic<IPersonPlayers*> players{nullptr};

constexpr float kImpactThreshold = 5.0f;
constexpr float kMaxCollisionDamage = 5.0f;
// "alternative" chains of voice types are configuration: bound the walk.
constexpr int kMaxVoiceAlternatives = 64;

// Compares without regard to case. The loop ends at the first terminator, and the last comparison
// is true only if both texts ended there, so "ab" and "abc" differ. The casts to unsigned char are
// needed because tolower is undefined for negative values.
bool SameText(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

// A total from outside as a whole number: NaN is 0, the rest saturates.
int32_t WholeNumber(float value) {
  // NaN is the one value that differs from itself. The range tests have to come before the cast,
  // because converting a float outside the int32_t range is undefined. 2147483648 is exactly
  // representable as a float while INT32_MAX is not, hence the comparison with the former.
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A missing key gives an empty string instead of an error. ResolveVoice relies on this: a voice
// type without "alternative" ends its loop.
RString Text(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry ? entry->GetValueString() : RString();
}

// The brain's saved state as the archive's member class.
class BrainRecord final : public SerializeClass {
 public:
  // Holds a plain reference, so a record must not outlive the brain or a reset of _brain.
  // Person::Serialize makes it as a local around a single archive call.
  explicit BrainRecord(PersonBrain& brain) : brain_(brain) {}
  LSError Serialize(ParamArchive& archive) override { return brain_.Serialize(archive); }

 private:
  PersonBrain& brain_;
};

}  // namespace person

void SetPersonPlayers(IPersonPlayers* players) { person::players.store(players); }
IPersonPlayers* CurrentPersonPlayers() { return person::players.load(); }

LSError AIUnitInfo::Serialize(ParamArchive& archive) {
  // Each field returns on its first error, so a failed load can leave the earlier fields already
  // replaced.
  if (const LSError error = SerializeWithDefault(archive, "name", _name); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "face", _face); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "glasses", _glasses); error != LSOK) return error;
  // An archive without glasses means none.
  if (archive.IsLoading() && _glasses.IsEmpty()) _glasses = "None";
  if (const LSError error = SerializeWithDefault(archive, "speaker", _speaker); error != LSOK) return error;
  return SerializeWithDefault(archive, "pitch", _pitch, 1.0f);
}

RString CleanIdentityText(const RString& text) {
  std::string cleaned(text.CStr(), std::min(std::strlen(text.CStr()), Person::kMaxIdentityText));
  for (char& c : cleaned) {
    // Replaces in place, so the length stays the same: a name of A, line feed, B becomes "A?B".
    // Without the cast to unsigned char, bytes from 0x80 up could compare as negative and be
    // replaced along with the control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return RString(cleaned.c_str());
}

std::string StatisticAsTime(float totalSeconds) {
  // Works in whole minutes and drops the seconds: 7384 s is 123 minutes, shown as "02:03".
  // WholeNumber turns NaN into 0 and caps huge totals, so the division and the text buffer stay
  // within bounds. Hours above 99 simply take more digits.
  const int32_t minutes = person::WholeNumber(totalSeconds / 60.0f);
  char text[32];
  std::snprintf(text, sizeof(text), "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

bool GunnerViewBlend(const CameraSwitch& camera, bool visualStateValid, float* weight, float* threshold) {
  constexpr int32_t kInternal = 0;
  constexpr int32_t kGunner = 1;
  // A switch between two other types is no way into the gunner view: taking
  // the progress there would show the optics in a steady inside view.
  float blend = 0.0f;
  if (camera.oldType == kGunner && camera.newType == kGunner) {
    blend = 1.0f;
  } else if (camera.oldType == kGunner) {
    blend = 1.0f - camera.progress;
  } else if (camera.newType == kGunner) {
    blend = camera.progress;
  }
  if (!visualStateValid) blend = 0.0f;
  // The view counts as the gunner's once the blend passes 1 minus this limit. From the internal
  // view to the gunner view at progress 0.7 the limit is 0.4, and 0.7 > 0.6 gives true. From a
  // type that is neither, the limit is 0.15 and the same progress fails against 0.85.
  const float limit = camera.oldType == kInternal || camera.newType == kInternal ? 0.4f : 0.15f;
  if (weight != nullptr) *weight = blend;
  if (threshold != nullptr) *threshold = limit;
  return blend > 1.0f - limit;
}

Person::Person(LODShape* shape, EntityAIType* type, const CreationRecord& record)
    : EntityAIFull(shape, type, record), _timeStamp(GlobalGameTime), keptActiveUntil_(GlobalGameTime) {
  // Made once every member exists: the brain may read and fill the
  // person's identity.
  _brain = MakePersonBrain(*this);
  _identity = MakePersonIdentity();
  // The bar starts at its full slot count. UpdateQuickBarSize or a received update shrinks it
  // later, so index checks elsewhere use the bar's current size and not kQuickBarSlots.
  _quickBar.Resize(kQuickBarSlots);
  if (type != nullptr) _weaponsState.LoadFireEffects(*type, this, false);
}

// --- network -------------------------------------------------------------------------------------

int32_t Person::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return 58;
    case NMCUpdateGeneric: return 59;
    case NMCUpdateDamage: return 83;
    default: return EntityAIFull::GetNMType(updateClass);
  }
}

// Serves both directions of the create message. Received texts are cleaned before they are kept,
// because they reach logs, faces and name displays from another machine. A record of another type
// leaves the person unchanged.
void Person::TransferIdentity(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageCreateVehicleBrain>(context.Record());
  if (message == nullptr) return;
  if (context.IsSending()) {
    message->fullName = _info._name;
    message->face = _info._face;
    message->speaker = _info._speaker;
    message->pitch = _info._pitch;
    return;
  }
  _info._name = CleanIdentityText(message->fullName);
  _info._face = CleanIdentityText(message->face);
  _info._speaker = CleanIdentityText(message->speaker);
  _info._pitch = message->pitch;
}

int32_t Person::TransferBrainUpdate(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageUpdateVehicleBrain>(context.Record());
  // A record of another type counts as handled with nothing to do. Further down, a sender writes
  // all fields, a receiving server takes the quick bar alone, and a receiving client takes
  // everything.
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->remotePlayer = _remotePlayer;
    if (const int32_t result = TransferRef(context, message->lockedInHands, _lockedInHands, NetworkObjectKind::Entity);
        result > 1) {
      return result;
    }
    message->quickBar.Resize(_quickBar.Size());
    for (int32_t i = 0; i < _quickBar.Size(); ++i) {
      const NetworkObject* const entity = _quickBar[i].Get();
      const NetworkId id = entity != nullptr ? entity->GetNetworkId() : NetworkId{};
      // An entity without a creator has no network identity. This is logged but does not stop the
      // message: the slot is still written with the id as it is. An empty slot travels as a
      // default reference, which the receiver skips.
      if (entity != nullptr && id.creator == 0) LstF("Ref to nonnetwork object %s", entity->GetDebugName());
      message->quickBar[i] = NetworkRef{id.creator, id.id};
    }
    message->captive = _brain ? _brain->captive : 0;
    // A person whose brain has been released is reported as dead, matching IsAliveCharacter, which
    // is false without a brain.
    message->lifeState = _brain ? _brain->lifeState : static_cast<int32_t>(LifeState::Dead);
    return kNetworkTransferOk;
  }
  const bool server = CurrentObjectNetwork().IsServer();
  // On the server the player handling attaches players, never a remote owner.
  if (!server) SetRemotePlayer(message->remotePlayer);
  if (!server) TransferRef(context, message->lockedInHands, _lockedInHands, NetworkObjectKind::Entity);
  // At most the quick bar's slots; entries are taken one by one.
  const int32_t count = std::min(message->quickBar.Size(), kQuickBarSlots);
  // The bar takes the size of the message, cut to the slot limit: a message with four entries
  // leaves a bar of four slots.
  _quickBar.Resize(count);
  for (int32_t i = 0; i < count; ++i) {
    // Cleared before the reference is looked at, so an empty, unresolvable or refused reference
    // leaves an empty slot and not the previous item.
    _quickBar[i] = NetworkTrackerRef();
    const NetworkRef& ref = message->quickBar[i];
    if (ref == NetworkRef{}) continue;
    NetworkObject* const target = CastNetworkObject(
        ResolveNetworkObject(context.Component(), NetworkId{ref.creator, ref.id}), NetworkObjectKind::EntityAI);
    if (target == nullptr) continue;
    // On the server a client may only put into its quick bar what the person really has, in the
    // hands, in the inventory or inside a held item. Without this test a message could link any
    // entity in the world.
    if (server && !HasOwnedEntity(target)) continue;
    _quickBar[i].Set(target);
  }
  if (server || !_brain) return kNetworkTransferOk;
  _brain->captive = message->captive;
  const int32_t before = _brain->lifeState;
  _brain->lifeState = message->lifeState;
  // Subscriptions are resent on a change of state, not with each update that repeats it. Dead and
  // Unconscious both pass true, so going from one to the other sends again. Alive passes false,
  // and other values send nothing.
  if (before != _brain->lifeState) {
    if (IPersonPlayers* const players = CurrentPersonPlayers()) {
      if (_brain->lifeState == static_cast<int32_t>(LifeState::Dead) ||
          _brain->lifeState == static_cast<int32_t>(LifeState::Unconscious)) {
        players->ResendSubscriptions(true);
      } else if (_brain->lifeState == static_cast<int32_t>(LifeState::Alive)) {
        players->ResendSubscriptions(false);
      }
    }
  }
  return kNetworkTransferOk;
}

int32_t Person::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = EntityAIFull::TransferMsg(context);
  // A base result above 1 is a failure and ends the transfer before the person's own fields are
  // touched. Results up to 1 let it go on.
  if (result > 1) return result;
  switch (context.MessageClass()) {
    case NMCCreate: TransferIdentity(context); break;
    case NMCUpdateGeneric: return TransferBrainUpdate(context);
    default: break;
  }
  return result;
}

float Person::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = EntityAIFull::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateVehicleBrain>(&lastSent);
  if (message == nullptr) return error;
  return AddBrainError(error, *message);
}

float Person::AddBrainError(float error, const NetworkMessageUpdateVehicleBrain& message) const {
  if (message.remotePlayer != _remotePlayer) error += NetworkMessageUpdateVehicleBrain::kPlayerWeight;
  const int32_t common = std::min(message.quickBar.Size(), _quickBar.Size());
  // Slots present on one side alone count as changes, then the common slots are compared by id.
  // With 10 slots sent, 8 now and 2 of those 8 different, the change is 2 + 2 = 4 and adds 400 to
  // the error. A changed life state adds 10.
  int32_t change = std::abs(message.quickBar.Size() - _quickBar.Size());
  for (int32_t i = 0; i < common; ++i) {
    const NetworkObject* const entity = _quickBar[i].Get();
    const NetworkId id = entity != nullptr ? entity->GetNetworkId() : NetworkId{};
    if (!(NetworkRef{id.creator, id.id} == message.quickBar[i])) ++change;
  }
  error += 100.0f * static_cast<float>(change);
  if (_brain && _brain->lifeState != message.lifeState) error += 10.0f;
  return error;
}

bool Person::AcceptsRemoteUpdate(NetworkMessage& message, int32_t type, int32_t updateClass) {
  // The base class may refuse the update first. After that, the server overwrites the message
  // itself with its own values, so whatever reads the record next sees the server's player,
  // captive state, life state and hands lock instead of the sender's. The quick bar stays the
  // sender's, cut to the slot limit, and TransferBrainUpdate checks its entries.
  if (!EntityAIFull::AcceptsRemoteUpdate(message, type, updateClass)) return false;
  if (updateClass != NMCUpdateGeneric || !CurrentObjectNetwork().IsServer()) return true;
  auto* const update = AsRecord<NetworkMessageUpdateVehicleBrain>(&message);
  if (update == nullptr) return true;
  // The brain's values are the server's own: keep what it holds.
  update->remotePlayer = _remotePlayer;
  update->captive = _brain ? _brain->captive : 0;
  update->lifeState = _brain ? _brain->lifeState : static_cast<int32_t>(LifeState::Dead);
  const NetworkId locked = _lockedInHands.Get() != nullptr ? _lockedInHands.Get()->GetNetworkId() : NetworkId{};
  update->lockedInHands = NetworkRef{locked.creator, locked.id};
  if (update->quickBar.Size() > kQuickBarSlots) update->quickBar.Resize(kQuickBarSlots);
  return true;
}

// --- identity ------------------------------------------------------------------------------------

void Person::SetRemotePlayer(int32_t player) {
  // Received updates repeat the id: only a change is applied and recorded,
  // so the World's player-entity notices are not sent again for nothing.
  if (player == _remotePlayer) return;
  // Stored before the identity is applied, because ApplyPlayerIdentity reads this member to choose
  // between the player's identity and the person's own. Detaching with kNoPlayer thus restores the
  // person's own look, and no player entity is recorded for it.
  _remotePlayer = player;
  ApplyPlayerIdentity();
  if (player != kNoPlayer) CurrentEntityWorld().RecordPlayerPerson(player, *this);
}

void Person::ApplyPlayerIdentity() {
  // Counts attempts, so it also rises when the player cannot be found below.
  ++identityApplications_;
  if (_remotePlayer == kNoPlayer) {
    SetFace(_info._face, _info._name);
    SetGlasses(_info._glasses);
    if (_brain) {
      _brain->speaker = _info._speaker;
      _brain->pitch = _info._pitch;
    }
    return;
  }
  // The player's identity goes to face, glasses and brain but is not written to _info here, which
  // lets a later detach return to the person's own values. When the player is unknown, the look
  // and voice stay as they were.
  PersonPlayerIdentity identity;
  IPersonPlayers* const players = CurrentPersonPlayers();
  if (players == nullptr || !players->FindIdentity(_remotePlayer, identity)) {
    const NetworkId id = GetNetworkId();
    LstF("*** Player identity cannot be applied on person %d:%lld (%s) - player %d not found", id.creator,
         static_cast<long long>(id.id), GetDebugName(), _remotePlayer);
    return;
  }
  SetFace(CleanIdentityText(identity.face), CleanIdentityText(identity.name));
  SetGlasses(CleanIdentityText(identity.glasses));
  if (_brain) {
    _brain->speaker = CleanIdentityText(identity.speaker);
    _brain->pitch = identity.pitch;
  }
}

bool Person::VisitTurretWeapons(FindWeaponsFunc& find) const { return find.Visit(_weaponsState); }

bool Person::IsRealPlayer() const { return CurrentEntityWorld().GetRealPlayer() == this; }

bool Person::IsLocalPerson() const {
  // Three cases follow. A pure client owns the person that carries its player id. A client that
  // also hosts the server counts its real player and any person with a player id. Without a
  // client, whether on a dedicated server or with no players object, just the real player counts.
  const IPersonPlayers* const players = CurrentPersonPlayers();
  const bool client = players != nullptr && players->HasClient();
  const bool server = players != nullptr && players->HasServer();
  if (client && !server) return HasPlayerId() && _remotePlayer == players->LocalPlayerId();
  if (client) return IsRealPlayer() || HasPlayerId();
  return IsRealPlayer();
}

// The attached player's name comes first. With no player, no players object or an unknown id, the
// person's own name is used instead.
std::string Person::GetPersonName() const {
  PersonPlayerIdentity identity;
  IPersonPlayers* const players = CurrentPersonPlayers();
  if (_remotePlayer != kNoPlayer && players != nullptr && players->FindIdentity(_remotePlayer, identity))
    return CleanIdentityText(identity.name).CStr();
  return _info._name.CStr();
}

RString Person::ResolveVoice(const ParamClass& config, const RString& speakerType) const {
  const ParamEntryPtr types = config.FindEntry("CfgVoiceTypes");
  const ParamEntryPtr voices = config.FindEntry("CfgVoice");
  RString wanted = speakerType;
  // Looks for a voice of the wanted type that suits this person's identity types, and falls back
  // to the type's "alternative" when none does. If type A has no suitable voice and names B, the
  // voices are searched again for B. The step limit matters when alternatives name each other in a
  // circle: the walk then ends with an empty result.
  for (int step = 0; step < person::kMaxVoiceAlternatives && !wanted.IsEmpty(); ++step) {
    const ParamEntryPtr type = types ? types->FindEntry(wanted.CStr()) : ParamEntryPtr();
    if (!type || !type->IsClass()) {
      LstF("Speaker %s not found in CfgVoiceTypes", CleanIdentityText(wanted).CStr());
      return RString();
    }
    for (int i = 0; voices && i < voices->GetEntryCount(); ++i) {
      const ParamEntryPtr voice = voices->GetEntryByIndex(i);
      if (!voice->IsClass()) continue;
      const ParamEntryPtr scope = voice->FindEntry("scope");
      // A voice with scope 0 or without a scope is never chosen. Among the rest, the first match
      // in configuration order wins.
      if (!scope || scope->GetInt() == 0) continue;
      if (!person::SameText(person::Text(*voice, "voiceType").CStr(), wanted.CStr())) continue;
      const ParamEntryPtr identityTypes = voice->FindEntry("identityTypes");
      if (!identityTypes || !identityTypes->IsArray()) continue;
      for (int j = 0; j < identityTypes->GetSize(); ++j) {
        if (HasIdentityType(identityTypes->GetItem(j).GetValue())) return voice->GetName();
      }
    }
    wanted = person::Text(*type, "alternative");
  }
  return RString();
}

void Person::KeepActive(float seconds) {
  // An infinite or NaN duration is ignored. Otherwise the end can only move later: kept until 100
  // s, a call at 95 s for 3 s gives 98 s and changes nothing.
  if (!std::isfinite(seconds)) return;
  const Time until = GlobalGameTime.AddSeconds(seconds);
  if (until > keptActiveUntil_) keptActiveUntil_ = until;
}

// --- brain, quick bar, hands ---------------------------------------------------------------------

void Person::ReleaseLinks() {
  // From here on the person has no brain, so each use has to test the pointer. It counts as not
  // alive, and its saved game holds no "Brain" entry, which is how Serialize knows to drop the
  // brain on load.
  _brain.reset();
  _weaponsState.forceFireWeapon.Reset();
  _weaponsState.currentCounterMeasures.Reset();
  EntityAIFull::ReleaseLinks();
}

void Person::UpdateQuickBarSize() {
  const std::optional<int32_t> capacity = CurrentPersonHandsInventory().QuickBarCapacity(*this);
  // No value means that the inventory gives no answer, which is different from a capacity of 0:
  // the bar keeps its size in the first case and loses its slots in the second.
  if (!capacity) return;
  const int32_t size = std::clamp(*capacity, 0, kQuickBarSlots);
  if (size != _quickBar.Size()) _quickBar.Resize(size);
}

void Person::MarkNetworkDirty(int32_t updateClass) {
  // Done before the update is marked, so that the bar already has its new size when the generic
  // update is written.
  UpdateQuickBarSize();
  EntityAIFull::MarkNetworkDirty(updateClass);
}

void Person::ResizeQuickBar(int32_t count) { _quickBar.Resize(std::clamp(count, 0, kQuickBarSlots)); }

NetworkObject* Person::GetEntityInQuickBar(int32_t index) const {
  return index >= 0 && index < _quickBar.Size() ? _quickBar[index].Get() : nullptr;
}

void Person::SetEntityInQuickBar(int32_t index, NetworkObject* entity) {
  if (index >= 0 && index < _quickBar.Size()) _quickBar[index].Set(entity);
}

void Person::OnInventoryLeft(EntityAI& item) {
  for (int32_t i = 0; i < _quickBar.Size(); ++i) {
    const Entity* at = dynamic_cast<const Entity*>(_quickBar[i].Get());
    // Climbs from the slot's entity through its parents, so a slot is also cleared when its item
    // lies somewhere inside the one that left: a magazine in a bag loses its slot when the bag
    // goes. The parent links inside the item must therefore still stand when this is called. The
    // depth limit ends the climb even if the links form a circle.
    for (int32_t depth = 0; at != nullptr && depth <= kMaxHierarchyDepth; ++depth) {
      if (at == &item) {
        _quickBar[i].Set(nullptr);
        break;
      }
      at = at->HierParent();
    }
  }
}

int32_t Person::FindInQuickBar(const NetworkObject* entity) const {
  if (entity == nullptr) return -1;
  const NetworkId id = entity->GetNetworkId();
  for (int32_t i = 0; i < _quickBar.Size(); ++i) {
    const NetworkObject* const slot = _quickBar[i].Get();
    if (slot == nullptr) continue;
    if (slot == entity) return i;
    // Two objects can stand for the same network entity, so equal ids match as well as equal
    // pointers. Ids with creator 0 are left out, since otherwise two entities without a network
    // identity would be taken for one another.
    if (id.creator != 0 && slot->GetNetworkId().creator == id.creator && slot->GetNetworkId().id == id.id) return i;
  }
  return -1;
}

bool Person::HasOwnedEntity(const NetworkObject* entity) const {
  if (entity == nullptr) return false;
  // The item in the hands and the one on its way there are asked separately from the person's
  // inventory, and so are their contents: a magazine attached to the held rifle is owned too. When
  // both links name the same item, the last query is skipped.
  EntityAI* const held = _itemInHands.Get();
  EntityAI* const taken = _itemToHands.Get();
  if (entity == held || entity == taken) return true;
  const PersonHandsInventory& inventory = CurrentPersonHandsInventory();
  if (inventory.OwnsEntity(*this, *entity)) return true;
  if (held != nullptr && inventory.OwnsEntity(*held, *entity)) return true;
  return taken != nullptr && taken != held && inventory.OwnsEntity(*taken, *entity);
}

bool Person::CanAddEntityToQuickBarEx(const NetworkObject* entity, int32_t index) const {
  return index >= 0 && index < _quickBar.Size() && HasOwnedEntity(entity) && _quickBar[index].Get() == nullptr;
}

void Person::SetItemInHands(EntityAI* item) {
  // Setting both links together leaves no exchange under way. The carried lists need no reset
  // here, because VisitCarriedItems compares both links with those it gathered under.
  _itemInHands = item;
  _itemToHands = item;
}

void Person::RemoveDeletedItem(EntityAI& item) {
  // A deleted item left in a hands link would be shown, saved and used
  // after it is gone from the world.
  if (_itemInHands.Get() == &item) _itemInHands = nullptr;
  if (_itemToHands.Get() == &item) _itemToHands = nullptr;
  // LockInHands refuses while a lock is held, so the lock goes with its item and the time of the
  // change is noted as for a normal unlock.
  if (_lockedInHands.Get() == &item) {
    _lockedInHands = NetworkTrackerRef();
    lockChangeTime_ = GlobalGameTime;
  }
  OnInventoryLeft(item);
  ForgetCarriedItems();
}

bool Person::LockInHands(NetworkObject* entity) {
  // One lock at a time: a second request fails even for the entity already locked. The time is
  // stamped on success alone.
  if (entity == nullptr || _lockedInHands.Get() != nullptr) return false;
  _lockedInHands.Set(entity);
  lockChangeTime_ = GlobalGameTime;
  return true;
}

bool Person::UnlockInHands(const NetworkObject* entity) {
  // Only the entity that holds the lock can release it, so a late unlock for a former item does
  // not free the present one.
  if (entity == nullptr || _lockedInHands.Get() != entity) return false;
  _lockedInHands = NetworkTrackerRef();
  lockChangeTime_ = GlobalGameTime;
  return true;
}

void Person::DropHandsLinks() {
  // This comparison has to come before the held link is cleared. An item on its way to the hands
  // that differs from the held one keeps its link; only a link repeating the dropped item goes.
  if (_itemToHands.Get() == _itemInHands.Get()) _itemToHands = nullptr;
  _itemInHands = nullptr;
  ForgetCarriedItems();
}

bool Person::IsAliveCharacter() const {
  return _brain != nullptr && _brain->lifeState == static_cast<int32_t>(LifeState::Alive);
}

bool IsCharacterAlive(const Entity& entity) {
  if (const auto* const person = dynamic_cast<const Person*>(&entity)) return person->IsAliveCharacter();
  // Scripted creatures have no person's brain to ask, so they count as alive until deleted or
  // destroyed. An entity that is neither kind is never a living character.
  if (dynamic_cast<const ScriptedEntity*>(&entity) != nullptr) return !entity.IsMarkedDeleted() && !entity.IsDestroyed();
  return false;
}

int32_t Person::AddIdToHistory(int32_t id) {
  if (id == 0) return -1;
  // A full history loses its older half before the duplicate test. An id from that half can then
  // be added again, the indices returned earlier no longer fit, and the next new id gets index
  // kHistoryLimit / 2. The result is the index of the added id, or -1 for 0 and for an id already
  // present.
  if (_idHistory.size() >= static_cast<size_t>(kHistoryLimit))
    _idHistory.erase(_idHistory.begin(), _idHistory.begin() + kHistoryLimit / 2);
  if (std::find(_idHistory.begin(), _idHistory.end(), id) != _idHistory.end()) return -1;
  _idHistory.push_back(id);
  return static_cast<int32_t>(_idHistory.size()) - 1;
}

bool Person::GetGunnerViewBlend(float* weight, float* threshold) const {
  return GunnerViewBlend(CurrentEntityWorld().GetCameraSwitch(), GunnerViewStateValid(), weight, threshold);
}

float Person::CollisionDamageAmount(float impact, float damageCoefficient) {
  // The two slopes almost meet at the threshold: 4.99 gives about 0.00998 and 5 gives 0.01. With a
  // coefficient of 1, an impact of 10 gives 1.01 * 3 = 3.03, while 20 gives 9.03 and is capped at
  // 5. An impact of 0.1 gives 0.0006, below the 0.001 floor, and does nothing.
  const float d = impact >= person::kImpactThreshold ? impact * 0.2f - 0.99f : impact * 0.002f;
  // Written as a negation so that NaN fails it as well and causes no damage.
  if (!(d > 0)) return 0.0f;
  const float e = std::min(d * damageCoefficient * 3.0f, person::kMaxCollisionDamage);
  return e > 0.001f ? e : 0.0f;
}

void Person::CollisionDamage(Object* source, float speed) {
  const float damage = CollisionDamageAmount(CollisionImpactFactor() * speed, CollisionDamageCoefficient());
  if (!(damage > 0.0f)) return;
  // The damage is worked out on any machine, but only the server applies it, and only to a person
  // that can be hurt at the moment.
  if (!CurrentObjectNetwork().IsServer() || !AllowsDamage()) return;
  DoDamageResult result;
  DoDamage(result, Vector3(0.0f, 0.0f, 0.0f), damage, 1.0f, nullptr, false);
  // The general path: a person whose type names no destruction type is
  // hurt by an impact no more than by a hit.
  ApplyDamageResult(result, source, nullptr, HitContext{});
}

void Person::Simulate(float deltaT, int32_t listIndex) {
  // The held item is stepped through the person, before the body and the brain. This is why a
  // person may not hold itself or another person who holds it back, which SerializeItemInHands
  // ensures for loaded games.
  if (EntityAI* const item = _itemInHands.Get()) item->Simulate(deltaT, listIndex);
  EntityAIFull::Simulate(deltaT, listIndex);
  if (_brain != nullptr) {
    _brain->SimulateRadio(deltaT);
    _brain->SimulateStateMachines();
  }
}

// --- weapons ------------------------------------------------------------------------------------

namespace person_weapons {

bool VisitItemList(const std::vector<Ref<EntityAI>>& items, WeaponItemVisit visit) {
  for (const Ref<EntityAI>& item : items) {
    // A visit that returns true ends the walk, and the caller gets true. Visitors that want the
    // whole list return false each time.
    if (visit(*item)) return true;
  }
  return false;
}

// Counts a walk over the kept lists for as long as it runs.
class KeptWalk {
 public:
  // The destructor lowers the count on every way out of a walk, including an early return. Copying
  // is disabled because a copy would lower it a second time without having raised it.
  explicit KeptWalk(int32_t& walks) : walks_(walks) { ++walks_; }
  ~KeptWalk() { --walks_; }
  KeptWalk(const KeptWalk&) = delete;
  KeptWalk& operator=(const KeptWalk&) = delete;

 private:
  int32_t& walks_;
};

}  // namespace person_weapons

void Person::GatherCarriedItems(CarriedWeaponItems& into) const {
  struct Gathering {
    const WeaponItems& layer;
    CarriedWeaponItems& into;
  } gathering{CurrentWeaponItems(), into};
  into.weapons.clear();
  into.magazines.clear();
  into.weaponLinks.clear();
  // One pointer captured: the walk's function object needs no allocation.
  Gathering* const at = &gathering;
  ForEachCargoItem([at](EntityAI& item) {
    // Two separate tests, so an item the layer calls both a weapon and a magazine lands in both
    // lists.
    if (at->layer.IsWeapon(item)) at->into.weapons.emplace_back(&item);
    if (at->layer.IsMagazine(item)) at->into.magazines.emplace_back(&item);
  });
  // Built once the weapon list is complete and in its order, so a link and its weapon share the
  // same index.
  for (const Ref<EntityAI>& weapon : into.weapons) into.weaponLinks.emplace_back(weapon.Get());
}

// Each item of the list is kept alive through the walk: a visit may move or
// destroy the items being walked, and then the lists are gathered again
// by the next walk.
bool Person::VisitCarriedItems(bool magazines, WeaponItemVisit visit) const {
  const PersonHandsInventory& inventory = CurrentPersonHandsInventory();
  const WeaponItems& layer = CurrentWeaponItems();
  uint64_t stamp = 0;
  // The lists are reused only while nothing they depend on has changed: the cargo's stamp, the
  // item layer, the inventory and both hands links. Any new influence on what ForEachCargoItem
  // visits has to be compared here too, or the walk would show old items.
  const bool stamped = inventory.CargoStamp(*this, stamp);
  const bool kept = carried_.valid && stamped && carried_.stamp == stamp && carried_.layer == &layer &&
                    carried_.inventory == &inventory && carried_.held.Get() == _itemInHands.Get() &&
                    carried_.taken.Get() == _itemToHands.Get();
  // Without a stamp a change could not be noticed, so nothing is cached. During another walk the
  // kept lists must not be refilled, as that would pull the vector from under the outer loop. Both
  // cases gather into a local list that lives for this call alone.
  if (!kept && (!stamped || carriedWalks_ > 0)) {
    CarriedWeaponItems own;
    GatherCarriedItems(own);
    return person_weapons::VisitItemList(magazines ? own.magazines : own.weapons, visit);
  }
  if (!kept) {
    GatherCarriedItems(carried_);
    carried_.valid = true;
    carried_.stamp = stamp;
    carried_.layer = &layer;
    carried_.inventory = &inventory;
    carried_.held = _itemInHands;
    carried_.taken = _itemToHands;
  }
  // Counted before the first visit, so a visit that calls ForgetCarriedItems or starts a nested
  // walk finds the lists in use and leaves them in place.
  const person_weapons::KeptWalk walking(carriedWalks_);
  return person_weapons::VisitItemList(magazines ? carried_.magazines : carried_.weapons, visit);
}

void Person::ForgetCarriedItems() const {
  // The mark is always cleared, which makes the next walk gather again. While a walk runs, the
  // lists themselves stay, since it still iterates over them; their references are then released
  // by a later refill or a later call here.
  carried_.valid = false;
  if (carriedWalks_ > 0) return;
  carried_.held = nullptr;
  carried_.taken = nullptr;
  carried_.weapons.clear();
  carried_.magazines.clear();
  carried_.weaponLinks.clear();
}

bool Person::ForEachTurret(ITurretFunc& func) {
  // A person presents itself as a single turret whose gunner is the person and whose weapons are
  // its own, so code written for vehicles can walk it unchanged.
  const TurretContext own{nullptr, nullptr, this, &_weaponsState};
  return func(*this, own);
}

bool Person::ForEachTurretEx(ITurretFuncEx& func) {
  // The lambda captures nothing and gets the person through the owner pointer, which
  // SlotOrientation is given beside it. That pointer must be a Person, as the cast is not checked.
  const auto bodyFrame = [](const void* owner) -> const Matrix3& {
    return static_cast<const Person*>(owner)->CurrentState().Orientation();
  };
  const TurretContextEx own{nullptr,        nullptr, this,
                            &_weaponsState, nullptr, SlotOrientation(bodyFrame, this)};
  return func(*this, own);
}

bool Person::GetPrimaryGunnerTurret(TurretContext& out) {
  out = TurretContext{nullptr, nullptr, this, &_weaponsState};
  return true;
}

bool Person::FindTurret(const Person& gunner, TurretContext& out) {
  // Only the person itself can be its gunner. For anyone else the output is left untouched.
  if (&gunner != this) return false;
  return GetPrimaryGunnerTurret(out);
}

bool Person::IsControlledByLocalPlayer() const { return CurrentEntityWorld().GetRealPlayer() == this; }

bool Person::ForEachWeapon(WeaponItemVisit visit) const { return VisitCarriedItems(false, visit); }

bool Person::ForEachMagazine(WeaponItemVisit visit) const { return VisitCarriedItems(true, visit); }

bool Person::AddWeapon(EntityAI& weapon) { return CurrentPersonHandsInventory().AddToInventory(*this, weapon); }

bool Person::AddMagazine(EntityAI& magazine) { return CurrentPersonHandsInventory().AddToInventory(*this, magazine); }

bool Person::RemoveItem(EntityAI& item) { return CurrentPersonHandsInventory().RemoveFromInventory(*this, item); }

bool Person::CanAddWeaponItem(EntityAI& item) { return CurrentPersonHandsInventory().CanAddToInventory(*this, item); }

bool Person::RemoveAllWeapons(WeaponItemVisit accept) {
  // Collected first: deleting one changes the cargo being walked.
  std::vector<Ref<EntityAI>> weapons;
  ForEachWeapon([&](EntityAI& item) {
    if (!item.IsMarkedDeleted() && accept(item)) weapons.emplace_back(&item);
    // False keeps the walk going, so all accepted weapons are collected. The references taken here
    // keep them alive through the deletions that follow.
    return false;
  });
  // Each weapon goes with what it holds (magazines, attachments), contents
  // first, through the item deletion that tells the carrier and the
  // network; a weapon inside another one already went with it.
  std::vector<Ref<EntityAI>> tree;
  for (const Ref<EntityAI>& weapon : weapons) {
    if (weapon->IsMarkedDeleted()) continue;
    tree.clear();
    VisitInventoryBottomUp(*weapon, [&tree](EntityAI& entity) {
      tree.emplace_back(&entity);
      return false;
    });
    for (const Ref<EntityAI>& item : tree) {
      if (!item->IsMarkedDeleted()) EntityAI::DeleteItem(*item);
    }
  }
  // Tells whether a weapon was accepted, not how many items were deleted with it.
  return !weapons.empty();
}

void Person::GetCurrentWeapon(WeaponModePtr& out) const {
  // Reset first, so a caller that reuses its variable never sees the previous weapon when the
  // hands are empty or hold something else. With a negative muzzle, the mode stays as the reset
  // left it.
  out.Reset();
  EntityAI* const held = _itemInHands.Get();
  const WeaponItems& weapons = CurrentWeaponItems();
  if (held == nullptr || !weapons.IsWeapon(*held)) return;
  out.weapon = ObjectLink(held);
  out.muzzle = weapons.CurrentMuzzle(*held);
  if (out.muzzle >= 0) out.mode = weapons.CurrentModeValue(*held, out.muzzle);
}

void Person::SetCurrentWeapon(const WeaponModePtr& mode) {
  EntityAI* const weapon = mode.GetWeapon();
  if (weapon == nullptr) return;
  // The weapon has to be in the hands before its muzzle and mode are set. If it cannot be taken,
  // nothing is selected. If it is taken but the given mode is not valid, the weapon keeps its own
  // muzzle and mode.
  if (_itemInHands.Get() != weapon && !(CanAddEntityInHands(weapon) && TakeWeaponIntoHands(*weapon))) return;
  if (mode.IsValid()) CurrentWeaponItems().SetCurrentMuzzleAndMode(*weapon, mode.muzzle, mode.mode);
}

bool Person::TakeWeaponIntoHands(EntityAI& weapon) {
  // With empty hands the weapon moves there from where it is carried; a
  // held item is given up by the hands' own exchange.
  if (_itemInHands.Get() == nullptr) {
    // An answer from the inventory is final, whether the move worked or failed. Only when it gives
    // none does the normal way through AddEntityInHands follow.
    if (const std::optional<bool> moved = CurrentPersonHandsInventory().MoveIntoEmptyHands(*this, weapon)) return *moved;
  }
  return AddEntityInHands(&weapon);
}

int32_t Person::CurrentWeaponModeValue() const { return _weaponsState.CurrentWeapon().mode; }

bool Person::CanFireWeaponMode(int32_t mode) const {
  const WeaponModePtr current = _weaponsState.CurrentWeapon();
  EntityAI* const weapon = current.GetWeapon();
  return weapon != nullptr && CurrentWeaponItems().CanFire(*weapon, current.muzzle, mode);
}

bool Person::IsWeaponLoaded() const {
  const WeaponModePtr current = _weaponsState.CurrentWeapon();
  EntityAI* const weapon = current.GetWeapon();
  return weapon != nullptr && CurrentWeaponItems().IsLoaded(*weapon, current.muzzle);
}

bool Person::ReloadWeaponEx(EntityAI& weapon, int32_t muzzle, EntityAI& magazine) {
  WeaponItems& weapons = CurrentWeaponItems();
  // Checked on both sides, so a client does not ask for a reload that its own item layer refuses.
  // On a client, true means that the request was sent, not that the magazine is already loaded.
  if (!weapons.AcceptsMagazine(weapon, muzzle, magazine)) return false;
  if (CurrentObjectNetwork().IsServer()) {
    weapons.Reload(weapon, muzzle, magazine);
  } else {
    CurrentPersonRequests().AskForReloadWeapon(*this, weapon, muzzle, magazine);
  }
  return true;
}

bool Person::ReloadWeapon(EntityAI& weapon, EntityAI& magazine) {
  return ReloadWeaponEx(weapon, CurrentWeaponItems().CurrentMuzzle(weapon), magazine);
}

void Person::ForEachCargoItem(const std::function<void(EntityAI& item)>& visit) const {
  CurrentPersonHandsInventory().ForEachCargoItem(*this, visit);
  EntityAI* const held = _itemInHands.Get();
  EntityAI* const taken = _itemToHands.Get();
  if (held != nullptr) visit(*held);
  // The item on its way to the hands is visited only if it differs from the held one, otherwise
  // the weapon and magazine lists would hold it twice.
  if (taken != nullptr && taken != held) visit(*taken);
}

void Person::DropWeaponItem(EntityAI& item) {
  if (CurrentObjectNetwork().IsServer()) {
    CurrentPersonHandsInventory().DropToGround(*this, item);
  } else {
    CurrentPersonRequests().AskForDropItem(*this, item);
  }
}

// --- statistics for scripts ----------------------------------------------------------------------

void Person::StatUpdate(std::string_view name, float value) {
  // An unknown name is ignored, so a script updating a statistic the character does not have
  // changes nothing.
  if (CharacterStatistic* const statistic = _stats.Get(name)) statistic->total += value;
}

void Person::StatUpdateByPosition(std::string_view name) { StatUpdateByGivenPos(name, GetWorldPosition(CurrentState())); }

void Person::StatUpdateByGivenPos(std::string_view name, const Vector3& position) {
  if (CharacterStatistic* const statistic = _stats.Get(name)) statistic->UpdateByPosition(position);
}

void Person::StatUpdateByTime(std::string_view name) {
  if (CharacterStatistic* const statistic = _stats.Get(name)) statistic->UpdateByTime();
}

bool Person::StatGetCounter(std::string_view name, std::string& text) const {
  const CharacterStatistic* const statistic = _stats.Get(name);
  if (statistic == nullptr) return false;
  char counter[32];
  // Cuts the fraction off, so a total of 12.9 gives "12". Totals outside the int32_t range are
  // capped, and NaN shows as 0.
  std::snprintf(counter, sizeof(counter), "%d", person::WholeNumber(statistic->total));
  text = counter;
  return true;
}

bool Person::StatGetAsTime(std::string_view name, std::string& text) const {
  const CharacterStatistic* const statistic = _stats.Get(name);
  if (statistic == nullptr) return false;
  text = StatisticAsTime(statistic->total);
  return true;
}

// --- precise get-out -----------------------------------------------------------------------------

RString Person::GetPreciseGetOutAction(const IGetOutTransport& transport) const {
  const TransportGetOutKeys& keys = transport.TypeKeys();
  // The first role that fits decides: driver, then turret, then cargo seat. A role whose precise
  // flag is 0 returns an empty name at once, without trying the others.
  if (transport.Driver() == this) return keys.preciseGetInOut != 0 ? keys.getOutAction : RString();
  if (const TurretGetOutKeys* const turret = transport.TurretOf(*this))
    return turret->preciseGetInOut != 0 ? turret->gunnerGetOutAction : RString();
  for (int32_t seat = 0; seat < transport.CargoSeatCount(); ++seat) {
    if (transport.CargoSeat(seat) != this) continue;
    // A seat past a list's end reads its last entry; an empty list has none.
    const AutoArray<int32_t>& precise = keys.cargoPreciseGetInOut;
    // With the flags 1, 0 and seat 5, the index is cut to 1 and the flag read is 0, so the seat
    // has no precise action. The test for an empty list must come first, as the index would
    // otherwise be -1.
    if (precise.Size() == 0 || precise[std::min(seat, precise.Size() - 1)] == 0) return RString();
    const AutoArray<RString>& actions = keys.cargoGetOutAction;
    return actions.Size() == 0 ? RString() : actions[std::min(seat, actions.Size() - 1)];
  }
  return RString();
}

// --- saved game ---------------------------------------------------------------------------------

LSError Person::Serialize(ParamArchive& archive) {
  // The base class is loaded first, then the brain or the older "Info" block, the identity, the
  // item in the hands and the weapons. The first error ends the whole load or save.
  if (const LSError error = EntityAIFull::Serialize(archive); error != LSOK) return error;
  if (archive.GetArVersion() >= kBrainArchiveVersion) {
    if (archive.IsSaving()) {
      if (_brain) {
        person::BrainRecord record(*_brain);
        if (const LSError error = archive.SerializeObject("Brain", record, 1); error != LSOK) return error;
      }
    } else if (archive.Exists("Brain")) {
      // The brain may have been released before the load, so one is made to read into. A brain
      // that refuses what it read is dropped again below, leaving the person without one.
      if (!_brain) _brain = MakePersonBrain(*this);
      person::BrainRecord record(*_brain);
      if (const LSError error = archive.SerializeObject("Brain", record, 1); error != LSOK) return error;
      if (_brain->RefusedOnLoad()) _brain.reset();
    } else if (archive.GetPass() == 1) {
      // Saved without a brain: its links were released.
      _brain.reset();
    }
  } else if (const LSError error = SerializeInfo(archive); error != LSOK) {
    return error;
  }
  if (_identity) {
    const LSError error = archive.SerializeObject("Identity", *_identity, 1);
    // Saves made before identities were kept load without one.
    if (error == LSNoEntry) {
      // The missing entry is accepted, so the error context recorded for it has to go, or it could
      // be reported with a later, unrelated error.
      ParamArchive::ClearErrorContext();
    } else if (error != LSOK) {
      return error;
    }
  }
  if (const LSError error = SerializeItemInHands(archive); error != LSOK) return error;
  return _weaponsState.Serialize(this, archive);
}

LSError Person::SerializeInfo(ParamArchive& archive) {
  if (const LSError error = archive.SerializeObject("Info", _info, 1); error != LSOK) return error;
  float skill = _brain ? _brain->skill : 1.0f;
  if (const LSError error = SerializeWithDefault(archive, "skill", skill, 1.0f); error != LSOK) return error;
  // Everything below applies loaded values. It must not run while saving, and the first pass alone
  // does it, so the second does not set face and glasses again.
  if (archive.IsSaving() || archive.GetPass() != 1) return LSOK;
  _info._name = CleanIdentityText(_info._name);
  _info._face = CleanIdentityText(_info._face);
  _info._glasses = CleanIdentityText(_info._glasses);
  _info._speaker = CleanIdentityText(_info._speaker);
  // A pitch that is NaN or infinite falls back to 1, the same value a missing pitch gets. The
  // skill is treated the same way below.
  if (!std::isfinite(_info._pitch)) _info._pitch = 1.0f;
  if (_brain) _brain->skill = std::isfinite(skill) ? skill : 1.0f;
  if (!_info._face.IsEmpty()) SetFace(_info._face, _info._name);
  if (!_info._glasses.IsEmpty()) SetGlasses(_info._glasses);
  if (_brain) {
    _brain->speaker = _info._speaker;
    _brain->pitch = _info._pitch;
  }
  return LSOK;
}

LSError Person::SerializeItemInHands(ParamArchive& archive) {
  constexpr const char* kName = "ItemInHands";
  if (archive.IsSaving()) {
    ObjectLink link(_itemInHands.Get());
    return SerializeLink(archive, kName, link);
  }
  // The link is read in the second pass alone, and the first leaves the hands as they are.
  if (archive.GetPass() != 2) return LSOK;
  ObjectLink link;
  if (const LSError error = SerializeLink(archive, kName, link); error != LSOK) return error;
  // A link that resolves to nothing, or to an object that is not an EntityAI, becomes null here
  // and leaves the hands empty without failing the load.
  auto* const item = dynamic_cast<EntityAI*>(link.Get());
  // A person in the hands (itself, or two persons holding each other) would
  // step itself without end and keep itself alive: a saved game is outside
  // input, so such a link is dropped.
  if (item != nullptr && dynamic_cast<Person*>(item) != nullptr) {
    const NetworkId id = GetNetworkId();
    LstF("Person %d:%lld (%s): a person saved in its hands is dropped", id.creator, static_cast<long long>(id.id),
         GetDebugName());
    _itemInHands = nullptr;
    return LSOK;
  }
  _itemInHands = item;
  return LSOK;
}

// --- storage record ------------------------------------------------------------------------------

void Person::WriteStorageHeader(ValuePackWriter& out, int32_t economyValue) const {
  WriteCharacterRecordHeader(out, economyValue, MakeCharacterRecordHeader(*this));
}

bool Person::ReadStorageHeader(ValuePackReader& in, CharacterRecordHeader& header) {
  return ReadCharacterRecordHeader(in, header);
}

void Person::WriteStorage(ValuePackWriter& out) const {
  // The record's order is statistics, own block with its length, child count, child records, and
  // LoadStorage reads exactly that. Without an item layer the bytes kept from loading go back as
  // they came, so items survive a server that cannot make them.
  _stats.Write(out);
  const CharacterItemRecords& records = CurrentCharacterItemRecords();
  if (records.Present()) {
    WriteStoredItems(records, out);
    return;
  }
  WriteKeptBlock(out);
  out.WriteRawInt32(kept_.childCount);
  if (!kept_.childRecords.empty()) out.WriteRawBytes(kept_.childRecords.data(), kept_.childRecords.size());
}

void Person::WriteKeptBlock(ValuePackWriter& out) const {
  out.WriteRawInt32(static_cast<int32_t>(kept_.ownBlock.size()));
  if (!kept_.ownBlock.empty()) out.WriteRawBytes(kept_.ownBlock.data(), kept_.ownBlock.size());
}

void Person::WriteStoredItems(const CharacterItemRecords& records, ValuePackWriter& out) const {
  // A block the layer could not read is written back from the stored bytes. Asking the layer for a
  // new one would replace the stored data with a block that lacks it.
  if (kept_.ownBlockKept) {
    WriteKeptBlock(out);
  } else {
    // The length is known only after the block is written, so a zero holds its place and is
    // patched. With the field at position 100 and a block of 40 bytes, writing ends at 144, and
    // 144 - 100 - 4 gives 40.
    const size_t lengthAt = static_cast<size_t>(out.Buffer().Position());
    out.WriteRawInt32(0);
    records.WriteStoredBlock(*this, out);
    out.PatchInt32(lengthAt, static_cast<int32_t>(static_cast<size_t>(out.Buffer().Position()) - lengthAt - 4));
  }
  // The item in the hands first, then the attachments in their order, then
  // the records the layer did not make, as they were stored.
  std::vector<std::pair<const EntityAI*, std::string>> children;
  if (const EntityAI* const held = _itemInHands.Get()) children.emplace_back(held, CharacterItemRecords::kHandsSlot);
  records.ForEachAttachment(*this, [&](const EntityAI& item, const char* slot) { children.emplace_back(&item, slot); });
  // The count must equal the number of records that follow, new and kept together, because
  // SkipChildRecords walks exactly that many when the character is loaded.
  out.WriteRawInt32(static_cast<int32_t>(children.size()) + kept_.childCount);
  for (const auto& [item, slot] : children) records.WriteItem(*item, *this, slot.c_str(), out);
  if (!kept_.childRecords.empty()) out.WriteRawBytes(kept_.childRecords.data(), kept_.childRecords.size());
}

Person::KeptStorage Person::ReadStoredItems(CharacterItemRecords& records, const KeptStorage& stored) {
  // What the layer does not take is kept and written back by the next
  // save: a record it cannot make now (an item class a mod no longer
  // has, a newer record) is not lost with it.
  KeptStorage unread;
  // The layer reads each part within its own bounds, so a part it cannot
  // read leaves the next where the lengths put it.
  ValuePackReader block(stored.ownBlock.data(), stored.ownBlock.size());
  if (!records.ReadStoredBlock(*this, block)) {
    unread.ownBlock = stored.ownBlock;
    unread.ownBlockKept = true;
  }
  // Filled by the item records while they are read and applied after the loop, when all items that
  // could be made exist. Indices outside the bar's current size are then dropped.
  QuickBarPairs quickBar;
  size_t offset = 0;
  for (int32_t i = 0; i < stored.childCount; ++i) {
    ValuePackReader lengthField(stored.childRecords.data() + offset, stored.childRecords.size() - offset);
    int32_t length = 0;
    if (!lengthField.ReadRawInt32(length)) break;
    // A negative length is a record the economy dropped: its field alone.
    const size_t size = sizeof(int32_t) + (length > 0 ? static_cast<size_t>(length) : 0);
    // The step covers the length field and its bytes: a length of 20 moves on by 24, a length of
    // -1 by 4. It does not depend on how much the layer read, so one bad record cannot shift the
    // ones after it.
    const uint8_t* const start = stored.childRecords.data() + offset;
    ValuePackReader record(start, size);
    // A negative length is never offered to the layer. Refused records are copied with their
    // length field and in their old order, so they can be appended as they are and walked again on
    // the next load.
    if (length < 0 || !records.ReadItem(*this, *this, record, quickBar)) {
      unread.childRecords.insert(unread.childRecords.end(), start, start + size);
      ++unread.childCount;
    }
    offset += size;
  }
  for (const auto& [index, item] : quickBar) {
    if (item != nullptr && index >= 0 && index < _quickBar.Size()) SetEntityInQuickBar(index, item.Get());
  }
  return unread;
}

namespace person {

// Walks the child item records by their lengths: each is an int32 length
// and that many bytes, a negative length standing for an item the economy
// could not name (the length field alone). False when a record runs past
// the bytes.
bool SkipChildRecords(ValuePackReader& in, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    if (!in.ReadRawInt32(length)) return false;
    if (length < 0) continue;
    // The length is known not to be negative here, so the cast is exact. A length of 0 is valid
    // and stands for a record without content.
    if (static_cast<size_t>(length) > in.Remaining() || !in.Skip(static_cast<size_t>(length))) return false;
  }
  return true;
}

std::vector<uint8_t> BytesBetween(const ValuePackReader& from, const ValuePackReader& to) {
  // Both readers must run over the same bytes, with from not behind to, since the difference is
  // unsigned. Reading goes through a copy, so the caller's reader keeps its position.
  std::vector<uint8_t> bytes(to.Position() - from.Position());
  ValuePackReader copy = from;
  if (!bytes.empty() && !copy.ReadBytesTo(bytes.size(), bytes.data())) bytes.clear();
  return bytes;
}

}  // namespace person

bool Person::LoadStorage(ValuePackReader& in, const CharacterRecordHeader* header) {
  const auto refuse = [this](const char* why) {
    const NetworkId id = GetNetworkId();
    LstF("Character %d:%lld (%s): storage record refused, %s", id.creator, static_cast<long long>(id.id),
         GetDebugName(), why);
    return false;
  };
  // The whole record is checked before anything of it is taken.
  ValuePackReader statistics = in;
  // A trial read into a temporary object, which moves in past the statistics. The reader copied
  // just before still stands at their start, so they can be read again into _stats once the rest
  // of the record has passed.
  CharacterStatistics checked;
  if (!checked.Read(in)) return refuse("bad statistics");
  int32_t length = 0;
  if (!in.ReadRawInt32(length)) return refuse("truncated");
  // The sign is tested before the cast, as a negative length would turn into a huge size.
  if (length < 0 || static_cast<size_t>(length) > in.Remaining()) return refuse("entity block longer than the record");
  const ValuePackReader ownBlockStart = in;
  if (!in.Skip(static_cast<size_t>(length))) return refuse("truncated");
  KeptStorage kept;
  kept.ownBlock = person::BytesBetween(ownBlockStart, in);
  // The count is limited by the bytes left before anything is walked: with 10 bytes remaining, 10
  // / 4 allows at most 2 children, and a count of 3 is refused.
  if (!in.ReadRawInt32(kept.childCount)) return refuse("truncated");
  // Every child record takes at least its length field.
  if (kept.childCount < 0 || static_cast<size_t>(kept.childCount) > in.Remaining() / sizeof(int32_t))
    return refuse("child count past the record");
  const ValuePackReader childrenStart = in;
  if (!person::SkipChildRecords(in, kept.childCount)) return refuse("child item record past the record");
  kept.childRecords = person::BytesBetween(childrenStart, in);
  Matrix4 transform = kIdentityMatrix4;
  if (header != nullptr) {
    transform.orientation.SetDirectionAndUp(header->direction, header->up);
    transform.position = header->position;
    // The cells are tested after the rotation is built, so a direction and up that yield no finite
    // axes are caught along with a bad position. This still comes before the statistics are taken,
    // so a refused header leaves the character unchanged.
    const bool finite = transform.position.IsFinite() &&
                        std::all_of(std::begin(transform.orientation.m), std::end(transform.orientation.m),
                                    [](float cell) { return std::isfinite(cell); });
    if (!finite) return refuse("no valid place in the header");
  }
  if (!_stats.Read(statistics)) return refuse("bad statistics");
  // The stored place is kept as it is. Placing it on the surface would ask
  // for the highest walkable surface at x and z, whatever the height: a
  // character stored on a building's lower floor would wake on its roof,
  // and a model that is not kept upright would be tilted to the slope.
  if (header != nullptr) Move(transform);
  // Called with or without a header; without one the character stays where it already is.
  OnTransformChanged();
  CharacterItemRecords& records = CurrentCharacterItemRecords();
  if (!records.Present()) {
    // With no item layer, everything after the statistics is kept as bytes for WriteStorage. The
    // load still counts as successful, although no items appear.
    kept_ = std::move(kept);
    return true;
  }
  // Emptied first, so nothing from an earlier load remains while the layer makes the items.
  // Afterwards it holds just the parts the layer did not take.
  kept_ = KeptStorage{};
  kept_ = ReadStoredItems(records, kept);
  return true;
}
