/*
 * Offers, encodes and performs what a person can do with a magazine or pile: empty it into piles,
 * split it, fill another from it, chamber a round, throw, place or load it. GetActions and
 * GetActionsWith hand out action records, which can be written to bytes and read back into records
 * made by the factories of RegisterMagazineActions. PerformAction carries a record out: it moves
 * the rounds between Magazine objects first, then announces the new counts or deletes a pile left
 * empty. Weapons, new entities and deletions are reached through one shared MagazineActionServices
 * pointer, with a built-in default while none is installed.
 */
#include "game/inventory/magazine_actions.h"

#include <atomic>
#include <optional>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "entities/action_params.h"
#include "entities/action_sounds.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_network.h"
#include "entities/entity_script_events.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"
#include "game/inventory/drop_position.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "objects/object_actions.h"

namespace magazine_actions {
namespace {

// Answers while nothing is installed, so callers get a reference and need no null check.
MagazineActionServices gStandInServices;
// Not owned: nothing here deletes the installed object, so it must outlive its use. A caller that
// took the reference before a switch goes on with the old object.
std::atomic<MagazineActionServices*> gServices{nullptr};

// The places a magazine given to a person may take: attachment, cargo,
// hands, proxy cargo.
constexpr int32_t kHeldPlaces = 60;
// How far ahead of the person a magazine with no place is laid down.
constexpr float kDropDistance = 0.5f;

// Appends 12 bytes: the creator, then the low and the high half of the id, low byte first. The
// word 0x01020304 goes out as 04 03 02 01 on any machine. IdAt reads the same layout, so the two
// must change together.
void PutIdWords(std::vector<uint8_t>& out, const NetworkId& id) {
  for (const uint32_t word : {static_cast<uint32_t>(id.creator), static_cast<uint32_t>(id.id),
                              static_cast<uint32_t>(static_cast<uint64_t>(id.id) >> 32)}) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
  }
}

// Needs at + 4 bytes in the span and does not check it; ReadParams tests the length beforehand.
// The bytes are widened to unsigned before the shift, as 128 or more shifted by 24 would not fit a
// signed int.
uint32_t WordOf(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

NetworkId IdAt(std::span<const uint8_t> bytes, size_t at) {
  NetworkId id;
  id.creator = static_cast<decltype(id.creator)>(WordOf(bytes, at));
  // Both halves are widened to 64 bits first: shifting a 32-bit value by 32 is undefined.
  id.id = static_cast<decltype(id.id)>(static_cast<uint64_t>(WordOf(bytes, at + 4)) |
                                       static_cast<uint64_t>(WordOf(bytes, at + 8)) << 32);
  return id;
}

// A linked object's own identity wins over the stored one, which counts only while the link is
// empty.
NetworkId IdOf(const Object* object, const NetworkId& fallback) {
  return object != nullptr ? object->GetNetworkId() : fallback;
}

// Takes over a freshly made action: the Ref in the entry holds it from here on.
UIAction Offer(Action* action) {
  UIAction entry;
  entry.action = Ref<Action>(action);
  entry.hideOnUse = true;
  return entry;
}

// Looks at the direct parent only. A magazine with no parent, or with one that is not an entity,
// counts as outside a weapon.
bool InWeapon(const EntityAI& item) {
  auto* const parent = static_cast<EntityAI*>(CastToEntityAI(NetworkObjectToObject(item.HierarchyParent())));
  return parent != nullptr && CurrentMagazineWeaponQuery().IsWeapon(*parent);
}

// For a pile GetDamage is the mean of its unspent rounds, so one ruined round among sound ones
// does not make the pile ruined.
bool IsRuined(const EntityAI& item) { return item.IsDestroyedFlag() || item.GetDamage() >= 1.0f; }

// The kind alone does not make ammunition throwable: callers also ask for an initSpeed below 30.
bool IsThrownKind(AmmoSimulation kind) {
  return kind == AmmoSimulation::kShell || kind == AmmoSimulation::kIlluminating || kind == AmmoSimulation::kSmoke;
}

bool IsPlacedKind(AmmoSimulation kind) {
  return kind == AmmoSimulation::kTimeBomb || kind == AmmoSimulation::kPipeBomb || kind == AmmoSimulation::kMine;
}

// The pile type of the list that holds this ammunition.
bool PileOf(const MagazineType* type, const ObjectType* ammo) {
  // The ammunition is compared by address, so both sides must point to the same type object. A
  // null ammo matches nothing, since the type's own must be set.
  return type != nullptr && type->IsPile() && type->Ammo() != nullptr && type->Ammo() == ammo;
}

}  // namespace
}  // namespace magazine_actions

