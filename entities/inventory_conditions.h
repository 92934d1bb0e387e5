#pragma once
// The conditions content authors put on inventory moves. A move asks three
// authorities in order and stops at the first refusal: a method of the
// parent's script class, a method of the item's script class, then the
// condition expression of the configuration of the type the table names.
// A script method that is absent or declared without a body allows; one
// that answers anything but a truth value refuses. A condition expression
// that is empty allows; one that does not yield a Boolean refuses.

class EntityAI;

// (parent, item): the item into or out of the parent's attachments or
// cargo, into an inventory (parent may be null: any) or the person's hands.
bool ConditionAttach(EntityAI* parent, EntityAI* item);
bool ConditionDetach(EntityAI* parent, EntityAI* item);
bool ConditionCargoIn(EntityAI* parent, EntityAI* item);
bool ConditionCargoOut(EntityAI* parent, EntityAI* item);
bool ConditionIntoInventory(EntityAI* item, EntityAI* parent);
bool ConditionIntoHands(EntityAI* person, EntityAI* item);
bool ConditionOutOfHands(EntityAI* person, EntityAI* item);
// (locked entity, key).
bool ConditionLock(EntityAI* entity, EntityAI* key);
bool ConditionUnlock(EntityAI* entity, EntityAI* key);
// The type's "handheld" expression alone.
bool ConditionHandheld(EntityAI* entity);
// The entity's type derives from the configuration class; an empty name is
// true, an entity without a type false.
bool IsKindOfClass(const EntityAI& entity, const char* className);
