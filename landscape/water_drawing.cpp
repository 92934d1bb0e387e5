// The sea: square water segments of S x S cells of 50 m, each with the
// terrain height and the wave coordinates under its vertices, drawn with
// one shared flat mesh per level of detail; and the shore faces of the
// terrain segments, drawn in their own passes.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/jobs/job_manager.h"
#include "landscape/ground_drawing.h"
#include "landscape/land_cache.h"
#include "landscape/landscape.h"
#include "landscape/terrain_synthesizer.h"
#include "models/model_engine_link.h"
#include "textures/tex_material.h"

namespace water_drawing {

constexpr float kWaterCell = 50.0f;
constexpr uint32_t kClipAll = 63;
constexpr uint32_t kSeaSectionFlags = 0x9100;
constexpr float kBorderPush = 0.01f;
constexpr int kWaveStages[2] = {4, 5};

// While one wave texture of the material is ready and the other is not,
// the missing stage draws with the ready one.
class WaveTextureFallback {
 public:
  // The swap lasts as long as this object, so it has to live until the draws that use the material
  // are done. If both textures are ready, or neither is, or the material is null, nothing changes.
  explicit WaveTextureFallback(TexMaterial* material) : material_(material) {
    if (material_ == nullptr) return;
    Ref<Texture>& first = material_->stages[kWaveStages[0]].texture;
    Ref<Texture>& second = material_->stages[kWaveStages[1]].texture;
    // An empty reference counts as not ready, so an unset stage is filled as well.
    const auto ready = [](const Ref<Texture>& t) { return t && t->PrepareForDrawing(0.0f, 0.0f, 0.0f); };
    if (ready(first) && !ready(second)) {
      swapped_ = kWaveStages[1];
      saved_ = second;
      second = first;
    } else if (ready(second) && !ready(first)) {
      swapped_ = kWaveStages[0];
      saved_ = first;
      first = second;
    }
  }
  ~WaveTextureFallback() {
    // The saved reference goes back even if it was empty, which leaves the material as the
    // constructor found it.
    if (swapped_ >= 0) material_->stages[static_cast<size_t>(swapped_)].texture = saved_;
  }
  // A copy would put the texture back a second time, possibly over a later change.
  WaveTextureFallback(const WaveTextureFallback&) = delete;
  WaveTextureFallback& operator=(const WaveTextureFallback&) = delete;

 private:
  // A plain pointer: the material must outlive this object, whose destructor writes to it.
  TexMaterial* material_;
  int swapped_ = -1;
  Ref<Texture> saved_;
};

}  // namespace water_drawing

// --- water segments ---

Ref<WaterSegment> Landscape::GenerateWaterSegment(const GridRect& rect, const WaterCoordinates& coordinates) {
  const ProfilerScope scope("lGenW", "Landscape::GenerateWaterSegment");
  Ref<WaterSegment> segment(new WaterSegment());
  segment->_flag = 1;
  segment->_rect = rect;
  const float landGrid = _scenery->_landGrid;
  segment->_center = Vector3(static_cast<float>(rect.xBeg + rect.xEnd) * landGrid * 0.5f, 0.0f,
                             static_cast<float>(rect.zBeg + rect.zEnd) * landGrid * 0.5f);
  const int s = GetWaterSegmentSize();
  // Land cells may span several terrain samples. Range logs of 11 and 9 give 2, so cell wx starts
  // at sample wx << 2. The lower bound of 0 rules out a negative shift, which is undefined.
  const int finer = std::max(_scenery->_terrainRangeLog - _scenery->_landRangeLog, 0);
  segment->_vertices.resize(static_cast<size_t>((s + 1) * (s + 1)));
  for (int i = 0; i <= s; ++i) {
    for (int j = 0; j <= s; ++j) {
      const int wx = rect.xBeg + j;
      const int wz = rect.zBeg + i;
      const float x = static_cast<float>(wx) * water_drawing::kWaterCell;
      const float z = static_cast<float>(wz) * water_drawing::kWaterCell;
      // Rows run along z: with s = 8, row i = 2 and column j = 3 land at index 3 + 9 * 2 = 21.
      WaterVertex& vertex = segment->_vertices[static_cast<size_t>(j + (s + 1) * i)];
      // With land cells as large as water cells, each vertex falls on a grid sample and is read
      // directly; otherwise the height is taken from the surface at the vertex position.
      vertex[0] = landGrid == water_drawing::kWaterCell ? GetGridSample(wx << finer, wz << finer) : SurfaceY(x, z);
      if (coordinates.supplied) {
        float u = 0.0f;
        float v = 0.0f;
        // Coordinates come from the absolute position, so neighbouring segments compute the same
        // values along their common edge. The engine's scale and offset then map them: u = 3 with
        // scale 0.1 and offset 0.5 is stored as 0.8.
        PolarWaveCoords(u, v, x, z);
        vertex[1] = coordinates.scale * u + coordinates.offset;
        vertex[2] = coordinates.scale * v + coordinates.offset;
      } else {
        vertex[1] = static_cast<float>(wx);
        vertex[2] = static_cast<float>(wz);
      }
      vertex[3] = 1.0f;
    }
  }
  return segment;
}

