/*
 * Emits smoke, dust and muzzle fire puffs for owners that step the records themselves, and drives
 * the flash light that goes with the fire. Parameters come from constructor presets, a
 * configuration class or an archive, and CreateCloudlet copies them into a new puff without adding
 * it to a world. WeaponCloudsSource::Simulate is the emitting loop: it counts the running time and
 * the emission clock down, creates puffs, overrides some of their values and hands them to the
 * entity world. The light has its own clock and its own Simulate, which the inherited smoke step
 * does not call.
 */
#include "effects/smoke/cloudlet_source.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "config/readers/color_readers.h"
#include "config/readers/config_path.h"
#include "core/random/random_generator.h"
#include "core/strings/c_string.h"
#include "effects/effects_world.h"
#include "effects/smoke/sprite_shape.h"
#include "entities/entity_world.h"
#include "entities/lights/scene_lights.h"

namespace cloudlet_source {
namespace {

// For a growing time of 0 the inverse is never used, because Cloudlet::Simulate then sets the
// growth to 1 at once.
float InverseOrZero(float seconds) { return seconds > 0.0f ? 1.0f / seconds : 0.0f; }

float ReadFloat(const ParamEntryPtr& cls, const char* name) { return cls->GetEntry(name)->GetFloat(); }

// A colour channel as the nearest of 256 steps (ties to even).
float ToByteStep(float channel) {
  // A channel of 0.51 becomes 130.05, then 130, and comes back as about 0.5098; values outside 0
  // to 1 end at the nearer bound.
  const float steps = std::nearbyint(channel * 255.0f);
  return std::clamp(steps, 0.0f, 255.0f) / 255.0f;
}

struct FloatEntry {
  const char* name;
  float* value;
};

// The pointers lead to the caller's own fields, so a load writes straight into them. The first
// error ends the loop, and fields handled before it keep what was read.
LSError SerializeFloats(ParamArchive& archive, std::initializer_list<FloatEntry> entries) {
  for (const FloatEntry& entry : entries) {
    if (const LSError error = archive.SerializeFloat(entry.name, *entry.value, 1); error != LSOK) return error;
  }
  return LSOK;
}

// A float whose default 0 is not written and is what a load without it
// reads.
LSError SerializeFloatOrZero(ParamArchive& archive, const char* name, float& value) {
  if (archive.IsSaving() && value == 0.0f) return LSOK;
  if (archive.IsLoading() && !archive.Exists(name)) {
    value = 0.0f;
    return LSOK;
  }
  return archive.SerializeFloat(name, value, 1);
}

// The path a type's class is saved by: its context with the global
// configuration's name as "cfg"; empty for the type with no configuration.
RString ConfigPathOf(const ParamEntry* entry) {
  if (entry == nullptr) return RString();
  std::string path = entry->GetContext().CStr();
  while (!path.empty() && path.back() == '/') path.pop_back();
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  const char* const root = GlobalConfig().GetName().CStr();
  // Only a first component equal to the root's name is swapped: with a root named "root",
  // "root/CfgCloudlets/A/" has lost its last slash above and becomes "cfg/CfgCloudlets/A".
  if (root != nullptr && first == root) path = "cfg" + (slash == std::string::npos ? std::string() : path.substr(slash));
  return RString(path.c_str());
}

// The class a saved path names; null when it names none. The path lookup
// stops at the last class it finds, so a class gone from the
// configuration would otherwise give its parent.
ParamEntryPtr ConfigClassAt(const RString& path) {
  if (path.IsEmpty()) return ParamEntryPtr();
  ParamEntryPtr found = FindConfigEntryByPath(path.CStr());
  // Turning the found class back into a path exposes a parent: a saved "cfg/A/B" with B gone finds
  // "cfg/A", whose path differs, so the result is null. Letter case does not matter.
  if (found.IsNull() || StrICmp(ConfigPathOf(found.GetPointer()).CStr(), path.CStr()) != 0) return ParamEntryPtr();
  return found;
}

// The model name a shape is saved by; empty for none.
RString ShapeNameOf(const LODShape* shape) { return shape != nullptr ? shape->name : RString(); }

constexpr Color kMuzzleLightColor{10.0f, 8.5f, 4.0f, 1.0f};
constexpr Color kMuzzleLightAmbient{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kDimLightRadius = 10.0f;

}  // namespace
}  // namespace cloudlet_source

float CloudletGeneralization(const Vector3& position) {
  const EffectsWorld& world = TheEffectsWorld();
  const float complexity = world.SceneComplexityFactor();
  const float distance = (position - world.CameraPosition()).Size();
  // Distance 400, projection factor 1 and complexity 2 give 2. A complexity of 0 or below gives
  // the largest float, which the emitting loop clamps to its upper limit.
  return complexity > 0.0f ? distance * world.CameraProjectionFactor() * 0.01f / complexity : FLT_MAX;
}

// Each early return hands back an empty reference. A weapon source built with it still runs its
// clocks but makes no puffs, because CreateCloudlet gives none without a shape.
Ref<LODShape> CoreCloudletShape(const char* name) {
  Ref<LODShape> shape;
  const ParamEntryPtr core = GlobalConfig().FindEntry("CfgCoreData");
  if (core.IsNull() || !core->IsClass()) return shape;
  const ParamEntryPtr entry = core->FindEntry(name);
  if (entry.IsNull() || !entry->IsTextValue()) return shape;
  const RString model = entry->GetValueText();
  if (model.IsEmpty()) return shape;
  LoadSpriteShape(NormalizeModelName(model.CStr()).CStr(), 0, shape, true, true);
  return shape;
}

CloudletSource::CloudletSource(Ref<LODShape> shape, float interval)
    : interval(interval), cloudletShape(std::move(shape)), config(TheCloudletTypeBank().New(ParamEntryPtr())) {}

// Fields with no key here, such as nextTime and cloudletSpeed, keep the values they had, so
// loading again does not restart the emission clock.
void CloudletSource::Load(const ParamEntryPtr& cls) {
  using cloudlet_source::ReadFloat;
  interval = ReadFloat(cls, "interval");
  cloudletDuration = ReadFloat(cls, "cloudletDuration");
  cloudletAnimPeriod = ReadFloat(cls, "cloudletAnimPeriod");
  cloudletSize = ReadFloat(cls, "cloudletSize");
  cloudletAlpha = ReadFloat(cls, "cloudletAlpha");
  cloudletGrowUp = ReadFloat(cls, "cloudletGrowUp");
  cloudletFadeIn = ReadFloat(cls, "cloudletFadeIn");
  cloudletFadeOut = ReadFloat(cls, "cloudletFadeOut");
  cloudletAccY = ReadFloat(cls, "cloudletAccY");
  cloudletMinYSpeed = ReadFloat(cls, "cloudletMinYSpeed");
  cloudletMaxYSpeed = ReadFloat(cls, "cloudletMaxYSpeed");
  ColorFromConfig(*cls->GetEntry("cloudletColor"), cloudletColor);
  // The configuration keys are "initT" and "deltaT", while Serialize stores the same two fields as
  // "cloudletInitT" and "cloudletDeltaT".
  cloudletInitT = ReadFloat(cls, "initT");
  cloudletDeltaT = ReadFloat(cls, "deltaT");
  config = TheCloudletTypeBank().New(cls);
  const RString shapeName = cls->GetEntry("cloudletShape")->GetValueText();
  if (shapeName.IsEmpty()) {
    cloudletShape = nullptr;
  } else {
    LoadSpriteShape(ResolveCloudletShapeName(shapeName.CStr()).CStr(), 0, cloudletShape, true, true);
  }
}

Ref<Cloudlet> CloudletSource::CreateCloudlet(const Vector3& position, const Vector3& velocity, float sizeCoef) const {
  if (cloudletShape == nullptr) return Ref<Cloudlet>();
  Ref<Cloudlet> cloudlet(new Cloudlet(cloudletShape.Get(), cloudletAnimPeriod, cloudletDuration));
  cloudlet->SetFade(cloudletFadeIn, cloudletFadeOut);
  cloudlet->size = sizeCoef * cloudletSize;
  // Both start equal, so the growth formula in Cloudlet::Simulate begins at 0 and agrees with the
  // frame scale of 0 set below.
  cloudlet->growUp = cloudlet->growUpTime = cloudletGrowUp;
  cloudlet->invGrowUp = cloudlet_source::InverseOrZero(cloudletGrowUp);
  cloudlet->SetAlpha(cloudletAlpha);
  cloudlet->SetSpeed(velocity + cloudletSpeed);
  cloudlet->accY = cloudletAccY;
  cloudlet->maxYSpeed = cloudletMaxYSpeed;
  cloudlet->minYSpeed = cloudletMinYSpeed;
  // Has to precede SetColorTable, which uses these factors at once. The last factor makes the
  // alpha of the resulting colour 0 whatever the table holds; cloudletAlpha is passed separately
  // through SetAlpha.
  cloudlet->colorCoef = {cloudlet_source::ToByteStep(cloudletColor.r), cloudlet_source::ToByteStep(cloudletColor.g),
                         cloudlet_source::ToByteStep(cloudletColor.b), 0.0f};
  const Ref<CloudletTTable> table = config != nullptr ? config->Table() : Ref<CloudletTTable>();
  // Puffs run through the table at 0.7 to 1.3 times cloudletDeltaT, so those emitted together
  // drift apart in colour; a value of 2 gives 1.4 to 2.6.
  cloudlet->SetColorTable(cloudletInitT, (0.7f + 0.6f * RandomFloat()) * cloudletDeltaT, table);
  cloudlet->SetFramePosition(position);
  cloudlet->SetFrameScale(0.0f);
  return cloudlet;
}

LSError CloudletSource::Serialize(ParamArchive& archive) {
  using cloudlet_source::SerializeFloats;
  if (const LSError error = SerializeFloats(archive, {{"interval", &interval}, {"nextTime", &nextTime}});
      error != LSOK) {
    return error;
  }
  RString shapeName = cloudlet_source::ShapeNameOf(cloudletShape.Get());
  if (const LSError error = archive.SerializeString("cloudletShape", shapeName, 1); error != LSOK) return error;
  // The shape is resolved in pass 1 only, and cleared first so that an empty saved name removes
  // the shape the record had before.
  if (archive.IsLoading() && archive.GetPass() == 1) {
    cloudletShape = nullptr;
    if (!shapeName.IsEmpty()) LoadSpriteShape(shapeName.CStr(), 2, cloudletShape, true, true);
  }
  RString configPath = cloudlet_source::ConfigPathOf(config != nullptr ? config->Entry() : nullptr);
  if (archive.IsSaving() && !configPath.IsEmpty()) {
    if (const LSError error = archive.SerializeString("config", configPath, 1); error != LSOK) return error;
  } else if (archive.IsLoading()) {
    // Drops the path of the type held before the load. Otherwise an archive with no "config" entry
    // would bring that type back instead of the one with no configuration.
    configPath = RString();
    if (archive.Exists("config")) {
      if (const LSError error = archive.SerializeString("config", configPath, 1); error != LSOK) return error;
    }
    if (archive.GetPass() == 1) {
      // A class that no longer exists gives the type with no configuration.
      config = TheCloudletTypeBank().New(cloudlet_source::ConfigClassAt(configPath));
    }
  }
  if (const LSError error = SerializeFloats(archive, {{"cloudletDuration", &cloudletDuration},
                                                      {"cloudletAnimPeriod", &cloudletAnimPeriod},
                                                      {"cloudletSize", &cloudletSize},
                                                      {"cloudletAlpha", &cloudletAlpha},
                                                      {"cloudletGrowUp", &cloudletGrowUp},
                                                      {"cloudletFadeIn", &cloudletFadeIn},
                                                      {"cloudletFadeOut", &cloudletFadeOut},
                                                      {"cloudletAccY", &cloudletAccY},
                                                      {"cloudletMinYSpeed", &cloudletMinYSpeed},
                                                      {"cloudletMaxYSpeed", &cloudletMaxYSpeed}});
      error != LSOK) {
    return error;
  }
  if (const LSError error = archive.SerializeColor("cloudletColor", cloudletColor, 1); error != LSOK) return error;
  if (const LSError error = archive.SerializeVector3("cloudletSpeed", cloudletSpeed, 1); error != LSOK) return error;
  if (const LSError error = cloudlet_source::SerializeFloatOrZero(archive, "cloudletInitT", cloudletInitT);
      error != LSOK) {
    return error;
  }
  return cloudlet_source::SerializeFloatOrZero(archive, "cloudletDeltaT", cloudletDeltaT);
}

// These presets replace the base class's member defaults, and the weapon constructors overwrite
// some of them again, since a derived constructor's body runs last.
DustSource::DustSource(Ref<LODShape> shape, float interval) : CloudletSource(std::move(shape), interval) {
  cloudletDuration = 0.5f;
  cloudletAnimPeriod = 1.0f;
  cloudletAlpha = 0.6f;
  cloudletGrowUp = 0.2f;
  cloudletFadeIn = 0.2f;
  cloudletFadeOut = 1.0f;
  cloudletAccY = -2.0f;
  cloudletMinYSpeed = -3.0f;
  cloudletMaxYSpeed = 3.0f;
  cloudletColor = {0.51f, 0.46f, 0.33f, 1.0f};
}

void DustSource::Load(const ParamEntryPtr& cls) {
  CloudletSource::Load(cls);
  size = cloudlet_source::ReadFloat(cls, "size");
  sourceSize = cloudlet_source::ReadFloat(cls, "sourceSize");
}

LSError DustSource::Serialize(ParamArchive& archive) {
  if (const LSError error = CloudletSource::Serialize(archive); error != LSOK) return error;
  return cloudlet_source::SerializeFloats(archive, {{"size", &size},
                                                    {"sourceSize", &sourceSize},
                                                    {"maxGeneralize", &maxGeneralize},
                                                    {"windCoef", &windCoef}});
}

WeaponCloudsSource::WeaponCloudsSource(float interval) : WeaponCloudsSource(CoreCloudletShape("cloudletBasic"), interval) {}

WeaponCloudsSource::WeaponCloudsSource(Ref<LODShape> shape, float interval) : DustSource(std::move(shape), interval) {
  cloudletDuration = 0.3f;
  cloudletGrowUp = 0.1f;
  cloudletFadeIn = 0.01f;
  cloudletFadeOut = 0.3f;
  cloudletAccY = 0.4f;
  cloudletMinYSpeed = 0.2f;
  cloudletMaxYSpeed = 0.8f;
  size = 0.2f;
  sourceSize = 0.2f;
}

void WeaponCloudsSource::Simulate(const Vector3& position, const Vector3& velocity, float intensity, float deltaT) {
  // A remaining time of exactly 0 still runs this step. The countdown comes before the intensity
  // test, so a source too faint to emit still runs out, while its emission clock stands still.
  if (timeToLive < 0.0f) return;
  timeToLive -= deltaT;
  if (intensity < 0.01f) return;
  nextTime -= deltaT;
  if (nextTime > 0.0f) return;
  // A saved game is outside input: an interval of 0 or below would never
  // end the loop.
  if (!(interval > 0.0f)) {
    nextTime = 0.0f;
    return;
  }
  while (nextTime <= 0.0f) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With g at least 1, each round adds at least one interval.
    const float g = std::clamp(CloudletGeneralization(position), 1.0f, std::max(maxGeneralize, 1.0f));
    // A long step is paid off in several puffs: from 0 with interval 0.1, g 1 and a step of 0.25,
    // nextTime goes -0.25, -0.15, -0.05, 0.05 and three puffs are made. At g 3 one puff costs nine
    // intervals.
    nextTime += g * interval * g;
    // The results are dropped, but the draws move the generator on; removing them would change the
    // numbers that the offsets and sizes below receive.
    for (int i = 0; i < 3; ++i) RandomFloat();
    const float oz = (2.0f * RandomFloat() - 1.0f) * sourceSize;
    const float oy = (2.0f * RandomFloat() - 1.0f) * sourceSize;
    const float ox = (2.0f * RandomFloat() - 1.0f) * sourceSize;
    const float s = std::max(size, 3.0f * size * intensity);
    // Overwrites the preset or loaded cloudletSize, so a save stores the latest draw.
    // CreateCloudlet copies it into the puff, whose size is then set again below.
    cloudletSize = (RandomFloat() + 2.0f) * s;
    const Ref<Cloudlet> cloudlet = CreateCloudlet(position + Vector3{ox, oy, oz}, velocity, g);
    // Skipping the puff cannot stall the loop, because nextTime has already been advanced.
    if (cloudlet == nullptr) continue;
    // The puff's final full size is 0.5 to 1.5 times size times g: 0.2 to 0.6 for size 0.2 and g
    // 2.
    cloudlet->size = (RandomFloat() + 0.5f) * size * g;
    // An offset below the point loses its downward part, so the burst goes sideways or up.
    Vector3 outward{ox, std::max(oy, 0.0f), oz};
    const float squared = outward.SquaredSize();
    const float length = squared > FLT_MIN ? std::sqrt(squared) : 0.0f;
    // Farther offsets fly faster: a length of 0.2 gives 0.8, and the cap of 25 is reached at 6.25.
    const float burst = std::min(4.0f * length, 25.0f);
    // Replaces the speed set by CreateCloudlet, so cloudletSpeed has no part here. The vertical
    // part is held between minYSpeed and maxYSpeed from the first Cloudlet::Simulate on.
    cloudlet->SetSpeed(length > 0.0f ? velocity + outward * (burst / length) : velocity);
    cloudlet->frictionX = cloudlet->frictionZ = 1.5f;
    cloudlet->minYSpeed = cloudletMinYSpeed;
    cloudlet->maxYSpeed = cloudletMaxYSpeed;
    cloudlet->accY = intensity * cloudletAccY * 1.5f;
    CurrentEntityWorld().AddNetworkEntity(*cloudlet, EntityWorldList::Cloudlets);
  }
}

