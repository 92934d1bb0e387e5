#pragma once
// The weather's lighting tables. The newer one ("LightingNew") is keyed by
// height above the sea, overcast and the sine of the sun's elevation and
// blends its entries between the keys around a query; the old one
// ("Lighting") is keyed by overcast class and sun elevation.

#include <optional>
#include <vector>

#include "core/math/color.h"
#include "landscape/lighting_result.h"

class ParamEntry;
struct LightingOvercastClass;

// One member class of "LightingNew".
struct LightingNewEntry {
  float height = 0;
  float overcast = 0;
  // From "sunAngle" in degrees.
  float sunSin = 0;
  float sunOrMoon = 1;
  Color ambient{0, 0, 0, 0};
  Color ambientCloud{0, 0, 0, 0};
  Color diffuse{1, 1, 1, 1};
  Color diffuseCloud{1, 1, 1, 1};
  Color groundReflection{0, 0, 0, 0};
  Color groundReflectionCloud{0, 0, 0, 0};
  Color bidirect{0, 0, 0, 0};
  Color bidirectCloud{0, 0, 0, 0};
  Color sky{0, 0, 0, 0};
  Color skyAroundSun{0, 0, 0, 0};
  float desiredLuminanceCoef = 1;
  float desiredLuminanceCoefCloud = 1;
  float luminanceRectCoef = 1;
  float luminanceRectCoefCloud = 1;
  Color rayleigh{0, 0, 0, 0};
  Color mie{0, 0, 0, 0};
  Color cloudsColor{1, 1, 1, 1};
  float swBrightness = 1;

  // The keys present in the class over the defaults; the lit colours
  // raised to at least 0 and made opaque.
  void Load(const ParamEntry& entry);
  // (1 - t) a + t b of every value from sunOrMoon on.
  static LightingNewEntry Blend(const LightingNewEntry& a, const LightingNewEntry& b, float t);
  // The clear and cloudy values blended by the cloud factor.
  LightingResult Convert(float cloud) const;
};

class LightingNewTable {
 public:
  using OvercastGroup = std::vector<LightingNewEntry>;
  using HeightGroup = std::vector<OvercastGroup>;

  // Replaces the table with the member classes of the class.
  void Load(const ParamEntry& lightingNew);
  // Into its height and overcast groups (keys equal within 0.0001), after
  // the entries of a lower or equal sunSin.
  void Insert(const LightingNewEntry& entry);
  void Clear() { heights_.clear(); }
  bool Empty() const { return heights_.empty(); }

  // The entry blended between the keys around the height, the overcast
  // and the sun; none from an empty table.
  std::optional<LightingNewEntry> Lookup(float height, float overcast, float sunSin) const;

  const std::vector<HeightGroup>& Heights() const { return heights_; }

 private:
  std::vector<HeightGroup> heights_;
};

// The old table's light at the lighting overcast and the sun, with the
// cloud factor; sunOrMoon, the five colours and the two coefficients are
// filled, the rest keeps its defaults. No classes, or a class without
// elements, answers white, 1, 1, 1.
LightingResult LookupOldLighting(const std::vector<LightingOvercastClass>& classes, float overcast, float sunSin,
                                 float cloud);
