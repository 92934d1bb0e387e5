/*
 * Builds and fades the marks on the ground. Each vehicle update turns memory points into world
 * points, and a TrackDraw stretches one quad between them until it yields a finished TrackStep.
 * MergeTrackStep gathers these steps in the vehicle's combined step, and ReleaseCombinedTrack
 * moves that from the landscape grid to the World, where Simulate fades it. Foot marks skip the
 * gathering and go straight to the World. Marks and steps keep a reference to their TrackScene, so
 * an installed scene has to outlive them.
 */
#include "static_objects/marks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "models/lod_shape.h"

namespace {

constexpr float kPrecision = 0.5f;
// The program-wide step of tracks: 60 x 0.05 s, at least 0.1 s.
constexpr float kTrackPrecision = std::max(60 * 0.05f, 0.1f);
// Alpha a released step loses per second.
constexpr float kTrackFadeSpeed = 1.0f / 60;
constexpr float kTrackMinAlpha = 0.05f;
// A combined step is full at this radius or age.
constexpr float kCombinedRadius = 20;
constexpr int64_t kCombinedAgeMs = 6000;
// What a combined step's level makes room for when it is started.
constexpr size_t kCombinedVertices = 64;
constexpr size_t kCombinedFaceBytes = 320;
// The squared wheel movements that start, finish and restart a step.
constexpr float kStartSquared = 0.04f;
// These are squared metres: a step starts after 0.2 m of movement, or 0.1 m when the track is
// ending. Beyond 4 m it finishes whatever its start time, and beyond 25 m the movement counts as a
// jump.
constexpr float kEndStartSquared = 0.01f;
constexpr float kFinishSquared = 1;
constexpr float kLongStepSquared = 16;
constexpr float kJumpSquared = 625;
// A vehicle whose up vector's vertical component is below this has tipped.
constexpr float kTippedUp = 0.3f;

// The alpha goes through its byte, so the colour takes only 256 levels: alpha 1 becomes 254 / 255.
Color ColorOfAlpha(float alpha) { return Color(1, 1, 1, static_cast<float>(MarkAlphaByte(alpha)) / 255.0f); }

// The orientation is always the identity, which is why TrackStep can convert between world and
// model space by adding or subtracting the position alone.
void PlaceAt(Entity& entity, const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.position = position;
  entity.SetTransform(transform);
}

// The texture coordinate advance of a quad: the texture repeats every half
// metre.
float VAdvance(const Vector3& fromRight, const Vector3& fromLeft, const Vector3& right, const Vector3& left) {
  // The root mean square of both sides' movement, doubled: 1 m on both sides gives 2, while 1 m on
  // one side and none on the other gives about 1.41.
  return 2 * std::sqrt(((right - fromRight).SquaredSize() + (left - fromLeft).SquaredSize()) * 0.5f);
}

// A draw is initialised only when the model has its L memory point.
void InitDraw(TrackDraw& draw, LODShape& model, const ParamEntry& config, const char* leftKey, const char* rightKey,
              const std::string& texture, float alpha) {
  const ParamEntryPtr left = config.FindEntry(leftKey);
  const ParamEntryPtr right = config.FindEntry(rightKey);
  // A missing entry leaves the draw uninitialised; its updates then yield null and Follow does
  // nothing, so a vehicle may have just some of its lines.
  if (!left || !right) return;
  const std::string leftName = left->GetValueString().CStr();
  const std::string rightName = right->GetValueString().CStr();
  if (leftName.empty() || !model.HasMemoryPoint(leftName.c_str())) return;
  draw.Init(model.MemoryPoint(rightName.c_str(), nullptr), model.MemoryPoint(leftName.c_str(), nullptr), texture,
            alpha);
}

// Without the entry the alpha is 0: steps are still built, but fully transparent, and are deleted
// at their first Simulate.
float ReadAlpha(const ParamEntry& config) {
  const ParamEntryPtr alpha = config.FindEntry("alphaTracks");
  return alpha ? alpha->GetFloat() : 0.0f;
}

// For a unit up vector this means a lean of more than about 72.5 degrees.
bool Tipped(const Matrix4& vehicle) { return vehicle.orientation.Up().y < kTippedUp; }

// A dedicated server's scene: no camera and no shadows, nothing filed.
class NoCameraTrackScene final : public TrackScene {
 public:
  // This 0 alone keeps tracks from being made: Update and UpdateOnSurface return before they ask
  // for a height or touch the grid.
  int ShadowQuality() const override { return 0; }
  bool CameraPosition(Vector3&) const override { return false; }
  int64_t NowMs() const override { return 0; }
  float TerrainHeight(float, float) const override { return 0; }
  float RoadSurfaceHeight(const Vector3&) const override { return 0; }
  void InsertIntoGrid(Entity&) override {}
  void RemoveFromGrid(Entity&) override {}
  void AddToWorld(Entity&) override {}
};

// Not owned: whoever installs a scene keeps it alive and can put back the pointer that
// InstallTrackScene returned.
TrackScene* installedTrackScene = nullptr;

}  // namespace

