#include "entities/person_hands.h"

#include <atomic>

#include "entities/person.h"
#include "entities/person_requests.h"
#include "entities/weapons_state.h"
#include "objects/object_network.h"

namespace person_hands {

PersonHandsInventory standIn;
std::atomic<PersonHandsInventory*> installed{nullptr};

constexpr int32_t kItemIntoHandsEvent = 38;
constexpr int32_t kItemOutOfHandsEvent = 39;

}  // namespace person_hands

PersonHandsInventory& CurrentPersonHandsInventory() {
  PersonHandsInventory* const inventory = person_hands::installed.load();
  return inventory != nullptr ? *inventory : person_hands::standIn;
}

void InstallPersonHandsInventory(PersonHandsInventory* inventory) { person_hands::installed.store(inventory); }

// The hands are held still by a locked item or by the blocking code. Asked about the locked item
// itself the answer is false, even while the code blocks, so this check does not stop it from
// going in. Null asks about the hands alone, without that exception.
bool Person::HandsHeldStill(const EntityAI* entity) const {
  const bool held = _lockedInHands.Get() != nullptr ||
                    CurrentPersonHandsInventory().HoldsBlockingCode(*this, PersonHandsInventory::kHandsBlocked);
  return held && (entity == nullptr || entity != _lockedInHands.Get());
}

bool Person::TestIntoHands(EntityAI* entity) {
  const PersonHandsInventory& inventory = CurrentPersonHandsInventory();
  return entity != nullptr && inventory.IsInventoryItem(*entity) && inventory.MayMove(*entity) &&
         inventory.ConditionsAllowIntoHands(*this, *entity);
}

bool Person::CanAddEntityInHands(EntityAI* entity) {
  if (entity == nullptr || HandsHeldStill(entity)) return false;
  EntityAI* const inHands = _itemInHands.Get();
  EntityAI* const taken = _itemToHands.Get();
  // Two filled fields leave no room. With empty hands, a taken item refuses others only once it
  // has a valid network location.
  if (inHands != nullptr && taken != nullptr) return false;
  if (inHands == nullptr && taken != nullptr && CurrentPersonHandsInventory().HasValidNetLocation(*taken))
    return false;
  return TestIntoHands(entity);
}

bool Person::CanRemoveItemFromHands(EntityAI* entity) {
  // Null instead of the entity: the exception for the locked item must not apply, or that item
  // could leave the hands.
  if (entity == nullptr || HandsHeldStill(nullptr)) return false;
  if (entity != _itemInHands.Get() && entity != _itemToHands.Get()) return false;
  return !AreHandsBlocked() && CurrentPersonHandsInventory().ConditionsAllowOutOfHands(*this, *entity);
}

// Another held item must be allowed out first; if it is not, nothing changes. An entity already
// held skips the removal but is set again, so its event is raised again.
bool Person::AddEntityInHands(EntityAI* entity) {
  if (entity == nullptr) return false;
  if (EntityAI* const held = _itemInHands.Get(); held != nullptr && held != entity) {
    if (!CanRemoveItemFromHands(held)) return false;
    RemoveEntityInHands(held);
  }
  SetEntityInHands(entity);
  return true;
}

void Person::SetEntityInHands(EntityAI* entity) {
  // Written before the event, so a handler finds the entity already in the hands. Null only
  // empties the field, with no event.
  _itemInHands = entity;
  if (entity == nullptr) return;
  OnEventWithObject(person_hands::kItemIntoHandsEvent, entity);
  CurrentPersonHandsInventory().EnterHands(*entity, *this);
}

void Person::RemoveEntityInHands(EntityAI* entity) {
  if (entity == nullptr) return;
  // The entity may be released by the layers told of it: keep it to the end.
  const Ref<EntityAI> leaving(entity);
  CurrentPersonHandsInventory().LeaveHands(*entity, *this);
  OnEventWithObject(person_hands::kItemOutOfHandsEvent, entity);
  // Comes last, so the layers told above are called before the field is cleared.
  OnEntityLeftHands(entity);
}

