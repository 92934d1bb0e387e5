// The world's "SkyWeather" class: keyframes per day, the renderers'
// settings with their clamps, the default keyframe, the weather keyframes
// by overcast and the reader of one keyframe.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "weather/sky/sky_weather.h"

namespace zrn {

namespace {

// The entry is used without a null test, so these three readers are for keys the class must have.
// Keys that may be absent go through FindEntry and a test, as the sequence keys in ReadKeyframe
// do.
float Float(const ParamEntry& c, const char* name) { return c.GetEntry(name)->GetFloat(); }
int32_t Int(const ParamEntry& c, const char* name) { return c.GetEntry(name)->GetInt(); }
bool Bool(const ParamEntry& c, const char* name) { return c.GetEntry(name)->GetBool(); }

// A four-component value: four numbers, or three with a fourth of 1; any
// other size gives (1, 1, 1, 1).
void ReadFour(const ParamEntry& c, const char* name, float out[4]) {
  const ParamEntryPtr entry = c.GetEntry(name);
  // A value that is no array counts as size 0, so a single number is not spread over the four
  // components but gives the ones below.
  const int size = entry->IsArray() ? entry->GetSize() : 0;
  if (size == 4 || size == 3) {
    for (int i = 0; i < size; ++i) out[i] = entry->GetItem(i).GetFloat();
    if (size == 3) out[3] = 1;
    return;
  }
  std::fill(out, out + 4, 1.0f);
}

// Clamped as an unsigned number: a negative value is the largest.
uint32_t UnsignedClamp(int32_t value, uint32_t lo, uint32_t hi) {
  // For example, with the range 2 to 2048 a value of 0 gives 2, while -5 becomes 4294967291 and
  // gives 2048.
  return std::clamp(static_cast<uint32_t>(value), lo, hi);
}

bool SameNoCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal takes its length from a alone and would run
  // past a shorter b. The casts are needed as std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool SkySequenceCache::Find(const std::string& name, int index, SkyKeyframe& sky, CloudKeyframe& cloud) {
  sky = SkyKeyframe{};
  cloud = CloudKeyframe{};
  // Trimming leaves the 9 newest names, so that one more makes 10. It runs before the lookup, so
  // the list may hold 11 names between calls: at 11 the next call drops the two oldest, and a
  // dropped name is registered afresh when it is asked for again.
  if (names_.size() > kMaxEntries) names_.erase(names_.begin(), names_.end() - (kMaxEntries - 1));
  if (name.empty()) return false;
  // Names differing only in case are one entry, kept in the spelling that came first.
  const auto known = std::find_if(names_.begin(), names_.end(), [&](const std::string& n) { return SameNoCase(n, name); });
  if (known == names_.end()) names_.push_back(name);
  // No loader ever receives keyframes: no sequence has keyframe `index`.
  (void)index;
  return false;
}

bool SkyWeather::ReadKeyframe(const ParamEntry& c, SkyKeyframe& sky, CloudKeyframe& cloud) {
  // Both are reset first so that a field no key below sets holds its struct default and nothing
  // from an earlier load.
  sky = SkyKeyframe{};
  cloud = CloudKeyframe{};
  const ParamEntryPtr seqFile = c.FindEntry("seqFile");
  const ParamEntryPtr seqKeyframe = c.FindEntry("seqFileKeyframe");
  // The sequence keys are optional, and the tests run left to right so that neither entry is read
  // while null or a class. Find answers false, so the reading goes on to the keys below even when
  // a sequence is named; those keys are needed either way.
  if (seqFile && seqKeyframe && !seqFile->IsClass() && !seqKeyframe->IsClass() &&
      sequences_.Find(seqFile->GetValueString().CStr(), seqKeyframe->GetInt(), sky, cloud)) {
    return true;
  }
  ReadFour(c, "rayleigh", sky.rayleigh);
  sky.brightnessAdjustment = Float(c, "brightnessAdjustment");
  ReadFour(c, "mie", sky.mie);
  sky.haze = Float(c, "haze");
  sky.hazeBaseKm = Float(c, "hazeBaseKm");
  sky.hazeScaleKm = Float(c, "hazeScaleKm");
  sky.hazeEccentricity = Float(c, "hazeEccentricity");
  // No key supplies this one: each keyframe read from a class gets 100, while a slot that is
  // skipped keeps the struct's default.
  cloud.firstValue = 100;
  cloud.cloudiness = Float(c, "cloudiness");
  cloud.cloudBaseKm = Float(c, "cloudBaseKm");
  cloud.cloudHeightKm = Float(c, "cloudHeightKm");
  cloud.directLight = Float(c, "directLight");
  cloud.indirectLight = Float(c, "indirectLight");
  cloud.ambientLight = Float(c, "ambientLight");
  cloud.noiseOctaves = Int(c, "noiseOctaves");
  cloud.noisePersistence = Float(c, "noisePersistence");
  cloud.fractalAmplitude = Float(c, "fractalAmplitude");
  cloud.fractalWavelength = Float(c, "fractalWavelength");
  cloud.extinction = Float(c, "extinction");
  cloud.diffusivity = Float(c, "diffusivity");
  return true;
}

void SkyWeather::LoadSkySettings(const ParamEntry& c) {
  SkyKitSkySettings s;
  s.maxDistanceKm = std::clamp(Float(c, "fadeMaxDistanceKm"), 10.0f, 5000.0f);
  s.maxAltitudeKm = std::clamp(Float(c, "fadeMaxAltitudeKm"), 1.0f, 100.0f);
  // The two fade counts have a floor of 2, and their clamp is the unsigned one, so a negative
  // count gives the upper limit and not the lower.
  s.fadeElevations = UnsignedClamp(Int(c, "fadeNumElevations"), 2, 2048);
  s.fadeDistances = UnsignedClamp(Int(c, "fadeNumDistances"), 2, 512);
  s.numAltitudes = Int(c, "fadeNumAltitudes");
  s.earthTest = Bool(c, "fadeEarthTest");
  s.autoBrightnessStrength = std::clamp(Float(c, "autoBrightnessStrength"), 0.0f, 1.0f);
  s.autoBrightness = Bool(c, "autoBrightness");
  s.moonIrradianceCoef = Float(c, "moonIrradianceCoef");
  // The kit gets the settings and then the altitude count through its own setter; the
  // recalculation is requested last, when both are in place.
  kit_.ApplySkySettings(s);
  kit_.SetNumAltitudes(s.numAltitudes);
  kit_.SetSkyRecalculate();
  // The switch is held in two places, the kit's settings and the renderer, and both are set from
  // the same value here.
  skyRenderer_->SetAutoBrightness(s.autoBrightness);
}

// Splits the class between the kit, which takes the settings struct, and the cloud renderer, whose
// fields are written directly. The renderer must exist, which LoadConfig checks before calling.
void SkyWeather::LoadCloudSettings(const ParamEntry& c) {
  SkyKitCloudSettings s;
  s.gridWidth = Int(c, "cloudGridWidth");
  s.gridLength = Int(c, "cloudGridLength");
  s.gridHeight = Int(c, "cloudGridHeight");
  s.cloudWidth = Float(c, "cloudWidth");
  s.cloudLength = Float(c, "cloudLength");
  s.wrap = Bool(c, "wrapClouds");
  s.noiseResolution = Int(c, "noiseResolution");
  s.noisePeriod = Float(c, "noisePeriod");
  s.opticalDensity = Float(c, "opticalDensity");
  s.alphaSharpness = Float(c, "alphaSharpness");
  s.selfShadowScale = Float(c, "selfShadowScale");
  s.mieAsymmetry = Float(c, "mieAsymmetry");
  s.minimumLightElevationDegrees = Float(c, "minimumLightElevationDegrees");
  s.helperElevationSteps = Int(c, "helperGridElevationSteps");
  s.helperAzimuthSteps = Int(c, "helperGridAzimuthSteps");
  s.curvedEarth = Float(c, "helperCurvedEarth");
  s.effectiveEarthRadius = Float(c, "helperEffectiveEarthRadius");
  s.adjustCurvature = Bool(c, "helperAdjustCurvature");
  s.nearCloudFade = Float(c, "helperNearCloudFade");
  s.churn = Float(c, "helperChurn");
  s.helperLayers = Int(c, "helperNumLayers");
  s.helperMaxDistance = Float(c, "helperMaxDistance");
  kit_.ApplyCloudSettings(s);
  SkyKitCloudRenderer& r = *cloudRenderer_;
  // Churn and the greatest distance go to the renderer as well as to the kit. A change to either
  // has to reach both, or they would work with different values.
  r.churn = s.churn;
  r.maxCloudDistance = s.helperMaxDistance;
  // The geometry is set up after ApplyCloudSettings, with the layer count and distance that were
  // just applied.
  kit_.InitCloudGeometry(s.helperLayers, s.helperMaxDistance);
  r.windSpeedCoef = Float(c, "windSpeedCoef");
  r.directLightCoef = Float(c, "directLightCoef");
  r.indirectLightCoef = Float(c, "indirectLightCoef");
  // The key is in kilometres and the renderer's value a thousand times that: 20 in the class gives
  // 20000.
  r.fadeMaxDistance = Float(c, "fadeMaxDistanceKm") * 1000;
  r.fogStart = Float(c, "fogStart");
  r.fogEnd = Float(c, "fogEnd");
}

void SkyWeather::LoadWeatherKeyframes(const ParamEntry& overcastClass) {
  const int count = overcastClass.GetEntryCount();
  // Makes one slot per member, all at their defaults, and drops the keyframes of an earlier load.
  // The max keeps a negative count from turning into a huge size in the cast.
  weatherKeyframes_.assign(static_cast<size_t>(std::max(count, 0)), WeatherKeyframe{});
  for (int k = 0; k < count; ++k) {
    const ParamEntryPtr member = overcastClass.GetEntryByIndex(k);
    WeatherKeyframe& keyframe = weatherKeyframes_[static_cast<size_t>(k)];
    if (!member || !member->IsClass()) {
      LstF("%s: not a keyframe class, its defaults are used", overcastClass.GetContext().CStr());
      // The slot stays in the list with overcast 0 and loaded false, so it is sorted in among the
      // others.
      continue;
    }
    keyframe.overcast = Float(*member, "overcast");
    // This has to be settled before the sort: a NaN compares false with everything and would break
    // the ordering std::stable_sort relies on. Infinities are turned to 0 as well.
    if (!std::isfinite(keyframe.overcast)) {
      LstF("%s: the overcast is not a number, 0 is used", member->GetContext().CStr());
      keyframe.overcast = 0;
    }
    keyframe.loaded = ReadKeyframe(*member, keyframe.sky, keyframe.cloud);
  }
  // The class may list its keyframes in any order: overcasts 0.7, 0, 0.3 end up as 0, 0.3, 0.7.
  // Being stable, the sort keeps equal overcasts in the order of the class.
  std::stable_sort(weatherKeyframes_.begin(), weatherKeyframes_.end(),
                   [](const WeatherKeyframe& a, const WeatherKeyframe& b) { return a.overcast < b.overcast; });
}

void SkyWeather::LoadConfig(const ParamEntry& c) {
  // Init must have made both renderers, since the loaders below write to them; before that the
  // call changes nothing.
  if (!skyRenderer_ || !cloudRenderer_) return;
  const int32_t perDay = Int(c, "numKeyframesPerDay");
  // A count of 0 or less becomes 1 and 5000 becomes 1024, each reported below.
  keyframesPerDay_ = std::clamp(perDay, 1, kMaxKeyframesPerDay);
  if (keyframesPerDay_ != perDay) {
    LstF("%s: %d keyframes a day are outside 1 .. %d, %d are used", c.GetContext("numKeyframesPerDay").CStr(),
         static_cast<int>(perDay), kMaxKeyframesPerDay, keyframesPerDay_);
  }
  LoadSkySettings(c);
  LoadCloudSettings(c);
  const ParamEntryPtr defaultClass = c.GetEntry("DefaultKeyframe");
  // An entry that is not a class leaves the default keyframes as they were; the same goes for the
  // weather keyframes and "Overcast" below.
  if (defaultClass->IsClass()) ReadKeyframe(*defaultClass, defaultSky_, defaultCloud_);
  const ParamEntryPtr overcast = c.GetEntry("Overcast");
  if (overcast->IsClass()) LoadWeatherKeyframes(*overcast);
  ApplyUniformKeyframes(0);
  // Back to the members' initial values, so no overcast or schedule time of the previous world is
  // remembered. It comes after ApplyUniformKeyframes so that these values are the ones that stand.
  lastScheduleTime_ = lastOvercast_ = lastWantedOvercast_ = -1;
}

}  // namespace zrn