TrackScene& TheTrackScene() {
  static NoCameraTrackScene none;
  return installedTrackScene != nullptr ? *installedTrackScene : none;
}

TrackScene* InstallTrackScene(TrackScene* scene) {
  TrackScene* const previous = installedTrackScene;
  installedTrackScene = scene;
  return previous;
}

bool LeaveFootMark(TrackScene& scene, const char* model, const Matrix4& placed, float alpha, float fadeTime) {
  LODShape* const shape = model != nullptr ? scene.CoreModel(model) : nullptr;
  if (shape == nullptr) return false;
  // The local reference holds the mark while it is placed and handed over. The transform is set
  // first, so the World receives it already in position.
  const Ref<Mark> mark(new Mark(scene, shape, scene.MarkType(), alpha, fadeTime));
  mark->SetTransform(placed);
  scene.AddToWorld(*mark);
  return true;
}

bool MarksNearCamera(const TrackScene& scene, const Vector3& position, float distance) {
  Vector3 camera;
  if (scene.ShadowQuality() <= 0 || !scene.CameraPosition(camera)) return false;
  // Squared distances are compared, the limit included: for 20 m the test is at most 400.
  return (camera - position).SquaredSize() <= distance * distance;
}

int MarkAlphaByte(float alpha) {
  const float scaled = alpha * 255 - 0.5f;
  // Written as a negated comparison so that a NaN also ends here as 0 instead of reaching the
  // integer conversion.
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  // Alpha 0.5 gives 127.5 - 0.5 = 127; alpha 1 gives 254.5, a tie that goes to the even 254.
  return static_cast<int>(std::nearbyint(scaled));
}

// The rate spreads the alpha over the fade time: 0.8 over 4 s loses 0.2 per second. A time of 0 or
// less takes the alpha itself as the rate, so the mark lasts one second.
Mark::Mark(const TrackScene& scene, LODShape* shape, EntityType* type, float alpha, float fadeTime)
    : Entity(shape, type, CreationRecord{}),
      scene_(scene),
      alpha_(alpha),
      fadeRate_(fadeTime > 0 ? alpha / fadeTime : alpha) {
  SetKind(ObjectKind::Effect);
  SetSimulationPrecision(kPrecision);
  SetSecondaryPrecisions(kPrecision);
  RandomizeSimulationTime();
  ApplyColor();
}

void Mark::ApplyColor() { color_ = ColorOfAlpha(alpha_); }

void Mark::Simulate(float deltaT, int32_t) {
  // Switching shadows off removes existing marks too: the zero alpha meets the deletion test below
  // even when deltaT is 0.
  if (scene_.ShadowQuality() <= 0) alpha_ = 0;
  alpha_ -= deltaT * fadeRate_;
  if (alpha_ <= 0) {
    alpha_ = 0;
    SetDelete();
  }
  ApplyColor();
}

