/*
 * Gives voice to the named points of map objects round the listener. Load maps point names to
 * sound sets; Simulate scans again once the listener has moved far enough along the ground, and
 * Scan keeps the nearest sources and starts the new ones. Start measures what stays fixed for a
 * source, its cover and height, and opens its waves, while Commit refreshes the changing values
 * every few seconds. The landscape is reached only through SpatialSoundWorld, so the choice of
 * sources does not depend on how emitters are found.
 */
#include "sound/world/env_spatial_sound_manager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/math/vector3.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "objects/collision_buffer.h"
#include "objects/object.h"
#include "objects/sound_scene.h"
#include "sound/definitions/abstract_sound_system.h"
#include "sound/world/env_sound_manager.h"

namespace env_spatial_sounds {
namespace {

constexpr int32_t kEnvironmentCategory = 64;
constexpr float kRescanStep = 1.0f;
constexpr float kCommitSeconds = 5.0f;
constexpr float kCoverHeight = 30.0f;
constexpr float kCoverRadius = 0.15f;
// The width of cover, in metres, from which CalculateOcclusion gives 0.
constexpr float kFullCover = 20.0f;
constexpr char kPointPrefix[] = "sound";

// The prefix is compared with its case: "Sound..." is no emitter.
bool IsEmitterPoint(const char* name) {
  return std::strncmp(name, kPointPrefix, sizeof kPointPrefix - 1) == 0;
}

// Squared to match distance2, which holds squared distances throughout.
float Radius2() {
  return EnvSpatialSoundManager::kRadius * EnvSpatialSoundManager::kRadius;
}

std::string Lower(const char* text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

float HorizontalDistance2(const Vector3& a, const Vector3& b) {
  const float x = a.x - b.x;
  const float z = a.z - b.z;
  return x * x + z * z;
}

Vector3 ListenerPosition() {
  const AbstractSoundSystem* const system = GetSoundSystem();
  return system != nullptr ? system->GetListenerPosition() : Vector3(0.0f, 0.0f, 0.0f);
}

// The largest component hit: half its x-z diagonal, not above its radius.
float CoverOf(const CollisionResult& hit) {
  LODShape* const shape = hit.object != nullptr ? hit.object->GetShape() : nullptr;
  if (shape == nullptr || hit.component < 0) return 0.0f;
  const ConvexComponents* const components = shape->GetConvexComponents(hit.level);
  if (components == nullptr || hit.component >= components->Size()) return 0.0f;
  const ConvexComponent& component = *(*components)[hit.component];
  // A component 6 m by 8 m has a diagonal of 10 and so a cover of 5, unless its radius is smaller.
  // Only the ground plan counts, not the height.
  const float x = component.max.x - component.min.x;
  const float z = component.max.z - component.min.z;
  return std::min(0.5f * std::sqrt(x * x + z * z), component.radius);
}

class LandscapeWorld final : public SpatialSoundWorld {
 public:
  void FindEmitters(const Vector3& around, float radius, std::vector<Emitter>& out) override {
    Landscape* const landscape = ServerLandscape();
    if (landscape == nullptr) return;
    landscape->ForEachObjectNear(around, radius,
                                 [&](Object& object) { AddPoints(object, around, radius, out); });
  }
  float CoverAbove(const Object* object, const Vector3& position) override {
    const Landscape* const landscape = ServerLandscape();
    if (landscape == nullptr) return 0.0f;
    CollisionBuffer hits;
    // The emitting object is handed to the filter so that its own geometry is not taken for cover.
    const Landscape::FilterIgnoreTwo filter(object, nullptr);
    // A thin line, 0.15 m in radius, is cast 30 m straight up from the point; the widest component
    // on it decides, not the nearest.
    landscape->ObjectCollisionLine(0.0f, hits, filter, position,
                                   position + Vector3(0.0f, kCoverHeight, 0.0f), kCoverRadius,
                                   IntersectionLevel::Geom, IntersectionLevel::View, 0);
    float widest = 0.0f;
    for (int32_t i = 0; i < hits.Size(); ++i) widest = std::max(widest, CoverOf(hits[i]));
    return widest;
  }
  float SurfaceY(float x, float z) override {
    const Landscape* const landscape = ServerLandscape();
    return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
  }

 private:
  static void AddPoints(Object& object, const Vector3& around, float radius,
                        std::vector<Emitter>& out) {
    LODShape* const shape = object.GetShape();
    if (shape == nullptr || shape->memoryLevel < 0) return;
    const Matrix4 frame = object.GetTransform();
    const float sphere = shape->boundingSphere;
    if ((frame.position - around).SquaredSize() - sphere * sphere > radius * radius) return;
    ShapeRef* const reference = shape->LevelRef(shape->memoryLevel);
    if (reference == nullptr) return;
    std::vector<RString> names;
    {
      const ShapeRefLock lock(reference);
      const Shape* const level = lock.GetShape();
      if (level == nullptr) return;
      for (const NamedSelection& selection : level->namedSelections) {
        // The names are copied while the level is locked, so that the points can be looked up
        // after the lock has been let go.
        if (IsEmitterPoint(selection.GetName().CStr()))
          names.emplace_back(selection.GetName().CStr());
      }
    }
    for (const RString& name : names) {
      Vector3 at;
      // The point is in the model's space; the object's transform brings it into the world.
      if (shape->FindNamedPoint(shape->memoryLevel, name.CStr(), nullptr, at))
        out.push_back(Emitter{&object, name, frame.TransformPoint(at)});
    }
  }
};

}  // namespace
}  // namespace env_spatial_sounds

SpatialSoundWorld& LandscapeSpatialSoundWorld() {
  // One object serves all managers: it keeps no state and asks for the landscape at each call, so
  // a change of landscape needs no notice here.
  static env_spatial_sounds::LandscapeWorld world;
  return world;
}

// ValuesOf fills its array in this same order, which differs from that of WorldEnvSounds. A name
// moved here must be moved there too.
const char* const EnvSpatialSoundManager::kVariableNames[kValueCount] = {
    "rain",  "night",  "wind",   "daytime", "distance",    "shooting",       "meadows",
    "trees", "houses", "forest", "sea",     "altitudeSea", "altitudeGround", "rainDrops"};

EnvSpatialSoundManager::EnvSpatialSoundManager(const ParamEntry* owner, SpatialSoundWorld& world)
    : world_(world) {
  if (owner != nullptr) Load(*owner);
}

EnvSpatialSoundManager::~EnvSpatialSoundManager() = default;

void EnvSpatialSoundManager::Load(const ParamEntry& owner) {
  const ParamEntryPtr classes =
      owner.IsClass() ? owner.FindEntry("CfgEnvSpatialSounds") : ParamEntryPtr();
  if (!classes || !classes->IsClass()) return;
  const int count = classes->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr entry = classes->GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    const ParamEntryPtr point = entry->FindEntry("memPoint");
    // A class without a point name, or below without any sound set, is passed over silently.
    if (!point || point->IsClass()) continue;
    SoundSetList sets;
    sets.LoadByKey(*entry, "soundSets");
    if (sets.Empty()) continue;
    // Names are stored in lower case and Start looks them up that way, so "soundBird" and
    // "soundbird" share their sets. The prefix test in Scan still sees the model's own spelling.
    const std::string name = env_spatial_sounds::Lower(point->GetValueString().CStr());
    const auto found = points_.find(name);
    // Looked up before the limit is tested, so classes for a point already known can add their
    // sets even when the table is full.
    if (found != points_.end()) {
      found->second.MergeUnique(sets);
      continue;
    }
    if (points_.size() >= kMaxPoints) {
      LstF("%s: more than %zu memory points; \"%s\" is left out", classes->GetContext().CStr(),
           kMaxPoints, name.c_str());
      continue;
    }
    points_.emplace(name, std::move(sets));
  }
}

