/*
 * Runs a portable item from step to step: Simulate cools it on the server, advances its sounds,
 * runs the power step for types with the old power model and then steps the contents. The power
 * step, a cargo and a restore all change the switch through SwitchOn, which spreads the change to
 * events or lights, to the sound machine and to the network. That machine works in two halves,
 * RequestSoundState recording what is wanted and StepSound making it current when the present
 * sound allows. The hierarchy callbacks keep world lists, animator and network state in line with
 * where the item is.
 */
#include "game/inventory/inventory_item.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "config/param_archive.h"
#include "core/value_pack.h"
#include "core/diagnostics.h"
#include "entities/cargo.h"
#include "entities/entity_events.h"
#include "entities/entity_world.h"
#include "entities/inventory_tree.h"
#include "entities/person.h"
#include "exprscript/game_value.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/surface_placement.h"
#include "objects/object_network.h"
#include "objects/sound_scene.h"

namespace inventory_item {
namespace {

using State = InventoryItemSoundState;

constexpr int32_t kPowerOn = 31;
constexpr int32_t kPowerOff = 32;
constexpr int32_t kLootCategory = 1;
// Deep enough for any real inventory; a cycle cannot hold the walk.
constexpr int32_t kMaxInventoryDepth = 32;
constexpr float kImmediateSoundStep = 0.01f;
// Temperatures this close to 0 are left as they are.
constexpr float kTemperatureEpsilon = 1.1920929e-7f;
// A looped switch sound is given this mode once it starts.
constexpr int32_t kLoopedSoundMode = 2;

bool IsServer() { return CurrentObjectNetwork().IsServer(); }

// True for 7 to 10, the switching sounds that play through once; the states 0 to 4 answer false.
bool IsOneShot(State state) { return static_cast<uint32_t>(state) > 6u; }

bool IsLooped(State state) {
  const int32_t value = static_cast<int32_t>(state);
  return value >= 1 && value <= 4;
}

// Puts out the lights of the entity and everything in its inventory.
void LightsOffBelow(EntityAI& entity, int32_t depth) {
  entity.SetPilotLight(false);
  if (depth >= kMaxInventoryDepth) return;
  for (const EntityAttachment& attachment : entity.Attachments()) {
    if (attachment.item != nullptr) LightsOffBelow(*attachment.item, depth + 1);
  }
  if (const Cargo* const cargo = entity.GetCargo()) {
    for (const CargoEntry& entry : cargo->Entries()) {
      if (entry.item != nullptr) LightsOffBelow(*entry.item, depth + 1);
    }
  }
}

}  // namespace
}  // namespace inventory_item

// The cast gives null for a type that is no InventoryItemType; such an item starts without
// carving, has no state sounds and no power step, and the methods below test for it.
InventoryItem::InventoryItem(EntityAIType* type)
    : EntityAI(nullptr, type, CreationRecord{}), itemType_(dynamic_cast<const InventoryItemType*>(type)) {
  affectsPathgraph_ = itemType_ != nullptr && itemType_->CarveNavmesh();
  SetLootCategory(inventory_item::kLootCategory);
}

InventoryItem::~InventoryItem() = default;

// --- the switch ----------------------------------------------------------------------------------

void InventoryItem::SwitchOn(bool on) {
  using inventory_item::State;
  if (on == isOn_) return;
  failingSwitchTime_ = 0.0f;
  // Set before any handler runs: RequestSoundState reads the new state through IsOn, and a handler
  // asking for the same state again returns at the first test.
  isOn_ = on;
  if (inventory_item::IsServer()) {
    OnEvent(on ? inventory_item::kPowerOn : inventory_item::kPowerOff);
  } else {
    SwitchLight(on);
  }
  OnSwitched(on);
  RequestSoundState(on ? State::TurningOn : State::TurningOff, false);
  MarkNetworkDirty(NMCUpdateGeneric);
}

bool InventoryItem::ResourceValue(const EntityAI& entity, const char* name, float& value) {
  GameValue found;
  if (!entity.Variables().VarGet(name, found) || found.GetType() != GameScalar) return false;
  value = found.GetScalar();
  return true;
}

