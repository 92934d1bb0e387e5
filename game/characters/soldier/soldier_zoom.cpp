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
#include "game/characters/soldier/soldier_ai_unit.h"
#include "game/characters/soldier/soldier_input.h"
#include "game/inventory/item_optics.h"
#include "game/inventory/optics_mode_record.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapons_state_ops.h"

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
  FovLimits() = default;
  FovLimits(const Man& man, int32_t cameraType)
      : narrowest(LimitedFov(man, cameraType, 0.0f)), widest(LimitedFov(man, cameraType, FLT_MAX)) {}
  float operator()(float fov) const { return std::clamp(FiniteOr(fov, narrowest), narrowest, widest); }
  float narrowest = 0.0f;
  float widest = 0.0f;
};

}  // namespace
}  // namespace soldier_zoom_impl

namespace soldier_zoom_impl {
namespace {

// The step's bounds: the view limits of the camera type and the initial
// view within them; false without a usable view (nothing is stepped). A
// view never set, or set to nonsense, starts at the initial one.
bool PrepareZoom(Soldier& man, int32_t cameraType, FovLimits& limit, float& initial) {
  limit = FovLimits(man, cameraType);
  if (!(limit.narrowest > 0.0f)) return false;
  initial = limit(man.GetInitialView(cameraType).fieldOfView);
  CharacterZoom& zoom = man.zoom;
  if (!(zoom.fov > 0.0f) || !std::isfinite(zoom.fov)) zoom.fov = initial;
  zoom.fovWanted = FiniteOr(zoom.fovWanted, initial);
  zoom.fovTarget = FiniteOr(zoom.fovTarget, initial);
  return true;
}

// The zoom keys of one step, each read once.
struct ZoomKeys {
  template <class Input>
  explicit ZoomKeys(const Input& input)
      : continuous(input.Value(input_action::kZoomContIn) - input.Value(input_action::kZoomContOut)),
        zoomIn(input.Value(input_action::kZoomIn)),
        zoomOut(input.Value(input_action::kZoomOut)),
        outTogglePressed(input.Active(input_action::kZoomOutToggle)),
        inTogglePressed(input.Active(input_action::kZoomInToggle)),
        centrePressed(input.Active(input_action::kLookCenter)) {}
  // Nothing asks the view to change.
  bool Idle() const {
    return continuous == 0.0f && zoomIn == 0.0f && zoomOut == 0.0f && !outTogglePressed && !inTogglePressed &&
           !centrePressed;
  }
  float continuous;
  float zoomIn;
  float zoomOut;
  bool outTogglePressed;
  bool inTogglePressed;
  bool centrePressed;
};

// The zoom toggles of a person without an optics model: a request either
// way clears the other toggle; a set toggle holds the widest or narrowest
// view.
void ApplyZoomToggles(Soldier& man, const ZoomKeys& keys, int32_t cameraType, bool zoomInRequest,
                      bool zoomOutRequest, float wide, float narrow) {
  const bool outPressed = keys.outTogglePressed;
  const bool inPressed = keys.inTogglePressed;
  // Only a request, a press or a set toggle changes anything: the optics
  // model is asked only then.
  if (!(zoomInRequest || zoomOutRequest || outPressed || inPressed || man.zoomInToggle || man.zoomOutToggle)) return;
  if (cameraType > 2 || man.AIUnit() == nullptr || man.GetOpticsModel() != nullptr) return;
  CharacterZoom& zoom = man.zoom;
  if (zoomOutRequest) man.zoomInToggle = false;
  if (outPressed) man.zoomOutToggle = !man.zoomOutToggle;
  if (man.zoomOutToggle) zoom.fovTarget = zoom.fovWanted = wide;
  if (zoomInRequest) man.zoomOutToggle = false;
  if (inPressed) man.zoomInToggle = !man.zoomInToggle;
  if (man.zoomInToggle) zoom.fovTarget = zoom.fovWanted = narrow;
}

// "LookCenter" and the rate: the view moves toward the wanted one by at
// most eightfold per second, and stays within the limits.
void StepZoomRate(CharacterZoom& zoom, const ZoomKeys& keys, const FovLimits& limit, float initial, float toward,
                  float deltaT, bool reset, bool skipRate) {
  if (keys.centrePressed) zoom.fovTarget = initial;
  if (skipRate) return;
  // At rest (aimed at the initial view and already at the wanted one) the
  // rate is 1: worked out in floats it may miss by a bit and creep.
  const bool atRest = toward == initial && zoom.fovWanted == zoom.fov;
  float rate = atRest ? 1.0f : toward * zoom.fovWanted / initial / zoom.fov;
  if (!std::isfinite(rate)) rate = 1.0f;
  // A steady view (rate 1) needs no bound.
  if (!reset && rate != 1.0f) {
    const float step = std::exp2(3.0f * std::max(deltaT, 0.0f));
    rate = std::clamp(rate, 1.0f / step, step);
  }
  zoom.fov = limit(zoom.fov * rate);
  zoom.fovWanted = limit(zoom.fovWanted);
  zoom.fovTarget = limit(zoom.fovTarget);
  if (reset) zoom.fovTarget = zoom.fov = zoom.fovWanted;
}

// The continuous zoom's aim: from the initial view toward the narrowest
// (c >= 0) or the widest (c < 0) in camera types 0 to 2; the camera type 3
// zooms out all the way past 0.75.
float ContinuousToward(const FovLimits& limit, int32_t cameraType, float initial, float continuous, float& narrow,
                       float& wide) {
  if (cameraType <= 2) {
    if (continuous >= 0.0f) {
      narrow = limit.narrowest;
      return initial + (narrow - initial) * continuous;
    }
    wide = limit.widest;
    return initial + (initial - limit.widest) * continuous;
  }
  return cameraType == 3 && continuous >= 0.75f ? FLT_MAX : initial;
}

constexpr float kOpticsZoomBase = 8.0f;
// Held step-zoom keys change the view by this base per second.
constexpr float kStepZoomBase = 8.0f;
// The zoom lock heads for the narrowest view at the full rate.
constexpr float kZoomLockToward = 0.001f;
// A sight's widest view, with room for rounding.
constexpr float kSightWidestMargin = 1.0001f;

// The sight record of what the man looks through: the current mode's
// (its attached optics first), else an optics item's in the hands.
const OpticsModeRecord* SightRecordOf(const Soldier& man) {
  const WeaponModePtr mode = man.Weapons().CurrentWeapon();
  if (mode.IsValid()) {
    if (const auto* const weapon = dynamic_cast<const Weapon*>(mode.GetWeapon())) {
      if (const OpticsModeRecord* const attached = weapon->GetAttachedOpticsInfo()) return attached;
    }
    const MuzzleType* const type = GetMuzzleType(mode);
    if (type == nullptr || type->opticsModes.empty()) return nullptr;
    const Muzzle* const muzzle = GetMuzzle(mode);
    const int32_t last = static_cast<int32_t>(type->opticsModes.size()) - 1;
    return &type->opticsModes[static_cast<size_t>(std::clamp(muzzle != nullptr ? muzzle->opticsMode : 0, 0, last))];
  }
  const EntityAI* const held = man.GetEntityInHands();
  const auto* const sight = held != nullptr ? dynamic_cast<const ItemOpticsType*>(held->GetAIType()) : nullptr;
  return sight != nullptr ? &sight->OpticsInfo() : nullptr;
}

// Looking along a sight that has no optics model of its own (iron sights
// with a zoom range): a view wider than the sight allows jumps to the
// sight's range. The widest the zoom-out toggle reaches is then the
// sight's narrowest.
void KeepWithinSight(Soldier& man, const FovLimits& limit, float& wide) {
  const OpticsModeRecord* const sight = SightRecordOf(man);
  if (sight == nullptr || man.IsDead() || man.GetOpticsModel() != nullptr) return;
  if (man.AIUnit() == nullptr || man.UnitInVehicle()) return;
  CharacterZoom& zoom = man.zoom;
  if (zoom.fovWanted > sight->opticsZoomMax * kSightWidestMargin) {
    zoom.fovTarget = limit(sight->opticsZoomMax);
    zoom.fovWanted = limit(sight->opticsZoomMin);
  }
  wide = limit(sight->opticsZoomMin);
}

}  // namespace
}  // namespace soldier_zoom_impl