// The entity gets no shape; its geometry lives in level_ and quads_. The start time taken here is
// what the combined step's age is later measured from.
TrackStep::TrackStep(const TrackScene& scene, EntityType* type, float alpha, std::string texture)
    : Entity(nullptr, type, CreationRecord{}), scene_(scene), alpha_(alpha), texture_(std::move(texture)) {
  level_.texture = texture_;
  SetKind(ObjectKind::Effect);
  SetSimulationPrecision(kTrackPrecision);
  RandomizeSimulationTime();
  SetSecondaryPrecisions(kTrackPrecision);
  startMs_ = scene.NowMs();
  ApplyColor();
}

void TrackStep::ApplyColor() { color_ = ColorOfAlpha(alpha_); }

void TrackStep::Simulate(float deltaT, int32_t) {
  if (scene_.ShadowQuality() <= 0) alpha_ = 0;
  alpha_ -= deltaT * kTrackFadeSpeed;
  // Deletion comes at 0.05 rather than 0: a step released at alpha 0.65 loses 1/60 per second and
  // goes after about 36 s.
  if (alpha_ <= kTrackMinAlpha) {
    alpha_ = 0;
    DoSetDelete();
  }
  ApplyColor();
}

void TrackStep::Change(const Vector3& lastRight, const Vector3& lastLeft, float vStart, const Vector3& right,
                       const Vector3& left, float vEnd) {
  // Each call overwrites the last quad instead of adding one, so a growing step stays a single
  // quad that stretches. After a merge the last quad belongs to finished geometry, so Change is
  // for growing steps only.
  if (quads_.empty()) quads_.emplace_back();
  TrackQuad& quad = quads_.back();
  quad.lastRight = lastRight;
  quad.lastLeft = lastLeft;
  quad.right = right;
  quad.left = left;
  quad.vStart = vStart;
  quad.vEnd = vEnd;
  // The face 1, 0, 2, 3 turned to face down is drawn from below; its
  // order flips when its normal points up.
  const Vector3 normal = (lastRight - lastLeft).Cross(right - lastLeft);
  // With lastLeft (0, 0, 0), lastRight (1, 0, 0) and right (1, 0, 1) the normal is (0, -1, 0),
  // which picks kDown. The order is stored with the quad; the level is not given it.
  static constexpr int kDown[4] = {1, 0, 2, 3};
  static constexpr int kUp[4] = {0, 1, 3, 2};
  std::copy(std::begin(normal.y > 0 ? kUp : kDown), std::end(normal.y > 0 ? kUp : kDown), quad.order);
  const Vector3 origin = GetVisualState().Transform().position;
  level_.SetQuad(lastRight - origin, lastLeft - origin, vStart, right - origin, left - origin, vEnd);
}

void TrackStep::Finish(TrackScene& scene) {
  scene.DrapeOnTerrain(GetVisualState().Transform(), level_);
  level_.MarkFinished();
  finished_ = true;
}

// Quads are in world space and are copied as they are, while level vertices are relative to their
// step and need the offset between the two positions. The old origin is read first because
// MoveToCentre changes it.
void TrackStep::Merge(const TrackStep& other) {
  const Vector3 origin = GetVisualState().Transform().position;
  quads_.insert(quads_.end(), other.quads_.begin(), other.quads_.end());
  level_.Append(other.level_, other.GetVisualState().Transform().position - origin);
  // Worked along x: this step at 10, the other at 14 with a vertex at 1, so at world 15. Append
  // stores it as 5; the centre moves to 12, Shift adds -2, and 12 + 3 is again 15.
  MoveToCentre();
  // The geometry stays where it was while the step moves to its centre.
  level_.Shift(origin - GetVisualState().Transform().position);
}

