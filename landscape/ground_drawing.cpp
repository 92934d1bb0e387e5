// The ground of one view: the terrain segments of a rectangle walked
// nearest first, culled by their height range and then by their level's
// mesh, drawn at the level their distance calls for (terrain and, within
// the detail distance, roads), each as a drawing task recorded on the
// micro-job threads or at once; the textures each segment needs for its
// distance; and the deep-water floor under the sea.

#include "landscape/ground_drawing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/jobs/job_manager.h"
#include "core/memory/free_on_demand.h"
#include "landscape/land_cache.h"
#include "landscape/sky_drawing.h"
#include "landscape/landscape.h"
#include "models/model_engine_link.h"
#include "models/vertex_encodings.h"
#include "textures/tex_material.h"

namespace ground_drawing {

// The two drawing parameters terrain and roads draw with.
constexpr float kTerrainParameters[2] = {36000.0f, 90000.0f};
constexpr float kRoadParameters[2] = {7200.0f, 36000.0f};
// Six low bits set (binary 111111), given as the clip flags of the terrain, road and floor draws.
constexpr uint32_t kClipAll = 63;
// The floor lies this far below the base water level.
constexpr float kFloorDepth = 20.0f;
// 41 vertices a side make 40 quads. BuildDeepWaterFloor's step of 0.05 runs from -1 to 1 with just
// this count, and 41 x 41 = 1681 vertices still fit 16-bit indices, so the step and the index type
// depend on this number.
constexpr int kFloorSide = 41;
// Draw uses this both for the visible water rectangle and for the water cache's capacity, so that
// both count the same cells.
constexpr float kWaterCell = 50.0f;

void PrepareMeshTextures(const Shape& mesh, float distance2) {
  for (const ShapeSection& section : mesh.Sections()) {
    // A section may have no texture, and is then passed over.
    if (section.texture) section.texture->PrepareForDrawing(distance2, 0.0f, 0.0f);
  }
}

// Takes null, so callers can test a level whose road mesh was not made.
bool HasSections(const Shape* mesh) { return mesh != nullptr && mesh->Sections().Size() > 0; }

// Whether the segment is far compared with its size: its textures then
// need no per-cell distances.
bool FarForItsSize(float distance, float segmentMetres) {
  // Solved for the distance this is about 3.3 segment sides: a segment of 100 m counts as far from
  // 330 m on, as 0.7 x (330 + 141.4) is just under 330. The first test keeps a distance of zero
  // from ever counting as far.
  return distance > 0.0f && distance >= 0.7f * (distance + segmentMetres * 1.4142135f);
}

}  // namespace ground_drawing

// Turns the rectangle into a start, a stop and a signed step for each axis, which ForEach then
// walks.
SegmentOrder::SegmentOrder(const GridRect& rect, int segmentSize, const Vector3& direction) {
  const int size = std::max(segmentSize, 1);
  // A rectangle's end aligned to the segments' steps from its start.
  const auto axis = [size](int begin, int end, bool forward, int& start, int& stop, int& step) {
    // Rounds up, so a part segment at the end is still walked; an inverted range gives zero steps.
    const int count = std::max((end - begin + size - 1) / size, 0);
    step = forward ? size : -size;
    start = forward ? begin : begin + (count - 1) * size;
    // ForEach compares with !=, so the stop must be a whole number of steps from the start. From 0
    // to 10 in steps of 4 the count is 3: forward visits 0, 4, 8 and stops at 12, backward visits
    // 8, 4, 0 and stops at -4. With a count of zero, start and stop are equal and nothing is
    // visited.
    stop = start + count * step;
  };
  // On a tie z is outermost, and a zero component below walks forward.
  outerIsX_ = std::fabs(direction.x) > std::fabs(direction.z);
  const bool forwardX = direction.x >= 0.0f;
  const bool forwardZ = direction.z >= 0.0f;
  if (outerIsX_) {
    axis(rect.xBeg, rect.xEnd, forwardX, outerStart_, outerEnd_, outerStep_);
    axis(rect.zBeg, rect.zEnd, forwardZ, innerStart_, innerEnd_, innerStep_);
  } else {
    axis(rect.zBeg, rect.zEnd, forwardZ, outerStart_, outerEnd_, outerStep_);
    axis(rect.xBeg, rect.xEnd, forwardX, innerStart_, innerEnd_, innerStep_);
  }
}

