// The Scene's frame-scoped overlays: infrared laser beams, which weapons
// register every frame and which become ray objects only while the scene
// is seen in infrared, and the diagnostic texts of the debug drawing.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "engine/fonts/font.h"
#include "landscape/landscape.h"
#include "objects/object_variants.h"
#include "scene/scene.h"
#include "world/game_globals.h"

namespace scene_overlays_detail {
namespace {

// More texts a frame are refused, once reported.
constexpr size_t kMaxDiagTexts = 100000;
// Independent texts drawn a frame at most.
constexpr int32_t kMaxIndependentTexts = 100;
// A text of a group this large or more is always independent.
constexpr int32_t kUngroupedText = 536870911;

// Lasers farther from the camera (squared) are never drawn; beams are this
// long; this many drawn at most.
constexpr float kLaserRange2 = 50000.0f;
constexpr float kBeamLength = 100.0f;
constexpr size_t kMaxDrawnBeams = 16;

// Rounds to the nearest step before clamping, so 1.2 gives 306 and then 255, and a negative value
// gives 0.
uint8_t ColourByte(float value) {
  return static_cast<uint8_t>(std::clamp(std::rint(value * 255.0f), 0.0f, 255.0f));
}

// Alpha lands in the top byte, then red, green and blue: opaque green packs to 0xFF00FF00.
uint32_t PackArgb(const Color& colour) {
  return static_cast<uint32_t>(ColourByte(colour.a)) << 24 |
         static_cast<uint32_t>(ColourByte(colour.r)) << 16 |
         static_cast<uint32_t>(ColourByte(colour.g)) << 8 | ColourByte(colour.b);
}

// The distance from point to the line through origin along a unit direction.
float DistanceToLine(const Vector3& point, const Vector3& origin, const Vector3& direction) {
  // The direction must have unit length, or the part taken off along it is wrong. With origin 0,
  // direction (0,0,1) and point (3,4,5), the part along is (0,0,5) and the distance is 5.
  const Vector3 offset = point - origin;
  const Vector3 along = direction * offset.Dot(direction);
  return (offset - along).Size();
}

// No engine here shows the scene in infrared.
bool InfraredVision(const Engine*) {
  return false;
}

// A text that passed the tests of DrawDiagTexts, with its screen position, its depth along the
// view and its shrink factor. It points into diagTexts_, so that list must stay unchanged until
// the drawing is done.
struct Accepted {
  const DiagText* text;
  float x;
  float y;
  float z;
  float scale;
};

}  // namespace
}  // namespace scene_overlays_detail

using namespace scene_overlays_detail;

// --- infrared lasers ----------------------------------------------------------------

void Scene::SetIRLaser(const void* owner, bool on, const Vector3& origin,
                       const Vector3& direction) {
  if (owner == nullptr) return;
  const auto found = std::find_if(irLasers_.begin(), irLasers_.end(),
                                  [owner](const IRLaser& laser) { return laser.owner == owner; });
  if (!on) {
    if (found != irLasers_.end()) irLasers_.erase(found);
    return;
  }
  // One entry per owner: a weapon that registers again overwrites its beam. The end and behind
  // fields are not set here; IRBeamsToDraw works them out from the camera.
  IRLaser& laser = found != irLasers_.end() ? *found : irLasers_.emplace_back();
  laser.owner = owner;
  laser.origin = origin;
  laser.direction = direction;
}