void Person::OnEntityLeftHands(EntityAI* entity) {
  EntityAI* const taken = _itemToHands.Get();
  // Has to run before _itemInHands is cleared below, since it compares against that field. The
  // taken item stays recorded only while it lies in the person with a valid network location.
  if (taken != nullptr && taken == _itemInHands.Get()) {
    const PersonHandsInventory& inventory = CurrentPersonHandsInventory();
    if (!inventory.LiesIn(*taken, *this) || !inventory.HasValidNetLocation(*taken)) _itemToHands = nullptr;
  }
  if (entity != nullptr && entity == _itemInHands.Get()) _itemInHands = nullptr;
}

void Person::ClearHands() { RemoveEntityInHands(_itemInHands.Get()); }

// Besides an item that passes the hand conditions while both fields agree, a magazine is accepted
// whenever a weapon is held, whatever those conditions say.
bool Person::MayTakeToHands(EntityAI* entity) {
  if (entity == nullptr) return false;
  EntityAI* const held = _itemInHands.Get();
  if (TestIntoHands(entity) && _itemToHands.Get() == held) return true;
  const WeaponItems& weapons = CurrentWeaponItems();
  return held != nullptr && weapons.IsMagazine(*entity) && weapons.IsWeapon(*held);
}

bool Person::TransferIntoHands(EntityAI* entity) {
  if (!MayTakeToHands(entity) || !CurrentPersonHandsInventory().IsInventoryItem(*entity)) return false;
  CurrentPersonHandsInventory().TransferIntoHands(*entity, *this);
  return true;
}

bool Person::TakeEntityToHands(EntityAI* entity) {
  // The entity itself must be able to go into the hands: a magazine that
  // only a held weapon takes transfers itself instead of being swapped.
  if (entity == nullptr || _itemToHands.Get() != _itemInHands.Get() || !TestIntoHands(entity)) return false;
  // The layers told of the move may release the entity: keep it to the end.
  const Ref<EntityAI> taking(entity);
  entity->MarkNetworkDirty(NMCUpdateGeneric);
  const bool server = CurrentObjectNetwork().IsServer();
  EntityAI* const held = _itemInHands.Get();
  // Taking the item already held puts it back into the inventory.
  if (held == entity) return ReturnItemInHandsToInventory();
  if (held != nullptr) {
    if (server) return CurrentPersonHandsInventory().SwapWithHands(*this, *held, *entity);
    CurrentPersonRequests().AskForSwapItems(*this, *held, *entity);
    return true;
  }
  if (!server) {
    // True from a client means only that the request was passed on.
    CurrentPersonRequests().AskForTakeItemToHands(*this, *entity);
    return true;
  }
  // Set first, so both fields agree by the time SetEntityInHands raises its event.
  _itemToHands = entity;
  SetEntityInHands(entity);
  return true;
}

EntityAI* Person::CreateEntityInHands(const char* typeName) {
  if (typeName == nullptr || *typeName == '\0') return nullptr;
  // Owns the new object through the checks, so a refused one is released on return.
  const Ref<Object> made(CurrentEntityWorld().NewVehicle(typeName));
  auto* const entity = dynamic_cast<EntityAI*>(made.Get());
  // A person in the hands would step itself without end.
  if (entity == nullptr || dynamic_cast<Person*>(entity) != nullptr || !CanAddEntityInHands(entity)) return nullptr;
  entity->Move(GetVisualState().Transform());
  CurrentObjectNetwork().CreateLocalObject(*entity);
  _itemToHands = entity;
  _itemInHands = entity;
  OnEventWithObject(person_hands::kItemIntoHandsEvent, entity);
  CurrentPersonHandsInventory().EnterHands(*entity, *this);
  return entity;
}

bool Person::ReturnItemInHandsToInventory() {
  EntityAI* const held = _itemInHands.Get();
  if (held == nullptr || !CanRemoveItemFromHands(held)) return false;
  if (!CurrentObjectNetwork().IsServer()) {
    CurrentPersonRequests().AskForRemoveItemFromHands(*this, *held);
    return true;
  }
  // Each move takes the item out of the hands itself: released first, it
  // would be at a hands place no move can take it from, and so be lost.
  // When no place takes it, it stays in the hands.
  const Ref<EntityAI> item(held);
  PersonHandsInventory& inventory = CurrentPersonHandsInventory();
  // Tried in order, stopping at the first success; the ground is the last resort.
  return inventory.ReturnToPreviousLocation(*this, *item) ||
         inventory.MoveToFreeLocation(*this, *item, kFreeLocationsTried) || inventory.DropToGround(*this, *item);
}
