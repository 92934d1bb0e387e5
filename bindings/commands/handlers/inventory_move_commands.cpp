/*
 * Carries out the script commands that create, move, drop, swap and replace inventory items.
 * Operands become entities first; a destination InventoryLocation is then built and handed, with
 * the item's current location as source, to the shared move, add, remove or swap operations, which
 * do the real change. Places inside an inventory come from a breadth-first search, and ground
 * places from the owner's position and facing. The create commands, moveToInventory,
 * removeFromInventory and takeInHands test the server role before they touch an operand; the
 * others do not test it.
 */
#include "bindings/commands/handlers/inventory_move_commands.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "entities/inventory_tree.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_state.h"
#include "game/inventory/drop_position.h"
#include "game/inventory/inventory_commands.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/surface_placement.h"
#include "objects/object.h"
#include "objects/object_landscape.h"

namespace inventory_move_commands {
namespace {

// How far ahead of its owner a dropped item comes to lie.
constexpr float kGroundDropDistance = 0.75f;

GameValue NoItem() { return GameValueFromWorldObject(nullptr); }

// Null passes through as null, so callers can chain lookups without a test of their own.
Person* AsPerson(EntityAI* entity) {
  return entity != nullptr && entity->IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(entity) : nullptr;
}

Person* PersonOperand(const GameValue& value) { return AsPerson(GameValueToWorldEntityAI(value)); }

// The first person among the entity and its hierarchy parents.
Person* OwningPersonOf(EntityAI* entity) {
  // The hierarchy is a tree; the bound only guards a damaged one.
  for (int depth = 0; entity != nullptr && depth < 1024; ++depth) {
    if (Person* const person = AsPerson(entity)) return person;
    entity = entity->InventoryParent();
  }
  return nullptr;
}

// The holders of a breadth-first walk in the order met: the first few in
// place, so that a move into a person with a bag or two allocates nothing.
class HoldersInOrder {
 public:
  // The list starts with the root, so the walk has a holder to visit in its first round.
  explicit HoldersInOrder(EntityAI& first) { Add(first); }
  size_t Count() const { return count_; }
  // Index 15 is the last one held in place; index 16 reads overflow_[0]. The index must be below
  // Count().
  EntityAI& At(size_t index) const { return index < kInPlace ? *inPlace_[index] : *overflow_[index - kInPlace]; }
  void Add(EntityAI& holder) {
    if (count_ < kInPlace) {
      inPlace_[count_] = &holder;
    } else {
      // Growing the vector moves only pointers; the holders stay where they are, so a reference
      // from At() outlives a later Add.
      overflow_.push_back(&holder);
    }
    ++count_;
  }

