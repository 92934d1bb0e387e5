/*
 * Narrows a frame's light candidates to a short list ordered by importance, then answers which of
 * those lights reach a place. SelectActive fills active_ and stores the camera. SelectIntoGrid
 * then has each cell around that camera collect and order the lights in its range. The per-cell
 * and per-point lists hold byte positions in active_, so they mean something only until the next
 * SelectActive, and the grid has to be rebuilt after it. Both kinds of list are ordered and cut by
 * SortObjectLights, which reads the stored camera.
 */
#include "scene/scene_light_selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "entities/lights/light_ordering.h"

namespace {

// A positive CompareLights puts a ahead of b; equal lights give false both ways, as a sort
// predicate must.
bool Before(const LightCandidate& a, const LightCandidate& b, const Vector3& from) {
  return CompareLights(*a.light, *b.light, from) > 0;
}

// Subtracting half before rounding acts as a floor to 100 m cells: 270 gives 2.2 and so cell 2
// (200 to 300), and -30 gives -0.8 and so cell -1.
int32_t CellOf(float value) {
  return static_cast<int32_t>(std::rint(value * 0.01f - 0.5f));
}

}  // namespace

// On false the candidate is left as it was. On true it keeps a plain pointer to the light, which
// must outlive each selection that uses it.
bool MakeLightCandidate(Light& light, LightCandidate& candidate) {
  LightSelectionFacts facts;
  if (!light.SelectionFacts(facts)) return false;
  candidate.light = &light;
  candidate.on = facts.on;
  candidate.position = facts.position;
  candidate.flags = facts.flags;
  candidate.brightness = facts.brightness;
  candidate.intensity = facts.intensity;
  candidate.size = facts.size;
  candidate.adaptationBoost = 1.0f;
  candidate.heatHazeRadius = facts.heatHazeRadius;
  candidate.heatHazePower = facts.heatHazePower;
  return true;
}

// Approximate: 4 gives about 0.499 rather than 0.5. Zero gives a huge but finite number, about
// 2e19, where a plain division would give infinity.
float QuickInvSqrt(float x) {
  uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  bits = 0x5F3759DFu - (bits >> 1);
  float y = 0;
  std::memcpy(&y, &bits, sizeof y);
  return y * (1.5f - 0.5f * x * y * y);
}

void LightSelection::SelectActive(std::span<LightCandidate> candidates,
                                  const LightSelectionView& view) {
  active_.clear();
  allActive_.clear();
  camera_ = view.camera;
  const float farthest2 = view.viewDistance * view.viewDistance;
  for (LightCandidate& candidate : candidates) {
    if (candidate.light == nullptr || !candidate.on) continue;
    const float d2 = (candidate.position - view.camera).SquaredSize();
    if (d2 > farthest2) continue;
    if ((candidate.flags & kLightByDay) != 0) {
      const float h = candidate.brightness;
      // Keeps the division below away from a brightness of zero.
      if (h < 1e-4f) continue;
      // The boost grows from 1 as daylight exceeds the light's own brightness, with no jump where
      // they are equal: luminance 2 over brightness 1 at scale 3 gives (2 - 1) * 3 + 1 = 4. It is
      // passed to the light at once, even if the tests below then drop that light.
      candidate.adaptationBoost =
          view.mainLuminance > h ? (view.mainLuminance / h - 1.0f) * boostScale + 1.0f : 1.0f;
      candidate.light->SetAdaptationBoost(candidate.adaptationBoost);
    }
    const float w = candidate.intensity;
    if (w < minimumIntensity) continue;
    // Approximate size on screen, dimmed by an intensity below 1. Size 10 at 100 m with 1000
    // pixels per tangent and intensity 0.5 gives 50, under the default threshold of 150, so that
    // light is dropped.
    const float projected =
        QuickInvSqrt(d2) * view.pixelsPerTangent * candidate.size * std::min(w, 1.0f);
    if (projected > minimumProjectedSize) active_.push_back(candidate);
  }
  // Sorting has to come before the cut, so that the least important lights go, and before indices
  // are handed out. Being stable, it keeps equal lights in candidate order.
  std::stable_sort(
      active_.begin(), active_.end(),
      [this](const LightCandidate& a, const LightCandidate& b) { return Before(a, b, camera_); });
  if (active_.size() > kMaxActive) active_.resize(kMaxActive);
  for (size_t i = 0; i < active_.size(); ++i) allActive_.push_back(static_cast<uint8_t>(i));
}