MagazineActionServices& CurrentMagazineActionServices() {
  // The acquire here pairs with the release in the install function: a thread that sees the new
  // pointer also sees the object as it was built before installing.
  MagazineActionServices* const services = magazine_actions::gServices.load(std::memory_order_acquire);
  return services != nullptr ? *services : magazine_actions::gStandInServices;
}

void InstallMagazineActionServices(MagazineActionServices* services) {
  magazine_actions::gServices.store(services, std::memory_order_release);
}

Object* MagazineActionServices::NewMagazine(MagazineType& type) {
  return CurrentEntityWorld().NewVehicle(type.GetClassName().CStr());
}

void MagazineActionServices::DeleteWithContents(EntityAI& item) { item.DeleteWithContents(); }

void MagazineActionServices::Give(Magazine& magazine, EntityAI& person) { magazine.GiveToPerson(person); }

// --- the action records ---

NetworkId ActionMagazine::GunnerId() const {
  return magazine_actions::IdOf(gunner_.Get(), gunnerId_);
}

NetworkId ActionMagazine::SecondId() const { return magazine_actions::IdOf(magazine_.Get(), magazineId_); }

void ActionMagazine::WriteObjects(std::vector<uint8_t>& out) const {
  WriteNetworkIdParam(out, GunnerId());
  WriteNetworkIdParam(out, SecondId());
}

// Reads both identities before touching the record, so a failed read leaves its objects as they
// were.
bool ActionMagazine::ReadObjects(ActionParamReader& reader) {
  NetworkId gunner;
  NetworkId magazine;
  if (!ReadObjectRef(reader, gunner) || !ReadObjectRef(reader, magazine)) return false;
  const ObjectActionRequestWorld& world = TheObjectActionRequestWorld();
  // A null identity means no object and is not looked up.
  SetObjects(gunner.IsNull() ? nullptr : world.Target(gunner),
             magazine.IsNull() ? nullptr : world.Target(magazine));
  // Must follow SetObjects, which clears both identities. They are kept so that GunnerId and
  // SecondId can still name an object the lookup did not find.
  gunnerId_ = gunner;
  magazineId_ = magazine;
  return true;
}

// An object of the wrong kind is dropped without an error, so a caller that needs one has to test
// for null. The identities are reset because they belonged to the previous objects.
void ActionMagazine::SetObjects(Object* gunner, Object* magazine) {
  gunner_ = ObjectLink(gunner != nullptr && CastToEntityAI(gunner) != nullptr ? gunner : nullptr);
  magazine_ = ObjectLink(
      magazine != nullptr && magazine->IsKindOf(NetworkObjectKind::Magazine) ? magazine : nullptr);
  gunnerId_ = NetworkId();
  magazineId_ = NetworkId();
}

LSError ActionMagazine::SerializeObjects(ParamArchive& archive) {
  if (const LSError error = SerializeLink(archive, "gunner", gunner_); error != LSOK) return error;
  return SerializeLink(archive, "magazine", magazine_);
}

// Copies the links and the stored identities, so a clone of a request with an unknown object still
// names it. The type and target are not copied here; Clone passes them to the constructor.
void ActionMagazine::CopyObjectsTo(ActionMagazine& copy) const {
  copy.gunner_ = ObjectLink(Gunner());
  copy.magazine_ = ObjectLink(MagazineObject());
  copy.gunnerId_ = gunnerId_;
  copy.magazineId_ = magazineId_;
  copy.fromGUI = fromGUI;
}

