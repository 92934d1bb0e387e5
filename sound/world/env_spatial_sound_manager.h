#pragma once
// Sounds that map objects emit from their models: the memory points whose
// names begin with "sound" on the objects within 30 m of the listener
// become sources (the nearest 20), each playing the sound sets
// "CfgEnvSpatialSounds" gives its point's name, fed the environment values
// at the source every 5 s.
//
// The objects are scanned again only once the listener has moved more than
// 1 m horizontally, so a frame costs one pass over at most 20 sources. A
// source's sounds start once; dropping it stops them.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "objects/object_link.h"
#include "sound/definitions/abstract_wave.h"
#include "sound/definitions/sound_object.h"
#include "sound/definitions/sound_params.h"

class Object;
class ParamEntry;

// What the manager asks of the world around the listener.
class SpatialSoundWorld {
 public:
  struct Emitter {
    Object* object = nullptr;
    // As the model names it.
    RString point;
    Vector3 position;
  };
  virtual ~SpatialSoundWorld() = default;
  // The memory points (names as the models have them) of the objects
  // whose bounding sphere comes within the radius of the position; at
  // least those whose names begin with "sound".
  virtual void FindEmitters(const Vector3& around, float radius, std::vector<Emitter>& out) = 0;
  // The widest cover met by a thin vertical line 30 m up from the position,
  // the object's own and the camera's object ignored: half the x-z diagonal
  // of the hit component's box, not above its radius; 0 in the open.
  virtual float CoverAbove(const Object* object, const Vector3& position) = 0;
  virtual float SurfaceY(float x, float z) = 0;
};

// The running Landscape's objects.
SpatialSoundWorld& LandscapeSpatialSoundWorld();

class EnvSpatialSoundManager {
 public:
  static constexpr int32_t kValueCount = 14;
  // "rain", "night", "wind", "daytime", "distance", "shooting", "meadows",
  // "trees", "houses", "forest", "sea", "altitudeSea", "altitudeGround",
  // "rainDrops".
  static const char* const kVariableNames[kValueCount];
  static constexpr size_t kMaxSources = 20;
  static constexpr size_t kMaxPoints = 1024;
  static constexpr float kRadius = 30.0f;

  struct Source {
    struct Playing {
      Ref<Sound::SoundObject> object;
      Ref<AbstractWave> wave;
    };
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    // Its sounds stop with it.
    ~Source() {
      for (const Playing& playing : sounds)
        if (!playing.wave.IsNull()) playing.wave->Unload();
    }

    ObjectLink object;
    RString point;
    Vector3 position;
    float distance2 = 0.0f;
    float height = 0.0f;
    float cover = 1.0f;
    bool started = false;
    std::vector<Playing> sounds;
  };

  // The configuration class holding "CfgEnvSpatialSounds"; null: none.
  EnvSpatialSoundManager(const ParamEntry* owner, SpatialSoundWorld& world);
  ~EnvSpatialSoundManager();
  EnvSpatialSoundManager(const EnvSpatialSoundManager&) = delete;
  EnvSpatialSoundManager& operator=(const EnvSpatialSoundManager&) = delete;

  void Simulate(const Vector3& listener);
  // 1 in the open, 0 under cover 40 m or more across.
  float CalculateOcclusion(const Object* object, const Vector3& position) const;
  // The sets of the point's name (lower case); null when it has none.
  const SoundSetList* SetsOf(const std::string& point) const;
  size_t PointCount() const { return points_.size(); }
  const std::vector<std::unique_ptr<Source>>& Sources() const { return sources_; }
  void Clear() { sources_.clear(); }

 private:
  void Load(const ParamEntry& owner);
  void Scan(const Vector3& listener);
  bool HasSource(const Object* object, const RString& point) const;
  void AddSource(const SpatialSoundWorld::Emitter& emitter);
  void Start(Source& source);
  void ValuesOf(const Source& source, float (&values)[kValueCount]) const;
  void Commit(Source& source) const;

  SpatialSoundWorld& world_;
  std::unordered_map<std::string, SoundSetList> points_;
  std::vector<std::unique_ptr<Source>> sources_;
  Vector3 scanPosition_{0.0f, 0.0f, 0.0f};
  Time nextCommit_{0};
};
