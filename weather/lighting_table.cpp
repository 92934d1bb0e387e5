/*
 * Keeps lighting entries sorted by height, then overcast, then sunSin, and answers a query by
 * bracketing it on each of these levels and blending inwards. Load reads the config members and
 * hands them to Insert, whose ordering is what Lookup depends on. The blended entry still holds
 * clear and cloudy values; Convert merges them by the cloud factor. The old table goes a separate
 * way: LookupOldLighting brackets the overcast classes, and ClassLight the sun within each, with
 * the cloud factor applied per element.
 */
#include "weather/lighting_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "weather/weather_color.h"
#include "weather/weather_tables.h"

namespace lighting_table {
namespace {

// Keys closer than this share a group. Above 1024 neighbouring floats lie further apart than this,
// so there only equal heights match.
constexpr float kKeyEpsilon = 0.0001f;
// A blend weight this close to 0 or 1 takes the one item alone and spares the lookup of the other.
constexpr float kSnap = 0.0001f;

Color Mix(const Color& a, const Color& b, float t) {
  const float s = 1 - t;
  return Color(s * a.r + t * b.r, s * a.g + t * b.g, s * a.b + t * b.b, s * a.a + t * b.a);
}

float Mix(float a, float b, float t) { return (1 - t) * a + t * b; }

// The maximum is taken channel by channel, alpha included, so the result may be a colour that
// neither input has.
Color Brightest(const Color& a, const Color& b) {
  return Color(std::max(a.r, b.r), std::max(a.g, b.g), std::max(a.b, b.b), std::max(a.a, b.a));
}

// There is no upper limit: channels above 1 stay as they are.
Color Lit(Color c) {
  return Color(std::max(c.r, 0.0f), std::max(c.g, 0.0f), std::max(c.b, 0.0f), 1.0f);
}

bool SameKey(float a, float b) { return std::fabs(a - b) < kKeyEpsilon; }

// A missing key leaves the value as it was, which is how the defaults of LightingNewEntry survive
// loading.
void ReadFloat(const ParamEntry& entry, const char* key, float& value) {
  if (const ParamEntryPtr found = entry.FindEntry(key)) value = found->GetFloat();
}

void ReadColor(const ParamEntry& entry, const char* key, Color& value) {
  if (const ParamEntryPtr found = entry.FindEntry(key)) value = WeatherEntryColor(*found);
}

// The keys the lookup brackets by; empty groups have none and are passed
// over.
std::optional<float> KeyOf(const LightingNewTable::HeightGroup& group) {
  // The first entry speaks for the whole group, whose heights agree within kKeyEpsilon.
  if (group.empty() || group.front().empty()) return std::nullopt;
  return group.front().front().height;
}
std::optional<float> KeyOf(const LightingNewTable::OvercastGroup& group) {
  if (group.empty()) return std::nullopt;
  return group.front().overcast;
}
std::optional<float> KeyOf(const LightingNewEntry& entry) { return entry.sunSin; }

// Ends the recursion at a single entry. Like the KeyOf and LevelKey overloads, it has to be
// declared before the template below: the entry type lives in the global namespace, so
// argument-dependent lookup would not find a later overload in this one.
std::optional<LightingNewEntry> Inner(const LightingNewEntry& entry, float /*height*/, float /*overcast*/,
                                      float /*sunSin*/) {
  return entry;
}

template <typename Item>
std::optional<LightingNewEntry> Inner(const std::vector<Item>& items, float height, float overcast, float sunSin);

// The key each level brackets.
float LevelKey(const LightingNewTable::HeightGroup&, float height, float, float) { return height; }
float LevelKey(const LightingNewTable::OvercastGroup&, float, float overcast, float) { return overcast; }
float LevelKey(const LightingNewEntry&, float, float, float sunSin) { return sunSin; }

// Brackets the level's key among the items, then looks the chosen items
// up a level further in and blends them.
template <typename Item>
std::optional<LightingNewEntry> Inner(const std::vector<Item>& items, float height, float overcast, float sunSin) {
  const size_t n = items.size();
  if (n == 0) return std::nullopt;
  const float key = LevelKey(items.front(), height, overcast, sunSin);
  // Stays n when no key lies above the query, which then holds the last item.
  size_t i = n;
  for (size_t k = 0; k < n; ++k) {
    const std::optional<float> itemKey = KeyOf(items[k]);
    // Strictly above, so a query equal to a key has that item as its lower one, with t = 0.
    if (itemKey && *itemKey > key) {
      i = k;
      break;
    }
  }
  // With keys 0, 0.5 and 1 a query of 0.6 gives i = 2, so lower is 1, upper is 2 and t is 0.2.
  // Below the first key both indices are 0, past the last both are n - 1, so the end items hold
  // outside the range instead of being extrapolated.
  const size_t upper = std::min(i, n - 1);
  const size_t lower = i > 0 ? i - 1 : 0;
  float t = 0;
  const std::optional<float> lowerKey = KeyOf(items[lower]);
  const std::optional<float> upperKey = KeyOf(items[upper]);
  // Without two different keys there is nothing to divide by; t stays 0 and the lower item is
  // used.
  if (lower != upper && lowerKey && upperKey && *upperKey - *lowerKey > 0) {
    t = std::clamp((key - *lowerKey) / (*upperKey - *lowerKey), 0.0f, 1.0f);
  }
  // Written as a negation so that a t that is no number also falls to the lower item.
  if (!(t >= kSnap)) return Inner(items[lower], height, overcast, sunSin);
  if (t > 1 - kSnap) return Inner(items[upper], height, overcast, sunSin);
  const std::optional<LightingNewEntry> a = Inner(items[lower], height, overcast, sunSin);
  const std::optional<LightingNewEntry> b = Inner(items[upper], height, overcast, sunSin);
  // A side without entries leaves the other one to answer unblended.
  if (!a) return b;
  if (!b) return a;
  return LightingNewEntry::Blend(*a, *b, t);
}

// One old-table element's values with the cloud factor.
LightingResult ElementLight(const LightingElement& e, float cloud) {
  // Leaves sunColor at its default; EndElement and ClassLight set it, each by its own rule. The
  // sun and sky values have no cloudy counterpart, so the cloud factor doesn't touch them.
  LightingResult r;
  r.sunOrMoon = e.sunOrMoon;
  r.ambient = Mix(e.ambient, e.ambientCloud, cloud);
  r.diffuse = Mix(e.diffuse, e.diffuseCloud, cloud);
  r.desiredLuminanceCoef = Mix(e.luminanceCoef, e.luminanceCoefCloud, cloud);
  r.luminanceRectCoef = Mix(e.rectCoef, e.rectCoefCloud, cloud);
  r.sky = e.sky;
  r.skyAroundSun = e.skyAroundSun;
  return r;
}

// Blends just the fields the old table fills; the others keep the defaults of LightingResult and
// are not carried over from a or b.
LightingResult MixOld(const LightingResult& a, const LightingResult& b, float t) {
  LightingResult r;
  r.sunOrMoon = Mix(a.sunOrMoon, b.sunOrMoon, t);
  r.ambient = Mix(a.ambient, b.ambient, t);
  r.diffuse = Mix(a.diffuse, b.diffuse, t);
  r.sunColor = Mix(a.sunColor, b.sunColor, t);
  r.sky = Mix(a.sky, b.sky, t);
  r.skyAroundSun = Mix(a.skyAroundSun, b.skyAroundSun, t);
  r.desiredLuminanceCoef = Mix(a.desiredLuminanceCoef, b.desiredLuminanceCoef, t);
  r.luminanceRectCoef = Mix(a.luminanceRectCoef, b.luminanceRectCoef, t);
  return r;
}

// At or beyond either end of the elements the sun colour is the clear diffuse alone, without the
// comparison with skyAroundSun made between elements.
LightingResult EndElement(const LightingElement& e, float cloud) {
  LightingResult r = ElementLight(e, cloud);
  r.sunColor = e.diffuse;
  return r;
}

// Expects the elements in ascending order of sunSin.
LightingResult ClassLight(const LightingOvercastClass& lightingClass, float sunSin, float cloud) {
  const std::vector<LightingElement>& elements = lightingClass.elements;
  if (elements.empty()) return {};
  if (sunSin <= elements.front().sunSin) return EndElement(elements.front(), cloud);
  if (sunSin >= elements.back().sunSin) return EndElement(elements.back(), cloud);
  // The front element is already known to lie below the sun, so the search starts at the second
  // and above - 1 exists.
  const auto above = std::find_if(elements.begin() + 1, elements.end(),
                                  [sunSin](const LightingElement& e) { return e.sunSin > sunSin; });
  // A sun that is no number lies between no two elements.
  if (above == elements.end()) return EndElement(elements.back(), cloud);
  const LightingElement& upper = *above;
  const LightingElement& lower = *(above - 1);
  // The upper key is above the sun and the lower one is not, so the divisor is positive. Keys 0.2
  // and 0.6 with a sun at 0.3 give u = 0.25.
  const float u = (sunSin - lower.sunSin) / (upper.sunSin - lower.sunSin);
  LightingResult r = MixOld(ElementLight(lower, cloud), ElementLight(upper, cloud), u);
  // Uses the clear diffuse colours, so clouds don't dim the sun colour. It needs the blended
  // skyAroundSun and so follows MixOld.
  r.sunColor = Brightest(Mix(lower.diffuse, upper.diffuse, u), r.skyAroundSun);
  return r;
}

}  // namespace
}  // namespace lighting_table

