// The field of view a character looks with: inside the view limits of the
// current camera type, moving toward the wanted view by at most a factor of
// 8 per second, with the zoom toggles and the look-around state.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "config/param_archive.h"
#include "entities/archive_defaults.h"
#include "game/characters/input_actions.h"
#include "game/characters/soldier/soldier.h"

namespace soldier_zoom_impl {
namespace {

// The field of view limited for the camera type.
float LimitedFov(const Man& man, int32_t cameraType, float fov) {
  ObjectView view;
  view.fieldOfView = fov;
  man.LimitView(cameraType, view);
  return view.fieldOfView;
}

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace
}  // namespace soldier_zoom_impl

void CharacterZoom::InitFromEntity(const Man& man) {
  owner = &man;
  SetAll(man.GetInitialView(man.CameraKindInEffect()).fieldOfView);
}

LSError CharacterZoom::Serialize(ParamArchive& archive) {
  if (const LSError error = SerializeWithDefault(archive, "fovWanted", fovWanted, 0.5f, 1); error != LSOK) return error;
  if (archive.IsLoading() && archive.GetPass() == 1) {
    fovWanted = soldier_zoom_impl::FiniteOr(fovWanted, 0.5f);
    fov = fovTarget = fovWanted;
  }
  if (const LSError error =
          SerializeWithDefault(archive, "_lookAroundToggleEnabled", lookAroundToggleEnabled, false, 1);
      error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "_lookAroundEnabled", lookAroundEnabled, false, 1);
      error != LSOK) {
    return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "_forceLookAround", forceLookAround, false, 1);
      error != LSOK) {
    return error;
  }
  return SerializeWithDefault(archive, "_lookAroundLocked", lookAroundLocked, 0, 1);
}

namespace soldier_zoom_impl {
namespace {

// The view limits of one camera type, found once per step: the limit of
// the narrowest and of the widest view bound every other.
struct FovLimits {
  FovLimits(const Man& man, int32_t cameraType)
      : narrowest(LimitedFov(man, cameraType, 0.0f)), widest(LimitedFov(man, cameraType, FLT_MAX)) {}
  float operator()(float fov) const { return std::clamp(FiniteOr(fov, narrowest), narrowest, widest); }
  float narrowest;
  float widest;
};

}  // namespace
}  // namespace soldier_zoom_impl

void Soldier::ControlZoom(const ManInput& input, float deltaT, bool reset) {
  namespace ia = input_action;
  const int32_t cameraType = CameraKindInEffect();
  if (!animGraphInstance) zoom.zoomLock = input.Value(ia::kLockTarget) != 0.0f && cameraType < 3;
  // The look-around toggle.
  if (input.Active(ia::kLookAroundToggle)) {
    zoom.lookAroundToggleEnabled = !zoom.lookAroundToggleEnabled;
    if (zoom.lookAroundToggleEnabled) zoom.lookAroundLocked = 2;
  }
  zoom.lookAroundEnabled = input.Value(ia::kLookAround) != 0.0f ? true : zoom.lookAroundToggleEnabled;

  const soldier_zoom_impl::FovLimits limit(*this, cameraType);
  if (!(limit.narrowest > 0.0f)) return;
  const float initial = limit(GetInitialView(cameraType).fieldOfView);
  // A view never set (or set to nonsense) starts at the initial one.
  if (!(zoom.fov > 0.0f) || !std::isfinite(zoom.fov)) zoom.fov = initial;
  zoom.fovWanted = soldier_zoom_impl::FiniteOr(zoom.fovWanted, initial);
  zoom.fovTarget = soldier_zoom_impl::FiniteOr(zoom.fovTarget, initial);

  const float continuous = input.Value(ia::kZoomContIn) - input.Value(ia::kZoomContOut);
  float narrow = 0.0f;
  float toward = initial;
  if (zoom.zoomLock) {
    toward = 0.0f;
  } else if (cameraType <= 2) {
    if (continuous >= 0.0f) {
      narrow = limit.narrowest;
      toward = initial + (narrow - initial) * continuous;
    } else {
      toward = initial + (initial - limit.widest) * continuous;
    }
  } else if (cameraType == 3 && continuous >= 0.75f) {
    toward = FLT_MAX;
  }
  const float continuousFov = limit(toward);

  // A character zooms without steps: in to a quarter, out to four times the
  // initial view.
  const bool zoomInRequest = input.Value(ia::kZoomIn) != 0.0f;
  const bool zoomOutRequest = input.Value(ia::kZoomOut) != 0.0f;
  float wanted = initial;
  if (zoomInRequest) wanted *= 0.25f;
  if (zoomOutRequest) wanted *= 4.0f;
  if (zoom.zoomLock) wanted *= 0.25f;
  zoom.fovWanted = limit(wanted);
  const float wide = limit(4.0f * initial);

  if (cameraType <= 2 && AIUnit() != nullptr && GetOpticsModel() == nullptr) {
    if (zoomOutRequest) zoomInToggle = false;
    if (input.Active(ia::kZoomOutToggle)) zoomOutToggle = !zoomOutToggle;
    if (zoomOutToggle) zoom.fovTarget = zoom.fovWanted = wide;
    if (zoomInRequest) zoomOutToggle = false;
    if (input.Active(ia::kZoomInToggle)) zoomInToggle = !zoomInToggle;
    if (zoomInToggle) zoom.fovTarget = zoom.fovWanted = narrow;
  }
  if (input.Active(ia::kLookCenter)) zoom.fovTarget = initial;

  float rate = continuousFov * zoom.fovWanted / initial / zoom.fov;
  if (!std::isfinite(rate)) rate = 1.0f;
  if (!reset) {
    // At most eightfold per second.
    const float step = std::exp2(3.0f * std::max(deltaT, 0.0f));
    rate = std::clamp(rate, 1.0f / step, step);
  }
  zoom.fov = limit(zoom.fov * rate);
  zoom.fovWanted = limit(zoom.fovWanted);
  zoom.fovTarget = limit(zoom.fovTarget);
  if (reset) zoom.fovTarget = zoom.fov = zoom.fovWanted;
}
