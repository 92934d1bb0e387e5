#pragma once
// Foot marks and wheel tracks: short-lived entities that lie on the ground
// and fade out. A foot mark fades from its birth; a track is grown quad by
// quad between two memory points of a vehicle's model per wheel or track,
// finished steps are merged into one combined step per vehicle, which is
// handed to the World when it is full or old and then fades. Both are made
// only near the camera and with shadows on, so never on a dedicated server.

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/entity.h"
#include "static_objects/track_mesh.h"

class EntityType;
class LODShape;
class ParamEntry;

// What marks and tracks need of the scene, the landscape and the World.
class TrackScene {
 public:
  virtual ~TrackScene() = default;
  // The scene's "shadowQuality"; marks and tracks are off at 0 or below.
  virtual int ShadowQuality() const = 0;
  // False where there is no camera (the dedicated server).
  virtual bool CameraPosition(Vector3& position) const = 0;
  virtual int64_t NowMs() const = 0;
  virtual float TerrainHeight(float x, float z) const = 0;
  // The height of the road surface under a point, or the terrain's.
  virtual float RoadSurfaceHeight(const Vector3& point) const = 0;
  // The landscape's object grid, where growing and combined steps lie.
  virtual void InsertIntoGrid(Entity& entity) = 0;
  virtual void RemoveFromGrid(Entity& entity) = 0;
  // The World's vehicle lists, where marks and released steps fade.
  virtual void AddToWorld(Entity& entity) = 0;
  // The World's entity type of foot marks, the type bank's "#track" type of
  // track steps, and a model of the scene's core data ("footStepL",
  // "footStepR"); null where there is none.
  virtual EntityType* MarkType() const { return nullptr; }
  virtual EntityType* TrackType() const { return nullptr; }
  virtual LODShape* CoreModel(const char* name) const { return nullptr; }
  // Splits a finished step's level along the terrain it lies on, raised by
  // the drawing engine's decal offset; a scene that draws nothing leaves it.
  virtual void DrapeOnTerrain(const Matrix4& placed, TrackMesh& level) {}
};

// The scene the characters' and vehicles' marks and tracks are made in.
// The stand-in is a dedicated server's: it has no camera, so none are made.
TrackScene& TheTrackScene();
// Installs one (null: the stand-in) and returns the previous.
TrackScene* InstallTrackScene(TrackScene* scene);

// How near the camera characters leave foot marks and vehicles tracks.
inline constexpr float kFootMarkCameraDistance = 20;
inline constexpr float kTrackCameraDistance = 300;
// Whether a mark or track is made at the position: a camera within the
// distance and shadows on.
bool MarksNearCamera(const TrackScene& scene, const Vector3& position, float distance);

// The colour's alpha byte for an alpha: alpha x 255 - 0.5 to the nearest
// integer (ties to even), within 0 .. 255.
int MarkAlphaByte(float alpha);

// One foot print: it fades linearly and deletes itself.
class Mark final : public Entity {
 public:
  Mark(const TrackScene& scene, LODShape* shape, EntityType* type, float alpha, float fadeTime);
  void Simulate(float deltaT, int32_t listIndex) override;
  const Color& GetColor() const override { return color_; }
  float Alpha() const { return alpha_; }

 private:
  void ApplyColor();
  const TrackScene& scene_;
  float alpha_;
  float fadeRate_;
  Color color_;
};

// A foot mark of the scene's core model (none without the model) placed
// with the transform and handed to the World, where it fades out.
bool LeaveFootMark(TrackScene& scene, const char* model, const Matrix4& placed, float alpha, float fadeTime);

// One quad of a track: right and left at its start, then at its end, with
// the texture coordinate v along the track.
struct TrackQuad {
  Vector3 lastRight, lastLeft, right, left;
  float vStart = 0, vEnd = 0;
  // The face's vertex order (1, 0, 2, 3, or 0, 1, 3, 2 when that faced up).
  int order[4] = {1, 0, 2, 3};
};

// A strip of track geometry; its quads are in world space.
class TrackStep final : public Entity {
 public:
  TrackStep(const TrackScene& scene, EntityType* type, float alpha, std::string texture);
  void Simulate(float deltaT, int32_t listIndex) override;
  const Color& GetColor() const override { return color_; }