// The name must already be in lower case. The pointer leads into the table itself and holds only
// while that entry stays.
const SoundSetList* EnvSpatialSoundManager::SetsOf(const std::string& point) const {
  const auto found = points_.find(point);
  return found != points_.end() ? &found->second : nullptr;
}

// A source is known by object and point name together, so one object may have several sources, but
// each point only one.
bool EnvSpatialSoundManager::HasSource(const Object* object, const RString& point) const {
  return std::any_of(sources_.begin(), sources_.end(), [&](const std::unique_ptr<Source>& source) {
    return source->object.Get() == object && source->point == point;
  });
}

void EnvSpatialSoundManager::AddSource(const SpatialSoundWorld::Emitter& emitter) {
  // Measured from scanPosition_, which Scan must have set to the listener before adding sources.
  const float distance2 = (emitter.position - scanPosition_).SquaredSize();
  if (!(distance2 < env_spatial_sounds::Radius2())) return;
  auto source = std::make_unique<Source>();
  source->object = ObjectLink(emitter.object);
  source->point = emitter.point;
  source->position = emitter.position;
  source->distance2 = distance2;
  sources_.push_back(std::move(source));
}

float EnvSpatialSoundManager::CalculateOcclusion(const Object* object,
                                                 const Vector3& position) const {
  // 1 means open sky and 0 full cover: a cover of 5 m gives 1 - 5/20 = 0.75, and 20 m or more
  // gives 0. A source whose object is gone counts as open.
  if (object == nullptr) return 1.0f;
  const float cover = world_.CoverAbove(object, position);
  return 1.0f - std::min(cover, env_spatial_sounds::kFullCover) / env_spatial_sounds::kFullCover;
}