// Picks the lasers that can cross the view and weighs them. The beams point into irLasers_, so use
// them before SetIRLaser adds or erases an entry. The end and behind fields of the lasers are
// updated on the way.
std::vector<IRBeam> Scene::IRBeamsToDraw() {
  std::vector<IRBeam> beams;
  if (irLasers_.empty()) return beams;
  const Vector3 eye = camera_.Position();
  const Vector3 view = camera_.Orientation().Direction();
  beams.reserve(64);
  for (IRLaser& laser : irLasers_) {
    // Compared squared to spare a root: 50000 is a distance of about 224.
    if ((laser.origin - eye).SquaredSize() >= kLaserRange2) continue;
    const bool originInFront = (laser.origin - eye).Dot(view) >= 0.0f;
    laser.behind = !originInFront;
    // A beam that starts behind the camera and points backwards can never come in front of it.
    if (view.Dot(laser.direction) < 0.0f && !originInFront) continue;
    laser.end = laser.origin + laser.direction * kBeamLength;
    const bool endInFront = (laser.end - eye).Dot(view) >= 0.0f;
    // Pointing forwards is not enough: a beam that starts more than its length behind the camera
    // still ends behind it.
    if (!originInFront && !endInFront) continue;
    // The weight grows with the distance from the eye to the beam's line: 50 away gives 0.5, 100
    // or more gives 1. AddIRRayObject turns it into width, so a thin beam stays visible from afar.
    beams.push_back({&laser, std::clamp(0.01f * DistanceToLine(eye, laser.origin, laser.direction),
                                        0.0f, 1.0f)});
  }
  // Sorted by falling weight, so the cut to kMaxDrawnBeams drops the lines that pass closest to
  // the eye. Equal weights keep their order of registration.
  std::stable_sort(beams.begin(), beams.end(),
                   [](const IRBeam& a, const IRBeam& b) { return a.weight > b.weight; });
  if (beams.size() > kMaxDrawnBeams) beams.resize(kMaxDrawnBeams);
  return beams;
}

void Scene::DrawIRRays() {
  const ProfilerScope scope("drawIR", "Scene::DrawIRRays");
  if (!InfraredVision(engine_)) return;
  for (const IRBeam& beam : IRBeamsToDraw()) {
    const IRLaser& laser = *beam.laser;
    Vector3 end = laser.end;
    // Shortened to the ground or the sea it meets.
    if (landscape_ != nullptr) {
      // A result of kBeamLength or more counts as no hit and leaves the full beam.
      const float hit = landscape_->IntersectWithGroundOrWater(nullptr, laser.origin,
                                                               laser.direction, 0.0f, kBeamLength);
      if (hit < kBeamLength) end = laser.origin + laser.direction * hit;
    }
    AddIRRayObject(laser.origin, laser.direction, (end - laser.origin).Size(), beam.weight);
  }
}

void Scene::AddIRRayObject(const Vector3& origin, const Vector3& direction, float length,
                           float intensity) {
  LODShape* const model = Model(CoreModel::RayModel);
  if (model == nullptr) return;
  Ref<ObjectColored> ray(new ObjectColored(model, CreationRecord{-1, 0}));
  ray->SetColor(Color(0, 1, 0, 1));
  Matrix4 transform;
  transform.SetDirectionAndUpAt(direction, Vector3{0, 1, 0});
  // Runs from 0.15 at intensity 0 to 3 at intensity 1; 0.5 gives 1.575.
  const float width = 0.15f + (3.0f - 0.15f) * intensity;
  const float scales[3] = {width, width, std::max(length, 0.01f)};
  // Scales the matrix column by column, after the rotation is set. The third column carries the
  // length, held at 0.01 or more so that a beam of no length does not flatten the matrix.
  for (int axis = 0; axis < 3; ++axis) {
    for (int row = 0; row < 3; ++row) transform.orientation(row, axis) *= scales[axis];
  }
  // The object sits at the middle of the beam, not at its origin.
  transform.position = origin + direction * (length * 0.5f);
  ray->SetTransform(transform);
  AddDrawObject(*ray);
}

// --- diagnostic texts ---------------------------------------------------------------

void Scene::AddDiagText(std::string text, const Vector3& position, int32_t n, float size,
                        const Color& colour, float range) {
  // The tightest of three limits: with n 10 and range 100 the text is kept within 20, if the view
  // distance is not shorter still.
  const float reach = std::min(
      {range, 2.0f * static_cast<float>(n), TheGameGlobals().visibility.currentViewDistance});
  // A NaN would slip through the distance test below, since comparing it gives false.
  if (!camera_.HasPosition() ||
      !(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)))
    return;
  if ((position - camera_.Position()).SquaredSize() > reach * reach) return;
  if (diagTexts_.size() >= kMaxDiagTexts) {
    if (!diagTextsFullReported_) LstF("Too many diagnostics texts");
    diagTextsFullReported_ = true;
    return;
  }
  diagTexts_.push_back({std::move(text), colour, position, size, n});
}