// Gathers on the constructing thread what Execute needs later: lights, texture requests and the
// road mesh. DrawGround therefore builds each task inside its segment walk, before any job runs.
// The copied setup holds a reference to the segment, which keeps the mesh alive until the task is
// gone.
LandDrawTask::LandDrawTask(const Setup& setup, int32_t jobIndex) : setup_(setup), jobIndex_(jobIndex) {
  LandSegment& segment = *setup_.segment;
  SegmentLevel& level = segment._levels[static_cast<size_t>(setup_.level)];
  const GroundScene& scene = *setup_.scene;
  const bool normalPass = !setup_.shadowPass && !setup_.depthPass;
  // The shadow and depth passes go without lights unless the scene wants them in every pass; the
  // list then stays empty.
  if (normalPass || scene.AlwaysWantsLights()) {
    lights_ = scene.LightsTouching(segment._center + level.mesh->SphereCenter(), level.mesh->SphereRadius());
  }
  const auto frame = static_cast<uint64_t>(FreeOnDemandFrameNumber());
  level.mesh->MarkUsed(frame);
  ground_drawing::PrepareMeshTextures(*level.mesh, 0.0f);
  // DrawSegmentLevel draws roads in the normal pass only, so the other passes need no road mesh.
  if (!normalPass) return;
  // Roads are made on the main thread, and only within the detail distance.
  setup_.landscape->EnsureRoadLevel(segment, setup_.level, setup_.drawDistance);
  // The road mesh is read only after EnsureRoadLevel, which may have just filled it, and it can
  // still be null here.
  if (level.roadMesh) {
    ground_drawing::PrepareMeshTextures(*level.roadMesh, 0.0f);
    level.roadMesh->MarkUsed(frame);
  }
}

// Runs on a worker thread for a queued task, or directly from DrawGround for one with job index
// -1.
void LandDrawTask::Execute(void*, int workerIndex) {
  const ProfilerScope scope("rndMT", "Landscape::LandDrawTask::operator ()");
  GroundEngine& engine = *setup_.engine;
  // Must be set before DrawSegmentLevel, which passes context_ to each engine call. Without a job
  // index it stays -1, the direct context, and there is then nothing to end below.
  context_ = jobIndex_ >= 0 ? engine.BeginJobContext(jobIndex_, workerIndex) : -1;
  setup_.landscape->DrawSegmentLevel(*this);
  if (jobIndex_ >= 0) engine.EndJobContext(context_, "land");
}

// BeginParallel and EndParallel bracket the jobs, and an empty list returns before either is
// called.
void MicroJobLandList::Execute(GroundEngine& engine) {
  const ProfilerScope scope("recCB", "MicroJobLandList::Execute");
  const int32_t count = Size();
  if (count == 0) return;
  // One context more than there are micro-job threads, capped by what the engine can record, which
  // counts as at least one. With 3 threads and an engine maximum of 8 this gives 4; with a maximum
  // of 2 it gives 2.
  const int32_t contexts =
      std::min(TheJobManager().MicroJobThreadCount() + 1, std::max(engine.MaxRecordingContexts(), 1));
  engine.BeginParallel(contexts, count);
  std::vector<IMicroJob*> jobs;
  jobs.reserve(tasks_.size());
  // The jobs are plain pointers and tasks_ stays their owner, so the list may be cleared only once
  // the jobs are done.
  for (const std::unique_ptr<LandDrawTask>& task : tasks_) jobs.push_back(task.get());
  TheJobManager().ProcessMicroJobs(jobs.data(), count);
  engine.EndParallel();
  tasks_.clear();
}