// The centre is that of the axis-aligned box around all quad corners, not their average, so many
// short quads at one end do not pull it there.
void TrackStep::MoveToCentre() {
  if (quads_.empty()) return;
  Vector3 low = quads_[0].lastRight;
  Vector3 high = low;
  for (const TrackQuad& q : quads_) {
    for (const Vector3& p : {q.lastRight, q.lastLeft, q.right, q.left}) {
      low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
  }
  PlaceAt(*this, (low + high) * 0.5f);
}

// Measured on the quads' corners, not on the draped level; 0 without quads.
float TrackStep::Radius() const {
  const Vector3 centre = GetVisualState().Transform().position;
  float squared = 0;
  for (const TrackQuad& q : quads_) {
    for (const Vector3& p : {q.lastRight, q.lastLeft, q.right, q.left}) {
      squared = std::max(squared, (p - centre).SquaredSize());
    }
  }
  return std::sqrt(squared);
}

void TrackDraw::Init(const Vector3& rightPoint, const Vector3& leftPoint, std::string texture, float alpha) {
  rightPoint_ = rightPoint;
  leftPoint_ = leftPoint;
  texture_ = std::move(texture);
  alpha_ = alpha;
  initialized_ = true;
}

Ref<TrackStep> TrackDraw::Update(TrackScene& scene, EntityType* type, const Matrix4& vehicle, float height,
                                 bool end) {
  if (scene.ShadowQuality() <= 0 || !initialized_) return nullptr;
  Vector3 right = vehicle.TransformPoint(rightPoint_);
  Vector3 left = vehicle.TransformPoint(leftPoint_);
  // Both points take the one wheel height, so the strip is level across its width.
  right.y = left.y = height;
  return UpdateAt(scene, type, right, left, end);
}

Ref<TrackStep> TrackDraw::UpdateOnSurface(TrackScene& scene, EntityType* type, const Matrix4& vehicle, bool end) {
  if (scene.ShadowQuality() <= 0 || !initialized_) return nullptr;
  Vector3 right = vehicle.TransformPoint(rightPoint_);
  Vector3 left = vehicle.TransformPoint(leftPoint_);
  // Each side gets its own terrain height, so the strip tilts with a cross slope.
  right.y = scene.TerrainHeight(right.x, right.z);
  left.y = scene.TerrainHeight(left.x, left.z);
  return UpdateAt(scene, type, right, left, end);
}

// Grows the current step from the last points to the new ones and returns it once finished, null
// until then. The last points stay fixed while a step grows.
Ref<TrackStep> TrackDraw::UpdateAt(TrackScene& scene, EntityType* type, const Vector3& right, const Vector3& left,
                                   bool end) {
  if (!hasLast_) {
    lastRight_ = right;
    lastLeft_ = left;
    hasLast_ = true;
    // Drops the whole part of v as a track line begins: 2.7 - 0.5 rounds to 2, leaving 0.7.
    textureV_ -= std::nearbyint(textureV_ - 0.5f);
  }
  // The side that moved more decides, so a turn about one side still leaves a track.
  const float d = std::max((lastRight_ - right).SquaredSize(), (lastLeft_ - left).SquaredSize());
  // A jump restarts the track here rather than drawing a long strip.
  if (d > kJumpSquared) {
    lastRight_ = right;
    lastLeft_ = left;
  }
  if (current_.IsNull()) {
    // The last points are kept on this return, so slow movement adds up over several updates until
    // it passes the threshold.
    if (!(d > kStartSquared || (end && d > kEndStartSquared))) return nullptr;
    current_ = Ref<TrackStep>(new TrackStep(scene, type, alpha_, texture_));
    // Has to come before Change, which subtracts the step's position to get model space.
    PlaceAt(*current_, (lastRight_ + lastLeft_) * 0.5f);
    scene.InsertIntoGrid(*current_);
  }
  float vEnd = textureV_ + VAdvance(lastRight_, lastLeft_, right, left);
  current_->Change(lastRight_, lastLeft_, textureV_, right, left, vEnd);
  const bool finished =
      end || (d > kFinishSquared && (d > kLongStepSquared || static_cast<double>(current_->StartTimeMs()) < static_cast<double>(scene.NowMs()) + 62.5));
  if (!finished) return nullptr;
  current_->Finish(scene);
  // The finished step already holds the full v; only the start of the next track is reduced, 3.4
  // to 0.4. Without an end v runs on, so the texture joins across steps.
  if (end && vEnd > 1) vEnd -= std::floor(vEnd);
  textureV_ = vEnd;
  Ref<TrackStep> step = std::move(current_);
  current_ = nullptr;
  // The next step starts on this one's end edge, which leaves no gap between them.
  lastRight_ = right;
  lastLeft_ = left;
  return step;
}

// Keeps v and the last points current while nothing is drawn, so the next step starts at the
// vehicle instead of stretching back across the untracked stretch. It needs earlier points to
// measure from, hence the hasLast_ test.
void TrackDraw::Follow(const TrackScene& scene, const Matrix4& vehicle) {
  if (!initialized_ || !hasLast_) return;
  Vector3 right = vehicle.TransformPoint(rightPoint_);
  Vector3 left = vehicle.TransformPoint(leftPoint_);
  right.y = scene.TerrainHeight(right.x, right.z);
  left.y = scene.TerrainHeight(left.x, left.z);
  textureV_ += VAdvance(lastRight_, lastLeft_, right, left);
  lastRight_ = right;
  lastLeft_ = left;
}

bool MergeTrackStep(TrackScene& scene, TrackCombined& combined, const Ref<TrackStep>& step) {
  if (step.IsNull()) return false;
  // The first step becomes the combined one itself and stays in the grid, where UpdateAt put it.
  // It is never reported as full.
  if (combined.step.IsNull()) {
    combined.step = step;
    // Room for the steps to come.
    TrackMesh& level = combined.step->Level();
    level.positions.reserve(kCombinedVertices);
    level.uv.reserve(kCombinedVertices);
    level.faces.Reserve(kCombinedFaceBytes);
    return false;
  }
  // The combined step leaves the grid before Merge moves it and returns at its new position; the
  // merged step stays out, as its geometry now lives in the combined one.
  scene.RemoveFromGrid(*step);
  scene.RemoveFromGrid(*combined.step);
  combined.step->Merge(*step);
  scene.InsertIntoGrid(*combined.step);
  return combined.step->Radius() >= kCombinedRadius ||
         scene.NowMs() - combined.step->StartTimeMs() >= kCombinedAgeMs;
}

// Does nothing without a combined step, so the Simulate methods can call it on each update while
// the vehicle leaves no track.
void ReleaseCombinedTrack(TrackScene& scene, TrackCombined& combined) {
  if (combined.step.IsNull()) return;
  combined.step->Level().Compact();
  // The start time now marks the release instead of the first step's creation.
  combined.step->SetStartTimeMs(scene.NowMs());
  scene.RemoveFromGrid(*combined.step);
  scene.AddToWorld(*combined.step);
  combined.step = nullptr;
}

void TrackPairSet::Init(LODShape& model, const ParamEntry& config) {
  const float alpha = ReadAlpha(config);
  // Without the entry, or with it false, the two lines use the "textureTrack" texture.
  const ParamEntryPtr wheel = config.FindEntry("textureTrackWheel");
  const std::string texture = wheel && wheel->GetBool() ? "textureTrackFour" : "textureTrack";
  InitDraw(draw1_, model, config, "memoryPointTrack1L", "memoryPointTrack1R", texture, alpha);
  InitDraw(draw2_, model, config, "memoryPointTrack2L", "memoryPointTrack2R", texture, alpha);
}

void TrackPairSet::Simulate(TrackScene& scene, EntityType* type, const Matrix4& vehicle, bool noContact) {
  bool stop = noContact || Tipped(vehicle);
  if (!stop) {
    // On a road no track is left: the road surface under the centre of the
    // four points lies above the terrain.
    Vector3 centre;
    const Vector3 points[4] = {vehicle.TransformPoint(draw1_.RightPoint()), vehicle.TransformPoint(draw1_.LeftPoint()),
                               vehicle.TransformPoint(draw2_.RightPoint()), vehicle.TransformPoint(draw2_.LeftPoint())};
    // A quarter of each point sums to their average.
    for (const Vector3& p : points) centre = centre + p * 0.25f;
    centre.y += 0.1f;
    // Where there is no road both heights agree and the track goes on; a road 0.05 m above the
    // terrain stops it. The 0.01 m margin absorbs small differences.
    stop = scene.RoadSurfaceHeight(centre) > scene.TerrainHeight(centre.x, centre.z) + 0.01f;
  }
  if (stop) {
    draw1_.Follow(scene, vehicle);
    draw2_.Follow(scene, vehicle);
    ReleaseCombinedTrack(scene, combined_);
    return;
  }
  bool full = false;
  for (TrackDraw* draw : {&draw1_, &draw2_}) {
    if (MergeTrackStep(scene, combined_, draw->UpdateOnSurface(scene, type, vehicle, false))) {
      full = true;
      // The second line may be skipped here; the ending pass below still updates it.
      break;
    }
  }
  if (!full) return;
  // Ending both lines puts their growing steps into the full combined step before it is released.
  // The results are ignored because the release follows anyway.
  for (TrackDraw* draw : {&draw1_, &draw2_}) MergeTrackStep(scene, combined_, draw->UpdateOnSurface(scene, type, vehicle, true));
  ReleaseCombinedTrack(scene, combined_);
}

void WheelTrackSet::Init(LODShape& model, const ParamEntry& config) {
  const float alpha = ReadAlpha(config);
  const std::string texture = "textureTrackFour";
  InitDraw(draws_[kFrontLeft], model, config, "memoryPointTrackFLL", "memoryPointTrackFLR", texture, alpha);
  InitDraw(draws_[kBackLeft], model, config, "memoryPointTrackBLL", "memoryPointTrackBLR", texture, alpha);
  InitDraw(draws_[kFrontRight], model, config, "memoryPointTrackFRL", "memoryPointTrackFRR", texture, alpha);
  InitDraw(draws_[kBackRight], model, config, "memoryPointTrackBRL", "memoryPointTrackBRR", texture, alpha);
}

void WheelTrackSet::Simulate(TrackScene& scene, EntityType* type, const Matrix4& vehicle, const float heights[4],
                             bool noContact) {
  // Unlike TrackPairSet, no road is tested here; only lost contact or tipping stops the tracks.
  if (noContact || Tipped(vehicle)) {
    for (Wheel wheel : {kFrontLeft, kBackLeft, kFrontRight, kBackRight}) draws_[wheel].Follow(scene, vehicle);
    ReleaseCombinedTrack(scene, combined_);
    return;
  }
  // The heights come front right, back right, front left, back left.
  const auto height = [heights](Wheel wheel) {
    // The wheel's enum value is not its index into the heights: kBackLeft is 2 but reads
    // heights[3].
    switch (wheel) {
      case kFrontRight: return heights[0];
      case kBackRight: return heights[1];
      case kFrontLeft: return heights[2];
      case kBackLeft: return heights[3];
    }
    return 0.0f;
  };
  bool full = false;
  for (Wheel wheel : {kFrontLeft, kBackLeft, kFrontRight, kBackRight}) {
    if (MergeTrackStep(scene, combined_, draws_[wheel].Update(scene, type, vehicle, height(wheel), false))) {
      full = true;
      break;
    }
  }
  if (!full) return;
  // A line that has just finished its step has not moved since, so it yields null here; the others
  // hand over what they have grown.
  for (Wheel wheel : {kFrontLeft, kFrontRight, kBackLeft, kBackRight}) {
    MergeTrackStep(scene, combined_, draws_[wheel].Update(scene, type, vehicle, height(wheel), true));
  }
  ReleaseCombinedTrack(scene, combined_);
}