void LightingNewEntry::Load(const ParamEntry& entry) {
  using lighting_table::ReadColor;
  using lighting_table::ReadFloat;
  ReadFloat(entry, "height", height);
  ReadFloat(entry, "overcast", overcast);
  float sunAngle = 0;
  // Stored as a sine because lookups compare sines: 30 degrees becomes 0.5. Without the key sunSin
  // stays 0, the horizon.
  if (const ParamEntryPtr found = entry.FindEntry("sunAngle")) {
    sunAngle = found->GetFloat();
    sunSin = std::sin(sunAngle * std::numbers::pi_v<float> / 180.0f);
  }
  ReadFloat(entry, "sunOrMoon", sunOrMoon);
  ReadColor(entry, "ambient", ambient);
  ReadColor(entry, "ambientCloud", ambientCloud);
  ReadColor(entry, "diffuse", diffuse);
  ReadColor(entry, "diffuseCloud", diffuseCloud);
  ReadColor(entry, "groundReflection", groundReflection);
  ReadColor(entry, "groundReflectionCloud", groundReflectionCloud);
  ReadColor(entry, "bidirect", bidirect);
  ReadColor(entry, "bidirectCloud", bidirectCloud);
  ReadColor(entry, "sky", sky);
  ReadColor(entry, "skyAroundSun", skyAroundSun);
  ReadFloat(entry, "desiredLuminanceCoef", desiredLuminanceCoef);
  ReadFloat(entry, "desiredLuminanceCoefCloud", desiredLuminanceCoefCloud);
  ReadFloat(entry, "luminanceRectCoef", luminanceRectCoef);
  ReadFloat(entry, "luminanceRectCoefCloud", luminanceRectCoefCloud);
  ReadColor(entry, "rayleigh", rayleigh);
  ReadColor(entry, "mie", mie);
  ReadColor(entry, "cloudsColor", cloudsColor);
  ReadFloat(entry, "swBrightness", swBrightness);
  using lighting_table::Lit;
  // Runs after all the reads so that defaults are covered too: an ambient missing from the config
  // ends with alpha 1, not 0. rayleigh, mie and cloudsColor are left out and keep their values as
  // read.
  for (Color* lit : {&ambient, &ambientCloud, &diffuse, &diffuseCloud, &groundReflection, &groundReflectionCloud,
                     &bidirect, &bidirectCloud, &sky, &skyAroundSun}) {
    *lit = Lit(*lit);
  }
}