// Widens the visible land cells to whole segments. The z borders are shifted by the segment offset
// while the x borders start at 0, so each axis needs its own offset in both of its alignments.
GridRect Landscape::VisibleSegmentRect(const GroundScene& scene, float distance) const {
  const GridRect visible = scene.VisibleRect(distance, _scenery->_landGrid);
  const int n = GetSegmentSize();
  const int o = GetSegmentOffsetZ();
  GridRect aligned;
  aligned.xBeg = LandCache::AlignDown(visible.xBeg, n, 0);
  aligned.zBeg = LandCache::AlignDown(visible.zBeg, n, o);
  // The ends up to the next segment border.
  aligned.xEnd = visible.xEnd > aligned.xBeg ? LandCache::AlignDown(visible.xEnd + n - 1, n, 0) : aligned.xBeg;
  // Adding n - 1 before aligning down rounds up: with n = 8 and no offset, an end of 17 becomes 24
  // and an end of 16 stays 16. An end at or before the aligned start gives an empty side instead
  // of a negative one.
  aligned.zEnd = visible.zEnd > aligned.zBeg ? LandCache::AlignDown(visible.zEnd + n - 1, n, o) : aligned.zBeg;
  return aligned;
}

// The first, coarse cull, from the height range alone, so that DrawGround need not ask the cache
// for a segment it can reject. When in doubt it answers false, and the segment goes on to the test
// with its mesh.
bool Landscape::SegmentOutOfView(const GroundScene& scene, const Vector3& camera, float view, int x, int z,
                                 int n) const {
  // Without a height table there is nothing to cull by.
  if (_segMinMax.Width() <= 0) return false;
  const TerrainBox box = GetSegmentMinMaxBox(x, z, x + n, z + n);
  // A lowest height above the highest marks a box without heights, which must not be used for a
  // distance or a sphere.
  if (box.minY > box.maxY) return false;
  const Vector3 low(box.minX, box.minY, box.minZ);
  const Vector3 high(box.maxX, box.maxY, box.maxZ);
  const Vector3 centre = (low + high) * 0.5f;
  const float halfDiagonal = low.Distance(high) * 0.5f;
  // Measured to the sphere around the box: with a half diagonal of 100 and a view distance of
  // 2000, the segment goes once its centre is more than 2100 away.
  if (camera.Distance(centre) > halfDiagonal + view) return true;
  return scene.SphereOutside(centre, halfDiagonal) || scene.BoxOccluded(low, high);
}

