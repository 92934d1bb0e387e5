/*
 * Reads a vehicle class's render target descriptions from its configuration and later ties their
 * cameras to points of the model. Reading stores only names and leaves the point indexes at -1.
 * Binding is a separate pass over the same descriptions, run when the memory level is at hand.
 */
#include "vehicles/transport/render_target_desc.h"

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "entities/type_config_reads.h"

bool RenderTargetDesc::Load(const ParamEntryPtr& cls) {
  if (!cls || !cls->IsClass()) return false;
  renderTarget = RequiredText(cls, "renderTarget");
  cameras.Clear();
  for (int i = 0; i < cls->GetEntryCount(); ++i) {
    const ParamEntryPtr member = cls->GetEntryByIndex(i);
    if (!member->IsClass()) continue;
    // Emplace gives the new element's index, so the reference is taken after the array has grown
    // and is used only within this turn of the loop.
    RenderTargetCamera& camera = cameras[cameras.Emplace()];
    camera.pointPosition = RequiredText(member, "pointPosition");
    camera.pointDirection = RequiredText(member, "pointDirection");
  }
  return true;
}

AutoArray<RenderTargetDesc> ReadRenderTargets(const ParamEntryPtr& vehicleClass) {
  AutoArray<RenderTargetDesc> descs;
  const ParamEntryPtr targets = vehicleClass->FindEntry("RenderTargets");
  if (!targets || !targets->IsClass()) return descs;
  for (int i = 0; i < targets->GetEntryCount(); ++i) {
    RenderTargetDesc desc;
    // An entry that Load refuses adds nothing, so positions in the result can differ from those in
    // the configuration.
    if (desc.Load(targets->GetEntryByIndex(i))) descs.Add(std::move(desc));
  }
  return descs;
}

namespace render_target_desc {
namespace {

// The first point of the memory level's selection; -1 without one.
int32_t FirstMemoryPoint(const Shape& memory, const RString& name) {
  const int32_t selection = memory.FindNamedSel(name.CStr());
  if (selection < 0) return -1;
  const Selection& points = memory.namedSelections[selection].Points();
  // The step through uint16_t keeps a 16-bit index above 32767 from reading as missing: 40000 held
  // as -25536 comes back as 40000.
  return points.Size() > 0 ? static_cast<int32_t>(static_cast<uint16_t>(points.Indices()[0])) : -1;
}

}  // namespace
}  // namespace render_target_desc

void BindRenderTargetPoints(AutoArray<RenderTargetDesc>& descs, const Shape* memory) {
  using namespace render_target_desc;
  if (memory == nullptr) return;
  for (RenderTargetDesc& desc : descs) {
    for (RenderTargetCamera& camera : desc.cameras) {
      if (camera.pointPosition.IsEmpty()) continue;
      const int32_t position = FirstMemoryPoint(*memory, camera.pointPosition);
      const int32_t direction = FirstMemoryPoint(*memory, camera.pointDirection);
      if (position < 0 || direction < 0) {
        LstF("Render target memory points %s & %s not found.", camera.pointPosition.CStr(),
             camera.pointDirection.CStr());
        continue;
      }
      // Written as a pair after both lookups succeeded, so this step can't leave a camera with
      // only one end resolved.
      camera.positionIndex = position;
      camera.directionIndex = direction;
    }
  }
}
