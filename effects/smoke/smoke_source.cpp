/*
 * Drives a column of smoke that emits cloudlets at random places and speeds around a point. Each
 * Simulate call first ages the column through fade-in, full and fade-out, which gives
 * inOutDensity, and then spends an emission timer that may release several puffs in one step.
 * Density acts twice, on the interval between puffs and on their alpha. Load takes the starting
 * values from a config class; SetDensity and SetSize replace some of them and so belong after it.
 */
#include "effects/smoke/smoke_source.h"

#include <algorithm>
#include <cfloat>

#include "config/param_archive.h"
#include "core/random/random_generator.h"
#include "effects/effects_world.h"
#include "effects/particles/particle.h"
#include "entities/entity_world.h"

namespace smoke_source {
namespace {

constexpr float kInterval = 0.3f;

float InverseOr(float seconds, float none) { return seconds > 0.0f ? 1.0f / seconds : none; }

float ReadFloat(const ParamEntryPtr& cls, const char* name) { return cls->GetEntry(name)->GetFloat(); }

}  // namespace
}  // namespace smoke_source

SmokeSource::SmokeSource(const ParamEntryPtr& cls) : CloudletSource(Ref<LODShape>(), smoke_source::kInterval) {
  Load(cls);
}

// Note the crossed names: the entry "cloudletSize" fills size, the puff's size, while "size" fills
// sourceSize, the spread. Both fades are rewound to their full length. The density is stored
// directly, without the interval change that SetDensity makes.
void SmokeSource::Load(const ParamEntryPtr& cls) {
  using smoke_source::ReadFloat;
  CloudletSource::Load(cls);
  density = ReadFloat(cls, "density");
  size = ReadFloat(cls, "cloudletSize");
  sourceSize = ReadFloat(cls, "size");
  timeToLive = ReadFloat(cls, "timeToLive");
  in = inTime = ReadFloat(cls, "in");
  invIn = smoke_source::InverseOr(in, 0.0f);
  out = outTime = ReadFloat(cls, "out");
  invOut = smoke_source::InverseOr(out, 0.0f);
  speed.y = ReadFloat(cls, "initYSpeed");
}

void SmokeSource::SetDensity(float value) {
  // Written as a negation so that NaN is refused along with 0 and below.
  if (!(value > 0.0f)) return;
  density = value;
  // Density 2 halves the interval to 0.15 s, and density 0.5 doubles it to 0.6 s.
  interval = smoke_source::kInterval / value;
}

void SmokeSource::SetSize(float value) {
  sourceSize = value;
  // Replaces the rise read from "initYSpeed". Size 4 gives a spread of 4, a rise of 9.5 and a puff
  // size capped at 1.5.
  speed.y = 2.0f * value + 1.5f;
  size = cloudletSize = std::min(value, 1.5f);
}