// Follows the payment order of the power step: the attachments against the energy resources, then
// the first internal resource alone; a level must be above 0 to count.
bool InventoryItem::HasEnergy() const {
  if (IsDead() || itemType_ == nullptr) return false;
  for (const EntityAttachment& attachment : Attachments()) {
    if (attachment.item == nullptr) continue;
    for (const ItemResource& resource : itemType_->EnergyResources()) {
      float value = 0.0f;
      if (ResourceValue(*attachment.item, resource.name.c_str(), value) && value > 0.0f) return true;
    }
  }
  const std::vector<ItemResource>& own = itemType_->InternalResources();
  float value = 0.0f;
  return !own.empty() && ResourceValue(*this, own.front().name.c_str(), value) && value > 0.0f;
}

void InventoryItem::StartFailingSwitch() {
  if (inventory_item::IsServer()) failingSwitchTime_ = kFailingSwitchSeconds;
}

bool InventoryItem::IsTurnOffInCargo() const { return itemType_ == nullptr || itemType_->TurnOffInCargo(); }

bool InventoryItem::IsAutoQuickbar() const { return itemType_ != nullptr && itemType_->AutoQuickbar(); }

void InventoryItem::OnUsed(EntityAI& user) {
  // The user may be what the event's handlers delete last.
  const Ref<EntityAI> kept(&user);
  OnEventWithObject(EntityEventTypeFromName("Used"), &user);
  user.OnItemUsed(*this);
}

// --- the power step ------------------------------------------------------------------------------

void InventoryItem::PayFromAttachments(float& need) {
  // The first attachment with a level pays for the whole step, even if it cannot cover it: with
  // 0.01 left, a need of 0.1 s and a rate of 1, the level becomes 0 and the need 0, so the item
  // stays on and the next step looks further.
  for (const EntityAttachment& attachment : Attachments()) {
    if (attachment.item == nullptr) continue;
    for (const ItemResource& resource : itemType_->EnergyResources()) {
      float value = 0.0f;
      if (!ResourceValue(*attachment.item, resource.name.c_str(), value) || value == 0.0f) continue;
      attachment.item->Variables().VarSet(resource.name.c_str(), GameValue(std::max(0.0f, value - need * resource.rate)),
                                          false);
      need = 0.0f;
      return;
    }
  }
}

void InventoryItem::PayFromOwnResource(float& need) {
  const std::vector<ItemResource>& own = itemType_->InternalResources();
  if (own.empty()) return;
  const ItemResource& resource = own.front();
  // Found through the item's cache: every step reads the same variable.
  GameVariable* const variable = Variables().FindInChain(resource.name.c_str(), ownResourceCache_);
  if (variable == nullptr) return;
  GameValue& held = variable->value;
  if (!held.IsInlineScalar() && held.GetType() != GameScalar) return;
  const float value = held.GetScalar();
  // Written as a negated test so that a NaN level also counts as nothing to pay with.
  if (!(value > 0.0f)) return;
  const float left = std::max(0.0f, value - need * resource.rate);
  // Written where it was found, as a script's assignment would.
  held = GameValue(left);
  variable->readOnly = false;
  internalResourceLevel_ = left;
  need = 0.0f;
}

void InventoryItem::PowerStep(float deltaT) {
  if (itemType_ == nullptr) return;
  // Nothing to pay or count down spares the role test.
  if (!isOn_ && failingSwitchTime_ == 0.0f) return;
  // The own resource's variable is the step's second memory read: asked
  // for now, it arrives while the role and the type are tested.
  if (ownResourceCache_.found != nullptr) __builtin_prefetch(ownResourceCache_.found, 1);
  const bool server = inventory_item::IsServer();
  if (server && isOn_) {
    float need = deltaT;
    if (!itemType_->EnergyResources().empty()) PayFromAttachments(need);
    // Called even after an attachment has paid: the need is then 0, so a positive own level keeps
    // its value and internalResourceLevel_ is still brought up to date.
    PayFromOwnResource(need);
    // A payer sets the need to exactly 0, so anything else means that no source paid.
    if (need != 0.0f) SwitchOn(false);
  }
  // May end below 0 first: 0.5 s in steps of 0.2 goes 0.3, 0.1, -0.1, and the next step stores the
  // exact 0 that the early return tests for.
  if (server) failingSwitchTime_ = failingSwitchTime_ > 0.0f ? failingSwitchTime_ - deltaT : 0.0f;
}