std::vector<uint8_t> ActionMagazine::WriteParams() const {
  std::vector<uint8_t> out;
  WriteObjects(out);
  return out;
}

bool ActionMagazine::ReadParams(std::span<const uint8_t> params) {
  ActionParamReader reader(params);
  // Bytes left over after the two identities make the request invalid.
  return ReadObjects(reader) && reader.Done();
}

LSError ActionMagazine::Serialize(ParamArchive& archive) {
  if (const LSError error = Action::Serialize(archive); error != LSOK) return error;
  return SerializeObjects(archive);
}

// Elements 0 and 1, the type and the target, are not read here. The size must be exactly 4;
// otherwise the script gets a dimension error with the actual and the expected size.
bool ActionMagazine::SetParamsFromScript(GameState& state, const GameArrayType& array) {
  if (array.Size() != 4) {
    state.SetError(EvalDim, {array.Size(), 4});
    return false;
  }
  SetObjects(EntityFromValue(array[2]), EntityFromValue(array[3]));
  return true;
}

bool ActionMagazine::IsEqual(const Action* other) const {
  // The base comparison has to come first: the cast below needs a non-null ActionMagazine.
  if (!Action::IsEqual(other)) return false;
  const auto* const theirs = static_cast<const ActionMagazine*>(other);
  // The identities are compared as well as the links, since two requests for different unknown
  // objects both have null links.
  return theirs->Gunner() == Gunner() && theirs->MagazineObject() == MagazineObject() &&
         theirs->GunnerId() == GunnerId() && theirs->SecondId() == SecondId();
}

int ActionMagazine::Compare(const Action& other) const {
  if (const int order = Action::Compare(other)) return order;
  const auto& theirs = static_cast<const ActionMagazine&>(other);
  if (const int order = CompareIdentity(Gunner(), theirs.Gunner())) return order;
  return CompareIdentity(MagazineObject(), theirs.MagazineObject());
}

Ref<Action> ActionMagazine::Clone() const {
  auto* const copy = new ActionMagazine(Type(), Target());
  CopyObjectsTo(*copy);
  return Ref<Action>(copy);
}

NetworkId ActionWeaponIndex::SecondId() const { return magazine_actions::IdOf(weapon_.Get(), weaponId_); }

// Writes 20 bytes: 12 for the weapon's identity, 4 for the muzzle and 4 for the mode. The gunner
// is not among them. The default of -1 travels as four bytes of 255 and reads back as -1.
std::vector<uint8_t> ActionWeaponIndex::WriteParams() const {
  std::vector<uint8_t> out;
  magazine_actions::PutIdWords(out, SecondId());
  for (const int32_t value : {muzzle_, mode_}) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
  }
  return out;
}

bool ActionWeaponIndex::IsEqual(const Action* other) const {
  if (!Action::IsEqual(other)) return false;
  const auto* const theirs = static_cast<const ActionWeaponIndex*>(other);
  return theirs->Gunner() == Gunner() && theirs->Weapon() == Weapon() &&
         theirs->SecondId() == SecondId() && theirs->muzzle_ == muzzle_ && theirs->mode_ == mode_;
}

int ActionWeaponIndex::Compare(const Action& other) const {
  if (const int order = Action::Compare(other)) return order;
  const auto& theirs = static_cast<const ActionWeaponIndex&>(other);
  if (const int order = CompareIdentity(Gunner(), theirs.Gunner())) return order;
  if (const int order = CompareIdentity(Weapon(), theirs.Weapon())) return order;
  // Compared with less-than instead of by subtraction, which could overflow. The muzzle decides
  // before the mode: muzzle 0 with mode 2 sorts before muzzle 1 with mode 0.
  if (muzzle_ != theirs.muzzle_) return muzzle_ < theirs.muzzle_ ? -1 : 1;
  return mode_ == theirs.mode_ ? 0 : (mode_ < theirs.mode_ ? -1 : 1);
}