 private:
  static constexpr size_t kInPlace = 16;
  std::array<EntityAI*, kInPlace> inPlace_{};
  std::vector<EntityAI*> overflow_;
  size_t count_ = 0;
};

// The first place the entity's tree offers the item, breadth first, the
// way the tree's own enumeration lists them; a person's hands only after
// every other place. The walk stops at the first: a person with a full
// backpack is not searched to the end for every move.
std::optional<InventoryLocation> FirstHeldPlaceFor(EntityAI& entity, EntityAI& item) {
  HoldersInOrder listed(entity);
  // The list serves as the queue of the walk: children are appended while it runs, so Count() must
  // be read again each round. Holders at one depth are all searched before those below them.
  for (size_t next = 0; next < listed.Count(); ++next) {
    EntityAI& holder = listed.At(next);
    InventoryLocation location;
    // Within one holder an attachment slot wins over its cargo, and its cargo over its proxy
    // cargos in index order.
    if (holder.FindFreeAttachmentLocation(item, location)) return location;
    if (holder.FindFreeCargoLocation(item, location)) return location;
    for (int32_t proxy = 0; proxy < holder.ProxyCargoCount(); ++proxy) {
      if (holder.FindFreeProxyCargoLocation(item, proxy, location)) return location;
    }
    // The limit stops the list from growing, not the search: holders already listed are still
    // visited. The visitor tests it again because one holder's children may reach it midway.
    if (listed.Count() < EntityAI::kMaxBreadthFirst) {
      VisitDirectChildren(holder, [&listed](EntityAI& child) {
        listed.Add(child);
        return listed.Count() >= EntityAI::kMaxBreadthFirst;
      });
    }
  }
  // Only the hands of the starting entity are offered, not those of a person met further down the
  // tree.
  if (Person* const person = AsPerson(&entity); person != nullptr && person->CanAddEntityInHands(&item)) {
    InventoryLocation hands;
    hands.SetHands(&entity, &item);
    return hands;
  }
  return std::nullopt;
}

bool MoveFromCurrent(EntityAI& item, const InventoryLocation& destination) {
  // Taken by value, so the source keeps describing the old place while the move changes the item.
  const InventoryLocation source = item.CurrentLocation();
  return InventoryLocationMove(source, destination, true);
}

// Accepts null for either argument and answers false, so callers can pass on the result of a
// lookup.
bool TakeToHands(Person* person, EntityAI* item) {
  if (person == nullptr || item == nullptr) return false;
  InventoryLocation hands;
  hands.SetHands(person, item);
  return MoveFromCurrent(*item, hands);
}

// The highest walkable surface under the point, then the item's own
// placement rules there.
void RestOnSurface(EntityAI& item, Matrix4& transform) {
  Vector3& at = transform.position;
  // Overwrites the height that came in; only x and z of the given point matter.
  at.y = CurrentObjectLandscape().RoadSurfaceY(at.x, at.z, nullptr, nullptr, nullptr, 0, &item);
  PlaceItemOnSurface(item, transform, false);
}

// The ground ahead of the owner, fitted to the surface there.
Matrix4 GroundBeside(EntityAI& owner, EntityAI& item) {
  const ObjectVisualState& state = owner.GetVisualState();
  Vector3 direction = state.Orientation().Direction();
  direction.y = 0.0f;
  // An owner that faces straight up or down has almost no direction left once y is zero, and
  // normalizing it would divide by nearly nothing. Below a length of 0.001 (1e-6 squared) the z
  // axis is used instead.
  if (direction.SquaredSize() < 1e-6f) direction = Vector3{0.0f, 0.0f, 1.0f};
  direction.Normalize();
  Matrix4 transform = kIdentityMatrix4;
  // The item stands upright and turned the way the owner faces, whatever tilt the owner has.
  transform.orientation.SetUpAndDirection(Vector3{0.0f, 1.0f, 0.0f}, direction);
  transform.position = FindDropPosition(&owner, item, state.Position(), direction, kGroundDropDistance);
  RestOnSurface(item, transform);
  return transform;
}

// The root only supplies position and facing; the item's real source is still its own current
// location. False means no root or a refused move.
bool DropToGround(EntityAI* root, EntityAI& item) {
  if (root == nullptr) return false;
  const Matrix4 transform = GroundBeside(*root, item);
  InventoryLocation ground;
  ground.SetGround(&item, transform);
  return MoveFromCurrent(item, ground);
}

// An item without a parent is its own root, so the result is not null.
EntityAI* RootOf(EntityAI& item) {
  EntityAI* root = &item;
  for (int depth = 0; depth < 1024; ++depth) {
    EntityAI* const parent = root->InventoryParent();
    if (parent == nullptr) break;
    root = parent;
  }
  return root;
}

// Callers take a negative id as an unknown slot name.
int32_t SlotId(const GameValue& name) { return CurrentInventorySlots().FindSlot(name.GetString().CStr()); }

}  // namespace
}  // namespace inventory_move_commands

GameValue CreateAsAttachment(GameState* state, const GameValue& entityValue, const GameValue& className) {
  namespace here = inventory_move_commands;
  if (!CheckServerRole(*state, "createAsAttachment")) return here::NoItem();
  EntityAI* const entity = GameValueToWorldEntityAI(entityValue);
  if (entity == nullptr || entity->GetCargo() == nullptr) return here::NoItem();
  return GameValueFromWorldObject(entity->CreateAttachment(className.GetString().CStr()));
}