// Gives false and zeroes x and y for a point less than 0.1 in front of the camera, which keeps the
// divide by depth away from zero and from points behind.
bool Scene::ProjectToScreen(const Vector3& point, float& x, float& y) const {
  const Vector3 local = camera_.ScaledInvTransform().TransformPoint(point);
  if (local.z < 0.1f) {
    x = 0;
    y = 0;
    return false;
  }
  const Matrix4& screen = camera_.ScreenProjection();
  x = local.x / local.z * screen.orientation(0, 0) + screen.orientation(0, 2);
  y = local.y / local.z * screen.orientation(1, 1) + screen.orientation(1, 2);
  return true;
}

void Scene::DrawDiagTexts() {
  if (diagTexts_.empty()) return;
  if (engine_ == nullptr) {
    // Emptied even with nothing to draw on, or the texts would pile up from frame to frame.
    diagTexts_.clear();
    return;
  }
  engine_->PrepareLightDraw();
  const float height = static_cast<float>(engine_->Height());
  // At most 16 pixels as a share of the screen height: 16/1080 is about 0.0148.
  const float scale = std::min(engine_->DebugFontSize(), height > 0 ? 16.0f / height : 0.0f);
  const Vector3 eye = camera_.Position();
  // Nearest first, so the limits below favour near texts.
  std::stable_sort(diagTexts_.begin(), diagTexts_.end(),
                   [&eye](const DiagText& a, const DiagText& b) {
                     return (a.position - eye).SquaredSize() < (b.position - eye).SquaredSize();
                   });
  const float nearest = std::min(2.5f * camera_.Near(), 1.0f);
  std::vector<Accepted> accepted;
  int32_t independent = 0;
  for (const DiagText& text : diagTexts_) {
    // Drops low n as the screen fills: n 5 goes once more than 20 independent texts are in. The
    // product is 64 bits wide so that a large n cannot overflow.
    if (text.n < kUngroupedText && static_cast<int64_t>(4) * text.n < independent) continue;
    const float z = camera_.ScaledInvTransform().TransformPoint(text.position).z;
    if (z < nearest) continue;
    float x = 0;
    float y = 0;
    ProjectToScreen(text.position, x, y);
    // A tenth of the screen is allowed to the left and above, as a text that starts there can
    // still run into view.
    if (x > screenWidth_ || x < -0.1f * screenWidth_ || y > screenHeight_ ||
        y < -0.1f * screenHeight_)
      continue;
    // Once more than n independent texts are in, this one is shrunk by its depth against
    // accepted[n], a valid index as accepted holds at least the independent ones. With depths 10
    // and 40 a 16 pixel text becomes 4 pixels; under 2 it is dropped. When accepted is full the
    // text counts as independent instead.
    if (text.n >= 0 && text.n < independent &&
        accepted.size() < static_cast<size_t>(kMaxIndependentTexts)) {
      const float q = std::min(1.0f, accepted[static_cast<size_t>(text.n)].z / z);
      if (height * q * scale >= 2.0f) accepted.push_back({&text, x, y, z, q});
      continue;
    }
    ++independent;
    accepted.push_back({&text, x, y, z, 1.0f});
    if (independent >= kMaxIndependentTexts) break;
  }
  // Backwards, from far to near, so that near texts cover far ones.
  for (auto it = accepted.rbegin(); it != accepted.rend(); ++it) {
    TextAttributes attributes;
    attributes.font = engine_->DebugFont().Get();
    attributes.size = scale * it->text->size * it->scale;
    // Half-transparent black, drawn first and one pixel off, as a shadow under the text.
    attributes.color = 0x80000000u;
    engine_->DrawTextScaled({it->x + 1.0f, it->y + 1.0f}, kUnclippedRect, attributes,
                            it->text->text.c_str());
    attributes.color = PackArgb(it->text->colour);
    engine_->DrawTextScaled({it->x, it->y}, kUnclippedRect, attributes, it->text->text.c_str());
  }
  // Only now, as accepted points into this list.
  diagTexts_.clear();
  engine_->FlushDrawQueue();
}