Ref<Action> ActionWeaponIndex::Clone() const {
  auto* const copy = new ActionWeaponIndex(Target(), Gunner(), Weapon(), muzzle_, mode_);
  // The constructor takes neither of these, so they are copied by hand. Any further field outside
  // the constructor must be added here too.
  copy->weaponId_ = weaponId_;
  copy->fromGUI = fromGUI;
  return Ref<Action>(copy);
}

bool ActionWeaponIndex::ReadParams(std::span<const uint8_t> params) {
  // The offsets below, 0, 12 and 16, rest on this exact length, as WordOf does no check of its
  // own.
  if (params.size() != 20) return false;
  weaponId_ = magazine_actions::IdAt(params, 0);
  muzzle_ = static_cast<int32_t>(magazine_actions::WordOf(params, 12));
  mode_ = static_cast<int32_t>(magazine_actions::WordOf(params, 16));
  return true;
}

// Pairs a type number with the record class that PerformAction expects: it casts chambering to
// ActionWeaponIndex and moving to ActionMagazine, and does nothing when the cast fails. Emptying
// and splitting need no more than the target.
void RegisterMagazineActions() {
  ActionTypeRegistry& types = TheActionTypes();
  for (const int32_t type : {action_type::kEmptyMagazine, action_type::kSplitMagazine}) {
    types.Register(type, [](int32_t kind, Object* target) { return Ref<Action>(new ActionBasic(kind, target)); });
  }
  for (const int32_t type : {action_type::kMoveToMagazine, action_type::kPutMagazine}) {
    types.Register(type, [](int32_t kind, Object* target) { return Ref<Action>(new ActionMagazine(kind, target)); });
  }
  types.Register(action_type::kChamberByMagazine,
                 [](int32_t, Object* target) { return Ref<Action>(new ActionWeaponIndex(target)); });
}

// --- offers ---

bool Magazine::PileFits(Magazine& target) {
  if (!IsPile() || target.magazineType_ == nullptr) return false;
  const ObjectType* const own = StackAmmo();
  // Past this point own is set, so a target without ammunition cannot match by two nulls.
  if (own == nullptr) return false;
  if (own == target.StackAmmo()) return true;
  // Covers a target whose present rounds differ or are missing: what its type can be emptied into,
  // it can also be filled from.
  for (const MagazineType* pile : target.magazineType_->ResolveAmmoItems()) {
    if (pile != nullptr && pile->Ammo() == own) return true;
  }
  return false;
}

void Magazine::GetActions(const ActionCollector& collect, EntityAI* person) {
  namespace ma = magazine_actions;
  if (person != nullptr && person != this && magazineType_ != nullptr) {
    // A magazine sitting in a weapon is not offered for emptying.
    if (!magazineType_->AmmoItems().empty() && GetAmmoCount() > 0 && !ma::InWeapon(*this)) {
      collect(ma::Offer(new ActionBasic(action_type::kEmptyMagazine, this)));
    }
    // With one round, half the count would be 0 and the new pile would stay empty.
    if (IsPile() && GetAmmoCount() >= 2) collect(ma::Offer(new ActionBasic(action_type::kSplitMagazine, this)));
  }
  InventoryItem::GetActions(collect, person);
}