GameValue CreateInHands(GameState* state, const GameValue& personValue, const GameValue& className) {
  namespace here = inventory_move_commands;
  if (!CheckServerRole(*state, "createInHands")) return here::NoItem();
  Person* const person = here::PersonOperand(personValue);
  if (person == nullptr) return here::NoItem();
  return GameValueFromWorldObject(person->CreateEntityInHands(className.GetString().CStr()));
}

GameValue CreateWeaponAttachment(GameState* state, const GameValue& weaponValue, const GameValue& className) {
  namespace here = inventory_move_commands;
  if (!CheckServerRole(*state, "createWeaponAttachment")) return here::NoItem();
  EntityAI* const weapon = GameValueToWorldEntityAI(weaponValue);
  // The kind is tested so that this command works on weapons alone; other entities get the null
  // object.
  if (weapon == nullptr || !weapon->IsKindOf(NetworkObjectKind::Weapon)) return here::NoItem();
  return GameValueFromWorldObject(weapon->CreateAttachment(className.GetString().CStr()));
}

GameValue MoveToInventory(GameState* state, const GameValue& personValue, const GameValue& itemValue) {
  namespace here = inventory_move_commands;
  if (!CheckServerRole(*state, "moveToInventory")) return false;
  EntityAI* const person = GameValueToWorldEntityAI(personValue);
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  // An entity cannot be put into its own inventory, so equal operands are refused before the
  // search.
  if (person == nullptr || item == nullptr || person == item) return false;
  // Keeps the item alive for the whole call, while it passes from one holder to another.
  const Ref<EntityAI> keep(item);
  // Once a place is found, the answer is that move's result. A refused move gives false and does
  // not fall through to the ground.
  if (const std::optional<InventoryLocation> place = here::FirstHeldPlaceFor(*person, *item)) {
    return here::MoveFromCurrent(*item, *place);
  }
  // No room: the item lies beside the person, and that counts as done.
  here::DropToGround(person, *item);
  return true;
}

GameValue RemoveFromInventory(GameState* state, const GameValue& parentValue, const GameValue& itemValue) {
  if (!CheckServerRole(*state, "removeFromInventory")) return false;
  EntityAI* const parent = GameValueToWorldEntityAI(parentValue);
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  // A missing operand answers nil, which scripts can tell from the false given for an item that
  // lies on the ground.
  if (parent == nullptr || item == nullptr) return GameValue();
  const InventoryLocation& location = item->CurrentLocation();
  // There is no holder to take the item from in either case.
  if (location.type == InventoryPlace::kGround || !location.IsValid()) return false;
  return LocationRemoveEntity(location);
}

GameValue TakeInHands(GameState* state, const GameValue& personValue, const GameValue& itemValue) {
  namespace here = inventory_move_commands;
  if (!CheckServerRole(*state, "takeInHands")) return false;
  Person* const person = here::PersonOperand(personValue);
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  if (person == nullptr || item == nullptr) return false;
  // The search begins at the item's parent, so an item on the ground or in a container nobody
  // carries has no owner and may be taken. The person's own items may be taken as well.
  if (Person* const owner = here::OwningPersonOf(item->InventoryParent()); owner != nullptr && owner != person) {
    const PersonBrain* const brain = owner->Brain();
    // Another person's item may be taken only if that owner has no brain, is dead or unconscious,
    // or is a captive.
    const bool helpless = brain == nullptr || brain->lifeState == static_cast<int32_t>(LifeState::Dead) ||
                          brain->lifeState == static_cast<int32_t>(LifeState::Unconscious) || brain->captive != 0;
    if (!helpless) return false;
  }
  // The answer is the move's: a refused move is no success.
  return here::TakeToHands(person, item);
}

