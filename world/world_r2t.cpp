// The World's render-to-texture sources: the views of the camera's vehicle
// and those scripts add, each drawn into its render target in turn, one a
// drawn frame, with its own eye adaptation.

#include <algorithm>
#include <cstring>

#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "world/r2t_targets.h"
#include "world/world.h"

namespace world_r2t {

// Target parameters take precedence over the effect's own description. The result may be null,
// which callers must check.
const render_targets::R2TTgtDescription* DescriptionOf(const R2TSourceCamera& source) {
  if (source.targetPars != nullptr) return source.targetPars->Description();
  return source.camEffect != nullptr ? &source.camEffect->RenderTargetDescription() : nullptr;
}

}  // namespace world_r2t

int32_t World::FindR2TSource(const char* name) const {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < r2tSourceCameras_.size(); ++i) {
    const render_targets::R2TTgtDescription* const description = world_r2t::DescriptionOf(r2tSourceCameras_[i]);
    if (description != nullptr && std::strcmp(description->name.CStr(), name) == 0) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

// A name already in use is refused, so the first source under it stays. The entity argument is not
// used.
void World::AddR2TSource(Ref<CameraEffect> effect, Entity*, const RString& name) {
  if (effect == nullptr || name.IsEmpty() || HasR2TSource(name.CStr())) return;
  R2TSourceCamera& source = r2tSourceCameras_.emplace_back();
  source.Reset(effect, -1);
  source.custom = true;
  // This is a reference into the effect, so the name and the camera are written to the effect's
  // own description. Both are set before the target parameters are built and resolved from it.
  render_targets::R2TTgtDescription& description = effect->RenderTargetDescription();
  description.name = name;
  description.cameras.Add(render_targets::R2TCameraDescription{});
  source.targetPars = new render_targets::R2TTgtPars(&description);
  source.targetPars->Resolve();
}

void World::RemoveR2TSource(const RString& name) {
  if (name.IsEmpty() || r2tSourceCameras_.empty()) return;
  const int32_t index = FindR2TSource(name.CStr());
  if (index < 0) return;
  // The target is released first, because its id is lost with the erased entry.
  if (engine_ != nullptr) engine_->ReleaseRenderTarget(r2tSourceCameras_[static_cast<size_t>(index)].rtid);
  r2tSourceCameras_.erase(r2tSourceCameras_.begin() + index);
}

void World::ClearR2TSourceNames() {
  // Each name takes its source with it.
  const std::vector<RString> names = std::move(r2tSourceNames_);
  // A moved-from vector is valid but not guaranteed empty, so it is cleared explicitly.
  r2tSourceNames_.clear();
  for (const RString& name : names) RemoveR2TSource(name);
}

void World::ClearR2TSources() {
  // Sources tied to a vehicle's names are released and erased here, so the loop below releases
  // only the remaining ones and no entry is handled twice.
  ClearR2TSourceNames();
  if (engine_ != nullptr) {
    for (const R2TSourceCamera& source : r2tSourceCameras_) engine_->ReleaseRenderTarget(source.rtid);
  }
  r2tSourceVehicle_ = ObjectLink();
  r2tSourceCameras_.clear();
}

void World::PrepareR2TSources(Object* insideObject, float deltaT) {
  R2TServices& services = TheR2TServices();
  // 1.
  Object* const vehicle = services.CameraVehicle(*this);
  if (vehicle == nullptr) {
    // 2.
    r2tSourceVehicle_ = ObjectLink();
    ClearR2TSourceNames();
  } else if (vehicle != r2tSourceVehicle_.Get()) {
    // 3.
    ClearR2TSourceNames();
    // The list is read only when the vehicle differs from the remembered one; while it stays the
    // same, its sources keep their targets, eye state and gathered time.
    const std::vector<Ref<render_targets::R2TTgtPars>> targets = services.TargetParameters(*vehicle);
    for (size_t i = 0; i < targets.size(); ++i) {
      const Ref<render_targets::R2TTgtPars>& target = targets[i];
      if (target == nullptr || target->Description() == nullptr) continue;
      target->Resolve();
      const RString name = target->Description()->name;
      // A source already using the name, such as one a script added, wins. Its name is not
      // recorded here, so leaving the vehicle does not remove it for this target.
      if (HasR2TSource(name.CStr())) continue;
      R2TSourceCamera& source = r2tSourceCameras_.emplace_back();
      // The index is the place in the vehicle's target list, not among the sources: if target 0 is
      // skipped, target 1 still gets index 1.
      source.Reset(services.CreateInsideEffect(*vehicle), static_cast<int32_t>(i));
      source.targetPars = target;
      r2tSourceNames_.push_back(name);
      r2tSourceVehicle_ = ObjectLink(vehicle);
    }
  }
  // 5.
  DrawSceneR2T(insideObject, false, deltaT);
}

void World::DrawSceneR2T(Object* insideObject, bool, float deltaT) {
  if (r2tSourceCameras_.empty() || engine_ == nullptr || !engine_->SupportsRenderTargets()) return;
  const ProfilerScope scope("dsr2t", "World::DrawSceneR2T");
  // 1.
  const bool lost = engine_->RenderTargetsLost();
  // Every source gathers time although one is drawn per call. With three sources and 0.02 s
  // frames, each pass therefore simulates about 0.06 s. Lost targets only have their ids forgotten
  // here, and each is made again when its source's turn comes.
  for (R2TSourceCamera& source : r2tSourceCameras_) {
    source.deltaT += deltaT;
    if (lost) source.rtid = R2TSourceCamera::kNoTarget;
  }
  // 2.
  r2tDrawIndex_ = (r2tDrawIndex_ + 1) % static_cast<int32_t>(r2tSourceCameras_.size());
  // The index was reduced by the current count, so sources removed since the last call cannot
  // leave it out of range: 3 with two sources left gives (3 + 1) % 2 = 0.
  R2TSourceCamera& source = r2tSourceCameras_[static_cast<size_t>(r2tDrawIndex_)];
  // 3.
  if (source.targetPars == nullptr || source.targetPars->Resolve() < 0) return;
  render_targets::R2TCameraDescription* const camera = source.targetPars->Camera();
  if (camera == nullptr) return;
  // 4.
  if (!engine_->IsRenderTargetValid(source.rtid)) {
    source.rtid = engine_->CreateRenderTarget(source.targetPars->Description()->name.CStr());
    // A failed creation leaves the id at kNoTarget, and it is tried again on this source's next
    // turn.
    if (source.rtid == R2TSourceCamera::kNoTarget) return;
  }
  // 5.
  if (!engine_->IsRenderTargetReady(source.rtid)) return;
  // The time is taken only once the target is ready, so a source turned away above goes on
  // gathering it until a pass really runs.
  const float passTime = source.deltaT;
  source.deltaT = 0.0f;
  // 6. The frame's own camera and eye are held for the pass.
  const Ref<CameraEffect> heldEffect = cameraEffect_;
  // From here to the restore at the end there must be no early return, or the frame would go on
  // with this source's effect and eye.
  float heldEye = 0.0f;
  bool heldCut = false;
  float heldCustom = 0.0f;
  GetEyeAccom(heldEye, heldCut, heldCustom);
  // 7.
  cameraEffect_ = source.camEffect;
  // The field of view is set before the camera is simulated, so this same pass uses it.
  if (cameraEffect_ != nullptr) cameraEffect_->SetFOV(camera->fov);
  // 8.
  SimulateCamera(passTime);
  SetSceneCamera(passTime, -1.0f);
  // 9.
  SetEyeAccom(source.eyeAccom, source.eyeAccomCut, source.customEyeAccom);
  // The update works on the World's eye members, which now hold this source's values, so each
  // target adapts from its own last state.
  UpdateEyeAccom(camera->renderVisionMode == 1, true, source.rtid);
  engine_->SetEyeAccom(eyeAccom_, camera->renderVisionMode == 2, customEyeAccom_ > 0.0f);
  // 10. to 12.
  TheR2TServices().DrawTargetPass(*this, source, *camera, passTime,
                                  source.allowCockpitDrawing ? insideObject : nullptr);
  // 13.
  // The parameters read from configuration or a save go to the engine
  // once.
  if (camera->renderVisionMode == 3 && camera->renderParsValid) {
    engine_->SetRenderTargetParameters(source.rtid, camera->renderPars.Data(), camera->renderPars.Size());
    camera->renderParsValid = false;
  }
  // 14.
  engine_->FinishRenderTarget(camera->renderVisionMode, passTime, source.rtid);
  // 15.
  GetEyeAccom(source.eyeAccom, source.eyeAccomCut, source.customEyeAccom);
  // The source's eye was saved just before this; in the other order it would receive the frame's
  // values instead.
  SetEyeAccom(heldEye, heldCut, heldCustom);
  cameraEffect_ = heldEffect;
}

void World::SetEyeAccom(float eyeAccom, bool eyeAccomCut, float customEyeAccom) {
  eyeAccom_ = eyeAccom;
  eyeAccomCut_ = eyeAccomCut;
  customEyeAccom_ = customEyeAccom;
}

void World::GetEyeAccom(float& eyeAccom, bool& eyeAccomCut, float& customEyeAccom) const {
  eyeAccom = eyeAccom_;
  eyeAccomCut = eyeAccomCut_;
  customEyeAccom = customEyeAccom_;
}

void World::UpdateEyeAccom(bool vision, bool perTarget, int32_t targetId) {
  // A custom value above zero overrides any measurement and marks a cut.
  if (customEyeAccom_ > 0.0f) {
    eyeAccom_ = customEyeAccom_;
    eyeAccomCut_ = true;
    return;
  }
  R2TServices& services = TheR2TServices();
  const float measured = engine_ != nullptr ? engine_->MeasuredEyeAccom(perTarget, targetId, vision) : -1.0f;
  // A negative measurement means there is none, as when no engine exists, and the automatic value
  // is used.
  if (measured >= 0.0f) {
    // std::clamp needs its upper bound not below the lower, so the upper is raised if necessary:
    // limits 0.5 and 0.3 become 0.5 and 0.5.
    eyeAccom_ = std::clamp(measured, services.EyeAccomLowerLimit(perTarget),
                           std::max(services.EyeAccomLowerLimit(perTarget), services.EyeAccomUpperLimit()));
  } else {
    eyeAccom_ = services.AutomaticEyeAccom();
  }
  eyeAccomCut_ = false;
}
