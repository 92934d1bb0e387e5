// Line queries through the object grid beside Boost.Geometry's R-tree
// over the same object boxes (a segment-against-box broadphase), for
// segments of 50 m and 500 m at 10 objects per 50 m cell over 64 by 64
// cells; the walk alone (objects without geometry to meet), and the walk
// with the narrow phase against one box component per object. Then one
// explosion with 200 objects in its range.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/landscape/object_field.h"
#include "landscape/explosion_world.h"
#include "landscape/hit_info.h"
#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/collision_buffer.h"
#include "src/base_world/base_world.h"
#include "tools/model_builder/model_builder.h"

namespace object_collision_bench {

using object_field::ObjectField;
using object_field::TreeEntry;
using object_field::TreePoint;
namespace bgi = object_field::bgi;
using TreeSegment = object_field::bg::model::segment<TreePoint>;

// Runs line queries of a chosen length against a field of equal boxes, through the landscape or
// through the field's R-tree, and then times a blast among 200 such boxes. Each benchmark function
// builds its own Field ahead of its loop, so set-up is repeated on each call but not timed.
// OursLine serves both landscape variants, which differ in whether Box gives the model geometry.
// The line benchmarks cycle through the prepared segments and report the average number of hits
// beside the time.
constexpr int kCells = 64;
constexpr float kCellSize = 50.0f;
constexpr float kHalf = 1.0f;
constexpr int kPerCell = 10;
constexpr int kQueries = 512;

// Without geometry the shape has just bounds, set by hand; with it, the model builder makes two
// levels holding the same box. The -1 and 1 in the model text must stay equal to kHalf, or the two
// variants would have boxes of different size.
Ref<LODShape> Box(bool withGeometry) {
  if (!withGeometry) {
    Ref<LODShape> cube(new LODShape);
    cube->minMax[0] = Vector3(-kHalf, -kHalf, -kHalf);
    cube->minMax[1] = Vector3(kHalf, kHalf, kHalf);
    // Half the cube's diagonal, about 1.73 m, so the sphere encloses the corners.
    cube->boundingSphere = kHalf * std::sqrt(3.0f);
    return cube;
  }
  std::string error;
  return model_builder::BuildModel(
      R"({"levels": [{"resolution": "geometry", "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1], "selection": "component01"}]},
                     {"resolution": "firegeometry", "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1], "selection": "component01"}]}]})",
      "bench_collision_box", error);
}

struct Field : ObjectField {
  Field(bool withGeometry, int perCell, float segmentLength)
      : ObjectField(kCells, kCellSize, perCell, Box(withGeometry), kHalf, 7) {
    // Level segments at a height the boxes reach, inside the grid.
    std::uniform_real_distribution<float> across(segmentLength, kCells * kCellSize - segmentLength);
    // A full turn in radians. Any direction is allowed because starts keep one segment length from
    // each edge: for 500 m they lie between 500 and 2,700 of the 3,200 m, so no end leaves the
    // grid.
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    for (int i = 0; i < kQueries; ++i) {
      const Vector3 start(across(random), 0.0f, across(random));
      const float a = turn(random);
      segments.emplace_back(start, start + Vector3(std::cos(a), 0.0f, std::sin(a)) * segmentLength);
    }
  }
  std::vector<std::pair<Vector3, Vector3>> segments;
};