// --- temperature ---------------------------------------------------------------------------------

float InventoryItem::GetTemperature() const {
  float value = 0.0f;
  return ResourceValue(*this, "temperature", value) ? value : 0.0f;
}

void InventoryItem::SetTemperature(float temperature) {
  lastTemperatureUpdate_ = CurrentEntityWorld().GetGameTime();
  temperatureTimeKnown_ = true;
  Variables().VarSet("temperature", GameValue(temperature), false);
}

void InventoryItem::CoolDown() {
  const Time now = CurrentEntityWorld().GetGameTime();
  if (!temperatureTimeKnown_) {
    lastTemperatureUpdate_ = now;
    temperatureTimeKnown_ = true;
    return;
  }
  if (now.DiffSeconds(lastTemperatureUpdate_) <= kCoolingPeriod) return;
  const float temperature = GetTemperature();
  if (std::fabs(temperature) > inventory_item::kTemperatureEpsilon) {
    // One period's loss however long the gap was: 100 becomes 100 - 100 * 0.005 * 4 = 98, after 5
    // s or after 60. A negative temperature moves towards 0 the same way.
    Variables().VarSet("temperature", GameValue(temperature + temperature * kCoolingRate * kCoolingPeriod), false);
  }
  lastTemperatureUpdate_ = now;
}

// --- the sound machine ---------------------------------------------------------------------------

void InventoryItem::RequestSoundState(InventoryItemSoundState state, bool immediate) {
  using inventory_item::State;
  if (state == soundState_ || state == wantedSoundState_) return;
  // Lets a switching sound that is wanted but not yet current have its turn: while TurningOn
  // waits, a request for Idle is dropped. A waiting TurningOff is the exception and gives way.
  if (!immediate && soundState_ != wantedSoundState_ && wantedSoundState_ != State::TurningOff &&
      inventory_item::IsOneShot(wantedSoundState_)) {
    return;
  }
  const bool on = IsOn();
  // Bends the request to the switch, so powered sounds go with an item that is on and plain ones
  // with one that is off: None asked of an item that is on becomes IdlePowered.
  if ((state == State::None || state == State::Idle || state == State::TurningOff) && on) {
    wantedSoundState_ = State::IdlePowered;
  } else if (state == State::Use && on) {
    wantedSoundState_ = State::UsePowered;
  } else if ((state == State::IdlePowered || state == State::TurningOn) && !on) {
    wantedSoundState_ = State::Idle;
  } else if (state == State::UsePowered && !on) {
    wantedSoundState_ = State::Use;
  } else {
    wantedSoundState_ = state;
  }
  if (immediate) StepSound(inventory_item::kImmediateSoundStep);
}

void InventoryItem::StepSound(float) {
  using inventory_item::State;
  // A looped state gives way as soon as another is wanted, while a switching sound, above 6, is
  // left to finish unless no sound was started for it.
  const bool mayAdvance = soundState_ == State::None ||
                          (soundState_ != wantedSoundState_ && static_cast<int32_t>(soundState_) <= 6) ||
                          switchSound_ == nullptr || switchSound_->IsFinished();
  // Queues the follow-up while the switching sound still plays: TurningOn is current, IdlePowered
  // becomes wanted here, and a later step starts it once the sound is over.
  if (soundState_ == wantedSoundState_) {
    if (soundState_ == State::TurningOn || soundState_ == State::TurningOnSilent) {
      RequestSoundState(State::IdlePowered, false);
    } else if (soundState_ == State::TurningOff || soundState_ == State::TurnOnFailed) {
      RequestSoundState(State::Idle, false);
    }
  }
  if (mayAdvance) {
    if (soundState_ != wantedSoundState_) {
      // Dropped first because StartStateSound may return without a new sound, and the old one
      // would then play on under the new state.
      switchSound_.reset();
      StartStateSound();
      soundState_ = wantedSoundState_;
    } else {
      // The sound is over or was never started and nothing follows, so the machine rests until the
      // next request.
      soundState_ = State::None;
      wantedSoundState_ = State::None;
      switchSound_.reset();
    }
  }
  if (switchSound_ != nullptr) switchSound_->MoveTo(SoundPosition(), Vector3());
}