LSError WeaponCloudsSource::Serialize(ParamArchive& archive) {
  if (const LSError error = DustSource::Serialize(archive); error != LSOK) return error;
  return archive.SerializeFloat("timeToLive", timeToLive, 1);
}

// Smoke presets not set again here still hold, among them the fade-in of 0.01 and the vertical
// acceleration of 0.4.
WeaponFireSource::WeaponFireSource(float interval) : WeaponCloudsSource(CoreCloudletShape("cloudletFire"), interval) {
  cloudletDuration = 0.2f;
  cloudletGrowUp = 0.2f;
  cloudletFadeOut = 0.5f;
  size = 0.5f;
  sourceSize = 0.5f;
}

// The inherited IsActive covers the fire time only, while the light runs three times as long. The
// owner has to step lightSource itself and ask its own IsActive.
void WeaponFireSource::Start(float time, float intensity, bool flicker) {
  lightSource.Start(time, intensity, flicker, false);
  WeaponCloudsSource::Start(time);
}

LSError WeaponFireSource::Serialize(ParamArchive& archive) {
  if (const LSError error = WeaponCloudsSource::Serialize(archive); error != LSOK) return error;
  return archive.SerializeObject("light", lightSource, 1);
}

void WeaponLightSource::Start(float time, float intensity, bool withFlicker, bool withDim) {
  lightIntensity = intensity;
  flicker = withFlicker;
  dim = withDim;
  timeToLight = 3.0f * time;
  // Lets Simulate turn the remaining time into a share that falls from 1 to 0; the division needs
  // a time above 0.
  invTotalTimeToLight = 1.0f / (3.0f * time);
}