void Magazine::GetActionsWith(const ActionCollector& collect, EntityAI* other, EntityAI* person) {
  namespace ma = magazine_actions;
  if (other != nullptr && person != nullptr) {
    if (CurrentMagazineWeaponQuery().IsWeapon(*other)) {
      MagazineActionServices& services = CurrentMagazineActionServices();
      for (const MagazineActionServices::ChamberOffer& offer : services.ChamberOffers(*other, *this)) {
        const bool anyRound = services.CanChamberByDestroyed(*other, offer.muzzle);
        // A muzzle that takes rounds of a ruined magazine skips both tests; for other muzzles the
        // magazine must be whole and hold a live round.
        if (!anyRound && (ma::IsRuined(*this) || !HasLiveCartridge())) continue;
        collect(ma::Offer(new ActionWeaponIndex(this, person, other, offer.muzzle, offer.mode)));
      }
    } else if (Magazine* const target = AsMagazine(other); target != nullptr && target != this && IsPile()) {
      // The pile gives and the other magazine receives: it must have room and be outside a weapon.
      // In the action the pile is the target and the receiver is the second object.
      if (!ma::InWeapon(*target) && GetAmmoCount() >= 1 && target->GetAmmoCount() < target->Capacity() &&
          PileFits(*target)) {
        collect(ma::Offer(new ActionMagazine(action_type::kMoveToMagazine, this, person, target)));
      }
    }
  }
  InventoryItem::GetActionsWith(collect, other, person);
}

bool Magazine::GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) {
  switch (action.Type()) {
    case action_type::kChamberByMagazine:
      // A weapon that is not known here adds no text, yet the action still counts as handled.
      if (const auto* const chamber = dynamic_cast<const ActionWeaponIndex*>(&action)) {
        if (const Object* const weapon = chamber->Weapon()) texts.Add(weapon->GetDebugName());
      }
      return true;
    case action_type::kSplitMagazine:
      texts.Add(GetDebugName());
      return true;
    case action_type::kEmptyMagazine:
    case action_type::kMoveToMagazine:
      return true;
    default:
      return InventoryItem::GetActionTexts(texts, action, person);
  }
}

// --- performing ---

void Magazine::PerformAction(const Action& action, EntityAI* person) {
  namespace ma = magazine_actions;
  MagazineActionServices& services = CurrentMagazineActionServices();
  // The actions below may delete this magazine.
  const Ref<Magazine> kept(this);
  switch (action.Type()) {
    case action_type::kEmptyMagazine: {
      if (person == nullptr) return;
      std::vector<Ref<Magazine>> piles;
      piles.reserve(32);
      // Stops when a pass moves nothing, which keeps a round without a fitting pile from looping
      // forever. A pass handles one pile: if it takes 20 of 30 rounds and fills that pile, the
      // next pass makes another for the last 10.
      while (GetAmmoCount() > 0 && EmptyIntoPiles(*person, piles)) {
      }
      PlayUseSound();
      MarkNetworkDirty(NMCUpdateGeneric);
      // A pile without rounds ceases to exist, while an ordinary magazine stays as an empty one.
      if (IsPile() && GetAmmoCount() == 0) {
        services.DeleteWithContents(*this);
      } else {
        AnnounceAmmo();
      }
      return;
    }
    case action_type::kChamberByMagazine: {
      const auto* const chamber = dynamic_cast<const ActionWeaponIndex*>(&action);
      if (chamber == nullptr || person == nullptr) return;
      auto* const weapon = static_cast<EntityAI*>(CastToEntityAI(chamber->Weapon()));
      // Muzzle and mode default to -1, so a record that was never filled in stops here.
      if (weapon == nullptr || chamber->Muzzle() < 0 || chamber->Mode() < 0) return;
      // Tested again, as the rounds may have changed since the action was offered.
      if (!services.CanChamberByDestroyed(*weapon, chamber->Muzzle()) && !HasLiveCartridge()) return;
      // A weapon on the ground is filled directly and marked for an update here. Elsewhere the
      // person has to reload it, so a request goes out instead.
      if (weapon->CurrentLocation().type == InventoryPlace::kGround) {
        services.FillChamber(*weapon, chamber->Muzzle(), *this);
        weapon->MarkNetworkDirty(NMCUpdateGeneric);
      } else {
        services.RequestMuzzleLoad(*person, *weapon, chamber->Muzzle(), chamber->Mode(), *this, true);
      }
      MarkNetworkDirty(NMCUpdateGeneric);
      return;
    }
    case action_type::kMoveToMagazine: {
      const auto* const move = dynamic_cast<const ActionMagazine*>(&action);
      Magazine* const target = move != nullptr ? AsMagazine(move->MagazineObject()) : nullptr;
      if (target == nullptr) return;
      // Holds the receiver until both updates at the end are marked.
      const Ref<Magazine> keptTarget(target);
      target->TakeCartridgesFrom(*this, -1);
      // Rounds may remain when the receiver had too little room. An emptied pile is deleted
      // instead of announced; kept still holds it for the calls below.
      if (GetAmmoCount() > 0 || !IsPile()) {
        AnnounceAmmo();
      } else {
        services.DeleteWithContents(*this);
      }
      target->AnnounceAmmo();
      PlayUseSound();
      MarkNetworkDirty(NMCUpdateGeneric);
      target->MarkNetworkDirty(NMCUpdateGeneric);
      return;
    }
    case action_type::kSplitMagazine: {
      const int32_t count = GetAmmoCount();
      if (count < 2 || person == nullptr || magazineType_ == nullptr) return;
      // The reference has to be held here, since the caller owns what NewMagazine returns. If
      // nothing was made, the rounds stay where they are.
      const Ref<Object> made(services.NewMagazine(*magazineType_));
      if (Magazine* const split = AsMagazine(made.Get())) {
        split->Move(person->CopyTransform());
        // Clears whatever the new entity was created with, so that it ends up with the moved
        // rounds and no others.
        split->SetAmmoCount(0);
        // Integer division leaves the odd round here: of 7 rounds 3 move and 4 stay.
        split->TakeCartridgesFrom(*this, count / 2);
        services.Give(*split, *person);
        AnnounceAmmo();
        MarkNetworkDirty(NMCUpdateGeneric);
        split->MarkNetworkDirty(NMCUpdateGeneric);
        PlayUseSound();
      }
      services.RaisePlayerUpdate(*person);
      return;
    }
    default:
      InventoryItem::PerformAction(action, person);
  }
}

