/*
 * Drives a hand grenade from its config entry through pin, fuse, blast and smoke to deletion. User
 * actions set the early states; on the server Simulate advances the rest and marks the grenade for
 * a network update when the state changes. TransferMsg writes that state into the message and, on
 * receipt, passes it to SetState, so entering the exploded state runs the same Explode on each
 * machine, with the damage kept to the server. The fuse time is not part of the grenade's own
 * message field: each machine counts it down from the state it has.
 */
#include "game/weapons/item_grenade.h"

#include <algorithm>
#include <cmath>

#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/entity_messages.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "landscape/hit_info.h"
#include "landscape/landscape.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "objects/object_network.h"

namespace item_grenade {
namespace {

constexpr int32_t kInventoryItemType = 157;
// The variable set the smoke's expressions are read with.
constexpr int32_t kSmokeVariableSet = 7;
// These bounds guard the cast of a received integer to GrenadeState; a state added after Spent
// must move the upper one, or receivers will refuse it.
constexpr int32_t kFirstState = static_cast<int32_t>(GrenadeState::Pinned);
constexpr int32_t kLastState = static_cast<int32_t>(GrenadeState::Spent);
// What the blast hands the landscape: full damage, a third of the effects,
// no depth.
constexpr float kDamageFactor = 1.0f;
constexpr float kEffectsFactor = 0.3f;

bool IsServer() { return CurrentObjectNetwork().IsServer(); }

EntityType* MakeItemGrenadeType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemGrenadeType(entry);
}

NetworkMessageFormat& BuildGrenadeFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return ItemGrenade::CreateFormat(updateClass, format);
}

// Ties each member name to the index that Field answers to, so "state" must keep the same index
// here and in NetworkMessageUpdateItemGrenade::Field.
void ScanGrenadeFormat(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("isOn", NetworkMessageUpdateInventoryItem::kIsOnField);
  format.SetItemOffset("failingSwitchTime", NetworkMessageUpdateInventoryItem::kFailingSwitchTimeField);
  format.SetItemOffset("state", NetworkMessageUpdateItemGrenade::kStateField);
}

UIAction GrenadeOffer(int32_t type, Object* grenade) {
  UIAction entry;
  entry.action = Ref<Action>(new ActionBasic(type, grenade));
  entry.hideOnUse = true;
  return entry;
}

// Serves both grenade animations through a pointer to the phase method. The kind is checked before
// the cast, and an entity that is no grenade reads as phase 0.
class GrenadePhaseSource final : public AnimationSource {
 public:
  using Phase = float (ItemGrenade::*)() const;
  GrenadePhaseSource(RString name, Phase phase) : AnimationSource(std::move(name)), phase_(phase) {}
  float GetPhase(const ObjectVisualState&, const Entity& entity) const override {
    if (!entity.IsKindOf(NetworkObjectKind::ItemGrenade)) return 0.0f;
    return (static_cast<const ItemGrenade&>(entity).*phase_)();
  }

 private:
  Phase phase_;
};

}  // namespace
}  // namespace item_grenade

ItemGrenadeType::ItemGrenadeType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}

ItemGrenadeType::~ItemGrenadeType() = default;

// Without an entry the method stops after the base load, leaving the ammunition null and the other
// grenade values as they were.
void ItemGrenadeType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  InventoryItemType::Load(entry, shapeNameOverride);
  ammoType_ = nullptr;
  if (!entry) return;
  const RString ammo = entry->GetEntry("ammoType")->GetValueText();
  // The cast gives null when the named type is not ammunition; such a grenade still explodes and
  // smokes, but deals no blast damage.
  if (!ammo.IsEmpty()) ammoType_ = Ref<AmmoType>(dynamic_cast<AmmoType*>(GVehicleTypeBank().New(ammo.CStr())));
  fuseDelay_ = entry->GetEntry("fuseDelay")->GetFloat();
  unpinAction_ = entry->GetEntry("unpinAction")->GetValueText();
  timeToLive_ = entry->GetEntry("timeToLive")->GetFloat();
  havePin_ = entry->GetEntry("havePin")->GetFloat() != 0.0f;
  effectsSmoke_ = entry->GetEntry("effectsSmoke")->GetValueText();
  const ParamEntryPtr color = entry->GetEntry("smokeColor");
  // Only an array that is too short is logged. A value that is no array becomes four zeros
  // silently.
  if (color->IsArray() && color->GetSize() < static_cast<int>(smokeColor_.size())) {
    LstF("%s: smokeColor has %d of its 4 items", entry->GetContext().CStr(), color->GetSize());
  }
  // Missing items become 0 and extra ones are ignored: {0.5, 0.6} gives 0.5, 0.6, 0, 0.
  for (size_t i = 0; i < smokeColor_.size(); ++i) {
    smokeColor_[i] = color->IsArray() && static_cast<int>(i) < color->GetSize()
                         ? color->GetItem(static_cast<int>(i)).GetFloat()
                         : 0.0f;
  }
}

