/*
 * Copies up to three entries of a config class into a light, evaluating each over the effect's
 * variables. Each entry is looked up and applied on its own, so a missing one does not hold back
 * the others.
 */
#include "entities/lights/light_colors.h"

#include <array>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/math/color.h"
#include "entities/effect_variables.h"
#include "entities/lights/light_positioned_colored.h"

namespace light_colors {
namespace {

Color ColorOf(const std::array<float, 4>& c) { return Color(c[0], c[1], c[2], c[3]); }

}  // namespace
}  // namespace light_colors

void LoadLightColors(LightPositionedColored& light, const EffectVariables& variables, const ParamEntry& lightClass) {
  if (const ParamEntryPtr color = lightClass.FindEntry("color")) {
    light.SetDiffuse(light_colors::ColorOf(variables.EvaluateColor(*color)));
  }
  if (const ParamEntryPtr ambient = lightClass.FindEntry("ambient")) {
    light.SetAmbient(light_colors::ColorOf(variables.EvaluateColor(*ambient)));
  }
  // SetRadius also renews the stored inverse radius that the attenuation multiplies by.
  if (const ParamEntryPtr radius = lightClass.FindEntry("radius")) light.SetRadius(variables.EvaluateEntry(*radius));
}