// Answers nil on every path, so a script cannot tell from the result whether the item was taken.
GameValue MoveToHands(GameState*, const GameValue& personValue, const GameValue& itemValue) {
  namespace here = inventory_move_commands;
  Person* const person = here::PersonOperand(personValue);
  if (person == nullptr) return GameValue();
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  // A null item means empty the hands. An object that exists but is no EntityAI also converts to
  // null, so the raw object is checked to keep it from clearing the hands.
  if (item == nullptr) {
    if (GameValueToWorldObject(itemValue) != nullptr) return GameValue();
    EntityAI* const held = person->GetEntityInHands();
    // The held item is only removed from the hands here; no new place is chosen for it.
    if (held != nullptr && person->CanRemoveEntityInHands()) person->RemoveEntityInHands(held);
    return GameValue();
  }
  if (item->CurrentLocation().type == InventoryPlace::kGround) {
    here::TakeToHands(person, item);
    return GameValue();
  }
  Person* const owner = here::OwningPersonOf(item->InventoryParent());
  // Stricter than takeInHands: an item carried by another person stays there, even if that person
  // is dead or a captive.
  if (owner == nullptr || owner == person) here::TakeToHands(person, item);
  return GameValue();
}

GameValue MoveItemFromHandsToInventory(GameState*, const GameValue& personValue, const GameValue& itemValue) {
  namespace here = inventory_move_commands;
  Person* const person = here::PersonOperand(personValue);
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  if (person == nullptr) return GameValue();
  // The null test comes first, so HasEntityInHands is not asked about a null item.
  if (item == nullptr || !person->HasEntityInHands(item)) {
    LstF("%s", "moveItemFromHandsToInventory: the person does not hold that item");
    return GameValue();
  }
  if (!person->CanRemoveItemFromHands(item)) return GameValue();
  const Ref<EntityAI> keep(item);
  // Back where it was before the hands when that place is still there,
  // under this person and free; else the first free place; else the ground
  // beside the person. Each try is the one authoritative move, so a refused
  // one leaves the item in the hands.
  const InventoryLocation previous = item->PreviousLocation();
  // The move stands last in the condition, so it runs only for a place that passed every test. A
  // place in a backpack that the person has since put down fails the owner test and the next try
  // follows. Hands are excluded because the item would not leave them, and ground because the last
  // step finds a fresh spot.
  if (previous.IsValid() && previous.type != InventoryPlace::kGround && previous.type != InventoryPlace::kHands &&
      here::OwningPersonOf(previous.parent.Get()) == person && here::MoveFromCurrent(*item, previous)) {
    return GameValue();
  }
  // The search offers the hands as its last resort. That offer is turned down here, which leads on
  // to the ground.
  if (const std::optional<InventoryLocation> place = here::FirstHeldPlaceFor(*person, *item);
      place && place->type != InventoryPlace::kHands && here::MoveFromCurrent(*item, *place)) {
    return GameValue();
  }
  here::DropToGround(person, *item);
  return GameValue();
}

GameValue MoveItemToAttachmentEx(GameState* state, const GameValue& parentValue, const GameValue& itemAndSlot) {
  namespace here = inventory_move_commands;
  EntityAI* const parent = GameValueToWorldEntityAI(parentValue);
  if (parent == nullptr) return GameValue();
  // The operand's type is reported before GetArray is used on it.
  if (itemAndSlot.GetType() != GameArray) {
    ReportTypeMismatch(*state, itemAndSlot, GameArray);
    return GameValue();
  }
  const GameArrayType& elements = itemAndSlot.GetArray();
  if (!CheckArraySize(*state, elements, 2)) return GameValue();
  EntityAI* const item = GameValueToWorldEntityAI(elements[0]);
  const int32_t slot = here::SlotId(elements[1]);
  // An unknown slot name, a missing item or an item attached to itself ends the command with nil
  // and without a script error.
  if (item == nullptr || slot < 0 || item == parent) return GameValue();
  InventoryLocation attachment;
  // Names one exact slot; if the move there is refused, no other slot is tried.
  attachment.SetAttachment(parent, item, slot);
  return here::MoveFromCurrent(*item, attachment);
}

GameValue MoveToGround(GameState*, const GameValue& itemValue) {
  namespace here = inventory_move_commands;
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  if (item == nullptr) return false;
  // The outermost holder sets the spot: an item in a backpack on a person lands ahead of the
  // person, not of the backpack.
  return here::DropToGround(here::RootOf(*item), *item);
}