bool Magazine::EmptyIntoPiles(EntityAI& person, std::vector<Ref<Magazine>>& piles) {
  namespace ma = magazine_actions;
  // Remembered to measure progress: the result is true only when the count has fallen.
  const int32_t count = GetAmmoCount();
  if (count == 0 || magazineType_ == nullptr) return false;
  // The top round picks the pile. A magazine with mixed ammunition therefore needs several calls,
  // with a fresh choice in each.
  const ObjectType* const top = GetTopCartridgeAmmo();
  // Piles made by earlier calls are topped up before a new one is created. They were handed over
  // when they were made, so a new count is enough.
  for (const Ref<Magazine>& pile : piles) {
    if (!ma::PileOf(pile->Type(), top)) continue;
    if (pile->GetAmmoCount() >= pile->Capacity()) continue;
    pile->TakeCartridgesFrom(*this, -1);
    pile->AnnounceAmmo();
    return GetAmmoCount() < count;
  }
  for (MagazineType* const pileType : magazineType_->ResolveAmmoItems()) {
    if (!ma::PileOf(pileType, top)) continue;
    const Ref<Object> made(CurrentMagazineActionServices().NewMagazine(*pileType));
    Magazine* const pile = AsMagazine(made.Get());
    if (pile == nullptr) {
      ErrF("unable to create magazine %s", pileType->GetClassName().CStr());
      return false;
    }
    pile->Move(person.CopyTransform());
    pile->SetAmmoCount(0);
    pile->TakeCartridgesFrom(*this, -1);
    // Handed over after filling, so the person receives a pile with its final first count, and an
    // empty one is not given at all.
    if (pile->GetAmmoCount() > 0) CurrentMagazineActionServices().Give(*pile, person);
    // Kept in the caller's list so that the next call can find it and fill its remaining room.
    piles.emplace_back(pile);
    return GetAmmoCount() < count;
  }
  ErrF("unable to empty magazine, no suitable magazine for chambered ammo");
  return false;
}