// Makes sure the cache holds the flat mesh of this level and registers it with the engine. It has
// to run before DrawWaterSegment, which dereferences the cached mesh without a check.
void Landscape::GenerateWaterMesh(int level, const GroundScene& scene, GroundEngine& engine) {
  const ProfilerScope scope("lMshW", "Landscape::GenerateWaterSegment");
  const int s = GetWaterSegmentSize();
  const WaterMeshLayout layout = WaterMeshLayoutFor(scene.FaceBudget(), s, level);
  Ref<Shape>& slot = _segCache->WaterMesh(level);
  const int n = layout.quads + 1;
  // The vertex count follows from the layout, so a face budget that changes the number of quads
  // forces a rebuild; otherwise the cached mesh is only registered again.
  if (slot && slot->VertexCount() == n * n && slot->HasData()) {
    engine.RegisterWaterMesh(*slot, layout.quadsPerCell, s);
    return;
  }
  Ref<Shape> mesh(new Shape());
  mesh->EnsureData();
  mesh->Reserve(n * n);
  mesh->ReserveTangents(n * n);
  // Quads times step is the segment's width in cells at each level that divides evenly, so the
  // texture range covers the entire mesh.
  const float extent = static_cast<float>(layout.quads) * layout.step;
  // The range is set before the first vertex, because the scale it returns is passed along with
  // each vertex's coordinates.
  const UVPair uvScale = mesh->Data()->uv0.InitRange(UVPair{0.0f, 0.0f}, UVPair{extent, extent});
  const VertexTangentPair tangents{0, 0};
  const float half = static_cast<float>(layout.quads) * 0.5f;
  for (int i = 0; i <= layout.quads; ++i) {
    for (int j = 0; j <= layout.quads; ++j) {
      // Positions are centred on the origin, so DrawWaterSegment places the mesh by moving it to
      // the segment's centre.
      Vector3 position((static_cast<float>(j) - half) * layout.step * water_drawing::kWaterCell, 0.0f,
                       (static_cast<float>(i) - half) * layout.step * water_drawing::kWaterCell);
      // The border rows and columns overlap the next segment's a little.
      if (j == 0) position.x -= water_drawing::kBorderPush;
      if (j == layout.quads) position.x += water_drawing::kBorderPush;
      if (i == 0) position.z -= water_drawing::kBorderPush;
      if (i == layout.quads) position.z += water_drawing::kBorderPush;
      mesh->AppendVertexWithExtra(position, Vector3(1, 0, 0), 0, uvScale, static_cast<float>(j) * layout.step,
                                  static_cast<float>(i) * layout.step, nullptr, tangents);
    }
  }
  FaceData& faces = mesh->polygons.EnsureFaces();
  for (int i = 0; i < layout.quads; ++i) {
    for (int j = 0; j < layout.quads; ++j) {
      // The corners of one quad: a and b in row i, c and d in the next row. Indices are 16 bits
      // wide, so they reach vertices 0 to 65535.
      const auto a = static_cast<uint16_t>(j + n * i);
      const auto b = static_cast<uint16_t>(a + 1);
      const auto c = static_cast<uint16_t>(a + n);
      const auto d = static_cast<uint16_t>(c + 1);
      // The diagonal alternates like a checkerboard.
      if (((i + j) & 1) == 0) {
        // Even squares are split along b-c and odd ones along a-d; the four triangles keep the
        // same winding, so they face the same side.
        const uint16_t first[3] = {a, c, b};
        const uint16_t second[3] = {b, c, d};
        faces.AddFace(first, 3);
        faces.AddFace(second, 3);
      } else {
        const uint16_t first[3] = {a, d, b};
        const uint16_t second[3] = {a, c, d};
        faces.AddFace(first, 3);
        faces.AddFace(second, 3);
      }
    }
  }
  PolyProperties properties;
  properties.material = _seaMaterial;
  properties.texture = _seaTexture;
  properties.special = water_drawing::kSeaSectionFlags;
  mesh->polygons.CloseSection(properties, true);
  mesh->RecalculateBounds();
  // Without a buffer the mesh is still registered and cached.
  if (const Ref<EngineVertexBuffer> buffer = GetModelEngineLink().MakeVertexBuffer(*mesh, 0)) {
    mesh->SetVertexBuffer(buffer.Get());
  }
  engine.RegisterWaterMesh(*mesh, layout.quadsPerCell, s);
  // Moved into the cache last, since mesh must not be dereferenced afterwards.
  slot = std::move(mesh);
}