GameValue MoveToGroundPos(GameState* state, const GameValue& itemValue, const GameValue& position) {
  namespace here = inventory_move_commands;
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  if (item == nullptr) return false;
  const GameArrayType& elements = position.GetArray();
  if (!CheckArraySize(*state, elements, 3)) return false;
  // All three elements are checked before the first is read as a number.
  for (const GameValue& element : elements) {
    if (!CheckType(*state, element, GameScalar)) return false;
  }
  // Starts from the item's present transform, so RestOnSurface receives its current rotation with
  // the new position.
  Matrix4 transform = item->GetVisualState().Transform();
  // The height is read, but the item rests on the surface below the point.
  transform.position = EnginePoint(elements[0].GetScalar(), elements[1].GetScalar(), elements[2].GetScalar());
  // The height needs no such test, because RestOnSurface replaces it before it is used.
  if (!std::isfinite(transform.position.x) || !std::isfinite(transform.position.z)) return false;
  here::RestOnSurface(*item, transform);
  InventoryLocation ground;
  ground.SetGround(item, transform);
  return here::MoveFromCurrent(*item, ground);
}

GameValue MoveToMyWorldPos(GameState*, const GameValue& itemValue) {
  namespace here = inventory_move_commands;
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  if (item == nullptr) return false;
  const InventoryLocation source = item->CurrentLocation();
  // An item already on the ground is where the command would put it, so this counts as success
  // without a move.
  if (source.type == InventoryPlace::kGround) return true;
  // Only a valid attachment that may be removed goes on; cargo, hands and the rest answer nil.
  if (source.type != InventoryPlace::kAttachment || !source.IsValid() || !LocationCanRemoveEntity(source)) {
    return GameValue();
  }
  // Where the item is drawn now: its slot follows its parent.
  Matrix4 transform = item->GetVisualState().Transform();
  // Rotation comes from the item and position from the parent; without a parent the item's own
  // position stays. The transform is not fitted to the surface, so the height is kept as well.
  if (EntityAI* const parent = source.parent.Get()) transform.position = parent->GetVisualState().Position();
  InventoryLocation ground;
  ground.SetGround(item, transform);
  if (ground == source) return true;
  // A refused move answers nil instead of false, in line with the refusals above.
  return here::MoveFromCurrent(*item, ground) ? GameValue(true) : GameValue();
}

GameValue SwapItems(GameState*, const GameValue& firstValue, const GameValue& secondValue) {
  namespace here = inventory_move_commands;
  EntityAI* const first = GameValueToWorldEntityAI(firstValue);
  EntityAI* const second = GameValueToWorldEntityAI(secondValue);
  if (first == nullptr || second == nullptr) return GameValue();
  // Only the first item must be carried by a person. That person also supplies the spot when one
  // of the items has to go to the ground.
  Person* const owner = here::OwningPersonOf(first);
  if (owner == nullptr) {
    LstF("%s", "swapItems: the first item is carried by nobody");
    return GameValue();
  }
  if (first == second) return GameValue();
  // With both items outside any inventory there are no inventory places to exchange.
  if (first->InventoryParent() == nullptr && second->InventoryParent() == nullptr) return GameValue();
  // Neither item may hold the other at any depth: swapping a bag with a box inside it would put
  // the bag into its own contents. Both directions are walked, since either operand may be the
  // container.
  for (EntityAI* up = first->InventoryParent(); up != nullptr; up = up->InventoryParent()) {
    if (up == second) return GameValue();
  }
  for (EntityAI* up = second->InventoryParent(); up != nullptr; up = up->InventoryParent()) {
    if (up == first) return GameValue();
  }
  // Both places are copied before anything changes, because each one serves as a source and as the
  // other item's destination.
  const InventoryLocation firstSource = first->CurrentLocation();
  const InventoryLocation secondSource = second->CurrentLocation();
  if (!LocationCanRemoveEntity(firstSource) || !LocationCanRemoveEntity(secondSource)) return GameValue();
  // Each holder is asked about its own item leaving and the other one arriving. A place without a
  // parent has no holder to ask.
  if (EntityAI* const parent = secondSource.parent.Get(); parent != nullptr && !parent->CanSwapItem(*second, *first)) {
    return GameValue();
  }
  if (EntityAI* const parent = firstSource.parent.Get(); parent != nullptr && !parent->CanSwapItem(*first, *second)) {
    return GameValue();
  }
  // The destinations are the sources crossed over with only the item replaced: if the first sits
  // in slot 2 and the second in cargo, the first gets that cargo place and the second gets slot 2.
  InventoryLocation firstDestination = secondSource;
  firstDestination.item = first;
  InventoryLocation secondDestination = firstSource;
  secondDestination.item = second;
  // A ground place is found afresh beside the owner.
  if (firstDestination.type == InventoryPlace::kGround) firstDestination.SetGround(first, here::GroundBeside(*owner, *first));
  if (secondDestination.type == InventoryPlace::kGround) {
    secondDestination.SetGround(second, here::GroundBeside(*owner, *second));
  }
  // One call receives both sources and both destinations, since each destination is still taken by
  // the other item at this point.
  InventoryLocationSwap(firstSource, secondSource, firstDestination, secondDestination);
  return GameValue();
}