// The benchmark argument, state.range(0), is the segment length in metres.
void OursLine(benchmark::State& state, bool withGeometry) {
  Field field(withGeometry, kPerCell, static_cast<float>(state.range(0)));
  size_t i = 0;
  int64_t records = 0;
  for (auto _ : state) {
    // The index wraps after kQueries segments, so a long run repeats the same set.
    const auto& [start, end] = field.segments[i++ % field.segments.size()];
    // A new buffer for each query, so Size() counts that query's records alone.
    CollisionBuffer result;
    field.landscape->ObjectCollisionLine(0.0f, result, Landscape::FilterNone(), start, end, 0.0f,
                                         IntersectionLevel::Geom, IntersectionLevel::None, 0);
    records += result.Size();
    benchmark::DoNotOptimize(result.Size());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["records"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
}

void BM_ObjectCollisionLineWalk(benchmark::State& state) { OursLine(state, false); }
void BM_ObjectCollisionLineWithNarrowPhase(benchmark::State& state) { OursLine(state, true); }

void BM_RtreeSegmentBroadphase(benchmark::State& state) {
  // Takes the same arguments as the walk's field, so that the two timings are for like fields and
  // segments.
  Field field(false, kPerCell, static_cast<float>(state.range(0)));
  size_t i = 0;
  int64_t found = 0;
  std::vector<TreeEntry> hits;
  for (auto _ : state) {
    const auto& [start, end] = field.segments[i++ % field.segments.size()];
    // Clearing keeps the vector's capacity, so later queries seldom allocate.
    hits.clear();
    // The tree works on x and z alone. Dropping the height loses nothing here, as the segments are
    // level at y = 0.
    field.tree.query(bgi::intersects(TreeSegment(TreePoint(start.x, start.z), TreePoint(end.x, end.z))),
                     std::back_inserter(hits));
    found += static_cast<int64_t>(hits.size());
    benchmark::DoNotOptimize(hits.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["boxes"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

// Segment lengths in metres, the same for all three so that their rows can be compared.
BENCHMARK(BM_ObjectCollisionLineWalk)->Arg(50)->Arg(500);
BENCHMARK(BM_RtreeSegmentBroadphase)->Arg(50)->Arg(500);
BENCHMARK(BM_ObjectCollisionLineWithNarrowPhase)->Arg(50)->Arg(500);

// Everything an explosion hands on is let go of.
class QuietExplosions final : public ExplosionWorld {
 public:
  bool IsAuthoritative() const override { return true; }
  void AddImpulse(Object&, const Vector3&, const Vector3&) override {}
  void Blind(Object&, float, const HitInfo&, const Vector3&) override {}
  void CreateExplosion(const std::string&, Object*, float, const Vector3&) override {}
  void CreateCrater(const CraterRecord&) override {}
  void AddImpact(const Vector3&, const ObjectType*) override {}
};

void BM_ExplosionWith200ObjectsInRange(benchmark::State& state) {
  // No objects per cell, so the blast meets just the 200 added below. The segment length merely
  // gives the constructor a valid range; the segments go unused here.
  Field field(true, 0, 50.0f);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> around(-14.0f, 14.0f);
  // The middle of the 3,200 m grid, where four cells meet, so the objects are spread over those
  // four.
  const Vector3 blast(1600.0f, 0.5f, 1600.0f);
  for (int i = 0; i < 200; ++i) {
    Ref<Object> object(new PlainStaticObject(field.model.Get(), {static_cast<int32_t>(i), 0}));
    Matrix4 transform;
    transform.SetIdentity();
    // The -0.5 cancels the blast's height and puts the centres at y = 0. The farthest a centre can
    // be is a corner of the square, about 19.8 m away on the level.
    transform.position = blast + Vector3(around(random), -0.5f, around(random));
    object->SetTransform(transform);
    field.landscape->AddObject(*object, nullptr, nullptr, false);
    // Moved last, since the calls above still use the reference.
    field.objects.push_back(std::move(object));
  }
  QuietExplosions quiet;
  ExplosionWorld* const previous = InstallExplosionWorld(&quiet);
  HitInfo hit;
  hit.hit = 100.0f;
  hit.indirectHit = 40.0f;
  hit.indirectHitRange = 5.0f;
  hit.position = blast;
  for (auto _ : state) {
    field.landscape->ExplosionDamage(nullptr, {}, nullptr, {}, hit, nullptr, -1, 1.0f, 0.0f, 0.0f);
  }
  // Put back before quiet goes out of scope, or the installed pointer would outlive the object.
  InstallExplosionWorld(previous);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExplosionWith200ObjectsInRange)->Unit(benchmark::kMicrosecond);

}  // namespace object_collision_bench