// Each segment passes the height cull, gets a level from its distance, is culled again by its
// mesh's bounds, and becomes a drawing task. With micro jobs the tasks are queued and recorded
// together after the walk; otherwise each is drawn within the walk, in its order.
void Landscape::DrawGround(const GridRect& outer, const GridRect& inner, const GroundScene& scene,
                           GroundEngine& engine, bool shadowPass, bool depthPass) {
  const ProfilerScope scope("lDGnd", "Landscape::DrawGround");
  const Vector3 camera = scene.CameraPosition();
  const float view = scene.ViewDistance();
  const float detail = DetailDistance();
  // No segment counts as nearer than the camera's height above the surface. A camera at 300 over
  // ground at 100 gives 200, so flying high lowers the detail even of the segment straight below.
  const float minimum = std::max(scene.CameraMinDistance(), camera.y - SurfaceY(camera.x, camera.z));
  if (outer.xEnd <= outer.xBeg || outer.zEnd <= outer.zBeg) return;
  LandCache& cache = *_segCache;
  const float landGrid = _scenery->_landGrid;
  const int n = GetSegmentSize();
  const bool underWater = scene.CameraUnderWater();
  const bool jobs = scene.UsesMicroJobs();
  MicroJobLandList list;
  {
    const ProfilerScope segments("mjPrp", "Landscape::DrawGround segments");
    SegmentOrder(outer, n, scene.CameraDirection()).ForEach([&](int x, int z) {
      // From above the water such a segment is left out, and DrawAll draws the deep-water floor
      // under the same condition. A camera under water gets the real ground instead.
      if (!underWater && IsSegmentDeepUnderWater(x, z)) return;
      const GridRect rect{x, z, x + n, z + n};
      if (SegmentOutOfView(scene, camera, view, x, z, n)) return;
      // The level must come from the segment's rectangle, as the mesh is not known until a level
      // is chosen.
      const float d = LandCache::DistanceToSegment(landGrid, camera, minimum, rect);
      const int level = cache.LevelOf(cache.SegmentLod(_scenery->_terrainLodBias, d), 0);
      Ref<LandSegment> segment = cache.Segment(rect, level, *this);
      const Shape& mesh = *segment->_levels[static_cast<size_t>(level)].mesh;
      const Vector3 low = segment->_center + mesh.BoxMinimum();
      const Vector3 high = segment->_center + mesh.BoxMaximum();
      // The mesh's own bounds replace the height table's box, and this also tests segments the
      // first cull could not judge.
      if (scene.SphereOutside((low + high) * 0.5f, low.Distance(high) * 0.5f) || scene.BoxOccluded(low, high)) return;
      // The draw distance runs to the surface of the mesh's sphere, but is never less than the
      // distance the level was chosen by or the minimum. With the sphere's centre 500 away, a
      // radius of 120, d = 350 and a minimum of 2, it is 380.
      const float g = std::max(camera.Distance(segment->_center + mesh.SphereCenter()) - mesh.SphereRadius(),
                               std::max(d, minimum));
      LandDrawTask::Setup setup;
      setup.landscape = this;
      // The segment reference is empty after this move, so everything read through it, such as the
      // bounds and the distance, comes earlier.
      setup.segment = std::move(segment);
      setup.inner = inner;
      setup.scene = &scene;
      setup.engine = &engine;
      setup.shadowPass = shadowPass;
      setup.depthPass = depthPass;
      setup.level = level;
      setup.camera = camera;
      setup.minDistance = minimum;
      setup.drawDistance = g;
      setup.detailDistance = detail;
      if (jobs) {
        // The size before adding is the new task's place in the list, so job indices run from 0
        // without gaps.
        list.Add(std::make_unique<LandDrawTask>(setup, list.Size()));
      } else {
        LandDrawTask task(setup, -1);
        task.Execute(nullptr, 0);
      }
    });
  }
  if (jobs) {
    list.Execute(engine);
  } else {
    engine.EndDirectTerrain();
  }
  engine.SetDetailFade(detail, detail, -1);
}

