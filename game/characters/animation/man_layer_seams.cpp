// The character's hooks into layers that are not built yet: each answers
// the neutral result and says so once in the report log.

#include "game/characters/animation/missing_layer_notice.h"
#include "game/characters/man/man.h"

namespace man_layer_seams {
namespace {

MissingLayerNotice gVehicleViewNotice("Man::ClampToVehicleView");
MissingLayerNotice gPilotTargetsNotice("Man::GetPilotIKTargets");
MissingLayerNotice gNoiseScaleNotice("Man::NoiseScale");
MissingLayerNotice gMinimumNoiseNotice("Man::MinimumNoise");

}  // namespace
}  // namespace man_layer_seams

bool Man::ClampToVehicleView(const void*, float&, float&) const {
  man_layer_seams::gVehicleViewNotice.Report();
  return false;
}

bool Man::GetPilotIKTargets(PilotIKTargets&) const {
  man_layer_seams::gPilotTargetsNotice.Report();
  return false;
}

float Man::NoiseScale() const {
  man_layer_seams::gNoiseScaleNotice.Report();
  return 1.0f;
}

float Man::MinimumNoise() const {
  man_layer_seams::gMinimumNoiseNotice.Report();
  return 0.0f;
}

