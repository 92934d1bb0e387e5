/*
 * Turns a date and latitude into the travel directions of sunlight and moonlight, and derives from
 * them the moon's phase and colours, the night factors and the main light. State runs both ways:
 * SetLighting weighs the colours by a moon intensity taken from the last computed directions,
 * while CalculateDirections picks its main light by the sun-to-moon value the last SetLighting
 * left. PrepareColors has to follow SetLighting before LitColor reflects new colours. The sines
 * cached by SetAngles are the height limits for the night factors and the moon's colours.
 */
#include "world/sun_moon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace sun_moon {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
// The main light's highest y: it never comes from nearer the horizon.
constexpr float kHighestMainLightY = -0.2f;

// Each column is where an axis ends up: a positive angle turns y towards z here, x towards z in
// RotationY and x towards y in RotationZ.
Matrix3 RotationX(float t) {
  Matrix3 m;
  m.SetColumn(0, {1, 0, 0});
  m.SetColumn(1, {0, std::cos(t), std::sin(t)});
  m.SetColumn(2, {0, -std::sin(t), std::cos(t)});
  return m;
}

Matrix3 RotationY(float t) {
  Matrix3 m;
  m.SetColumn(0, {std::cos(t), 0, std::sin(t)});
  m.SetColumn(1, {0, 1, 0});
  m.SetColumn(2, {-std::sin(t), 0, std::cos(t)});
  return m;
}

Matrix3 RotationZ(float t) {
  Matrix3 m;
  m.SetColumn(0, {std::cos(t), std::sin(t), 0});
  m.SetColumn(1, {-std::sin(t), std::cos(t), 0});
  m.SetColumn(2, {0, 0, 1});
  return m;
}

Matrix3 Transposed(const Matrix3& m) {
  Matrix3 t;
  t.SetTransposed(m);
  return t;
}

// The sky's axes turned about the vertical: x and z negated.
Vector3 Flipped(const Vector3& v) { return {-v.x, v.y, -v.z}; }

Color Scaled(const Color& c, float k, bool alphaToo) {
  return Color(c.r * k, c.g * k, c.b * k, alphaToo ? c.a * k : c.a);
}

// Four numbers, or three with alpha 1; anything else is white.
Color ReadColor(const ParamEntry& owner, const char* key) {
  const ParamEntryPtr entry = owner.GetEntry(key);
  if (!entry->IsArray()) return Color();
  const int size = entry->GetSize();
  if (size != 3 && size != 4) return Color();
  return Color(entry->GetItem(0).GetFloat(), entry->GetItem(1).GetFloat(), entry->GetItem(2).GetFloat(),
               size == 4 ? entry->GetItem(3).GetFloat() : 1.0f);
}

}  // namespace sun_moon

SunMoon::SunMoon() { SetDefaults(); }

// Heights are compared as sines, so the sines and their inverses are kept ready. No angle may have
// a sine of 0, since each sine is inverted. Five degrees gives 0.087 and an inverse of about
// 11.47.
void SunMoon::SetAngles(float sunSunset, float endSunset, float nightAngle) {
  sunSunset_ = sunSunset;
  sinSunSunset_ = std::sin(sunSunset);
  invSinSunSunset_ = 1.0f / sinSunSunset_;
  endSunset_ = endSunset;
  sinEndSunset_ = std::sin(endSunset);
  invSinEndSunset_ = 1.0f / sinEndSunset_;
  nightAngle_ = nightAngle;
  sinNightAngle_ = std::sin(nightAngle);
  invSinNightAngle_ = 1.0f / sinNightAngle_;
}

// Directions and night factors are left alone; they change at the next CalculateDirections.
void SunMoon::SetDefaults() {
  using sun_moon::kDegree;
  groundReflection_ = Color(0.085f, 0.068f, 0.034f, 1.0f);
  moonObjectColorFull_ = Color(0.9f, 0.9f, 1.0f, 0.7f);
  moonHaloObjectColorFull_ = Color(0.9f, 0.9f, 1.0f, 0.05f);
  moonsetObjectColor_ = Color(0.9f, 0.75f, 0.4f, 1.0f);
  moonsetHaloObjectColor_ = Color(0.9f, 0.5f, 0.2f, 1.0f);
  SetAngles(20.0f * kDegree, 10.0f * kDegree, 5.0f * kDegree);
  moonPhase_ = 0.0f;
  diffuseColor_ = Color();
  ambientColor_ = Color();
  sunOrMoon_ = 1.0f;
}

void SunMoon::LoadConfig(const ParamEntry& lighting) {
  using sun_moon::kDegree;
  using sun_moon::ReadColor;
  groundReflection_ = ReadColor(lighting, "groundReflection");
  moonObjectColorFull_ = ReadColor(lighting, "moonObjectColorFull");
  moonHaloObjectColorFull_ = ReadColor(lighting, "moonHaloObjectColorFull");
  moonsetObjectColor_ = ReadColor(lighting, "moonsetObjectColor");
  moonsetHaloObjectColor_ = ReadColor(lighting, "moonsetHaloObjectColor");
  SetAngles(lighting.GetEntry("sunSunset")->GetFloat() * kDegree, lighting.GetEntry("endSunset")->GetFloat() * kDegree,
            lighting.GetEntry("nightAngle")->GetFloat() * kDegree);
}