void LightSelection::SelectIntoGrid(float fogMaxRange, float objectViewDistance, bool near,
                                    const std::function<float(float, float)>& groundHeight) {
  if (active_.empty()) {
    grid_.clear();
    grid_.shrink_to_fit();
    rect_ = {0, 0, -1, -1};
    return;
  }
  // The smallest limit wins: fog at 900 and objects at 1200 give 900 when far, but 500 when near
  // is set.
  const float reach = std::min({fogMaxRange, objectViewDistance, near ? 500.0f : 1500.0f});
  const float inverse = 1.0f / kCellSize;
  // The upper edges round up by half a cell, which leaves a margin of one cell. With the camera at
  // x 1250 and a reach of 500, the columns run from 7 to 18, though 1750 itself lies in cell 17.
  rect_ = {static_cast<int32_t>(std::rint((camera_.x - reach) * inverse - 0.5f)),
           static_cast<int32_t>(std::rint((camera_.z - reach) * inverse - 0.5f)),
           static_cast<int32_t>(std::rint((camera_.x + reach) * inverse + 0.5f)),
           static_cast<int32_t>(std::rint((camera_.z + reach) * inverse + 0.5f))};
  const int32_t columns = rect_[2] - rect_[0] + 1;
  const int32_t rows = rect_[3] - rect_[1] + 1;
  grid_.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      LightIndexList& cell =
          grid_[static_cast<size_t>(i) * static_cast<size_t>(columns) + static_cast<size_t>(j)];
      // Cells that survive the resize still hold their former lists, so they are emptied here;
      // clear keeps their storage for reuse.
      if (cell.capacity() < 8) cell.reserve(8);
      cell.clear();
      // The 50 is half of kCellSize and moves from the cell's corner to its centre, so it must
      // change with that constant.
      const float x = static_cast<float>(rect_[0] + j) * kCellSize + 50.0f;
      const float z = static_cast<float>(rect_[1] + i) * kCellSize + 50.0f;
      LightsAtGridPoint(x, z, kCellRadius, groundHeight ? groundHeight(x, z) : 0.0f, cell);
    }
  }
}

void LightSelection::Clear() {
  active_.clear();
  for (LightIndexList& cell : grid_) cell.clear();
}

const LightIndexList& LightSelection::GridLightsAt(float x, float z) const {
  if (grid_.empty()) return noLights_;
  // Here i counts along x and j along z, the reverse of the loops in SelectIntoGrid; the index
  // below is still row by z, column by x.
  const int32_t i = std::min(std::max(CellOf(x), rect_[0]), rect_[2]);
  const int32_t j = std::min(std::max(CellOf(z), rect_[1]), rect_[3]);
  const auto index =
      static_cast<size_t>((rect_[2] - rect_[0] + 1) * (j - rect_[1]) + (i - rect_[0]));
  return grid_[index];
}

void LightSelection::LightsAtGridPoint(float x, float z, float radius, float groundY,
                                       LightIndexList& out) const {
  for (size_t i = 0; i < active_.size(); ++i) {
    const LightCandidate& candidate = active_[i];
    // The tested point takes the light's own height, so a lamp high above the ground is not lost
    // from the cell by vertical distance. The ground height matters only for the ordering
    // afterwards.
    if (!candidate.light->IsOutOfRange({x, candidate.position.y, z}, radius))
      out.push_back(static_cast<uint8_t>(i));
  }
  SortObjectLights({x, groundY, z}, radius, out);
}

// Appends to out without clearing it, and the sort then covers whatever it already held, so
// callers pass an empty list.
void LightSelection::LightsAtPoint(const Vector3& point, float radius, LightIndexList& out) const {
  for (size_t i = 0; i < active_.size(); ++i) {
    if (!active_[i].light->IsOutOfRange(point, radius)) out.push_back(static_cast<uint8_t>(i));
  }
  SortObjectLights(point, radius, out);
}

void LightSelection::SortObjectLights(const Vector3& point, float radius,
                                      LightIndexList& list) const {
  if (list.size() < 2) return;
  std::stable_sort(list.begin(), list.end(), [&](uint8_t a, uint8_t b) {
    return CompareLightsForSphere(*active_[a].light, *active_[b].light, camera_, point, radius) > 0;
  });
  if (list.size() > static_cast<size_t>(maxPerObject))
    list.resize(static_cast<size_t>(maxPerObject));
}

bool LightSelection::CollectHeatHaze(LightDrawing& drawing) const {
  size_t collected = 0;
  for (const LightCandidate& candidate : active_) {
    if (collected >= kMaxActive) break;
    if ((candidate.flags & kLightHeatHaze) == 0 || !candidate.on) continue;
    // Written as a negated test so that a NaN product is skipped as well.
    if (!(candidate.heatHazeRadius * candidate.heatHazePower > 0.0f)) continue;
    candidate.light->CollectHeatHaze(drawing);
    ++collected;
  }
  return collected > 0;
}
