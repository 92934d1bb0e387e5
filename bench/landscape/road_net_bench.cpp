// "isOnRoad" at 100,000 random points of a 16 by 16 cell island of 50 m
// cells with a road piece in every second cell (a grid of roads as a
// sample-sized island carries), beside a brute-force scan of the same
// pieces' bounding circles that asks each piece whose circle holds the
// point. The network's grid lets a point ask only the 3 x 3 cells around
// it.
//
// MergeRoadLevel of the sample island's five road pieces (the loop, its
// junction and the spur) into one segment mesh with welding, beside a
// plain copy of the same vertices and faces placed by the same frames.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "landscape/road_mesh_merge.h"
#include "landscape/road_net.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"
#include "tools/model_builder/model_builder.h"

namespace road_net_bench {
namespace {

constexpr int kCells = 16;
constexpr float kCellSize = 50;
constexpr int kPoints = 100000;

constexpr const char* kPieceModel = R"({"levels": [
  {"resolution": 1.0, "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]},
  {"resolution": "roadway", "quads": [{"corners": [[-3, 0, -10], [-3, 0, 10], [3, 0, 10], [3, 0, -10]]}]},
  {"resolution": "geometry", "properties": {"class": "road"}}]})";

class FlatGround final : public RoadTerrain {
 public:
  float Height(float, float) const override { return 0; }
};

struct RoadIsland {
  RoadIsland() : net(kCells) {
    SetLogsSilenced(true);
    std::string error;
    model = model_builder::BuildModel(kPieceModel, "bench\\road.p3d", error);
    int64_t id = 1;
    for (int x = 0; x < kCells; ++x) {
      for (int z = 0; z < kCells; ++z) {
        if ((x + z) % 2 != 0) continue;
        RoadPart part;
        part.objectId = id++;
        part.model = model;
        part.transform = kIdentityMatrix4;
        part.transform.position = Vector3((static_cast<float>(x) + 0.5f) * kCellSize, 0,
                                          (static_cast<float>(z) + 0.5f) * kCellSize);
        part.points = {part.transform.position + Vector3(0, 0, -10), part.transform.position + Vector3(0, 0, 10)};
        net.Add(x, z, part);
      }
    }
    net.Connect(true, ground);
    net.ForEachPart([this](int, int, RoadPart& part) { parts.push_back(&part); });
    uint32_t state = 4711u;
    const auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int i = 0; i < kPoints; ++i) points.push_back(Vector3(next() * kCells * kCellSize, 0.1f, next() * kCells * kCellSize));
  }

  Ref<LODShape> model;
  RoadNet net;
  FlatGround ground;
  std::vector<const RoadPart*> parts;
  std::vector<Vector3> points;
};

const RoadIsland& Island() {
  static const RoadIsland island;
  return island;
}

void BM_RoadNetIsOnRoad(benchmark::State& state) {
  const RoadIsland& island = Island();
  for (auto _ : state) {
    int found = 0;
    for (const Vector3& point : island.points) {
      found += island.net.IsOnRoad(point, 0.01f, 0.5f, kCellSize, island.ground) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// The peer: every piece's bounding circle, then the piece's own test.
void BM_BruteForceCircleScan(benchmark::State& state) {
  const RoadIsland& island = Island();
  for (auto _ : state) {
    int found = 0;
    for (const Vector3& point : island.points) {
      for (const RoadPart* const part : island.parts) {
        const float reach = 0.01f + part->model->boundingSphere;
        const float dx = point.x - part->transform.position.x;
        const float dz = point.z - part->transform.position.z;
        if (dx * dx + dz * dz > reach * reach) continue;
        if (IsInsideRoad(*part, point, 0.01f, 0.5f, island.ground)) {
          ++found;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// The sample's pieces: centre x, z and heading in degrees.
struct SamplePiece {
  float x, z, heading;
};
constexpr SamplePiece kSamplePieces[] = {
    {380, 470, 90}, {390, 460, 0}, {380, 450, 90}, {370, 460, 0}, {380, 434, 0}};

struct SampleRoads {
  SampleRoads() {
    SetLogsSilenced(true);
    std::string error;
    model = model_builder::BuildModel(kPieceModel, "bench\\road_piece.p3d", error);
    for (const SamplePiece& piece : kSamplePieces) {
      Matrix4 frame = kIdentityMatrix4;
      frame.SetRotationY(-piece.heading * 3.14159265f / 180.0f);
      // In the coordinates of the segment around the loop.
      frame.position = Vector3(piece.x - 380, 0, piece.z - 455);
      frames.push_back(frame);
    }
  }
  Ref<LODShape> model;
  std::vector<Matrix4> frames;
};

const SampleRoads& Roads() {
  static const SampleRoads roads;
  return roads;
}

void BM_MergeRoadLevel(benchmark::State& state) {
  const SampleRoads& roads = Roads();
  const Shape& level = *roads.model->LevelShape(0);
  for (auto _ : state) {
    Shape mesh;
    VertexWeldIndex welds(-100, -100, 200);
    for (const Matrix4& frame : roads.frames) MergeRoadLevel(mesh, level, roads.model.Get(), frame, &welds, true, false);
    benchmark::DoNotOptimize(mesh.VertexCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(roads.frames.size()));
}

// The peer: the same vertices placed and appended, the faces copied with
// their indices moved, nothing welded.
void BM_PlainRoadCopy(benchmark::State& state) {
  const SampleRoads& roads = Roads();
  const Shape& level = *roads.model->LevelShape(0);
  const VertexTableData& from = *level.Data();
  const FaceData& faces = *level.Faces();
  for (auto _ : state) {
    Shape mesh;
    mesh.EnsureData();
    const UVPair scale = mesh.Data()->uv0.InitRange(from.uv0.Minimum(), from.uv0.Maximum());
    FaceData& into = mesh.polygons.EnsureFaces();
    std::vector<uint16_t> face;
    for (const Matrix4& frame : roads.frames) {
      const int32_t first = mesh.VertexCount();
      for (int32_t i = 0; i < level.VertexCount(); ++i) {
        mesh.AppendVertex(frame.TransformPoint(from.positions[i]), frame.orientation * UnpackNormal101010(from.normals[i]),
                          from.clipFlags[i], scale, from.uv0.GetU(i), from.uv0.GetV(i));
      }
      for (int32_t at = 0; at < faces.ByteLength() && faces.HasFaceAt(at); at = faces.NextFace(at)) {
        face.resize(static_cast<size_t>(faces.VertexCountAt(at)));
        for (size_t k = 0; k < face.size(); ++k) {
          face[k] = static_cast<uint16_t>(first + faces.VertexAt(at, static_cast<int32_t>(k)));
        }
        into.AddFace(face.data(), static_cast<int16_t>(face.size()));
      }
    }
    benchmark::DoNotOptimize(mesh.VertexCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(roads.frames.size()));
}

BENCHMARK(BM_RoadNetIsOnRoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeRoadLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainRoadCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceCircleScan)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace road_net_bench
