#include "vehicles/transport/render_target_desc.h"

#include "config/param_entry.h"
#include "entities/type_config_reads.h"

bool RenderTargetDesc::Load(const ParamEntryPtr& cls) {
  if (!cls || !cls->IsClass()) return false;
  renderTarget = RequiredText(cls, "renderTarget");
  cameras.Clear();
  for (int i = 0; i < cls->GetEntryCount(); ++i) {
    const ParamEntryPtr member = cls->GetEntryByIndex(i);
    if (!member->IsClass()) continue;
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
    if (desc.Load(targets->GetEntryByIndex(i))) descs.Add(std::move(desc));
  }
  return descs;
}