// May run on several threads at once, one segment each, so what differs between tasks is kept in
// the task and engine state is set for the task's own context.
void Landscape::DrawSegmentLevel(LandDrawTask& task) {
  const LandDrawTask::Setup& setup = task.setup_;
  GroundEngine& engine = *setup.engine;
  LandSegment& segment = *setup.segment;
  const SegmentLevel& level = segment._levels[static_cast<size_t>(setup.level)];
  const Shape& mesh = *level.mesh;
  const bool normalPass = !setup.shadowPass && !setup.depthPass;
  Matrix4 transform = kIdentityMatrix4;
  transform.position = segment._center;
  // Whether the depth pass drew this segment's depth already.
  const GridRect& inner = setup.inner;
  // Only a segment wholly inside the inner rectangle counts; one that crosses its border is drawn
  // as not primed.
  const bool primed = segment._rect.xBeg >= inner.xBeg && segment._rect.xEnd <= inner.xEnd &&
                      segment._rect.zBeg >= inner.zBeg && segment._rect.zEnd <= inner.zEnd;
  const float g = setup.drawDistance;

  if (mesh.VertexBuffer() != nullptr) {
    if (normalPass) PrepareGroundTextures(segment, g, setup.camera, setup.level, *setup.scene);
    engine.BindVertexBuffer(mesh, task.context_);
    engine.SetDetailFade(_fullDetailDist, _noDetailDist, task.context_);
    const std::pair<int32_t, int32_t>& merged = level.Range(SegmentRange::kTerrainMaterials);
    // The merged sections serve where the separate materials are not needed: beyond the detail
    // distance, and in the shadow and depth passes. A level whose merged range is empty falls back
    // to the separate sections.
    const bool useMerged = merged.second > merged.first && (g > setup.detailDistance || !normalPass);
    const std::pair<int32_t, int32_t>& range = useMerged ? merged : level.Range(SegmentRange::kTerrain);
    GroundMeshDraw draw;
    draw.mesh = &mesh;
    draw.firstSection = range.first;
    draw.endSection = range.second;
    draw.lights = task.lights_;
    draw.clipFlags = ground_drawing::kClipAll;
    draw.transform = transform;
    draw.distance2 = g * g;
    draw.parameters[0] = ground_drawing::kTerrainParameters[0];
    draw.parameters[1] = ground_drawing::kTerrainParameters[1];
    draw.context = task.context_;
    draw.depthPrimed = normalPass && primed;
    if (draw.depthPrimed) engine.SetDepthPrimed(true, task.context_);
    engine.DrawMesh(draw);
    // The flag is state of the context and not of the draw, so it is cleared again before the road
    // or another mesh uses it.
    if (draw.depthPrimed) engine.SetDepthPrimed(false, task.context_);
  }

  const Shape* const road = level.roadMesh.Get();
  // HasSections comes before the vertex buffer test because it is what rules out a null road.
  if (!normalPass || !(g < setup.detailDistance) || !ground_drawing::HasSections(road) ||
      road->VertexBuffer() == nullptr) {
    return;
  }
  engine.BindVertexBuffer(*road, task.context_);
  // Roads start to fade at a fifth of the detail distance, but not before 400: a detail distance
  // of 3000 starts at 600, one of 1000 at 400.
  engine.SetDetailFade(std::max(0.2f * setup.detailDistance, 400.0f), setup.detailDistance, task.context_);
  PrepareRoadTextures(segment, g, setup.camera, setup.level, *setup.scene);
  GroundMeshDraw draw;
  draw.mesh = road;
  draw.firstSection = 0;
  draw.endSection = road->Sections().Size();
  draw.lights = task.lights_;
  draw.clipFlags = ground_drawing::kClipAll;
  draw.transform = transform;
  draw.distance2 = g * g;
  draw.parameters[0] = ground_drawing::kRoadParameters[0];
  draw.parameters[1] = ground_drawing::kRoadParameters[1];
  draw.context = task.context_;
  // Only the normal pass gets this far, so primed needs no further condition here.
  draw.depthPrimed = primed;
  if (primed) engine.SetDepthPrimed(true, task.context_);
  engine.DrawMesh(draw);
  if (primed) engine.SetDepthPrimed(false, task.context_);
}

// Asks for all textures at one distance when the mesh has at most one section or is far for its
// size; otherwise each texture gets the distance of the nearest cell that uses it.
void Landscape::PrepareGroundTextures(LandSegment& segment, float distance, const Vector3& camera, int level,
                                      const GroundScene& scene) {
  const ProfilerScope scope("lDPGT", "Landscape::PrepareGroundTextures");
  if (_terrainNormalTexture) _terrainNormalTexture->PrepareForDrawing(0.0f, 0.0f, 0.0f);
  const Shape& mesh = *segment._levels[static_cast<size_t>(level)].mesh;
  const float metres = static_cast<float>(GetSegmentSize()) * _scenery->_landGrid;
  if (mesh.Sections().Size() <= 1 || ground_drawing::FarForItsSize(distance, metres)) {
    ground_drawing::PrepareMeshTextures(mesh, distance * distance);
    return;
  }
  PrepareSegmentTextures(segment, segment._texUsage, camera, distance, scene.ProjectionScale());
  // The same limit under which DrawSegmentLevel goes on to the roads.
  if (distance < DetailDistance()) {
    PrepareSegmentTextures(segment, segment._roadTexUsage, camera, distance, scene.ProjectionScale());
  }
}

