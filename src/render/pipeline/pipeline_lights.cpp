/*
 * Registers a view's local lights, then lights a layer's objects with them in batches. BeginView
 * empties the list, AddLight fills it, and GetLightFaceMask tells which light faces can see a box.
 * RenderLightListPass takes the lights named by the merged combinations and, batch by batch, draws
 * shadow maps, resolves them into the shadow mask and draws the lit lists. The maps and the mask
 * are used again by the next batch, so a batch has to finish before another starts. A program-wide
 * generator state feeds the texture of pseudo-random rotations at the end.
 */
#include "src/render/pipeline/pipeline_lights.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

#include "core/memory/lockless_stack_alloc.h"
#include "core/profiler/profiler.h"
#include "resources/images/texture_formats.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendstate.h"
#include "src/render/zrn_rendstates.h"

namespace zrn {
namespace {

constexpr float kSpotNear = 0.1f;
constexpr float kFaceNear = 0.025f;
constexpr uint32_t kShadowBudget = 16;
constexpr uint32_t kUnboundSlot = 15;
constexpr float kMinScreenSize = 30;

// Zero for a point inside the box. Each axis adds the square of its gap to the nearer side, so x =
// 7 against 2 to 5 adds 4. The result stays squared, and the caller compares it with range *
// range.
float SquaredDistanceToBox(const Vector3& p, const Box3& box) {
  const auto axis = [](float v, float lo, float hi) {
    const float d = v < lo ? lo - v : (v > hi ? v - hi : 0);
    return d * d;
  };
  return axis(p.x, box.min.x, box.max.x) + axis(p.y, box.min.y, box.max.y) +
         axis(p.z, box.min.z, box.max.z);
}

// Tests the one corner that lies furthest against the normal: if even that is in front of the
// plane, the whole box is. For the normal (1, 0, 0) the corner is on the min.x side.
bool BoxOutside(const Plane& plane, const Box3& box) {
  const Vector3 p{plane.normal.x >= 0 ? box.min.x : box.max.x,
                  plane.normal.y >= 0 ? box.min.y : box.max.y,
                  plane.normal.z >= 0 ? box.min.z : box.max.z};
  return plane.Distance(p) > 0;
}

// The six planes of a 90-degree light view, normals out.
PlaneSet LightFrustum(const Vector3& position, const Matrix3& orientation, float nearDistance,
                      float farDistance) {
  const Vector3 x = orientation.Column(0), y = orientation.Column(1), z = orientation.Column(2);
  const auto plane = [&](const Vector3& normal, float offset) {
    const Vector3 n = normal.Normalized();
    return Plane{n, n.Dot(position) + offset};
  };
  PlaneSet set;
  set.Add(plane(-z, -nearDistance));
  set.Add(plane(z, farDistance));
  // The four side planes pass through the light itself, hence the offset 0. A point is outside x -
  // z once its x exceeds its z, which is 45 degrees off the axis.
  set.Add(plane(x - z, 0));
  set.Add(plane(-x - z, 0));
  set.Add(plane(y - z, 0));
  set.Add(plane(-y - z, 0));
  return set;
}

// Errs towards true: a box near a frustum corner can be outside as a whole and yet not be wholly
// beyond one single plane. Such a box costs an extra draw but loses no shadow.
bool BoxInFrustum(const PlaneSet& planes, const Box3& box) {
  for (uint32_t i = 0; i < planes.count; ++i)
    if (BoxOutside(planes.planes[i], box)) return false;
  return true;
}

// The 90 degrees and the aspect of 1 are also built into LightFrustum and SpotShadowMatrix. Change
// them together, or culling and shadow lookup no longer match the map that was drawn.
PassView LightPassView(const LightState& light, const Matrix3& orientation, float nearDistance) {
  PassView view;
  view.position = light.position;
  view.orientation = orientation;
  view.fieldOfView = 90;
  view.aspect = 1;
  view.nearDistance = nearDistance;
  view.farDistance = light.range;
  return view;
}

uint32_t PointSizeLevel(const LightState& light, const std::array<float, 4>& origin) {
  const Vector3 o{origin[0], origin[1], origin[2]};
  const float size = 0.2f * std::sqrt((light.position - o).SquaredSize() + origin[3] * origin[3]);
  // Written as a negated comparison so that a NaN size also gives level 0. Otherwise the level is
  // the floor of log2, capped at 3: at distance 30, with origin[3] zero, size is 6 and the level
  // 2.
  if (!(size >= 1)) return 0;
  return static_cast<uint32_t>(std::clamp(std::floor(std::log2(size)), 0.0f, 3.0f));
}

bool FaceHasCasters(const PipelineThreadData& merged, uint32_t light, uint32_t face) {
  return !merged.lists[PipelineThreadData::LightFaceList(light, face)].Empty();
}

// World space to the light map's texture space (u, v, depth over w) of a
// 90-degree view: rows, applied to (x, y, z, 1).
std::array<float, 16> SpotShadowMatrix(const LightState& light, float nearDistance) {
  const Vector3 axes[3] = {light.orientation.Column(0), light.orientation.Column(1),
                           light.orientation.Column(2)};
  // Keeps the divisor of the next line above zero for very short ranges: a range of 0.1 with near
  // 0.1 gives far 0.2 and q = 2.
  const float farDistance = std::max(light.range, nearDistance * 2);
  const float q = farDistance / (farDistance - nearDistance);
  // Clip rows of the view-projection; tan(45 degrees) is 1.
  std::array<float, 4> clip[4];
  for (int r = 0; r < 3; ++r)
    clip[r] = {axes[r].x, axes[r].y, axes[r].z, -axes[r].Dot(light.position)};
  // The w row is the plain depth along the light's axis, so it is copied before the z row is
  // scaled. With near 0.1 and far 10, z over w is 0 at depth 0.1 and 1 at depth 10.
  clip[3] = clip[2];
  for (float& v : clip[2]) v *= q;
  clip[2][3] -= nearDistance * q;
  std::array<float, 16> matrix{};
  for (int c = 0; c < 4; ++c) {
    // Maps clip -w..w to texture 0..1 after the division by w: x = -w gives u = 0 and x = w gives
    // u = 1. The v row negates y, so y = w lands on v = 0.
    matrix[0 + c] = 0.5f * clip[0][c] + 0.5f * clip[3][c];
    matrix[4 + c] = -0.5f * clip[1][c] + 0.5f * clip[3][c];
    matrix[8 + c] = clip[2][c];
    matrix[12 + c] = clip[3][c];
  }
  return matrix;
}

void DrawSpotShadow(PassContext& context, LightRecord& record, uint32_t light, RenderTarget* map,
                    const PipelineThreadData& merged) {
  if (map == nullptr) return;
  {
    const BoundTarget bound(context.renderer, map);
    context.renderer.Clear(context.renderContext, kClearDepth, nullptr, 0, 1.0f, 0);
    const bool pushed = context.materials.PushView(
        LightPassView(record.light, record.light.orientation, kSpotNear));
    {
      const OriginAt origin(context.materials, record.light.position);
      DrawItemList(context.draw, DrawVariant::kShadowCaster, kPassLocalShadow,
                   merged.lists[PipelineThreadData::LightFaceList(light, 0)], &record);
    }
    // Pops only what was pushed: PushView answers false when it adds nothing, and a pop then would
    // take away a view that belongs to the caller.
    if (pushed) context.materials.PopView();
  }
  context.renderer.SetTexture(context.renderContext, kUnboundSlot, nullptr, 0);
  record.shadowMap = map->GetResolvedDepthTexture();
  record.shadowMatrix = SpotShadowMatrix(record.light, kSpotNear);
}

void DrawPointShadow(PassContext& context, LightRecord& record, uint32_t light, RenderTarget* map,
                     const PipelineThreadData& merged) {
  if (map == nullptr) return;
  {
    const BoundTarget bound(context.renderer, map, 0);
    for (uint32_t face = 0; face < 6; ++face) {
      // Face 0 is already bound by the BoundTarget above, so the switch starts with face 1. Each
      // face is cleared after it is bound and has its own view and caster list.
      if (face > 0) context.renderer.SetRenderTarget(0, map, face, 0, 0);
      context.renderer.Clear(context.renderContext, kClearColour | kClearDepth, nullptr,
                             0xFFFFFFFFu, 1.0f, 0);
      const bool pushed = context.materials.PushView(
          LightPassView(record.light, PointFaceOrientation(face), kFaceNear));
      {
        const OriginAt origin(context.materials, record.light.position);
        DrawItemList(context.draw, DrawVariant::kShadowCaster, kPassLocalShadow,
                     merged.lists[PipelineThreadData::LightFaceList(light, face)], &record);
      }
      if (pushed) context.materials.PopView();
    }
  }
  context.renderer.SetTexture(context.renderContext, kUnboundSlot, nullptr, 0);
  record.shadowMap = map->GetResolvedDepthTexture();
}

// The 880-byte block of a local-light resolve.
struct LightResolveConstants {
  std::array<float, 4> camera{};
  std::array<float, 4> texel{};
  std::array<float, 8> viewValues{};
  std::array<float, 4> screen{};
  std::array<float, 4> globalVector{};
  std::array<float, 4> pointLevels{};
  std::array<std::array<float, 16>, 4> matrices{};
  std::array<std::array<float, 4>, 4> channels{};
  std::array<std::array<float, 28>, 4> lights{};
};
// The block is copied to the constant buffer byte for byte, so member order and sizes are its
// layout. The matrices start at byte 112, the channels at 368 and the lights at 432, each light
// taking 112 bytes.
static_assert(sizeof(LightResolveConstants) == 880);

void ResolveDraw(PassContext& context, const LightPassInput& input,
                 std::span<const uint32_t> shadowed, const LightBatch& batch, bool points) {
  if (shadowed.empty()) return;
  IRenderer& renderer = context.renderer;
  LightResolveConstants block;
  const std::array<float, 4> origin =
      context.materials.GetGlobalVector(global_vector::kRenderOrigin);
  block.camera = {origin[0], origin[1], origin[2], 1};
  const float texel = input.mapSize != 0 ? 1.0f / static_cast<float>(input.mapSize) : 0;
  // Reads the size of whatever is bound, so the caller must bind the shadow mask first. With no
  // target the sizes and their reciprocals are 0 instead of a division by zero.
  const RenderTarget* const target = renderer.GetRenderTarget(0);
  const float width = target != nullptr ? static_cast<float>(target->Width()) : 0;
  const float height = target != nullptr ? static_cast<float>(target->Height()) : 0;
  block.texel = {texel, texel / 2, width / 32, height / 32};
  block.viewValues = input.viewValues;
  block.screen = {width, height, width != 0 ? 1 / width : 0, height != 0 ? 1 / height : 0};
  block.globalVector = context.materials.GetGlobalVector(global_vector::kOriginOffset);
  // Point lights take the mask channels after those of the spots, so the two resolves of a batch
  // do not share one. With one shadowed spot and two shadowed points, the spot has channel 0 and
  // the points 1 and 2.
  const uint32_t channelBase = points ? static_cast<uint32_t>(batch.shadowedSpots.size()) : 0;
  for (size_t i = 0; i < shadowed.size() && i < 4; ++i) {
    const LightRecord& record = input.lights->Record(shadowed[i]);
    if (points && i < batch.pointLevels.size())
      block.pointLevels[i] = static_cast<float>(batch.pointLevels[i]);
    block.matrices[i] = record.shadowMatrix;
    block.channels[i][std::min<size_t>(channelBase + i, 3)] = 1;
    const Vector3 p = record.light.position;
    const Vector3 d = record.light.orientation.Column(2);
    // Fills the first 10 of the 28 floats; the rest become zero.
    block.lights[i] = {
        p.x, p.y, p.z, 1, d.x, d.y, d.z, 0, points ? kFaceNear : kSpotNear, record.light.range};
    renderer.SetTexture(context.renderContext, static_cast<uint32_t>(i), record.shadowMap, 0);
    renderer.SetSamplerFilter(context.renderContext, static_cast<uint32_t>(i), FilterPoint);
  }
  if (context.targets.sceneDepth != nullptr)
    renderer.SetTexture(context.renderContext, 5, context.targets.sceneDepth,
                        context.targets.sceneDepth->SampleCount() > 1 ? 1 : 0);
  renderer.SetTexture(context.renderContext, 6, input.rotation, 0);
  uint8_t* const constants = renderer.ConstantBuffers().Lock(1, sizeof block, 0, 1);
  if (constants != nullptr) {
    std::memcpy(constants, &block, sizeof block);
    renderer.ConstantBuffers().Unlock(nullptr);
  }
  // Every spot light's rectangle starts as the whole screen, so one draw
  // covers them all.
  const float strip[4][4] = {{-1, 1, 0, 1}, {-1, -1, 0, 1}, {1, 1, 0, 1}, {1, -1, 0, 1}};
  BindResolveShaders(context, points ? ShadowResolve::kPointLights : ShadowResolve::kSpotLights,
                     static_cast<uint32_t>(std::min<size_t>(shadowed.size(), 4)));
  renderer.DrawUserPrimitives(context.renderContext, kTriangleStrip, 2, strip, sizeof strip[0]);
}

// Draws the items of each combination that names at least one light of the batch. A combination
// whose lights are spread over several batches is therefore drawn once in each of them. In its
// byte list, entry 0 is the number of lights and the indices start at entry 2.
void DrawLitLists(PassContext& context, uint32_t layer, const LightPassInput& input,
                  const LightBatch& batch, MeshItemSet& scratch) {
  const PipelineArray<MergedLightCombination>& combinations = input.merged->merged;
  std::vector<MeshItemSet*> sources;
  for (uint32_t i = 0; i < combinations.Count() && i < PipelineThreadData::kCombinations; ++i) {
    const uint8_t* const lights = combinations[i].lights;
    if (lights == nullptr) continue;
    bool uses = false;
    for (uint32_t l = 0; l < lights[0] && !uses; ++l) uses = batch.Has(lights[2 + l]);
    if (uses) sources.push_back(&input.merged->lists[PipelineThreadData::LitList(layer, i)]);
  }
  if (sources.empty()) return;
  MergeItemLists(scratch, sources);
  if (scratch.Empty()) return;
  // Packed only once there is something to draw, so an empty merge takes no frame memory.
  const uint8_t* const packed = PackLightList(batch, *input.lights, *input.frameMemory);
  if (packed == nullptr) return;
  DrawItemList(context.draw, DrawVariant::kGeneric, kPassLit, scratch, packed);
  scratch.Clear();
}

uint32_t omniState = 0;

}  // namespace

// Takes no lock, so no AddLight may be running. Raising the view count makes every older stamp
// stale without touching the lights.
void PipelineLights::BeginView(const LightViewFacts& facts) {
  facts_ = facts;
  // At a wrap to 0, a light never registered, whose stamp is 0, would look registered and answer
  // -1.
  if (++view_ == 0) view_ = 1;
  records_.clear();
  types_.clear();
}

bool PipelineLights::Accepts(const LightState& light) const {
  if (facts_.lightLevel < light.minLevel || records_.size() >= kMaxLights) return false;
  if (light.type == LightState::kSun) return true;
  if (light.range == 0 || (light.type == LightState::kSpot && light.cone == 1)) return false;
  const float distance = (light.position - facts_.camera).Size();
  // Refuses lights that would look small on screen. With range 1, distance 95 and a target height
  // of 1080 this is 2 / 100 * 1080 = 21.6, below 30. The added 5 keeps the divisor above zero when
  // the camera is at the light.
  if (2 * light.range / (distance + 5) * facts_.targetHeight < kMinScreenSize) return false;
  for (uint32_t i = 0; i < facts_.planes.count; ++i)
    if (facts_.planes.planes[i].Distance(light.position) > light.range) return false;
  return true;
}

int32_t PipelineLights::AddLight(PipelineLight& light, bool force) {
  // The index is stored before the stamp is released, so a thread that sees the current stamp here
  // also sees the matching index.
  if (light.stamp.load(std::memory_order_acquire) == view_)
    return light.index.load(std::memory_order_acquire);
  while (locked_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  int32_t result = light.index.load(std::memory_order_relaxed);
  // Checked again under the lock, because another thread may have registered the light while this
  // one waited. Without it the light would get two records.
  if (light.stamp.load(std::memory_order_relaxed) != view_) {
    // Even a forced light needs one of the 64 light-face slots.
    const bool add = records_.size() < kMaxLights && (force || Accepts(light.state));
    result = -1;
    if (add) {
      result = static_cast<int32_t>(records_.size());
      LightRecord& record = records_.emplace_back();
      record.index = result;
      record.light = light.state;
      types_.push_back(light.state.type);
    }
    // A refusal is stamped too, with -1. The first call in a view thus settles the answer, and a
    // later call with force set does not change it.
    light.index.store(result, std::memory_order_relaxed);
    light.stamp.store(view_, std::memory_order_release);
  }
  locked_.store(false, std::memory_order_release);
  return result;
}

// Reads the records without the lock, so registration has to be over. The 48 bytes hold 64 * 6
// bits: light 10, face 3 is bit 63, the top bit of byte 7. A spot sets face 0 on the range test
// alone, without its cone, and a sun sets no bit.
bool PipelineLights::GetLightFaceMask(const Box3& box, std::array<uint8_t, 48>& mask) const {
  mask.fill(0);
  bool any = false;
  const auto set = [&](uint32_t bit) {
    mask[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    any = true;
  };
  for (uint32_t i = 0; i < records_.size(); ++i) {
    const LightState& light = records_[i].light;
    if (SquaredDistanceToBox(light.position, box) > light.range * light.range) continue;
    if (light.type == LightState::kSpot) {
      set(6 * i);
    } else if (light.type == LightState::kPoint) {
      for (uint32_t face = 0; face < 6; ++face)
        if (BoxInFrustum(
                LightFrustum(light.position, PointFaceOrientation(face), kFaceNear, light.range),
                box))
          set(6 * i + face);
    }
  }
  return any;
}

Matrix3 PointFaceOrientation(uint32_t face) {
  static constexpr float kAngles[6][3] = {{90, 0, 0},  {-90, 0, 0}, {0, 90, 0},
                                          {0, -90, 0}, {0, 0, 0},   {0, 180, 180}};
  constexpr float kRadians = std::numbers::pi_v<float> / 180;
  // A face above 5 is treated as face 5, which keeps the read inside the table. The angles are in
  // degrees, in the order yaw, pitch, roll.
  const float* const a = kAngles[std::min<uint32_t>(face, 5)];
  Matrix3 orientation;
  orientation.SetFromYawPitchRoll(a[0] * kRadians, a[1] * kRadians, a[2] * kRadians);
  return orientation;
}

bool LightBatch::Has(uint32_t light) const {
  for (const auto* list : {&shadowedSpots, &spots, &shadowedPoints, &points})
    if (std::find(list->begin(), list->end(), light) != list->end()) return true;
  return false;
}

std::vector<uint32_t> CombinationLights(std::span<const MergedLightCombination> combinations,
                                        uint32_t count) {
  std::vector<uint32_t> lights;
  for (const MergedLightCombination& combination : combinations) {
    if (combination.lights == nullptr) continue;
    for (uint32_t l = 0; l < combination.lights[0]; ++l) {
      const uint32_t index = combination.lights[2 + l];
      // Indices are checked here because Record does no bounds check of its own.
      if (index < count && std::find(lights.begin(), lights.end(), index) == lights.end())
        lights.push_back(index);
    }
  }
  return lights;
}

LightBatch NextLightBatch(const BatchFacts& facts, std::span<const uint32_t> order,
                          size_t& position, uint32_t& budget) {
  LightBatch batch;
  for (; position < order.size() && batch.Size() < LightBatch::kMaxLights; ++position) {
    const uint32_t index = order[position];
    const LightState& light = facts.lights->Record(index).light;
    // Any layer but 0 passes over all its lights, so the batch comes back empty and the pass ends.
    if ((light.flags & LightState::kGlobal) != 0 || facts.layer != 0) continue;
    if (light.type == LightState::kSpot) {
      if (budget > 0 && FaceHasCasters(*facts.merged, index, 0)) {
        // Stops before position advances and before the budget is spent, so this light opens the
        // next batch. Six shadowed spots in a row give batches of four and two. Unshadowed lights
        // that follow the fourth shadowed one still join, up to the next shadowed one.
        if (batch.Shadowed() == LightBatch::kMaxShadowed) break;
        batch.shadowedSpots.push_back(index);
        --budget;
      } else {
        batch.spots.push_back(index);
      }
    } else if (light.type == LightState::kPoint) {
      bool casters = false;
      for (uint32_t face = 0; face < 6 && !casters; ++face)
        casters = FaceHasCasters(*facts.merged, index, face);
      if (budget > 0 && casters) {
        if (batch.Shadowed() == LightBatch::kMaxShadowed) break;
        batch.shadowedPoints.push_back(index);
        batch.pointLevels.push_back(PointSizeLevel(light, facts.origin));
        --budget;
      } else {
        batch.points.push_back(index);
      }
    }
  }
  return batch;
}

// A 16-byte header, then one 8-byte record pointer per light. One shadowed point, two other points
// and one plain spot take 48 bytes: bytes 0 and 1 hold 3 and 1, and the integers at 4 and 8 hold 1
// and 0.
uint8_t* PackLightList(const LightBatch& batch, const PipelineLights& lights,
                       LocklessStackAlloc& frameMemory) {
  const uint32_t n = batch.Size();
  auto* const packed = static_cast<uint8_t*>(frameMemory.Alloc(16 + 8 * size_t{n}));
  if (packed == nullptr) {
    lights.CountRefusedPack();
    return nullptr;
  }
  std::memset(packed, 0, 16);
  packed[0] = static_cast<uint8_t>(batch.shadowedPoints.size() + batch.points.size());
  packed[1] = static_cast<uint8_t>(batch.shadowedSpots.size() + batch.spots.size());
  const auto shadowedPoints = static_cast<int32_t>(batch.shadowedPoints.size());
  const auto shadowedSpots = static_cast<int32_t>(batch.shadowedSpots.size());
  std::memcpy(packed + 4, &shadowedPoints, 4);
  std::memcpy(packed + 8, &shadowedSpots, 4);
  uint8_t* at = packed + 16;
  for (const auto* list :
       {&batch.shadowedPoints, &batch.points, &batch.shadowedSpots, &batch.spots})
    for (const uint32_t index : *list) {
      // Stores the address of the record, not a copy. Adding a light can move the records, so none
      // may be added while a packed list is in use.
      const LightRecord* const record = &lights.Record(index);
      std::memcpy(at, &record, sizeof record);
      at += sizeof record;
    }
  return packed;
}

void RenderLightListPass(PassContext& context, uint32_t layer, const LightPassInput& input) {
  const ProfilerScope scope("PIP_RenderLights", "zrn::DefaultPipeline::RenderLightListPass");
  if (input.lights == nullptr || input.merged == nullptr || input.frameMemory == nullptr) return;
  const std::array<float, 4> origin =
      context.materials.GetGlobalVector(global_vector::kRenderOrigin);
  const std::vector<uint32_t> order =
      CombinationLights(input.merged->merged.View(), input.lights->Count());
  const BatchFacts facts{input.lights, input.merged, layer, origin};
  // Shared by all batches of the call: after 16 shadowed lights the rest are lit without shadows,
  // even if they have casters.
  uint32_t budget = kShadowBudget;
  size_t position = 0;
  MeshItemSet scratch;
  for (;;) {
    const LightBatch batch = NextLightBatch(facts, order, position, budget);
    if (batch.Size() == 0) break;
    for (size_t i = 0; i < batch.shadowedSpots.size(); ++i) {
      const uint32_t light = batch.shadowedSpots[i];
      DrawSpotShadow(context, input.lights->Record(light), light, input.spotMaps[i], *input.merged);
    }
    for (size_t i = 0; i < batch.shadowedPoints.size(); ++i) {
      const uint32_t light = batch.shadowedPoints[i];
      // Each shadowed point light has four maps of its own, one per size level: light 2 of the
      // batch at level 3 uses map 11.
      const size_t map = batch.pointLevels[i] + 4 * i;
      DrawPointShadow(context, input.lights->Record(light), light,
                      map < input.omniMaps.size() ? input.omniMaps[map] : nullptr, *input.merged);
    }
    if (context.targets.shadowMask != nullptr) {
      {
        const BoundTarget mask(context.renderer, context.targets.shadowMask);
        // Cleared even when the batch has no shadowed light, or the previous batch's shadows would
        // remain in the mask.
        context.renderer.Clear(context.renderContext, kClearColour, nullptr, 0, 1.0f, 0);
        ResolveDraw(context, input, batch.shadowedSpots, batch, false);
        ResolveDraw(context, input, batch.shadowedPoints, batch, true);
      }
      context.targets.shadowMask->Resolve();
    }
    DrawLitLists(context, layer, input, batch, scratch);
    // Puts back the origin read at the start and a zero offset, whatever the draws left there,
    // since the next batch's resolve reads both.
    context.materials.SetGlobalVector(global_vector::kRenderOrigin, origin);
    context.materials.SetGlobalVector(global_vector::kOriginOffset, {0, 0, 0, 0});
  }
}

// Each texel takes two numbers, phi first, so a fill advances the generator 2048 steps. The state
// has no lock, so fills must not overlap. The first three channels form a unit vector and the
// fourth is the cosine of theta.
void FillOmniShadowRotTexels(uint8_t* texels, uint32_t rowBytes) {
  const auto next = [] {
    omniState = omniState * 214013u + 2531011u;
    // Uses 15 of the upper bits, giving 0 to 32767. From state 0 the first step yields 2531011 >>
    // 16 = 38.
    return (omniState >> 16) & 0x7FFF;
  };
  const auto map = [](float v) {
    // Takes -1 to 0 and 1 to 255; 0 becomes 127, as the fraction is cut off.
    return static_cast<uint8_t>(std::clamp((v + 1) * 127.5f, 0.0f, 255.0f));
  };
  constexpr float kTurn = 2 * std::numbers::pi_v<float>;
  for (uint32_t i = 0; i < 32; ++i) {
    uint8_t* const row = texels + size_t{i} * rowBytes;
    for (uint32_t j = 0; j < 32; ++j) {
      const float phi = static_cast<float>(next()) / 32767 * kTurn;
      const float theta = static_cast<float>(next()) / 32767 * kTurn;
      row[4 * j + 0] = map(std::sin(theta));
      row[4 * j + 1] = map(std::sin(phi) * std::cos(theta));
      row[4 * j + 2] = map(std::cos(phi) * std::cos(theta));
      row[4 * j + 3] = map(std::cos(theta));
    }
  }
}

// The next fill then repeats the texels of the program's first one.
void ResetOmniShadowRotState() {
  omniState = 0;
}

// The 32 by 32 size and the four-byte format must agree with the loops of FillOmniShadowRotTexels,
// which writes that many texels whatever the level's size.
OmniShadowRotTexture::OmniShadowRotTexture(TextureDevice& renderer)
    : ProceduralTexture(renderer, 32, 32, 1, kFormatA8R8G8B8, false, false,
                        ResourceName::FromName("OmniShadowRotTexture")) {}

}  // namespace zrn
