#pragma once
// The scene's sun and moon: the directions of their light from the world's
// latitude and the game date, the main light (the sun by day, the moon by
// night), the moon's phase and colours, and the night factors that decide
// when lights shine. Plain computations, run on the server as well.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "entities/lights/light.h"

class ParamEntry;

class SunMoon {
 public:
  // The defaults of SetDefaults.
  SunMoon();

  // The colour and angle defaults, no moon phase, white light, the sun's.
  void SetDefaults();
  // The world's "Lighting" class: its five colours (four numbers, or three
  // with alpha 1; anything else is white) and three angles in degrees.
  void LoadConfig(const ParamEntry& lighting);
  // Every direction and factor for the date: the latitude in radians, the
  // year, the elapsed fraction of it and the time of day (fractions).
  void CalculateDirections(float latitude, int32_t year, float yearFraction, float timeOfDay);
  // The lighting entry's colours and its sun-to-moon transition, as the
  // scene's lighting recalculation hands them in.
  void SetLighting(const Color& ambient, const Color& diffuse, const Color& third, float sunOrMoon);
  // How brightly the moon lights: its phase, faded out as it sets.
  float MoonIntensity() const;
  // The main light's colours for the scene's lighting factors, the same
  // rule as the lights' own.
  void PrepareColors(const SceneLightFactors& factors, float multiplier);
  // x times the diffuse plus the ambient: prepared, or as handed in.
  Color LitColor(float x) const;
  Color LitColorRaw(float x) const;

  // How the sun shows from the camera: `light` scales the direct light,
  // `glare` the sun's glare (1 and 1 when the test is skipped; 1 and 0
  // with the sun below the horizon or hidden near by).
  struct SunVisibility {
    float light = 1;
    float glare = 1;
  };
  // The camera's automatic eye accommodation looking along the view with
  // the camera's scale, under the sky colour: within [0.0002, 4].
  float EyeAccommodation(const Vector3& view, float scale, const Color& skyColor, const SunVisibility& sun) const;

  // Directions are those the light travels in: from above, y < 0.
  const Vector3& SunDirection() const { return sunDirection_; }
  const Vector3& MoonDirection() const { return moonDirection_; }
  const Vector3& MainLightSource() const { return mainLightSource_; }
  // The sun's direction as the last CalculateDirections left it.
  const Vector3& SunDirectionCopy() const { return sunDirectionCopy_; }
  const Color& PreparedAmbient() const { return preparedAmbient_; }
  const Color& PreparedDiffuse() const { return preparedDiffuse_; }
  // The main light never comes from less than about 11.5 degrees up.
  const Vector3& MainLightDirection() const { return mainLightDirection_; }
  const Vector3& MoonPhaseAxis() const { return moonPhaseAxis_; }
  const Matrix3& SkyOrientation() const { return skyOrientation_; }
  float MoonPhase() const { return moonPhase_; }
  float NightFactor() const { return nightFactor_; }
  float DeepNightFactor() const { return deepNightFactor_; }
  float SunOrMoon() const { return sunOrMoon_; }
  const Color& DiffuseColor() const { return diffuseColor_; }
  const Color& AmbientColor() const { return ambientColor_; }
  const Color& MoonColor() const { return moonColor_; }
  const Color& MoonHaloColor() const { return moonHaloColor_; }
  const Color& ReflectionBright() const { return reflectionBright_; }
  const Color& ReflectionDim() const { return reflectionDim_; }
  const Color& GroundReflection() const { return groundReflection_; }

 private:
  void SetAngles(float sunSunset, float endSunset, float nightAngle);

  Vector3 sunDirection_{0, -1, 0};
  Vector3 mainLightSource_{0, -1, 0};
  Vector3 mainLightDirection_{0, -1, 0};
  Vector3 sunDirectionCopy_{0, -1, 0};
  Vector3 moonDirection_{0, 1, 0};
  Vector3 moonPhaseAxis_{1, 0, 0};
  Matrix3 skyOrientation_ = kIdentityMatrix3;
  Color diffuseColor_;
  Color ambientColor_;
  Color reflectionBright_;
  Color reflectionDim_;
  Color moonColor_;
  Color moonHaloColor_;
  Color preparedAmbient_;
  Color preparedDiffuse_;
  float moonPhase_ = 0;
  float nightFactor_ = 0;
  float deepNightFactor_ = 0;
  float sunOrMoon_ = 1;
  Color groundReflection_;
  Color moonObjectColorFull_;
  Color moonHaloObjectColorFull_;
  Color moonsetObjectColor_;
  Color moonsetHaloObjectColor_;
  // The angles in radians, their sines and inverse sines.
  float sunSunset_ = 0, sinSunSunset_ = 0, invSinSunSunset_ = 0;
  float endSunset_ = 0, sinEndSunset_ = 0, invSinEndSunset_ = 0;
  float nightAngle_ = 0, sinNightAngle_ = 0, invSinNightAngle_ = 0;
};