void Landscape::PrepareRoadTextures(LandSegment& segment, float distance, const Vector3& camera, int level,
                                    const GroundScene& scene) {
  const ProfilerScope scope("lDPRT", "Landscape::PrepareRoadTextures");
  const Shape* const road = segment._levels[static_cast<size_t>(level)].roadMesh.Get();
  if (road == nullptr) return;
  const float metres = static_cast<float>(GetSegmentSize()) * _scenery->_landGrid;
  if (road->Sections().Size() <= 1) {
    // Squared below, the distance is first held to at least the camera's near distance, so a road
    // close by is not asked for at zero.
    const float nearest = std::max(distance, scene.CameraMinDistance());
    ground_drawing::PrepareMeshTextures(*road, nearest * nearest);
  } else if (ground_drawing::FarForItsSize(distance, metres)) {
    ground_drawing::PrepareMeshTextures(*road, distance * distance);
  } else {
    PrepareSegmentTextures(segment, segment._roadTexUsage, camera, distance, scene.ProjectionScale());
  }
}

// Works in two steps: the cells are walked to find each texture's smallest squared distance, then
// every entry is asked for once. A texture used by many cells thus gets a single request, at its
// nearest use.
void Landscape::PrepareSegmentTextures(const LandSegment& segment, SegmentTextureList& list, const Vector3& camera,
                                       float distance, float projectionScale) {
  const int count = static_cast<int>(list.Entries().size());
  // An entry that no cell names keeps FLT_MAX and is asked for as if it were at the farthest
  // distance.
  std::vector<float> nearest(static_cast<size_t>(count), FLT_MAX);
  const float landGrid = _scenery->_landGrid;
  // Half the diagonal of a square land cell: about 35.4 for a cell of 50.
  const float halfDiagonal = landGrid * 0.70710677f;
  // Terrain samples along one land cell. With range logarithms of 12 and 10 this is 4, and the
  // middle of land cell 3 is sample 3 x 4 + 2 = 14.
  const int terrainPerLand = 1 << std::max(_scenery->_terrainRangeLog - _scenery->_landRangeLog, 0);
  const GridRect& rect = segment._rect;
  for (int z = 0; z < list.CellsHigh(); ++z) {
    for (int x = 0; x < list.CellsWide(); ++x) {
      const SegmentTextureList::CellIndices& cell = list.Cell(x, z);
      if (cell.Size() == 0) continue;
      const int cx = rect.xBeg + x;
      const int cz = rect.zBeg + z;
      const Vector3 centre((static_cast<float>(cx) + 0.5f) * landGrid,
                           GetScenery().GridSample(cx * terrainPerLand + terrainPerLand / 2,
                                                   cz * terrainPerLand + terrainPerLand / 2),
                           (static_cast<float>(cz) + 0.5f) * landGrid);
      float s = camera.Distance(centre) - halfDiagonal;
      // A camera within the half diagonal of the centre gives a negative distance, which squared
      // would look far away; it becomes zero instead.
      s = s > 0.0f ? s * s : 0.0f;
      for (int i = 0; i < cell.Size(); ++i) {
        const int index = cell[i];
        // An index beyond the entries is ignored.
        if (index < count) nearest[static_cast<size_t>(index)] = std::min(nearest[static_cast<size_t>(index)], s);
      }
    }
  }
  const float distance2 = distance * distance;
  for (int i = 0; i < count; ++i) {
    const SegmentTextureList::Entry& entry = list.Entries()[static_cast<size_t>(i)];
    if (!entry.texture) continue;
    // Both values are squares. Taking the larger keeps a texture from being asked for nearer than
    // the segment's own draw distance.
    entry.texture->PrepareForDrawing(std::max(nearest[static_cast<size_t>(i)], distance2),
                                     entry.value * projectionScale, 0.0f);
  }
}