// A scripted object takes precedence; the plain grenade is built only when none was made.
Object* ItemGrenadeType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemGrenade", nullptr)) return scripted;
  return new ItemGrenade(this);
}

// The grenade's two words are matched first; other words go to the base type.
Ref<AnimationSource> ItemGrenadeType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  using item_grenade::GrenadePhaseSource;
  const RString name(word.CStr());
  if (name == "pin") return Ref<AnimationSource>(new GrenadePhaseSource(name, &ItemGrenade::PinPhase));
  if (name == "fuse") return Ref<AnimationSource>(new GrenadePhaseSource(name, &ItemGrenade::FusePhase));
  return InventoryItemType::GetAnimationSource(animation, word);
}

// Answers only for the added field and passes other indices on, so inherited fields keep working.
void* NetworkMessageUpdateItemGrenade::Field(int32_t index) {
  if (index == kStateField) return &state;
  return NetworkMessageUpdateInventoryItem::Field(index);
}

// A previous message of another type cannot be compared, so the error is then that of a first
// send.
float NetworkMessageUpdateItemGrenade::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateItemGrenade>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateInventoryItem::CalculateError(previous);
  if (before->state != state) error += 10000.0f;
  return error;
}

// The full fuse is copied from the type here, so the type must already be loaded; a later change
// to its delay does not reach this grenade. A null type gives a fuse of 0.
ItemGrenade::ItemGrenade(ItemGrenadeType* type)
    : InventoryItem(type), grenadeType_(type), fuseTime_(type != nullptr ? type->FuseDelay() : 0.0f) {}

ItemGrenade::~ItemGrenade() = default;

// Runs from 0 with a full fuse to 1 when burnt out: a delay of 4 seconds with 1 left gives 0.75.
// The two checks hold the phase at its ends, which matters after the explosion, when the fuse time
// goes on below 0.
float ItemGrenade::FusePhase() const {
  const float delay = grenadeType_ != nullptr ? grenadeType_->FuseDelay() : 0.0f;
  if (fuseTime_ < 0.0f) return 1.0f;
  if (fuseTime_ > delay) return 0.0f;
  return 1.0f - fuseTime_ / delay;
}

// Explode runs only on the change into the exploded state, so repeated updates carrying that state
// neither damage again nor restart the smoke.
void ItemGrenade::SetState(GrenadeState state) {
  if (state_ != GrenadeState::Exploded && state == GrenadeState::Exploded) Explode();
  state_ = state;
}

void ItemGrenade::Explode() {
  // Gives StepSmoke its starting point; without it the first smoke step would measure its speed
  // from an unrelated place.
  lastPosition_ = GetVisualState().Position();
  AmmoType* const ammo = grenadeType_ != nullptr ? grenadeType_->Ammo() : nullptr;
  if (ammo != nullptr && item_grenade::IsServer()) {
    if (Landscape* const landscape = CurrentLandscape()) {
      // Built before SetDamage below, so the cartridge carries the damage the grenade had before
      // it was ruined, capped at 1.
      const Cartridge cartridge{std::min(GetDamage(), 1.0f), Ref<ObjectType>(ammo)};
      const HitInfo hit(cartridge, GetVisualState().Position(), Vector3(0.0f, 1.0f, 0.0f), Vector3(), Vector3());
      landscape->ExplosionDamage(this, Vector3(), nullptr, Vector3(), hit, nullptr, -1, item_grenade::kDamageFactor,
                                 item_grenade::kEffectsFactor, 0.0f);
    }
  }
  // Reached on clients too and without ammunition, so the grenade is ruined whether or not a blast
  // was dealt.
  SetDamage(1.0f, true);
  if (grenadeType_ == nullptr || grenadeType_->EffectsSmoke().IsEmpty()) return;
  const ParamEntryPtr smoke = GlobalConfig().FindEntry(grenadeType_->EffectsSmoke().CStr());
  // A smoke name with no matching config class is logged and leaves the grenade without effects;
  // StepSmoke then does nothing.
  if (smoke.IsNull() || !smoke->IsClass()) {
    LstF("%s: no effects class %s for its smoke", GetDebugName(), grenadeType_->EffectsSmoke().CStr());
    return;
  }
  effects_ = CurrentEntityEffectsFactory().Create(smoke, item_grenade::kSmokeVariableSet);
}

