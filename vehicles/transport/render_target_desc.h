#pragma once
// The render targets a vehicle class describes in "RenderTargets": each a
// target name and its camera sources, every source two memory point names
// (position and direction) whose indexes the model binding resolves.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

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