void Soldier::ControlZoom(const ManInput& input, float deltaT, bool reset) { ControlZoomWith(input, deltaT, reset); }

void Soldier::ControlZoom(const SoldierInput& input, float deltaT, bool reset) {
  ControlZoomWith(input, deltaT, reset);
}

// Read through the player's own input type where the caller has it: the
// zoom asks a dozen actions every step.
template <class Input>
void Soldier::ControlZoomWith(const Input& input, float deltaT, bool reset) {
  namespace ia = input_action;
  using namespace soldier_zoom_impl;
  const int32_t cameraType = CameraKindInEffect();
  if (!animGraphInstance) zoom.zoomLock = input.Value(ia::kLockTarget) != 0.0f && cameraType < 3;
  // The look-around toggle.
  if (input.Active(ia::kLookAroundToggle)) {
    zoom.lookAroundToggleEnabled = !zoom.lookAroundToggleEnabled;
    if (zoom.lookAroundToggleEnabled) zoom.lookAroundLocked = 2;
  }
  zoom.lookAroundEnabled = input.Value(ia::kLookAround) != 0.0f ? true : zoom.lookAroundToggleEnabled;
  if (animGraphInstance) {
    ControlOpticsZoom(input, deltaT, reset);
    return;
  }

  const ZoomKeys keys(input);
  // Nearly every step of a player leaves the view at rest: the initial
  // view of the camera within its limits, nothing pressed. The full step
  // would leave it so; only the limit of the initial view is asked.
  if (!reset && keys.Idle() && !zoom.zoomLock && !zoomInToggle && !zoomOutToggle &&
      cameraType != SoldierWorld::kOpticsCamera && !HasFixedView(cameraType) && ZoomAtRest(cameraType)) {
    return;
  }
  FovLimits limit;
  float initial = 0.0f;
  if (!PrepareZoom(*this, cameraType, limit, initial)) return;
  const float continuous = keys.continuous;
  float narrow = 0.0f;
  float unusedWide = FLT_MAX;
  const float toward =
      zoom.zoomLock ? 0.0f : ContinuousToward(limit, cameraType, initial, continuous, narrow, unusedWide);
  float continuousFov = limit(toward);

  bool zoomInRequest = false;
  bool zoomOutRequest = false;
  float wide = FLT_MAX;
  if (!HasFixedView(cameraType)) {
    if (!HasStepZoom(cameraType)) {
      // Without steps: in to a quarter, out to four times the initial view.
      zoomInRequest = keys.zoomIn != 0.0f;
      zoomOutRequest = keys.zoomOut != 0.0f;
      float wanted = initial;
      if (zoomInRequest) wanted *= 0.25f;
      if (zoomOutRequest) wanted *= 4.0f;
      if (zoom.zoomLock) wanted *= 0.25f;
      zoom.fovWanted = limit(wanted);
      wide = limit(4.0f * initial);
    } else {
      // Step zoom: the view follows the keys while they are held.
      const float held = keys.zoomOut - keys.zoomIn;
      if (held != 0.0f) {
        if (reset) {
          zoom.fovTarget = held >= 0.0f ? FLT_MAX : 0.0f;
        } else {
          zoom.fovTarget *= std::pow(kStepZoomBase, held * std::max(deltaT, 0.0f));
        }
      }
      zoomOutRequest = held > 0.0f;
      zoomInRequest = held < 0.0f;
      zoom.fovTarget = zoom.fovWanted = limit(zoom.fovTarget);
      if (zoom.zoomLock) continuousFov = kZoomLockToward;
    }
    if (cameraType == SoldierWorld::kOpticsCamera) KeepWithinSight(*this, limit, wide);
  }
  ApplyZoomToggles(*this, keys, cameraType, zoomInRequest, zoomOutRequest, wide, narrow);
  StepZoomRate(zoom, keys, limit, initial, continuousFov, deltaT, reset, false);
}