void WeaponLightSource::Simulate(const Vector3& position, float deltaT) {
  // The light is released by the call after the one that took the time below 0, so stepping must
  // go on until IsActive is false.
  if (timeToLight < 0.0f) {
    light = nullptr;
    return;
  }
  timeToLight -= deltaT;
  if (light == nullptr) {
    light = new LightPoint(cloudlet_source::kMuzzleLightColor, cloudlet_source::kMuzzleLightAmbient);
    TheSceneLights().AddLight(*light);
    TheSceneLights().AddLightSecondary(*light);
  }
  float brightness = 0.0f;
  if (flicker) {
    brightness = lightIntensity * GlobalRandomGenerator().RandomCentered(0.8f, 0.2f);
  } else {
    // A triangle over the remaining share: 0 at share 1, full at 0.5, 0 again at 0. With time 0.1
    // the flash lasts 0.3 s; at intensity 2 it peaks at 4 with 0.15 s left and is 2 at 0.225 s.
    brightness = 2.0f * (0.5f - std::fabs(invTotalTimeToLight * timeToLight - 0.5f)) * lightIntensity * lightIntensity;
  }
  // The step that takes the time below 0 makes the triangle negative; the negated test turns that,
  // and a NaN too, into 0.
  if (!(brightness > 0.0f)) brightness = 0.0f;
  light->Frame().SetPosition(position);
  if (dim) {
    light->SetBrightness(brightness * 0.5f);
    light->SetRadius(cloudlet_source::kDimLightRadius);
  } else {
    light->SetBrightness(brightness);
  }
}

LSError WeaponLightSource::Serialize(ParamArchive& archive) {
  // After a load, Simulate makes a new light on its next step if time is left. A newly built
  // record has both flags false, so a flash saved while flickering continues on the triangle.
  return cloudlet_source::SerializeFloats(archive, {{"timeToLight", &timeToLight},
                                                    {"invTotalTimeToLight", &invTotalTimeToLight},
                                                    {"lightIntensity", &lightIntensity}});
}
