#pragma once
// Recreating a saved action context by its "type" (case ignored; a missing
// "type" is "default"), and installing that as the moves' context factory
// together with the context a "forceUnarmed" move makes.

#include "core/ref_count.h"
#include "modelanim/moves/action_context.h"

class ParamArchive;

// Null, with "Unknown action context type: %s" in the error log, for a name
// outside the table; null without a line when the read fails.
Ref<ActionContextBase> CreateActionContextByType(ParamArchive& archive);
// Called once at start, before any save is loaded.
void InstallCharacterActionContexts();
