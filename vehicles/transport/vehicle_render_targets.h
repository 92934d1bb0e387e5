#pragma once
// The render targets a vehicle class describes in "RenderTargets", read by
// the shared render-target reader, and the model binding of their cameras'
// memory points.

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "game/weapons/render_target_cameras.h"

class Shape;

// One description per member of the optional "RenderTargets" that the
// reader accepts (a class naming a target and listing cameras); the others
// are left out.
AutoArray<render_targets::R2TTgtDescription> ReadRenderTargets(const ParamEntryPtr& vehicleClass);

// Resolves every camera whose position point is named against the memory
// level: both points found (each a selection with a point) give their
// indexes, otherwise the two names are reported and the indexes stay -1.
// Without a memory level nothing resolves and nothing is reported.
void BindRenderTargetPoints(AutoArray<render_targets::R2TTgtDescription>& descs, const Shape* memory);