// Spreads a twentieth of the face budget, held between 10000 and 300000, over the segments of a
// square about 800 m wide. For a budget of 100000 and s = 8, the share is 10000, t is 2 and the
// ratio sqrt(10000 / 4 / 64) = 6.25, so a cell gets 6 quads per side. Level 0 then has 48 quads
// with a step of 1/6 cell, and level 1 has 24 with a step of 1/3.
WaterMeshLayout WaterMeshLayoutFor(float faceBudget, int segmentSize, int level) {
  const int s = std::max(segmentSize, 1);
  const float budget = std::clamp(std::nearbyint(faceBudget * 0.05f), 10000.0f, 300000.0f);
  const float t = std::nearbyint(800.0f / (static_cast<float>(s) * water_drawing::kWaterCell) + 0.5f);
  const float ratio = std::sqrt(budget / (t * t) / static_cast<float>(s * s));
  int c = static_cast<int>(std::clamp(std::nearbyint(ratio), 1.0f, 16.0f));
  // Segments of 1, 2 or 4 cells get at least 8, 4 or 2 quads per cell, so that s * c is 8 or more
  // and the shift by 3 still leaves a quad.
  if (8 / s >= 2) c = std::max(c, 8 / s);
  WaterMeshLayout layout;
  layout.quadsPerCell = c;
  layout.quads = (s * c) >> std::clamp(level, 0, 3);
  layout.step = static_cast<float>(1 << std::clamp(level, 0, 3)) / static_cast<float>(c);
  return layout;
}

// Level 0 is the finest and 3 the coarsest. The formula amounts to log2(distance / segmentMetres)
// - 0.5, rounded: for 400 m segments, 1200 m gives 1.08 and level 1, and 1600 m gives 1.5 and
// level 2.
int WaterLevelFor(float distance, float segmentMetres, float lodProduct, float nearDistance) {
  const float f = lodProduct > 0.0f ? 1.0f / std::sqrt(lodProduct) : 1.0f;
  // With a LOD product of 1 this covers distances under 100 m. It also catches the negative
  // distances that DrawOceanWater passes when the camera is within a segment's bounding sphere.
  if (1.0f - distance * f * 0.01f > 0.0f) return 0;
  const float level = std::nearbyint(3.0f - std::log2(segmentMetres / std::max(distance, nearDistance)) - 3.5f);
  return std::isfinite(level) ? static_cast<int>(std::clamp(level, 0.0f, 3.0f)) : 3;
}