LightingNewEntry LightingNewEntry::Blend(const LightingNewEntry& a, const LightingNewEntry& b, float t) {
  using lighting_table::Mix;
  // Starting from a copy keeps a's height, overcast and sunSin, so the keys of a blended entry are
  // those of its lower neighbour and not of the query.
  LightingNewEntry r = a;
  r.sunOrMoon = Mix(a.sunOrMoon, b.sunOrMoon, t);
  r.ambient = Mix(a.ambient, b.ambient, t);
  r.ambientCloud = Mix(a.ambientCloud, b.ambientCloud, t);
  r.diffuse = Mix(a.diffuse, b.diffuse, t);
  r.diffuseCloud = Mix(a.diffuseCloud, b.diffuseCloud, t);
  r.groundReflection = Mix(a.groundReflection, b.groundReflection, t);
  r.groundReflectionCloud = Mix(a.groundReflectionCloud, b.groundReflectionCloud, t);
  r.bidirect = Mix(a.bidirect, b.bidirect, t);
  r.bidirectCloud = Mix(a.bidirectCloud, b.bidirectCloud, t);
  r.sky = Mix(a.sky, b.sky, t);
  r.skyAroundSun = Mix(a.skyAroundSun, b.skyAroundSun, t);
  r.desiredLuminanceCoef = Mix(a.desiredLuminanceCoef, b.desiredLuminanceCoef, t);
  r.desiredLuminanceCoefCloud = Mix(a.desiredLuminanceCoefCloud, b.desiredLuminanceCoefCloud, t);
  r.luminanceRectCoef = Mix(a.luminanceRectCoef, b.luminanceRectCoef, t);
  r.luminanceRectCoefCloud = Mix(a.luminanceRectCoefCloud, b.luminanceRectCoefCloud, t);
  r.rayleigh = Mix(a.rayleigh, b.rayleigh, t);
  r.mie = Mix(a.mie, b.mie, t);
  r.cloudsColor = Mix(a.cloudsColor, b.cloudsColor, t);
  r.swBrightness = Mix(a.swBrightness, b.swBrightness, t);
  return r;
}

