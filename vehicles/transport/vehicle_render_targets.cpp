/*
 * Turns a vehicle class's render target configuration into descriptions, then ties their cameras
 * to model points. ReadRenderTargets needs only the configuration, and BindRenderTargetPoints
 * later fills the point indexes in place once a memory level is at hand. Descriptions stay usable
 * as data between the two steps.
 */
#include "vehicles/transport/vehicle_render_targets.h"

#include <cstdint>
#include <utility>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "models/named_selection.h"
#include "models/shape.h"

using render_targets::R2TCameraDescription;
using render_targets::R2TTgtDescription;

AutoArray<R2TTgtDescription> ReadRenderTargets(const ParamEntryPtr& vehicleClass) {
  AutoArray<R2TTgtDescription> descs;
  const ParamEntryPtr targets = vehicleClass->FindEntry("RenderTargets");
  if (!targets || !targets->IsClass()) return descs;
  for (int i = 0; i < targets->GetEntryCount(); ++i) {
    R2TTgtDescription desc;
    if (desc.Load(targets->GetEntryByIndex(i))) descs.Add(std::move(desc));
  }
  return descs;
}

namespace {

// The first point of the memory level's selection; -1 without one.
int32_t FirstMemoryPoint(const Shape& memory, const RString& name) {
  const int32_t selection = memory.FindNamedSel(name.CStr());
  if (selection < 0) return -1;
  const Selection& points = memory.namedSelections[selection].Points();
  // Going through uint16_t keeps a found index within 0 to 65535, so it can't be mistaken for the
  // -1 that stands for a missing or empty selection.
  return points.Size() > 0 ? static_cast<int32_t>(static_cast<uint16_t>(points.Indices()[0])) : -1;
}

}  // namespace

void BindRenderTargetPoints(AutoArray<R2TTgtDescription>& descs, const Shape* memory) {
  if (memory == nullptr) return;
  for (R2TTgtDescription& desc : descs) {
    for (R2TCameraDescription& camera : desc.cameras) {
      if (camera.positionPointName.IsEmpty()) continue;
      const int32_t position = FirstMemoryPoint(*memory, camera.positionPointName);
      const int32_t direction = FirstMemoryPoint(*memory, camera.directionPointName);
      // Both indexes are written or neither, so a camera never gets a position without a
      // direction.
      if (position < 0 || direction < 0) {
        LstF("Render target memory points %s & %s not found.", camera.positionPointName.CStr(),
             camera.directionPointName.CStr());
        continue;
      }
      camera.positionIndex = position;
      camera.directionIndex = direction;
    }
  }
}