// --- the ocean ---

class WaterDrawTask final : public IMicroJob {
 public:
  // The landscape, engine and scene are held by reference, so a task must not outlive the
  // DrawOceanWater call that made it; the segment and the lights are its own.
  WaterDrawTask(Landscape& landscape, Ref<WaterSegment> segment, int level, float distance, GroundLights lights,
                GroundEngine& engine, const GroundScene& scene, int32_t jobIndex)
      : landscape_(landscape), segment_(std::move(segment)), level_(level), distance_(distance),
        lights_(std::move(lights)), engine_(engine), scene_(scene), jobIndex_(jobIndex) {}

  // Each job draws between its own begin and end of a context, chosen by job index and worker,
  // instead of sharing one with the other jobs.
  void Execute(void*, int workerIndex) override {
    const ProfilerScope scope("rndMT", "Landscape::WaterDrawTask::operator ()");
    const int32_t context = engine_.BeginJobContext(jobIndex_, workerIndex);
    landscape_.DrawWaterSegment(*segment_, level_, distance_, lights_, scene_, engine_, context);
    engine_.EndJobContext(context, "");
  }

 private:
  Landscape& landscape_;
  Ref<WaterSegment> segment_;
  int level_;
  float distance_;
  GroundLights lights_;
  GroundEngine& engine_;
  const GroundScene& scene_;
  int32_t jobIndex_;
};

void Landscape::DrawWaterSegment(const WaterSegment& segment, int level, float distance, const GroundLights& lights,
                                 const GroundScene& scene, GroundEngine& engine, int32_t context) {
  const Shape& mesh = *_segCache->WaterMesh(level);
  // The distance can be negative near the camera; squaring it directly would turn that into a
  // false positive distance.
  const float r = std::max(distance, scene.CameraMinDistance());
  ground_drawing::PrepareMeshTextures(mesh, r * r);
  // The mesh is the same for all segments of a level, so this segment's heights and wave
  // coordinates must be set on the same context before the draw.
  engine.SetWaterVertexData(segment._vertices, context);
  GroundMeshDraw draw;
  draw.mesh = &mesh;
  draw.endSection = mesh.Sections().Size();
  draw.lights = lights;
  draw.clipFlags = water_drawing::kClipAll;
  draw.transform.position = Vector3(segment._center.x, GetSeaLevel(), segment._center.z);
  draw.distance2 = r * r;
  draw.context = context;
  engine.DrawMesh(draw);
}

float Landscape::LowestGroundOfWaterSegment(int x0, int z0) const {
  const int s = GetWaterSegmentSize();
  // Division that rounds down for negative cells too: with s = 4, cell -5 gives -((5 + 3) / 4) =
  // -2 and cell -4 gives -1. Plain integer division would round towards zero and mix up the
  // segments on both sides of the origin.
  const int sx = x0 >= 0 ? x0 / s : -((-x0 + s - 1) / s);
  const int sz = z0 >= 0 ? z0 / s : -((-z0 + s - 1) / s);
  // Stored heights are in steps of 0.05, so 20 means 1 m.
  if (_coarseMinHeights.Inside(sx, sz)) return static_cast<float>(_coarseMinHeights(sx, sz)) * 0.05f;
  const Scenery& scenery = *_scenery;
  // With no outside terrain the ground counts as endlessly deep, so the caller's height test keeps
  // the segment as sea.
  if (scenery._outsideData == nullptr) return -FLT_MAX;
  // The outside terrain over the segment's area, in terrain points.
  const float perPoint = water_drawing::kWaterCell / scenery._terrainGrid;
  float lo = FLT_MAX;
  float hi = -FLT_MAX;
  // The lower bounds round down and the upper ones up, so partly covered terrain points are
  // included.
  scenery._outsideData->MinMax(static_cast<int>(std::floor(static_cast<float>(x0) * perPoint)),
                               static_cast<int>(std::floor(static_cast<float>(z0) * perPoint)),
                               static_cast<int>(std::ceil(static_cast<float>(x0 + s) * perPoint)),
                               static_cast<int>(std::ceil(static_cast<float>(z0 + s) * perPoint)), lo, hi);
  return lo;
}