// The cloud factor is not clamped here; 0 gives the clear values and 1 the cloudy ones.
LightingResult LightingNewEntry::Convert(float cloud) const {
  using lighting_table::Mix;
  LightingResult r;
  r.sunOrMoon = sunOrMoon;
  r.diffuse = Mix(diffuse, diffuseCloud, cloud);
  r.ambient = Mix(ambient, ambientCloud, cloud);
  // From the clear diffuse, so this colour doesn't depend on the cloud factor.
  r.sunColor = lighting_table::Brightest(diffuse, skyAroundSun);
  r.groundReflection = Mix(groundReflection, groundReflectionCloud, cloud);
  r.bidirect = Mix(bidirect, bidirectCloud, cloud);
  r.sky = sky;
  r.skyAroundSun = skyAroundSun;
  r.desiredLuminanceCoef = Mix(desiredLuminanceCoef, desiredLuminanceCoefCloud, cloud);
  r.luminanceRectCoef = Mix(luminanceRectCoef, luminanceRectCoefCloud, cloud);
  r.rayleigh = rayleigh;
  r.mie = mie;
  r.cloudsColor = cloudsColor;
  r.swBrightness = swBrightness;
  return r;
}

void LightingNewTable::Load(const ParamEntry& lightingNew) {
  // Cleared before the check, so a parameter that is no class leaves an empty table and not the
  // previous one.
  Clear();
  if (!lightingNew.IsClass()) return;
  const int count = lightingNew.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr member = lightingNew.GetEntryByIndex(i);
    // Plain values and arrays among the members are passed over.
    if (!member || !member->IsClass()) continue;
    LightingNewEntry entry;
    entry.Load(*member);
    Insert(entry);
  }
  heights_.shrink_to_fit();
}

// The only place that adds to the table. It creates a group together with its first entry, so no
// stored group is empty.
void LightingNewTable::Insert(const LightingNewEntry& entry) {
  using lighting_table::KeyOf;
  using lighting_table::SameKey;
  const auto height = std::find_if(heights_.begin(), heights_.end(), [&entry](const HeightGroup& group) {
    const std::optional<float> key = KeyOf(group);
    return key && SameKey(*key, entry.height);
  });
  if (height == heights_.end()) {
    // The first group with a larger key, or the end, keeps the heights ascending; the lookup stops
    // at the first larger key and would pick wrong neighbours otherwise.
    const auto before = std::find_if(heights_.begin(), heights_.end(), [&entry](const HeightGroup& group) {
      const std::optional<float> key = KeyOf(group);
      return key && *key > entry.height;
    });
    heights_.insert(before, HeightGroup{OvercastGroup{entry}});
    return;
  }
  HeightGroup& overcasts = *height;
  const auto overcast = std::find_if(overcasts.begin(), overcasts.end(), [&entry](const OvercastGroup& group) {
    return !group.empty() && SameKey(group.front().overcast, entry.overcast);
  });
  if (overcast == overcasts.end()) {
    const auto before = std::find_if(overcasts.begin(), overcasts.end(), [&entry](const OvercastGroup& group) {
      return !group.empty() && group.front().overcast > entry.overcast;
    });
    overcasts.insert(before, OvercastGroup{entry});
    return;
  }
  // Entries with an equal sunSin are all kept, in insertion order. With sines 0.1, 0.5, 0.5 and
  // 0.9 a sun just below 0.5 blends towards the first of the pair, and from 0.5 on the second is
  // the lower neighbour.
  const auto before = std::find_if(overcast->begin(), overcast->end(),
                                   [&entry](const LightingNewEntry& e) { return e.sunSin > entry.sunSin; });
  overcast->insert(before, entry);
}

// Two neighbours on each of three levels make at most eight entries that enter one answer.
std::optional<LightingNewEntry> LightingNewTable::Lookup(float height, float overcast, float sunSin) const {
  return lighting_table::Inner(heights_, height, overcast, sunSin);
}

LightingResult LookupOldLighting(const std::vector<LightingOvercastClass>& classes, float overcast, float sunSin,
                                 float cloud) {
  using lighting_table::ClassLight;
  if (classes.empty()) return {};
  // Expects the classes in ascending order of overcast. An overcast that is no number finds none
  // above and takes the last class.
  const auto above = std::find_if(classes.begin(), classes.end(),
                                  [overcast](const LightingOvercastClass& c) { return c.overcast > overcast; });
  if (above == classes.begin()) return ClassLight(classes.front(), sunSin, cloud);
  if (above == classes.end()) return ClassLight(classes.back(), sunSin, cloud);
  const LightingOvercastClass& upper = *above;
  const LightingOvercastClass& lower = *(above - 1);
  // The divisor is positive because lower is at most the query and upper is above it: classes 0.3
  // and 0.7 with an overcast of 0.4 give t = 0.25.
  const float t = (overcast - lower.overcast) / (upper.overcast - lower.overcast);
  return lighting_table::MixOld(ClassLight(lower, sunSin, cloud), ClassLight(upper, sunSin, cloud), t);
}