void ItemGrenade::GetActions(const ActionCollector& collect, EntityAI* person) {
  InventoryItem::GetActions(collect, person);
  CollectGrenadeActions(collect, person, false);
}

// Offers at most one action, chosen by the pin and the state. PerformAction does not repeat these
// checks, so a caller that skips this method can set a state the grenade would not have offered.
void ItemGrenade::CollectGrenadeActions(const ActionCollector& collect, const EntityAI* person,
                                        bool regardlessOfHands) {
  if (IsDestroyed() || grenadeType_ == nullptr) return;
  if (!regardlessOfHands) {
    if (person == nullptr || !person->IsKindOf(NetworkObjectKind::Person)) return;
    if (!static_cast<const Person*>(person)->HasEntityInHands(this)) return;
  }
  namespace here = item_grenade;
  // A grenade without a pin also starts as Pinned; here that state only means not yet lit.
  if (!grenadeType_->HavePin()) {
    if (state_ == GrenadeState::Pinned) collect(here::GrenadeOffer(action_type::kIgniteGrenade, this));
    return;
  }
  switch (state_) {
    case GrenadeState::Pinned:
      collect(here::GrenadeOffer(action_type::kUnpinGrenade, this));
      return;
    case GrenadeState::Ignited:
    case GrenadeState::Exploded:
      return;
    default:
      collect(here::GrenadeOffer(action_type::kPinGrenade, this));
  }
}

// Handles the three grenade actions and leaves other types to the base item. The state is assigned
// directly because none of them leads to Exploded, the one state for which SetState does extra
// work.
void ItemGrenade::PerformAction(const Action& action, EntityAI* person) {
  const int32_t type = action.Type();
  if (type != action_type::kUnpinGrenade && type != action_type::kPinGrenade && type != action_type::kIgniteGrenade) {
    InventoryItem::PerformAction(action, person);
    return;
  }
  if (type == action_type::kPinGrenade) {
    state_ = GrenadeState::Pinned;
  } else {
    state_ = type == action_type::kUnpinGrenade ? GrenadeState::Unpinned : GrenadeState::Ignited;
    if (person != nullptr && person->IsKindOf(NetworkObjectKind::Person)) {
      auto* const holder = static_cast<Person*>(person);
      // The gesture needs the grenade in the person's hands and a configured action name; the
      // state changes even without it.
      if (holder->HasEntityInHands(this) && grenadeType_ != nullptr && !grenadeType_->UnpinAction().IsEmpty()) {
        holder->PlayAction(grenadeType_->UnpinAction());
      }
    }
  }
  MarkNetworkDirty(NMCUpdateGeneric);
}

// Starts at the parent and climbs through any containers, so a grenade inside something a person
// carries still finds that person.
const Person* ItemGrenade::HoldingPerson() const {
  for (const Entity* at = HierParent(); at != nullptr; at = at->HierParent()) {
    if (at->IsKindOf(NetworkObjectKind::Person)) return static_cast<const Person*>(at);
  }
  return nullptr;
}

// The server decides the state first, then every machine counts the fuse and steps the smoke. A
// grenade that explodes in this step therefore already has its state when the smoke is stepped
// below.
void ItemGrenade::Simulate(float deltaT, int32_t listIndex) {
  if (item_grenade::IsServer()) {
    const GrenadeState before = state_;
    switch (state_) {
      case GrenadeState::Pinned:
        MarkNetworkDirty(NMCUpdateGeneric);
        break;
      case GrenadeState::Unpinned:
        // An unpinned grenade lights when it has no parent, or when a person is found above it who
        // does not have it in hand. Inside a container with no person above, it stays unpinned.
        if (HierParent() == nullptr) {
          SetState(GrenadeState::Ignited);
        } else if (const Person* const holder = HoldingPerson(); holder != nullptr && !holder->HasEntityInHands(this)) {
          SetState(GrenadeState::Ignited);
        }
        break;
      case GrenadeState::Ignited:
        // Catches the step in which the fuse passes zero: with 0.02 left and a step of 0.05 it
        // explodes now, and the subtraction below leaves -0.03. At exactly 0 it waits for the next
        // step.
        if (fuseTime_ >= 0.0f && fuseTime_ - deltaT < 0.0f) SetState(GrenadeState::Exploded);
        break;
      case GrenadeState::Exploded:
        // The negated fuse time is the time since the explosion: with a time to live of 10, a fuse
        // of -10.02 ends it. Deletion follows in the next step, through the Spent case.
        if (-fuseTime_ > (grenadeType_ != nullptr ? grenadeType_->TimeToLive() : 0.0f)) SetState(GrenadeState::Spent);
        break;
      case GrenadeState::Spent:
        DeleteWithContents();
        MarkNetworkDirty(NMCUpdateGeneric);
        // Leaves at once, so the fuse, the smoke and the base simulation are not run for a grenade
        // just deleted.
        return;
    }
    if (state_ != before) MarkNetworkDirty(NMCUpdateGeneric);
  }
  // Runs on clients too, since the fuse animation reads this time; a client never changes state by
  // it.
  if (state_ == GrenadeState::Ignited || state_ == GrenadeState::Exploded) fuseTime_ -= deltaT;
  if (state_ == GrenadeState::Exploded) StepSmoke(deltaT);
  InventoryItem::Simulate(deltaT, listIndex);
}