// An item without a type or a state without a sound name leaves switchSound_ null, which StepSound
// takes as a sound that is over.
void InventoryItem::StartStateSound() {
  if (itemType_ == nullptr) return;
  const std::string& name = itemType_->StateSound(static_cast<int32_t>(wantedSoundState_));
  if (name.empty()) return;
  SoundStart start;
  start.name = name;
  start.owner = this;
  start.position = SoundPosition();
  start.playback = inventory_item::IsLooped(wantedSoundState_) ? SoundPlayback::kLooped : SoundPlayback::kOnce;
  switchSound_ = CurrentSoundScene().Play(start);
  if (switchSound_ != nullptr && start.playback == SoundPlayback::kLooped) {
    switchSound_->SetMode(inventory_item::kLoopedSoundMode);
  }
}

Vector3 InventoryItem::SoundPosition() const {
  const Entity* root = this;
  for (int32_t depth = 0; depth < inventory_item::kMaxInventoryDepth && root->HierParent() != nullptr; ++depth) {
    root = root->HierParent();
  }
  const Matrix4& transform = root->GetVisualState().Transform();
  // At a man's head: 1.4 m up and 0.5 m forward.
  if (root->IsKindOf(NetworkObjectKind::Man)) return transform.TransformPoint(Vector3(0.0f, 1.4f, 0.5f));
  return transform.position;
}

void InventoryItem::UnloadSound() { switchSound_.reset(); }

// --- lights --------------------------------------------------------------------------------------

bool InventoryItem::IsHeldOrWornOnHead(const EntityAI& item, const Entity* start) {
  const int32_t headgear = GameInventorySlots().StandardId(StandardSlot::Headgear);
  const Entity* at = start;
  for (int32_t depth = 0; at != nullptr && depth < inventory_item::kMaxInventoryDepth; ++depth) {
    if (at->IsKindOf(NetworkObjectKind::Person)) {
      const auto* const person = static_cast<const Person*>(at);
      // Compared with the item itself: an item inside a bag that is held does not count as held.
      if (person->GetEntityInHands() == &item) return true;
      if (headgear >= 0 && person->FindAttachment(headgear) == &item) return true;
    }
    at = at->HierParent();
  }
  return false;
}

void InventoryItem::SwitchLight(bool on) {
  Entity* const parent = HierParent();
  if (parent == nullptr) {
    SetPilotLight(on);
    return;
  }
  bool allowed = false;
  // On a weapon the question moves to the weapon: a lamp on a rifle counts as held because the
  // rifle is what the hands hold.
  if (parent->IsKindOf(NetworkObjectKind::Weapon)) {
    const auto* const weapon = static_cast<const EntityAI*>(parent);
    allowed = weapon->HierParent() == nullptr || IsHeldOrWornOnHead(*weapon, weapon->HierParent());
  } else {
    allowed = IsHeldOrWornOnHead(*this, parent);
  }
  SetPilotLight(on);
  // Comes after the pilot light is set, since the sweep starts with this item and puts that light
  // out again; the other way round it would stay lit.
  if (!allowed) SwitchInventoryLightsOff();
}

void InventoryItem::SwitchInventoryLightsOff() { inventory_item::LightsOffBelow(*this, 0); }

// --- the navigation mesh -------------------------------------------------------------------------