void EnvSpatialSoundManager::ValuesOf(const Source& source, float (&values)[kValueCount]) const {
  float around[WorldEnvSounds::kValueCount];
  // The surroundings are sampled at the source, not at the listener; only the distance relates the
  // two.
  WorldEnvSounds::ValuesAt(source.position, around);
  const float fromListener = (source.position - env_spatial_sounds::ListenerPosition()).Size();
  const float spatial[kValueCount] = {
      around[0],     around[1],   around[6], around[12],
      fromListener,  around[13],  around[2], around[3],
      around[5],     around[9],   around[8], std::max(source.position.y, 0.0f),
      source.height, source.cover};
  std::copy(std::begin(spatial), std::end(spatial), std::begin(values));
}

void EnvSpatialSoundManager::Commit(Source& source) const {
  float values[kValueCount];
  ValuesOf(source, values);
  for (const Source::Playing& playing : source.sounds) {
    playing.object->UpdateValues(values, kValueCount);
    // The wave may be null, because Start keeps a sound whose wave could not be opened.
    if (!playing.wave.IsNull()) playing.wave->RefreshParameters();
  }
}

void EnvSpatialSoundManager::Start(Source& source) {
  // Set before anything can fail, so a source without sets, or whose sets were not selected, is
  // not tried again at every scan.
  source.started = true;
  const Object* const object = source.object.Get();
  source.cover = CalculateOcclusion(object, source.position);
  // Must precede ValuesOf, which reads both the cover and the height from the source. A point
  // below the surface gets 0.
  source.height =
      std::max(source.position.y - world_.SurfaceY(source.position.x, source.position.z), 0.0f);
  const SoundSetList* const sets = SetsOf(env_spatial_sounds::Lower(source.point.CStr()));
  if (sets == nullptr) return;
  float values[kValueCount];
  ValuesOf(source, values);
  SoundScene& scene = CurrentSoundScene();
  for (const Ref<Sound::SoundParams>& set : *sets) {
    const Ref<Sound::SoundObject> sound = new Sound::SoundObject(set.Get());
    // The values are given at selection, so a new sound need not wait for the next Commit to have
    // them.
    if (!sound->Select(kVariableNames, values, kValueCount)) continue;
    sound->SetSceneCategory(env_spatial_sounds::kEnvironmentCategory);
    sound->SetPosition(source.position);
    AbstractWave* const wave = scene.OpenObjectWave(sound.Get(), nullptr);
    if (wave != nullptr) wave->SetKind(Sound::WaveEnvironment);
    source.sounds.push_back(Source::Playing{sound, Ref<AbstractWave>(wave)});
  }
}

void EnvSpatialSoundManager::Scan(const Vector3& listener) {
  scanPosition_ = listener;
  std::vector<SpatialSoundWorld::Emitter> emitters;
  world_.FindEmitters(listener, kRadius, emitters);
  for (const SpatialSoundWorld::Emitter& emitter : emitters) {
    if (env_spatial_sounds::IsEmitterPoint(emitter.point.CStr()) &&
        !HasSource(emitter.object, emitter.point))
      AddSource(emitter);
  }
  // Sources kept from earlier scans still hold their old distances, so all are measured again
  // before any are dropped or sorted.
  for (const std::unique_ptr<Source>& source : sources_)
    source->distance2 = (source->position - listener).SquaredSize();
  std::erase_if(sources_, [](const std::unique_ptr<Source>& source) {
    return source->object.Get() == nullptr || source->distance2 > env_spatial_sounds::Radius2();
  });
  // The sort is stable and new sources are added at the end, so at equal distance one from an
  // earlier scan keeps its place ahead of a newcomer.
  std::stable_sort(sources_.begin(), sources_.end(),
                   [](const std::unique_ptr<Source>& a, const std::unique_ptr<Source>& b) {
                     return a->distance2 < b->distance2;
                   });
  // Cut to the nearest before starting, so that no wave is opened for a source that would be
  // dropped at once.
  if (sources_.size() > kMaxSources) sources_.resize(kMaxSources);
  for (const std::unique_ptr<Source>& source : sources_) {
    if (!source->started && source->object.Get() != nullptr) Start(*source);
  }
}

void EnvSpatialSoundManager::Simulate(const Vector3& listener) {
  // Height is left out: moving 0.6 m and 0.9 m along the two ground axes gives 0.36 + 0.81 = 1.17,
  // above 1, and scans, while rising straight up does not.
  if (env_spatial_sounds::HorizontalDistance2(listener, scanPosition_) >
      env_spatial_sounds::kRescanStep * env_spatial_sounds::kRescanStep)
    Scan(listener);
  std::erase_if(sources_, [](const std::unique_ptr<Source>& source) {
    return source->distance2 > env_spatial_sounds::Radius2();
  });
  // Between commits the playing sounds keep their last values, the distance to the listener
  // included, for up to 5 s.
  if (GlobalGameTime < nextCommit_) return;
  for (const std::unique_ptr<Source>& source : sources_) Commit(*source);
  nextCommit_ = GlobalGameTime.AddSeconds(env_spatial_sounds::kCommitSeconds);
}