void Landscape::DrawOceanWater(const GridRect& rect, const GroundScene& scene, GroundEngine& engine) {
  const ProfilerScope scope("lDWat", "Landscape::DrawOceanWater");
  const bool jobs = engine.DrawingModeFlag();
  // With jobs no shared context is opened, as each task begins its own.
  const int32_t context = jobs ? -1 : engine.OpenContext();
  {
    const water_drawing::WaveTextureFallback sea(_seaMaterial.Get());
    const water_drawing::WaveTextureFallback shore(_shoreMaterial.Get());
    const int s = GetWaterSegmentSize();
    const float b = static_cast<float>(s) * water_drawing::kWaterCell;
    const float half = b * 0.5f;
    // Radius of the sphere around a segment box that reaches 0.5 above and below its middle, as in
    // the occlusion box further down; 0.25 is 0.5 squared. For half = 200 it is about 282.8.
    const float d = std::sqrt(2.0f * half * half + 0.25f);
    const float seaLevel = GetSeaLevel();
    engine.SetUpSea(seaLevel, s + 1, water_drawing::kWaterCell);
    WaterCoordinates coordinates;
    coordinates.supplied = engine.WaterCoordinates(s, coordinates.scale, coordinates.offset);
    const Vector3 camera = scene.CameraPosition();
    std::vector<std::unique_ptr<WaterDrawTask>> tasks;
    {
      const ProfilerScope segments("mjPrp", "Landscape::DrawOceanWater segments");
      for (int x = rect.xBeg; x < rect.xEnd; x += s) {
        for (int z = rect.zBeg; z < rect.zEnd; z += s) {
          const float lowest = LowestGroundOfWaterSegment(x, z);
          // Skips segments whose lowest ground stands more than 0.25 above the base sea level,
          // unless the camera is under water.
          if (!(lowest <= _seaLevelBase + 0.25f) && !scene.CameraUnderWater()) continue;
          const GridRect water{x, z, x + s, z + s};
          Ref<WaterSegment> segment = _segCache->WSegment(water, *this, coordinates);
          const Vector3 centre((static_cast<float>(x) + static_cast<float>(s) * 0.5f) * water_drawing::kWaterCell,
                               0.0f,
                               (static_cast<float>(z) + static_cast<float>(s) * 0.5f) * water_drawing::kWaterCell);
          const float toCentre = camera.Distance(centre);
          if (toCentre > scene.ViewDistance() + d || scene.SphereOutside(centre, d)) continue;
          const Vector3 low(centre.x - half, seaLevel - 0.5f, centre.z - half);
          const Vector3 high(centre.x + half, seaLevel + 0.5f, centre.z + half);
          if (scene.BoxOccluded(low, high)) continue;
          const float j = toCentre - d;
          const int level = WaterLevelFor(j, b, scene.LodProduct(), scene.CameraMinDistance());
          // Done on the calling thread before any task runs, so the tasks only read the cached
          // meshes.
          GenerateWaterMesh(level, scene, engine);
          GroundLights lights = scene.LightsTouching(centre, d);
          if (jobs) {
            // The size is taken before the push, so the job index equals the task's position in
            // the batch.
            tasks.push_back(std::make_unique<WaterDrawTask>(*this, std::move(segment), level, j, std::move(lights),
                                                            engine, scene, static_cast<int32_t>(tasks.size())));
          } else {
            DrawWaterSegment(*segment, level, j, lights, scene, engine, context);
          }
        }
      }
    }
    if (jobs && !tasks.empty()) {
      std::vector<IMicroJob*> batch;
      // The batch only borrows the tasks; the vector above owns them until after EndParallel.
      for (const std::unique_ptr<WaterDrawTask>& task : tasks) batch.push_back(task.get());
      engine.BeginParallel(std::min(TheJobManager().MicroJobThreadCount() + 1, engine.MaxRecordingContexts()),
                           static_cast<int32_t>(batch.size()));
      TheJobManager().ProcessMicroJobs(batch.data(), static_cast<int32_t>(batch.size()));
      engine.EndParallel();
    }
  }
  if (!jobs) engine.CloseContext(context);
}