// Builds a flat-looking grid from -1 to 1 that sinks from its middle outwards, to be scaled by
// DrawDeepWaterFloor. The vertices go in row by row, which the face indices below rely on.
void Landscape::BuildDeepWaterFloor() {
  constexpr int side = ground_drawing::kFloorSide;
  Ref<Shape> floor(new Shape());
  floor->EnsureData();
  floor->Reserve(side * side);
  floor->ReserveTangents(side * side);
  // The range is fixed before the vertices are added, as each of them is appended with the scale
  // it returns.
  const UVPair uvScale = floor->Data()->uv0.InitRange(UVPair{0.0f, 0.0f}, UVPair{1.0f, 1.0f});
  const VertexTangentPair tangents{PackNormal101010(Vector3(1, 0, 0)), PackNormal101010(Vector3(0, 0, 1))};
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const float x = -1.0f + 0.05f * static_cast<float>(i);
      const float z = -1.0f + 0.05f * static_cast<float>(j);
      const float u = static_cast<float>(i) / static_cast<float>(side - 1);
      const float v = static_cast<float>(j) / static_cast<float>(side - 1);
      // The height falls by 0.01 per unit from the middle: -0.01 at the middle of a side, about
      // -0.014 at a corner.
      floor->AppendVertexWithExtra(Vector3(x, -0.01f * std::sqrt(x * x + z * z), z), Vector3(0, 1, 0), 0, uvScale, u,
                                   v, nullptr, tangents);
    }
  }
  FaceData& faces = floor->polygons.EnsureFaces();
  for (int j = 0; j + 1 < side; ++j) {
    for (int i = 0; i + 1 < side; ++i) {
      // Vertex i of row j is i + 41 j. The first quad has a = 0, b = 1, c = 41 and d = 42 and
      // gives the triangles 1, 0, 41 and 1, 41, 42, which share the diagonal and wind the same
      // way. The loops stop one short of the side because each quad reaches into the next column
      // and row.
      const auto a = static_cast<uint16_t>(i + side * j);
      const auto b = static_cast<uint16_t>(a + 1);
      const auto c = static_cast<uint16_t>(a + side);
      const auto d = static_cast<uint16_t>(c + 1);
      const uint16_t first[3] = {b, a, c};
      const uint16_t second[3] = {b, c, d};
      faces.AddFace(first, 3);
      faces.AddFace(second, 3);
    }
  }
  // Pixel shader "Normal"; counted as loaded: it has no definition file.
  Ref<TexMaterial> material(new TexMaterial(MaterialRequest(RString()), true));
  material->pixelShaderID = PixelShaderID::Normal;
  material->ambient = Color(0.0f, 0.03f, 0.1f, 1.0f);
  material->diffuse = Color(0.0f, 0.0f, 0.0f, 1.0f);
  PolyProperties properties;
  properties.material = material;
  // Called after all faces are added, so that the one section covers the whole grid.
  floor->polygons.CloseSection(properties, true);
  floor->RecalculateBounds();
  // The engine link may give no buffer; the floor is stored all the same, so it is not built again
  // for each view.
  if (const Ref<EngineVertexBuffer> buffer = GetModelEngineLink().MakeVertexBuffer(*floor, 4)) {
    floor->SetVertexBuffer(buffer.Get());
  }
  _deepWaterFloor = std::move(floor);
}

// The floor is built on first use and then moves with the camera in x and z, so its middle is
// always below the viewer and its sides lie at the camera's far distance.
void Landscape::DrawDeepWaterFloor(const GroundScene& scene, GroundEngine& engine) {
  if (!_deepWaterFloor) BuildDeepWaterFloor();
  const Vector3 camera = scene.CameraPosition();
  const float scale = scene.CameraFarDistance();
  Matrix4 transform = kIdentityMatrix4;
  transform.orientation.SetScale(scale, scale, scale);
  // The height depends on the base sea level alone, not on the camera's. Scaled by 5000, the mesh
  // lies 20 below that level at its middle and 70 below at the middle of a side.
  transform.position = Vector3(camera.x, _seaLevelBase - ground_drawing::kFloorDepth, camera.z);
  GroundMeshDraw draw;
  draw.mesh = _deepWaterFloor.Get();
  draw.firstSection = 0;
  draw.endSection = _deepWaterFloor->Sections().Size();
  draw.clipFlags = ground_drawing::kClipAll;
  draw.transform = transform;
  engine.DrawMesh(draw);
}

