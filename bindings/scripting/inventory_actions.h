#pragma once
// The inventory actions where this process is authoritative (always on the
// dedicated server): each builds location records and moves the items
// through the inventory's moves. A refused action answers false and leaves
// the inventory as it was; a null person, parent, dropper or item is
// refused before anything is touched. The server's handling of a player's
// inventory request ends in these routines too.

#include <cstdint>

#include "core/math/matrix4.h"

class EntityAI;
struct InventoryLocation;
class Person;

namespace game {

using InventoryLocation = ::InventoryLocation;

// The distance ahead of the dropper at which a dropped item comes down.
inline constexpr float kDropDistance = 0.75f;

// Where the dropper puts the item: the drop position along its direction,
// upright and facing that way, fitted to the surface; the item is placed
// there at once.
void GetDropTransform(EntityAI& dropper, EntityAI& item, Matrix4& transform);

bool DoDropEntity(EntityAI* dropper, EntityAI* item, bool sourceMustMatch);
// Back where it came from when that place belongs to this person, else the
// first place of the person's inventory that takes it, else a drop.
bool DoMoveItemFromHandsToInventory(EntityAI* person, EntityAI* item, bool animated);
// A weapon on the ground loads its chamber and answers false; one held
// only takes the magazine and answers true.
bool DoReloadWeapon(EntityAI* person, EntityAI* weapon, int32_t muzzle, EntityAI* magazine);
bool DoRemoveItemFromHands(EntityAI* person, EntityAI* item);
// Always false; indices outside the quick bar are ignored.
bool DoSetEntityToQuickBar(Person* person, EntityAI* item, int32_t index);
bool DoSwapEntities(EntityAI* actor, EntityAI* item1, EntityAI* item2);
// The first free place of the owner's inventory tree (attachments,
// cargo, proxy cargo, then the hands) that the move takes.
bool DoTakeEntityAsOwned(EntityAI* owner, EntityAI* item);
bool DoTakeEntityAsAttachment(EntityAI* parent, EntityAI* item, int32_t slot);
bool DoTakeEntityToCargo(EntityAI* parent, EntityAI* item);
// Into the parent's own cargo at that cell.
bool DoTakeEntityToCargoEx(EntityAI* parent, EntityAI* item, int32_t row, int32_t col);
// Into the hands of a person; anything else has none.
bool DoTakeEntityToHands(EntityAI* person, EntityAI* item);
bool DoTakeEntityToProxyCargoEx(EntityAI* parent, EntityAI* item, int32_t proxy, int32_t row,
                                int32_t col);

// The item in the hands is put away as the person's own move out of the
// hands puts it; an item on its way into them stops where it lies; empty
// hands are unarmed already (true).
bool DoForceUnarmed(Person* person);
// The person unlocks the entity's inventory with a key it holds (at any
// depth): a request names both, and a key lying anywhere in reach would
// open what its holder never had.
bool DoUnlockInventoryWithKey(Person* person, EntityAI* entity, EntityAI* key);

// A person's own move out of its hands: the hands state and the clients
// follow; the item leaves the hands once the release completes. Any other
// entity moves at once.
bool MoveOutOfHands(EntityAI& receiver, const InventoryLocation& source,
                    const InventoryLocation& destination);
// Each item takes the other's location; a ground location first takes the
// actor's drop transform for the item going there. Always true.
bool SwapEntityLocations(EntityAI& actor, const InventoryLocation& first,
                         const InventoryLocation& second);

}  // namespace game