bool SmokeSource::Simulate(const Vector3& position, const Vector3&, float deltaT) {
  if (inTime > 0.0f) {
    inTime -= deltaT;
    inOutDensity = 1.0f - inTime * invIn;
  } else if (timeToLive > 0.0f) {
    inOutDensity = 1.0f;
    timeToLive -= deltaT;
  } else if (outTime > 0.0f) {
    outTime -= deltaT;
    inOutDensity = outTime * invOut;
  } else {
    // Reached only in a step that begins with all three countdowns spent, so the step that
    // finishes the fade-out still returns false.
    return true;
  }
  // The phases have already advanced here, but the emission timer has not. It stands still while
  // no camera is near, so no backlog of puffs is released when one arrives.
  if (!TheEffectsWorld().IsCameraNearPoint(position, FLT_MAX)) return false;
  nextTime -= deltaT;
  if (nextTime > 0.0f) return false;
  // A saved game is outside input: an interval of 0 or below would never
  // end the loop.
  if (!(interval > 0.0f)) {
    nextTime = 0.0f;
    return false;
  }
  // Catches up on a long step: with an interval of 0.3, g of 1 and nextTime at -0.4, two puffs are
  // made and the timer ends at 0.2.
  while (nextTime <= 0.0f) {
    const float g = std::clamp(CloudletGeneralization(position), 1.0f, 3.0f);
    // Grows with the square of g: at g = 2 and an interval of 0.3 the next puff is 1.2 s away. It
    // must come before the creation, since the continue below would otherwise repeat forever on a
    // null cloudlet.
    nextTime += g * interval * g;
    const Vector3 wind = ParticleWind() * 0.5f;
    // Centres the horizontal draws on zero: for a sourceSize of 3 the random part runs from -2 to
    // 2.
    const float half = 0.5f * sourceSize + 0.5f;
    Vector3 velocity;
    velocity.z = RandomFloat() * (sourceSize + 1.0f) - half + speed.z;
    velocity.y = RandomFloat() - 0.5f + speed.y;
    velocity.x = RandomFloat() * (sourceSize + 1.0f) - half + speed.x;
    const float oz = (2.0f * RandomFloat() - 1.0f) * sourceSize;
    const float oy = (2.0f * RandomFloat() - 1.0f) * sourceSize;
    const float ox = (2.0f * RandomFloat() - 1.0f) * sourceSize;
    // Size and alpha are not arguments of CreateCloudlet, so they are set on the source before the
    // call. The puff gets 4 to 6 times size, and at density 1 halfway through a fade the alpha is
    // 0.35.
    cloudletSize = (RandomFloat() + 2.0f) * size * 2.0f;
    cloudletAlpha = density * inOutDensity * 0.7f;
    const Ref<Cloudlet> cloudlet = CreateCloudlet(position + Vector3{ox, oy, oz}, velocity, g);
    if (cloudlet == nullptr) continue;
    cloudlet->SetSpeed(velocity + wind);
    CurrentEntityWorld().AddNetworkEntity(*cloudlet, EntityWorldList::Cloudlets);
  }
  return false;
}

LSError SmokeSource::Serialize(ParamArchive& archive) {
  if (const LSError error = CloudletSource::Serialize(archive); error != LSOK) return error;
  if (const LSError error = archive.SerializeVector3("speed", speed, 1); error != LSOK) return error;
  struct FloatEntry {
    const char* name;
    float* value;
  };
  for (const FloatEntry& entry : {FloatEntry{"density", &density}, FloatEntry{"size", &size}}) {
    if (const LSError error = archive.SerializeFloat(entry.name, *entry.value, 1); error != LSOK) return error;
  }
  // A save without this key or "inOutDensity" still loads, with no spread and full density.
  if (archive.IsLoading() && !archive.Exists("sourceSize")) {
    sourceSize = 0.0f;
  } else if (const LSError error = archive.SerializeFloat("sourceSize", sourceSize, 1); error != LSOK) {
    return error;
  }
  if (archive.IsLoading() && !archive.Exists("inOutDensity")) {
    inOutDensity = 1.0f;
  } else if (const LSError error = archive.SerializeFloat("inOutDensity", inOutDensity, 1); error != LSOK) {
    return error;
  }
  for (const FloatEntry& entry : {FloatEntry{"timeToLive", &timeToLive}, FloatEntry{"in", &in},
                                  FloatEntry{"inTime", &inTime}, FloatEntry{"out", &out},
                                  FloatEntry{"outTime", &outTime}}) {
    if (const LSError error = archive.SerializeFloat(entry.name, *entry.value, 1); error != LSOK) return error;
  }
  // The inverses are not stored, so the first loading pass derives them from the lengths just
  // read.
  if (archive.IsLoading() && archive.GetPass() == 1) {
    invIn = smoke_source::InverseOr(in, 1e9f);
    invOut = smoke_source::InverseOr(out, 1e9f);
  }
  return LSOK;
}