bool Soldier::ZoomAtRest(int32_t cameraType) const {
  ObjectView view = GetInitialView(cameraType);
  LimitView(cameraType, view);
  const float rest = view.fieldOfView;
  return rest > 0.0f && zoom.fov == rest && zoom.fovWanted == rest && zoom.fovTarget == rest;
}

void Soldier::ControlOpticsZoom(const ManInput& input, float deltaT, bool reset) {
  namespace ia = input_action;
  using namespace soldier_zoom_impl;
  const int32_t cameraType = CameraKindInEffect();
  FovLimits limit;
  float initial = 0.0f;
  if (!PrepareZoom(*this, cameraType, limit, initial)) return;
  const ZoomKeys keys(input);
  const float continuous = keys.continuous;
  float narrow = 0.0f;
  float wide = FLT_MAX;
  const float toward = limit(ContinuousToward(limit, cameraType, initial, continuous, narrow, wide));

  // The optics record of the raised weapon: the optics zoom, and the optics
  // camera entered and left.
  SoldierWorld& world = CurrentSoldierWorld();
  // The sight looked along, and whether it has an optics model of its own:
  // iron sights with a zoom range are looked along, but only an optics
  // model zooms through its record.
  const OpticsModeRecord* const optics = SightRecordOf(*this);
  const bool raised = weaponRaised || weaponRaiseTime > 0.0f;
  bool leave = true;
  bool throughOptics = false;
  bool skipRate = false;
  if (raised && optics != nullptr) {
    leave = false;
    const float m = input.Value(ia::kZoomInOptics) - input.Value(ia::kZoomOutOptics);
    if (m > 0.0f && cameraType != SoldierWorld::kOpticsCamera) {
      world.SetWantedCameraType(SoldierWorld::kOpticsCamera);
      return;
    }
    if (cameraType == SoldierWorld::kOpticsCamera) {
      const bool model = GetOpticsModel() != nullptr;
      throughOptics = model;
      const int32_t steps = static_cast<int32_t>(optics->discretefov.size());
      if (steps < 1) {
        const float before = zoom.fovWanted;
        if (m != 0.0f && model) {
          if (reset) {
            zoom.fovTarget = m >= 0.0f ? FLT_MAX : 0.0f;
          } else {
            zoom.fovTarget *= std::pow(kOpticsZoomBase, -m * deltaT);
          }
        }
        zoom.fovTarget = zoom.fovWanted = limit(zoom.fovTarget);
        leave = m < 0.0f && !(model && zoom.fovWanted != before);
      } else {
        int32_t step = std::clamp(opticsStep, 0, steps - 1);
        if (m > 0.0f) {
          step = std::min(step + 1, steps - 1);
        } else if (m < 0.0f) {
          if (step == 0) {
            leave = true;
          } else {
            --step;
          }
        }
        opticsStep = step;
        if (!leave && model) {
          zoom.zoomLock = false;
          // The table's view, kept inside the view limits as every view is.
          zoom.fov = zoom.fovTarget = zoom.fovWanted = limit(optics->discretefov[static_cast<size_t>(step)]);
          skipRate = true;
        }
      }
    } else {
      // Outside the optics nothing zooms here unless asked in above.
      leave = false;
    }
  }
  if (leave && cameraType == SoldierWorld::kOpticsCamera) {
    world.SetWantedCameraType(world.AllowsExternalCamera() ? SoldierWorld::kExternalCamera
                                                           : SoldierWorld::kInternalCamera);
  }

  if (!throughOptics) {
    const bool zoomInRequest = keys.zoomIn != 0.0f;
    const bool zoomOutRequest = keys.zoomOut != 0.0f;
    const float wanted = zoomInRequest ? initial * 0.25f : (zoomOutRequest ? initial * 4.0f : initial);
    zoom.fovWanted = limit(wanted);
    ApplyZoomToggles(*this, keys, cameraType, zoomInRequest, zoomOutRequest, limit(4.0f * initial), narrow);
  }
  StepZoomRate(zoom, keys, limit, initial, toward, deltaT, reset, skipRate);
}
