#pragma once
// The render targets a vehicle class describes in "RenderTargets": each a
// target name and its camera sources, every source two memory point names
// (position and direction) whose indexes the model binding resolves.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class Shape;

struct RenderTargetCamera {
  RString pointPosition;
  RString pointDirection;
  int32_t positionIndex = -1;
  int32_t directionIndex = -1;
};

struct RenderTargetDesc {
  RString renderTarget;
  AutoArray<RenderTargetCamera> cameras;

  // The target name ("renderTarget", required) and one camera per member
  // class; false for an entry that is no class.
  bool Load(const ParamEntryPtr& cls);
  bool HasSource() const { return cameras.Size() > 0; }
};

// One description per member class of the optional "RenderTargets".
AutoArray<RenderTargetDesc> ReadRenderTargets(const ParamEntryPtr& vehicleClass);

// Resolves every camera whose position point is named against the memory
// level: both points found (each a selection with a point) give their
// indexes, otherwise the two names are reported and the indexes stay -1.
// Without a memory level nothing resolves and nothing is reported.
void BindRenderTargetPoints(AutoArray<RenderTargetDesc>& descs, const Shape* memory);
