#pragma once
// What the weather's lighting tables answer for one sun elevation, overcast
// and height, with the clear and cloudy values blended by the cloud factor.

#include "core/math/color.h"

struct LightingResult {
  // 1 by day, 0 when the moon gives the light.
  float sunOrMoon = 1;
  Color diffuse;
  Color ambient;
  // The light's colour as seen in the sky: the clear diffuse, at least the
  // sky around the sun.
  Color sunColor;
  Color groundReflection;
  Color bidirect;
  Color sky;
  Color skyAroundSun;
  float desiredLuminanceCoef = 1;
  float luminanceRectCoef = 1;
  Color rayleigh;
  Color mie;
  Color cloudsColor;
  float swBrightness = 1;
};