void Magazine::GiveToPerson(EntityAI& person) {
  namespace ma = magazine_actions;
  // Keeps the magazine alive while it changes its place in the inventory.
  const Ref<Magazine> kept(this);
  std::optional<InventoryLocation> first;
  // The enumeration goes on after a match, so the test on first is what makes the earliest place
  // win. The mask 60 has bits 2 to 5 set and admits the place types with those values.
  person.EnumerateInventory(*this, EntityAI::Enumeration::kPreOrder, [&](const InventoryLocation& location) {
    if (!first && ((1 << location.type) & ma::kHeldPlaces) != 0) first = location;
  });
  if (first) {
    if (!first->IsValid(true)) return;
    EntityAI* const parent = first->parent.Get();
    // The parent can be missing from a location, in which case the person stands in for it.
    OnCreatedInInventory(parent != nullptr ? *parent : person);
    // The parent and the clients are told only once the magazine really is in its place.
    if (LocationAddEntity(*first)) {
      if (parent != nullptr) parent->OnChildAdded(*this);
      AnnounceCreatedInInventory();
    }
    return;
  }
  const Matrix4 at = person.CopyTransform();
  const DropPositionSearch search(CurrentDropLineQuery());
  Matrix4 ground = at;
  // The search starts at the person's position and looks along their facing, half a metre ahead.
  ground.position = search.Find(&person, *this, at.position, at.orientation.Direction(), ma::kDropDistance);
  InventoryLocation place;
  place.SetGround(this, ground);
  LocationAddEntity(place);
  // Lying there it is a World entity like any dropped item, and the players
  // are told of it: otherwise the rounds would go with the last reference.
  if (List() == nullptr) CurrentEntityWorld().ReturnCarriedEntity(*this);
  // A creator of 0 marks an entity without a network identity; one that already has it is not
  // announced again.
  if (GetNetworkId().creator == 0) CurrentEntityNetwork().AnnounceCreatedOnGround(*this);
}

void Magazine::PlayUseSound() {
  const ActionSounds* const sounds = magazineType_ != nullptr ? magazineType_->SoundUse() : nullptr;
  // Without sounds the function leaves before the draw.
  if (sounds == nullptr || sounds->Sounds().Empty()) return;
  // A dedicated server's sound scene makes no wave, so nothing is sent:
  // the variant is chosen all the same, as the generator's draws follow.
  (void)GetRandomActionSound(sounds);
}

bool Magazine::IsAutoQuickbar() const {
  namespace ma = magazine_actions;
  const AmmoType* const ammo = magazineType_ != nullptr ? magazineType_->Ammo() : nullptr;
  if (ammo == nullptr) return false;
  // At 29.9 the magazine goes to the quick bar, at 30 it does not. UseMagazine uses the same
  // limit, so the two should be changed together.
  if (ma::IsThrownKind(ammo->simulationKind)) return ammo->initSpeed < 30.0f;
  return ma::IsPlacedKind(ammo->simulationKind);
}

bool Magazine::UseMagazine(EntityAI& person) {
  namespace ma = magazine_actions;
  const AmmoType* const ammo = magazineType_ != nullptr ? magazineType_->Ammo() : nullptr;
  if (ammo == nullptr) return false;
  MagazineActionServices& services = CurrentMagazineActionServices();
  // A refused throw is the final answer: loading is not tried. A shell with an initSpeed of 30 or
  // more passes on to the loading below.
  if (ma::IsThrownKind(ammo->simulationKind) && ammo->initSpeed < 30.0f) return services.Throw(person, *this);
  if (ma::IsPlacedKind(ammo->simulationKind)) {
    // The person is both target and gunner, and this magazine is the explosive. The Ref keeps the
    // record alive during the call.
    const Ref<ActionMagazine> put(new ActionMagazine(action_type::kPutMagazine, &person, &person, this));
    services.PlaceExplosive(person, *put);
    return true;
  }
  if (!ma::IsRuined(*this) && services.LoadIntoCurrentWeapon(person, *this)) return true;
  // Calls the base directly: Magazine's own OnUsed leads back to this function and would recurse
  // without end.
  InventoryItem::OnUsed(person);
  return false;
}
