#pragma once
// The slots a character type falls back on: the well-known body slots when
// its class declares no "attachments", and the entity types it shows in a
// body slot while nothing is attached there (keys "empty" + slot name).

#include "config/param_entry_ptr.h"

class EntityAIType;
class InventorySlots;

// Appends one entry per well-known body slot (the first fifteen, "Hands"
// aside) whose "empty" key holds a class name; the list is not emptied.
void LoadEmptySlotTypes(EntityAIType& type, const ParamEntryPtr& entry);
void LoadEmptySlotTypes(EntityAIType& type, const ParamEntryPtr& entry, const InventorySlots& slots);

// Gives a type without attachment slots the first fifteen well-known slots
// in order, with their priorities; a type with slots keeps them.
void SetDefaultAttachmentSlots(EntityAIType& type);
void SetDefaultAttachmentSlots(EntityAIType& type, const InventorySlots& slots);