void InventoryItem::SetAffectPathgraph(bool fromConfig, bool value) {
  const bool wanted = fromConfig ? itemType_ != nullptr && itemType_->CarveNavmesh() : value;
  // The navigation mesh around the item is the agent AI's to carve again;
  // until it exists the flag is kept for it.
  affectsPathgraph_ = wanted;
}

// --- steps ---------------------------------------------------------------------------------------

void InventoryItem::Simulate(float deltaT, int32_t listIndex) {
  using inventory_item::State;
  UpdateFrameListener();
  if (inventory_item::IsServer()) CoolDown();
  if (IsSwitchFailing()) RequestSoundState(IsOn() ? State::TurningOnSilent : State::TurnOnFailed, false);
  if (soundState_ != State::None || wantedSoundState_ != State::None) StepSound(deltaT);
  if (itemType_ != nullptr && itemType_->OldPower()) {
    PowerStep(deltaT);
  }
  // The contents step here, after the power step.
  EntityAI::Simulate(deltaT, listIndex);
}

void InventoryItem::SimulateContents(float deltaT, int32_t listIndex) {
  if (itemType_ != nullptr && itemType_->OldPower()) EntityAI::SimulateContents(deltaT, listIndex);
}

void InventoryItem::PlaceOnSurface(Matrix4& transform, bool roadsOnly) const {
  PlaceItemOnSurface(*this, transform, roadsOnly);
}

void InventoryItem::OnEnteredCargo(EntityAI* parent) {
  // The switch goes first, as RequestSoundState would turn None into IdlePowered for an item that
  // is still on.
  if (IsTurnOffInCargo()) SwitchOn(false);
  SwitchInventoryLightsOff();
  RequestSoundState(InventoryItemSoundState::None, true);
  MarkNetworkDirty(NMCUpdateGeneric);
  if (parent != nullptr) parent->MarkNetworkDirty(NMCUpdateGeneric);
}

void InventoryItem::OnLeftCargo(EntityAI* parent) {
  MarkNetworkDirty(NMCUpdateGeneric);
  if (parent != nullptr) parent->MarkNetworkDirty(NMCUpdateGeneric);
  SwitchLight(IsPilotLight());
}

// Simulate calls this on each step, so the registration follows a change of parent or contents
// without those changes having to report it.
void InventoryItem::UpdateFrameListener() {
  if (HierParent() != nullptr) {
    UnregisterFrameListener();
    return;
  }
  const bool lit = VisitInventoryPreOrder(*this, [](EntityAI& entity) {
    const EntityAIType* const type = entity.GetAIType();
    return type != nullptr && type->HasConfiguredLights();
  });
  if (lit) {
    RegisterFrameListener();
  } else {
    UnregisterFrameListener();
  }
}

void InventoryItem::PlaceContainerUpright(EntityAI& parent) {
  const EntityAIType* const type = parent.GetAIType();
  if (type == nullptr || type->Inventory().containerSlot.IsEmpty() || parent.HierParent() != nullptr) return;
  Matrix4 transform = parent.CurrentState().Transform();
  Vector3 heading = transform.orientation.Direction();
  heading.y = 0.0f;
  // A parent pointing straight up or down has no horizontal heading left, and a zero vector cannot
  // be normalised; it is turned to face +z.
  if (heading.SquaredSize() < 1e-12f) heading = Vector3(0.0f, 0.0f, 1.0f);
  const Vector3 position = transform.position;
  transform.SetDirectionAndUpAt(heading.Normalized(), Vector3(0.0f, 1.0f, 0.0f));
  transform.position = position;
  parent.PlaceOnSurface(transform, false);
  parent.SetTransform(transform);
  parent.MarkNetworkDirty(NMCUpdateGeneric);
}

void InventoryItem::OnItemAttached(EntityAI& parent) {
  MarkNetworkDirty(NMCUpdateGeneric);
  parent.MarkNetworkDirty(NMCUpdateGeneric);
  PlaceContainerUpright(parent);
}