  // Reshapes the step's last quad (the first call makes it), in world
  // space; its level takes it in the step's model space.
  void Change(const Vector3& lastRight, const Vector3& lastLeft, float vStart, const Vector3& right,
              const Vector3& left, float vEnd);
  // Lays the step on the terrain: its level is draped and flagged as
  // finished; from now on it only fades or merges.
  void Finish(TrackScene& scene);
  bool Finished() const { return finished_; }
  // Appends another step's quads and moves to the centre of them all.
  void Merge(const TrackStep& other);
  // The largest distance of a vertex from the step's centre.
  float Radius() const;

  float Alpha() const { return alpha_; }
  int64_t StartTimeMs() const { return startMs_; }
  void SetStartTimeMs(int64_t ms) { startMs_ = ms; }
  const std::vector<TrackQuad>& Quads() const { return quads_; }
  const std::string& Texture() const { return texture_; }
  // The step's level as the drawing side takes it.
  const TrackMesh& Level() const { return level_; }
  TrackMesh& Level() { return level_; }

 private:
  void ApplyColor();
  void MoveToCentre();
  const TrackScene& scene_;
  int64_t startMs_ = 0;
  float alpha_;
  std::string texture_;
  std::vector<TrackQuad> quads_;
  TrackMesh level_;
  bool finished_ = false;
  Color color_;
};

// The builder of one track line (a wheel or a track of a tracked vehicle).
class TrackDraw {
 public:
  void Init(const Vector3& rightPoint, const Vector3& leftPoint, std::string texture, float alpha);
  bool Initialized() const { return initialized_; }
  const Vector3& RightPoint() const { return rightPoint_; }
  const Vector3& LeftPoint() const { return leftPoint_; }

  // Cars: the points at the wheel's height; the finished step or null.
  Ref<TrackStep> Update(TrackScene& scene, EntityType* type, const Matrix4& vehicle, float height, bool end);
  // Tracked vehicles and motorcycles: the points on the terrain.
  Ref<TrackStep> UpdateOnSurface(TrackScene& scene, EntityType* type, const Matrix4& vehicle, bool end);
  // While no track is left: the texture and the last points follow.
  void Follow(const TrackScene& scene, const Matrix4& vehicle);

  float TextureV() const { return textureV_; }
  bool Growing() const { return !current_.IsNull(); }

 private:
  Ref<TrackStep> UpdateAt(TrackScene& scene, EntityType* type, const Vector3& right, const Vector3& left, bool end);
  bool initialized_ = false;
  Vector3 rightPoint_, leftPoint_;
  std::string texture_;
  float alpha_ = 0;
  bool hasLast_ = false;
  Vector3 lastRight_, lastLeft_;
  float textureV_ = 0;
  Ref<TrackStep> current_;
};

// The merged steps of one vehicle.
struct TrackCombined {
  Ref<TrackStep> step;
};

// Merges a finished step into the combined one; true when that is full
// (20 m radius) or old (6 s).
bool MergeTrackStep(TrackScene& scene, TrackCombined& combined, const Ref<TrackStep>& step);
// Hands the combined step to the World, where it fades.
void ReleaseCombinedTrack(TrackScene& scene, TrackCombined& combined);

// Tracked vehicles and motorcycles: two lines.
class TrackPairSet {
 public:
  // The vehicle's "alphaTracks", "textureTrackWheel" and the memory points
  // "memoryPointTrack1L/R", "memoryPointTrack2L/R".
  void Init(LODShape& model, const ParamEntry& config);
  void Simulate(TrackScene& scene, EntityType* type, const Matrix4& vehicle, bool noContact);
  TrackDraw& Draw(int i) { return i == 0 ? draw1_ : draw2_; }
  const TrackDraw& Draw(int i) const { return i == 0 ? draw1_ : draw2_; }
  TrackCombined& Combined() { return combined_; }

 private:
  TrackCombined combined_;
  TrackDraw draw1_, draw2_;
};

// Cars: four wheels.
class WheelTrackSet {
 public:
  enum Wheel { kFrontLeft = 0, kFrontRight = 1, kBackLeft = 2, kBackRight = 3 };
  void Init(LODShape& model, const ParamEntry& config);
  // Heights in the order front right, back right, front left, back left.
  void Simulate(TrackScene& scene, EntityType* type, const Matrix4& vehicle, const float heights[4], bool noContact);
  TrackDraw& Draw(Wheel wheel) { return draws_[wheel]; }
  const TrackDraw& Draw(Wheel wheel) const { return draws_[wheel]; }
  TrackCombined& Combined() { return combined_; }

 private:
  TrackCombined combined_;
  TrackDraw draws_[4];
};