void SunMoon::CalculateDirections(float latitude, int32_t year, float yearFraction, float timeOfDay) {
  using namespace sun_moon;
  static const Matrix3 kEcliptic = RotationX(23.0f * kDegree);
  static const Matrix3 kMoonOrbit = RotationZ(5.0f * kDegree);
  static const Matrix3 kUpright = RotationX(-90.0f * kDegree);
  // 365/28 lunar cycles a year.
  const float moonYears = static_cast<float>(year) + yearFraction - 1985.0f - 3.0f / 365.0f;
  // The orbit angle is a half turn when moonYears is 0, which is 3/365 into 1985, and comes round
  // again 28 days later.
  const Matrix3 moon = kMoonOrbit * RotationY((moonYears * 13.035714f + 0.5f) * kTwoPi);
  const Matrix3 season = RotationY((yearFraction - 11.0f / 365.0f) * kTwoPi);
  const Matrix3 day = RotationY(timeOfDay * kTwoPi);
  const Matrix3 place = RotationX(latitude);
  const Matrix3 dayInYear = day * season * place;
  // Transposing a rotation inverts it, so this takes sky directions into the observer's axes, and
  // kUpright then stands the z axis up as y. Leaving the ecliptic tilt aside, a latitude of -40
  // degrees gives the sun a y of about -0.77 at noon (0.5) and 0.77 at midnight (0).
  const Matrix3 sky = kUpright * Transposed(kEcliptic * dayInYear);
  const Matrix3 stars = kUpright * Transposed(dayInYear);

  sunDirection_ = Flipped(sky * season.Column(2)).Normalized();
  moonDirection_ = Flipped(sky * moon.Column(2));
  for (int c = 0; c < 3; ++c) skyOrientation_.SetColumn(c, Flipped(stars.Column(c)));

  const Vector3 towards = moonDirection_.Normalized();
  const Vector3 across = moonDirection_ - sunDirection_;
  // Taking out the part along the moon's direction leaves an axis square to it, pointing from the
  // sun's direction to the moon's.
  moonPhaseAxis_ = (across - towards * across.Dot(towards)).Normalized();
  const float opposite = -moonDirection_.Dot(sunDirection_);
  // The phase runs from 0.5 with the two lights opposed (full moon) to 1 with them aligned (new
  // moon). The clamp is needed because rounding can push the dot product past 1, where acos gives
  // NaN.
  moonPhase_ = std::acos(std::clamp(opposite, -1.0f, 1.0f)) / kTwoPi + 0.5f;

  const float sunHeight = -sunDirection_.y;
  // The night factor falls from 1 at the horizon to 0 at the night angle: with the default 5
  // degrees, a sun 2.5 degrees up gives about 0.5. The deep night factor starts at the horizon and
  // reaches 1 at the endSunset angle below it.
  if (sunHeight >= 0.0f) {
    nightFactor_ = sunHeight > sinNightAngle_ ? 0.0f : 1.0f - sunHeight * invSinNightAngle_;
    deepNightFactor_ = 0.0f;
  } else {
    nightFactor_ = 1.0f;
    deepNightFactor_ = -sunHeight > sinEndSunset_ ? 1.0f : -sunHeight * invSinEndSunset_;
  }
  mainLightSource_ = sunOrMoon_ >= 0.5f ? sunDirection_ : moonDirection_;

  const float moonHeight = -moonDirection_.y;
  if (moonHeight < 0.0f) {
    moonColor_ = moonsetObjectColor_;
    moonHaloColor_ = moonsetHaloObjectColor_;
  } else if (moonHeight > sinSunSunset_) {
    moonColor_ = moonObjectColorFull_;
    moonHaloColor_ = moonHaloObjectColorFull_;
  } else {
    // The blend is 1 at the horizon and 0 at the sunSunset angle; with the default 20 degrees, a
    // moon 10 degrees up gives about 0.49.
    const float t = 1.0f - moonHeight * invSinSunSunset_;
    const auto towardsSet = [t](const Color& full, const Color& set) {
      return Color(full.r + (set.r - full.r) * t, full.g + (set.g - full.g) * t, full.b + (set.b - full.b) * t,
                   full.a + (set.a - full.a) * t);
    };
    moonColor_ = towardsSet(moonObjectColorFull_, moonsetObjectColor_);
    moonHaloColor_ = towardsSet(moonHaloObjectColorFull_, moonsetHaloObjectColor_);
  }
  // These replace the alphas chosen above, so the phase alone decides them. At half moon
  // `opposite` is 0: the disc has its full alpha already, the halo half of its own.
  moonColor_.a = std::min(1.0f, 1.0f + opposite) * moonObjectColorFull_.a;
  moonHaloColor_.a = (1.0f + opposite) * 0.5f * moonHaloObjectColorFull_.a;

  sunDirectionCopy_ = sunDirection_;
  mainLightDirection_ = mainLightSource_;
  // Only this copy is raised; mainLightSource_ keeps the true direction. A y of -0.05 becomes
  // -0.2, then about -0.196 once normalised.
  if (mainLightDirection_.y > kHighestMainLightY) {
    mainLightDirection_.y = kHighestMainLightY;
    mainLightDirection_ = mainLightDirection_.Normalized();
  }
}

