#pragma once
// The embedded emitters of cloudlets (records their owners step, not
// entities): the cloudlet parameters with their configuration loader and
// archive, the dust and weapon kinds with their spread, the gun smoke that
// runs for a while after a shot, and the muzzle fire with its flash light.
// Emission falls with the camera's distance: the interval grows with g²
// and each cloudlet with g, the generalisation coefficient.

#include "config/param_entry_ptr.h"
#include "config/serialize_class.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "effects/smoke/cloudlet.h"
#include "effects/smoke/cloudlet_type.h"
#include "entities/lights/light_point.h"
#include "models/lod_shape.h"

// The distance of the point from the scene camera x the camera's
// projection factor x 0.01 / the scene's complexity factor.
float CloudletGeneralization(const Vector3& position);

// The scene's core effect shape of that "CfgCoreData" name (a sprite);
// none when the class has no such entry or the model is no sprite.
Ref<LODShape> CoreCloudletShape(const char* name);

class CloudletSource : public SerializeClass {
 public:
  CloudletSource(Ref<LODShape> shape, float interval);

  // Reads the parameters of the class; a missing key is reported by the
  // configuration reader and reads 0.
  void Load(const ParamEntryPtr& cls);
  // A new cloudlet at the point, or none without a shape; the caller adds
  // it to the World's cloudlets array or drops it.
  Ref<Cloudlet> CreateCloudlet(const Vector3& position, const Vector3& velocity, float sizeCoef) const;
  LSError Serialize(ParamArchive& archive) override;

  float interval;
  float nextTime = 0.0f;
  Ref<LODShape> cloudletShape;
  float cloudletDuration = 1.0f;
  float cloudletAnimPeriod = 3.0f;
  float cloudletSize = 1.0f;
  float cloudletAlpha = 1.0f;
  float cloudletGrowUp = 1.0f;
  float cloudletFadeIn = 0.5f;
  float cloudletFadeOut = 2.0f;
  float cloudletAccY = 0.0f;
  float cloudletMinYSpeed = -10.0f;
  float cloudletMaxYSpeed = 10.0f;
  float cloudletInitT = 0.0f;
  float cloudletDeltaT = 0.0f;
  Color cloudletColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vector3 cloudletSpeed;
  Ref<CloudletType> config;
};

class DustSource : public CloudletSource {
 public:
  DustSource(Ref<LODShape> shape, float interval);

  // The cloudlet parameters, then "size" and "sourceSize".
  void Load(const ParamEntryPtr& cls);
  LSError Serialize(ParamArchive& archive) override;

  float size = 0.5f;
  float sourceSize = 0.5f;
  float maxGeneralize = 3.0f;
  float windCoef = 0.5f;
};

// Gun smoke: idle until started, then emits for the given time.
class WeaponCloudsSource : public DustSource {
 public:
  // The scene's "cloudletBasic" shape.
  explicit WeaponCloudsSource(float interval);
  WeaponCloudsSource(Ref<LODShape> shape, float interval);

  void Start(float time) { timeToLive = time; }
  // Counts the time down and, at an intensity of 0.01 or more, emits
  // puffs that burst outward from the point into the World's cloudlets.
  void Simulate(const Vector3& position, const Vector3& velocity, float intensity, float deltaT);
  bool IsActive() const { return timeToLive >= 0.0f; }
  LSError Serialize(ParamArchive& archive) override;

  // Below 0: idle.
  float timeToLive = -1.0f;
};

// A muzzle flash's point light: it rises and falls once over three times
// the fire time.
class WeaponLightSource : public SerializeClass {
 public:
  void Start(float time, float intensity, bool flicker, bool dim);
  void Simulate(const Vector3& position, float deltaT);
  // False only once the time has run out and the light is released.
  bool IsActive() const { return timeToLight >= 0.0f || light != nullptr; }
  // The time and the intensity; the flags and the light are not kept.
  LSError Serialize(ParamArchive& archive) override;

  float timeToLight = -1.0f;
  float invTotalTimeToLight = -1.0f;
  float lightIntensity = 0.0f;
  bool flicker = false;
  bool dim = false;
  Ref<LightPoint> light;
};

// Muzzle fire: gun clouds of the scene's "cloudletFire" shape with the
// flash light.
class WeaponFireSource : public WeaponCloudsSource {
 public:
  explicit WeaponFireSource(float interval);

  void Start(float time, float intensity, bool flicker);
  LSError Serialize(ParamArchive& archive) override;

  WeaponLightSource lightSource;
};