// --- the shore ---

void Landscape::DrawShore(const GridRect& rect, const GroundScene& scene, GroundEngine& engine, int pass) {
  const ProfilerScope scope("lDShS", "Landscape::DrawShore");
  // The pass indexes the section ranges of a segment level, so values outside the shore passes are
  // refused here.
  if (pass < static_cast<int>(SegmentRange::kShore) || pass > static_cast<int>(SegmentRange::kShoreWet)) return;
  const Vector3 camera = scene.CameraPosition();
  // Height of the camera above the ground, never less than the minimum distance; it is also the
  // lower bound of the draw distance further down.
  const float h = std::max(camera.y - SurfaceY(camera.x, camera.z), scene.CameraMinDistance());
  const float view = scene.ViewDistance();
  LandCache& cache = *_segCache;
  const int n = GetSegmentSize();
  const float landGrid = _scenery->_landGrid;
  TexMaterial* const material = pass == 2 ? _shoreMaterial.Get() : pass == 3 ? _shoreFoamMaterial.Get() : nullptr;
  const ProfilerScope render("ShoreRender", "Landscape::DrawShore segments");
  SegmentOrder(rect, n, scene.CameraDirection()).ForEach([&](int x, int z) {
    if (SegmentOutOfView(scene, camera, view, x, z, n)) return;
    const GridRect segmentRect{x, z, x + n, z + n};
    const float d = LandCache::DistanceToSegment(landGrid, camera, h, segmentRect);
    const int level = cache.LevelOf(cache.SegmentLod(_scenery->_terrainLodBias, d), 0);
    const Ref<LandSegment> segment = cache.Segment(segmentRect, level, *this);
    const SegmentLevel& drawn = segment->_levels[static_cast<size_t>(level)];
    // A half-open range of mesh sections; an empty one means the segment has no faces for this
    // pass.
    const std::pair<int32_t, int32_t>& range = drawn.ranges[static_cast<size_t>(pass)];
    if (range.second <= range.first) return;
    const Shape& mesh = *drawn.mesh;
    const Vector3 sphere = segment->_center + mesh.SphereCenter();
    if (scene.SphereOutside(sphere, mesh.SphereRadius()) ||
        scene.BoxOccluded(segment->_center + mesh.BoxMinimum(), segment->_center + mesh.BoxMaximum())) {
      return;
    }
    if (material != nullptr) {
      // One repeat of the shore texture per 50 m, continuous across
      // segments.
      const float ox = 0.02f * static_cast<float>(x) * landGrid;
      const float oz = 0.02f * static_cast<float>(z) * landGrid;
      Matrix4& transform = material->texGens[0].uvTransform;
      // The segments share this material, so its transform is rewritten before each draw.
      transform = kIdentityMatrix4;
      transform.orientation.SetScale(0.02f, 0.02f, 0.02f);
      transform.position = Vector3(ox - std::floor(ox), oz - std::floor(oz), 0.0f);
    }
    GroundMeshDraw draw;
    draw.mesh = &mesh;
    draw.firstSection = range.first;
    draw.endSection = range.second;
    draw.material = material;
    draw.lights = scene.LightsTouching(sphere, mesh.SphereRadius());
    draw.clipFlags = water_drawing::kClipAll;
    draw.transform.position = segment->_center;
    // Distance to the near side of the bounding sphere; the bound by h keeps it positive when the
    // camera is inside the sphere.
    const float nearest = std::max(h, camera.Distance(sphere) - mesh.SphereRadius());
    draw.distance2 = nearest * nearest;
    engine.DrawMesh(draw);
  });
}