void SunMoon::PrepareColors(const SceneLightFactors& factors, float multiplier) {
  const auto scaled = [](const Color& c, float s) { return Color(c.r * s, c.g * s, c.b * s, c.a * s); };
  const Color ambient = scaled(ambientColor_, factors.ambient);
  const Color fromDiffuse = scaled(diffuseColor_, factors.diffuseToAmbient);
  // Part of the diffuse light is added to the ambient: ambient 0.2 and diffuse 0.8 with factors 1
  // and 0.5 give 0.6 before the multiplier.
  preparedAmbient_ = scaled(Color(ambient.r + fromDiffuse.r, ambient.g + fromDiffuse.g, ambient.b + fromDiffuse.b,
                                  ambient.a + fromDiffuse.a),
                            multiplier);
  preparedDiffuse_ = scaled(diffuseColor_, factors.diffuse * multiplier);
}

Color SunMoon::LitColor(float x) const {
  return Color(x * preparedDiffuse_.r + preparedAmbient_.r, x * preparedDiffuse_.g + preparedAmbient_.g,
               x * preparedDiffuse_.b + preparedAmbient_.b, x * preparedDiffuse_.a + preparedAmbient_.a);
}

Color SunMoon::LitColorRaw(float x) const {
  return Color(x * diffuseColor_.r + ambientColor_.r, x * diffuseColor_.g + ambientColor_.g,
               x * diffuseColor_.b + ambientColor_.b, x * diffuseColor_.a + ambientColor_.a);
}

float SunMoon::EyeAccommodation(const Vector3& view, float scale, const Color& skyColor,
                                const SunVisibility& sun) const {
  constexpr float kLeast = 0.0002f;
  constexpr float kMost = 4.0f;
  const float diffuseLight = 0.5f * diffuseColor_.Luminance();
  const float ambientLight = 0.5f * ambientColor_.Luminance();
  // The sky's weight at scale 1 is 0.5 for a level view, 1.1 straight up and 0 straight down,
  // where the negative sum is cut off.
  const float sky = std::max(0.0f, 0.6f * view.y / scale + 0.5f);
  const float skyLight = skyColor.Luminance();
  const Vector3& light = mainLightSource_;
  const float facing = view.Dot(light);
  // Looking into the light makes `facing` negative. Glare then grows with the light's height and
  // reaches its full share at y = -0.625.
  const float glare = std::max(-facing, 0.0f) * std::min(1.0f, std::max(0.0f, -light.y * 1.6f));
  const float exposure = std::sqrt(1 - glare + glare * sun.glare);
  // The two slopes meet at 0.06 when facing is 0, so the weight has no jump; it runs from 0.02
  // looking into the light to 0.4 looking along it.
  const float lit =
      ((facing > 0 ? 0.34f * facing + 0.06f : 0.04f * (facing + 1) + 0.02f) * diffuseLight * sun.light + ambientLight) *
          (1 - sky) +
      0.65f * skyLight * sky;
  // Comparing products avoids a division by 0: a black scene with positive exposure gets kMost.
  // The negated test also sends a NaN to kLeast.
  if (!(exposure >= kLeast * lit)) return kLeast;
  if (exposure > kMost * lit) return kMost;
  return exposure / lit;
}

float SunMoon::MoonIntensity() const {
  const float y = moonDirection_.y;
  float heightFade = 1.0f;
  if (y > 0.006f) {
    heightFade = 0.0f;
  } else if (y >= -0.07f) {
    // The factor is 1 / 0.076, the width of the fade from y = -0.07 to 0.006: y = -0.032 gives
    // 0.5.
    heightFade = 1.0f - (y + 0.07f) * 13.157895f;
  }
  return (1.0f - moonDirection_.Dot(sunDirection_)) * 0.5f * heightFade;
}

void SunMoon::SetLighting(const Color& ambient, const Color& diffuse, const Color& third, float sunOrMoon) {
  using sun_moon::Scaled;
  sunOrMoon_ = sunOrMoon;
  const float moon = MoonIntensity();
  // By day the level is 1. With sunOrMoon at 0 it is 2 minus the moon's intensity, so a moonless
  // night doubles the ambient while a full moon high up leaves it as given.
  const float level = ((1.0f - moon) * 2.0f + moon) * (1.0f - sunOrMoon) + sunOrMoon;
  ambientColor_ = Scaled(ambient, level, true);
  if (sunOrMoon >= 0.5f) {
    diffuseColor_ = diffuse;
    mainLightSource_ = sunDirection_;
  } else {
    diffuseColor_ = Scaled(diffuse, moon, true);
    mainLightSource_ = moonDirection_;
  }
  reflectionBright_ = Scaled(third, 1.2f, false);
  reflectionDim_ = Scaled(third, 0.7f, false);
}