// --- one view ---

void Landscape::Draw(GroundScene& scene, GroundEngine& engine, const SkyScene& skyScene, SkyEngine& skyEngine,
                     const GridRect& inner, int32_t pass) {
  // The view is skipped only when both hold: an engine that declines it still draws when any of
  // the view's object lists has something.
  if (engine.DeclinesView() && scene.ViewListsEmpty()) return;
  const GridRect visible = VisibleSegmentRect(scene, scene.ViewDistance());
  const int s = GetWaterSegmentSize();
  const GridRect seen = scene.VisibleRect(scene.ViewDistance(), ground_drawing::kWaterCell);
  // Water segments have no offset on either axis, unlike the land segments' z.
  const GridRect water{LandCache::AlignDown(seen.xBeg, s, 0), LandCache::AlignDown(seen.zBeg, s, 0),
                       LandCache::AlignDown(seen.xEnd + s - 1, s, 0), LandCache::AlignDown(seen.zEnd + s - 1, s, 0)};
  const int n = GetSegmentSize();
  const float landGrid = _scenery->_landGrid;
  const int landSegments = ((visible.xEnd - visible.xBeg) / std::max(n, 1)) * ((visible.zEnd - visible.zBeg) / std::max(n, 1));
  const int waterSegments = ((water.xEnd - water.xBeg) / s) * ((water.zEnd - water.zBeg) / s);
  // Each cache gets room for at least every segment of this view, even where the estimate from the
  // view distance is smaller. A visible rectangle of 160 x 160 land cells with segments of 16
  // needs 100 places.
  _segCache->SetCapacities(
      std::max(LandCache::CapacityFor(scene.ViewDistance(), static_cast<float>(n) * landGrid), landSegments),
      std::max(LandCache::CapacityFor(scene.ViewDistance(), static_cast<float>(s) * ground_drawing::kWaterCell),
               waterSegments));
  DrawAll(scene, engine, skyScene, skyEngine, visible, inner, water, pass);
}

// Runs the view's steps in a fixed order: clutter, ground, sky, deep-water floor, shore, sea,
// rain, debug shapes. The pass is set first because the scene is asked right after whether it is
// the primary one.
void Landscape::DrawAll(GroundScene& scene, GroundEngine& engine, const SkyScene& skyScene, SkyEngine& skyEngine,
                        const GridRect& outer, const GridRect& inner, const GridRect& water, int32_t pass) {
  scene.SetPass(pass);
  const bool primary = scene.PrimaryPass();
  if (primary) scene.PrepareView();
  const std::pair<float, float> light = scene.MainLightValues();
  // Values of 0.25 and 2 give 1.5.
  engine.SetLightValue((1.0f - light.first) * light.second);
  if (!engine.DeclinesClutter()) DrawGroundClutter(scene, engine, FLT_MAX);
  DrawGround(outer, inner, scene, engine, false, false);
  scene.BetweenPasses();
  DrawSkyBox(skyScene, skyEngine, !primary);
  if (!scene.CameraUnderWater()) DrawDeepWaterFloor(scene, engine);
  // The view's preparation and the shores belong to the primary pass; the sky is told when the
  // pass is another one.
  if (primary) {
    DrawShore(outer, scene, engine, 4);
    DrawShore(outer, scene, engine, 2);
  }
  DrawOceanWater(water, scene, engine);
  DrawRainClutter(scene, engine);
  engine.DrawDebugShapes();
  engine.EndView();
}

void Landscape::PrepareDraw(GroundScene& scene, GroundEngine& engine) {
  scene.PrepareDrawing(0);
  PrepareGroundClutter(scene);
  scene.PrepareDrawing(1);
  // Read after both preparation steps, so the engine gets the scene's values as those steps leave
  // them.
  engine.SetFrameValues(scene.FrameValue(), scene.ShadowDistance());
}