// A carried grenade takes the speed of the outermost entity above it. A free one takes it from its
// own movement: 0.5 m in a step of 0.05 s gives 10, and a step of zero length gives 0.
void ItemGrenade::StepSmoke(float deltaT) {
  if (effects_ == nullptr || grenadeType_ == nullptr) return;
  float speed = 0.0f;
  if (Entity* const parent = HierParent()) {
    Entity* const root = parent->HierarchyRoot();
    speed = (root != nullptr ? root->CurrentState().Speed() : parent->CurrentState().Speed()).Size();
  } else {
    const Vector3 position = GetVisualState().Position();
    speed = deltaT > 0.0f ? (position - lastPosition_).Size() / deltaT : 0.0f;
    lastPosition_ = position;
  }
  const std::array<float, 4>& color = grenadeType_->SmokeColor();
  // The order is fixed, the four colour items and then the speed, because the values are passed
  // without names to effects created with the smoke variable set.
  const float values[] = {color[0], color[1], color[2], color[3], speed};
  effects_->Simulate(*this, deltaT, values, true);
}

int32_t ItemGrenade::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateItemGrenade::kType;
  return InventoryItem::GetNMType(updateClass);
}

// The base adds the item's members first; only the general update then gains those that the
// grenade's message has beyond the item's.
NetworkMessageFormat& ItemGrenade::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  InventoryItem::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  AddCatalogueMembersBeyond(format, NetworkMessageUpdateItemGrenade::kType, item_grenade::kInventoryItemType);
  return format;
}

// The base transfers its part first. Its result is returned unchanged for other message classes,
// and also when it is above 1, in which case the state is not touched.
int32_t ItemGrenade::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = InventoryItem::TransferMsg(context);
  if (context.MessageClass() != NMCUpdateGeneric || result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateItemGrenade>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->state = static_cast<int32_t>(state_);
    return kNetworkTransferOk;
  }
  // Checked before the cast, so no value outside the enum reaches SetState. The transfer still
  // reports success, since the item's part was already taken.
  if (message->state < item_grenade::kFirstState || message->state > item_grenade::kLastState) {
    LstFThrottled(10.0f, "%s: grenade state %d refused", GetDebugName(), message->state);
    return kNetworkTransferOk;
  }
  // On a client this is where the explosion happens: a first received state of 3 ruins the grenade
  // and starts its smoke.
  SetState(static_cast<GrenadeState>(message->state));
  return kNetworkTransferOk;
}

// Compares the live grenade with the message last sent, whereas CalculateError compares two
// messages. Both add the same 10000 for a differing state, so the two should change together.
float ItemGrenade::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = InventoryItem::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateItemGrenade>(&lastSent);
  if (message != nullptr && message->state != static_cast<int32_t>(state_)) error += 10000.0f;
  return error;
}

// The loop registers every number from 110 to 112, so the three action constants must stay
// consecutive, with unpin first and ignite last.
void RegisterItemGrenadeTypes() {
  VehicleTypeClasses().Register("handgrenade", item_grenade::MakeItemGrenadeType);
  // A player's request for a grenade action is rebuilt by type and then
  // held against the grenade's own offer to that player's person.
  for (int32_t type = action_type::kUnpinGrenade; type <= action_type::kIgniteGrenade; ++type) {
    TheActionTypes().Register(type, [](int32_t kind, Object* target) { return Ref<Action>(new ActionBasic(kind, target)); });
  }
}

void RegisterItemGrenadeMessageFormats() {
  RegisterFormatBuilder(NetworkMessageUpdateItemGrenade::kType, &item_grenade::BuildGrenadeFormat,
                        &item_grenade::ScanGrenadeFormat, &NetworkMessageUpdateItemGrenade::Create);
}