// Leaves out the owner, container, removal and holder tests of SwapItems and goes straight to the
// exchange. A ground place is reused as it is, not found afresh.
GameValue SwapItemsNoCheck(GameState*, const GameValue& firstValue, const GameValue& secondValue) {
  EntityAI* const first = GameValueToWorldEntityAI(firstValue);
  EntityAI* const second = GameValueToWorldEntityAI(secondValue);
  if (first == nullptr || second == nullptr || first == second) return GameValue();
  const InventoryLocation firstSource = first->CurrentLocation();
  const InventoryLocation secondSource = second->CurrentLocation();
  // Crossed over as in SwapItems: the place is copied and only its item changes.
  InventoryLocation firstDestination = secondSource;
  firstDestination.item = first;
  InventoryLocation secondDestination = firstSource;
  secondDestination.item = second;
  InventoryLocationSwap(firstSource, secondSource, firstDestination, secondDestination);
  return GameValue();
}

GameValue ReplaceItemWithNew(GameState*, const GameValue& oldValue, const GameValue& className) {
  EntityAI* const old = GameValueToWorldEntityAI(oldValue);
  const RString name = className.GetString();
  // Every failure here answers nil, not the null object that the create commands give.
  if (old == nullptr || name.IsEmpty()) return GameValue();
  Object* const made = CurrentEntityWorld().NewVehicle(name.CStr());
  if (made == nullptr) return GameValue();
  // Held here; dropped unless it finds its place.
  const Ref<Object> held(made);
  // Must come before the cast, since the named class may not be an EntityAI.
  if (!made->IsKindOf(NetworkObjectKind::EntityAI)) return GameValue();
  auto& item = static_cast<EntityAI&>(*made);
  // The new item is aimed at exactly the place of the old one; no other place is searched for.
  InventoryLocation destination = old->CurrentLocation();
  destination.item = &item;
  EntityAI* const parent = destination.parent.Get();
  // The parent is asked for consent only for attachments and cargo. For other places the result of
  // LocationAddEntity alone decides.
  const bool placeIsShared = destination.type == InventoryPlace::kAttachment || destination.type == InventoryPlace::kCargo;
  if (parent != nullptr && placeIsShared && !parent->CanReplaceItem(*old, item)) return GameValue();
  item.Move(item.CurrentState().Transform());
  if (parent != nullptr) item.OnCreatedInInventory(*parent);
  // On refusal the held reference goes out of scope, and the parent has not yet been told of a new
  // child.
  if (!LocationAddEntity(destination)) return GameValue();
  // Done after the add, so the new item ends up with the old one's visual transform, which matters
  // most for an item that lies on the ground.
  item.Move(old->GetVisualState().Transform());
  // Without a parent, as on the ground, there is nobody to notify and no inventory creation to
  // announce.
  if (parent != nullptr) {
    parent->OnChildAdded(item);
    item.AnnounceCreatedInInventory();
  }
  return GameValueFromWorldObject(&item);
}
