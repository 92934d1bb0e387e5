// The character's answers that depend on the world around it: how dark it
// stands and how enclosed, the views of its seat, and the defaults of a
// world without lighting or crew, whose footprints are the track scene's.

#include "game/characters/simulation/man_surroundings.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "static_objects/marks.h"

namespace man_surroundings {
namespace {

std::atomic<ManSurroundings*> gInstalled{nullptr};

ManSurroundings& DaylightInTheOpen() {
  static ManSurroundings defaults;
  return defaults;
}

}  // namespace
}  // namespace man_surroundings

float ManSurroundings::LightLevel(const Vector3&, float) const { return 1.0f; }
float ManSurroundings::Enclosure(const Vector3&) const { return 0.0f; }
float ManSurroundings::NightValue() const { return 0.0f; }
const ViewPars* ManSurroundings::SeatView(const Man&) const { return nullptr; }
bool ManSurroundings::SeesFootprints(const Vector3& position) const {
  return MarksNearCamera(TheTrackScene(), position, kFootMarkCameraDistance);
}
bool ManSurroundings::LeaveFootprint(const FootprintMark& mark) {
  Matrix4 placed;
  placed.orientation = mark.orientation;
  placed.position = mark.position;
  return LeaveFootMark(TheTrackScene(), mark.model, placed, mark.alpha, mark.lifetime);
}
void ManSurroundings::OnPersonViewAction(Man&) {}

ManSurroundings& CurrentManSurroundings() {
  ManSurroundings* const installed = man_surroundings::gInstalled.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : man_surroundings::DaylightInTheOpen();
}

ManSurroundings* InstallManSurroundings(ManSurroundings* surroundings) {
  return man_surroundings::gInstalled.exchange(surroundings, std::memory_order_acq_rel);
}

float Man::GetDarkness(float time) const {
  const float light = lightTrackers.LightLevelAt(GetVisualState().Position(), time);
  return std::isfinite(light) ? 1.0f - std::clamp(light, 0.0f, 1.0f) : 0.0f;
}

float Man::GetSurroundings() const { return lightTrackers.SurroundingsAt(GetVisualState().Position()); }

const ViewPars* Man::GetSeatView() const {
  if (AIUnit() == nullptr) return nullptr;
  if (!UnitInVehicle()) return &Type().ViewPilot();
  // The own view (while the character looks out in its own view), the
  // driver's, a turret's or a cargo place's: the crew layer's.
  return CurrentManSurroundings().SeatView(*this);
}