void InventoryItem::OnItemDetached(EntityAI& parent) {
  PlaceContainerUpright(parent);
  MarkNetworkDirty(NMCUpdateGeneric);
  parent.MarkNetworkDirty(NMCUpdateGeneric);
}

void InventoryItem::OnTakenIntoHands(EntityAI& person) {
  RequestSoundState(InventoryItemSoundState::Idle, false);
  EntityAI::OnTakenIntoHands(person);
}

void InventoryItem::OnReleasedFromHands(EntityAI& person) {
  MarkNetworkDirty(NMCUpdateGeneric);
  person.MarkNetworkDirty(NMCUpdateGeneric);
}

void InventoryItem::OnHierarchyAttached(EntityAI* parent) {
  if (HierState() == kNoParent) {
    // A move from the ground to the ground has no parent to go under: the
    // item stays in the World's lists.
    if (parent != nullptr) AttachToParent(parent);
  } else {
    SetHierarchyParent(parent);
  }
  MarkNetworkDirty(NMCUpdateGeneric);
}

void InventoryItem::OnHierarchyDetached() {
  // Comes first, while the state still reads kCarried and the parent link stands. The state is
  // then read again rather than remembered, as this call could have changed it.
  if (HierState() == kCarried) CurrentEntityWorld().ReturnCarriedEntity(*this);
  if (HierState() != kNoParent) {
    SetHierarchyParent(nullptr);
    ClearHierState();
  }
  MarkNetworkDirty(NMCUpdateGeneric);
}

void InventoryItem::OnAddedToList() {
  const Entity* root = this;
  for (int32_t depth = 0; depth < inventory_item::kMaxInventoryDepth && root->HierParent() != nullptr; ++depth) {
    root = root->HierParent();
  }
  // The root's list is asked, not the item's own, so an item inside a listed parent gets its
  // animator too. The flag stops a second one until OnRemovedFromWorld or Reset clears it.
  if (!animatorCreated_ && root->List() != nullptr) {
    CreateAnimator();
    animatorCreated_ = true;
  }
  if (inventory_item::IsServer()) MarkNetworkDirty(NMCUpdateGeneric);
}

void InventoryItem::OnRemovedFromWorld() {
  EntityAI::OnRemovedFromWorld();
  animatorCreated_ = false;
}

void InventoryItem::Reset() {
  EntityAI::Reset();
  animatorCreated_ = false;
}

void InventoryItem::OnRestore() {
  OnEvent(EntityEventTypeFromName("Restore"));
  if (!isOn_) return;
  // Cleared first because SwitchOn ignores a state the item already has; this way the event, the
  // sound and the network mark follow as for a fresh switch.
  isOn_ = false;
  SwitchOn(true);
}

// --- persistence ---------------------------------------------------------------------------------

LSError InventoryItem::Serialize(ParamArchive& archive) {
  if (const LSError error = EntityAI::Serialize(archive); error != LSOK) return error;
  return SerializeWithDefault(archive, "isOn", isOn_, false);
}

void InventoryItem::SaveStorage(ValuePackWriter& out) const {
  EntityAI::SaveStorage(out);
  const uint8_t flags[2] = {static_cast<uint8_t>(isOn_ ? 1 : 0), static_cast<uint8_t>(affectsPathgraph_ ? 1 : 0)};
  out.WriteRawBytes(flags, sizeof(flags));
}

bool InventoryItem::LoadStorage(ValuePackReader& in) {
  if (!EntityAI::LoadStorage(in)) return false;
  // Bytes missing at the end of an older record read as false.
  const auto readFlag = [&in] {
    uint8_t flag = 0;
    return in.Remaining() > 0 && in.ReadBytesTo(1, &flag) && flag > 0;
  };
  // Must keep the order SaveStorage writes: with a single byte left, the switch takes it and the
  // navigation-mesh flag reads false. The switch is only stored here; OnRestore is what runs it
  // through SwitchOn.
  isOn_ = readFlag();
  affectsPathgraph_ = readFlag();
  return true;
}
