// The sample road piece laid on rolling terrain of 6.25 m cells: its level
// cut along the grid and each cell's diagonal and moved onto the ground,
// beside the same cuts of the same faces written as a plain loop over
// std::vector of positions.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/surface_heights.h"
#include "tools/model_builder/model_builder.h"

namespace surface_split_bench {

// Cuts a road piece's faces into parts that each lie over one terrain triangle, then lifts them to
// the ground, in two ways. SamplePiece loads the model and its placement for both runs, and
// TriangleHeight is the ground for both: the Shape run reaches it through RollingGround, the plain
// run calls it directly. The plain run slices a face into rows along z, a row into cells along x,
// and a cell in two along its diagonal, with Cut doing each slice.
constexpr float kGrid = 6.25f;
constexpr int kBatch = 256;

// Terrain corner heights, rolling hills.
float Corner(int x, int z) {
  return 10.0f +
         2.0f * std::sin(0.3f * static_cast<float>(x)) * std::cos(0.2f * static_cast<float>(z));
}

// The height over the two triangles of the cell under (x, z), split along
// the diagonal from (x + 1, z) to (x, z + 1).
float TriangleHeight(float x, float z) {
  // For x = 10 and z = 5, u is 1.6 and v is 0.8, so the cell is (1, 0) with fx 0.6 and fz 0.8;
  // their sum of 1.4 picks the triangle at h11. On the diagonal both formulas give the same
  // height, so the choice at exactly 1 does not matter. floor, unlike a plain cast, also keeps
  // negative coordinates in the right cell.
  const float u = x / kGrid;
  const float v = z / kGrid;
  const int cx = static_cast<int>(std::floor(u));
  const int cz = static_cast<int>(std::floor(v));
  const float fx = u - static_cast<float>(cx);
  const float fz = v - static_cast<float>(cz);
  const float h00 = Corner(cx, cz);
  const float h10 = Corner(cx + 1, cz);
  const float h01 = Corner(cx, cz + 1);
  const float h11 = Corner(cx + 1, cz + 1);
  return fx + fz > 1.0f ? h01 + h10 - h11 + (h11 - h01) * fx + (h11 - h10) * fz
                        : h00 + (h10 - h00) * fx + (h01 - h00) * fz;
}

class RollingGround final : public SurfaceHeights {
 public:
  float TerrainGrid() const override { return kGrid; }
  float HeightOnGrid(float x, float z, int) const override { return TriangleHeight(x, z); }
  float SurfaceY(float x, float z) const override { return TriangleHeight(x, z); }
  // Far below the 8 to 12 that TriangleHeight can return.
  float RoadSurfaceWithoutWater(const Vector3&) const override { return -3.4e38f; }
};

// The sample's road piece, placed as the island's first one (turned a
// quarter, at (380, 470)).
struct Piece {
  Ref<LODShape> model;
  Matrix4 transform = kIdentityMatrix4;
};

Piece SamplePiece() {
  Piece piece;
  const char* const source = std::getenv("VORN_SOURCE_DIR");
  const std::string folder = std::string(source != nullptr ? source : ".") + "/data/sample/models";
  std::string error;
  piece.model =
      model_builder::BuildModelFromFile((folder + "/road_piece.json").c_str(), "road_piece", error);
  // With column 1 left as the identity's, a model point (x, y, z) lands at (380 + z, y, 470 - x):
  // (1, 0, 2) goes to (382, 0, 469).
  piece.transform.orientation.SetColumn(0, {0, 0, -1});
  piece.transform.orientation.SetColumn(2, {1, 0, 0});
  piece.transform.position = Vector3(380, 0, 470);
  return piece;
}

void BM_Shape_SurfaceSplit(benchmark::State& state) {
  const Piece piece = SamplePiece();
  const Shape* const source = piece.model != nullptr ? piece.model->LevelShape(0) : nullptr;
  if (source == nullptr) {
    state.SkipWithError("the sample road piece did not build (set VORN_SOURCE_DIR)");
    return;
  }
  const RollingGround ground;
  std::vector<std::unique_ptr<Shape>> copies;
  // Starting at the end of a batch makes the first iteration build the copies.
  int next = kBatch;
  int64_t faces = 0;
  for (auto _ : state) {
    // SurfaceSplit changes the level it is called on, so an iteration uses up one copy. Making 256
    // at a time outside the clock keeps the copying out of the result and pauses the timer just
    // once per batch.
    if (next == kBatch) {
      state.PauseTiming();
      copies.clear();
      for (int k = 0; k < kBatch; ++k)
        copies.push_back(std::make_unique<Shape>(*source, false, false, false));
      next = 0;
      state.ResumeTiming();
    }
    Shape& level = *copies[static_cast<size_t>(next++)];
    level.SurfaceSplit(ground, piece.transform, 0.0f, 0.0f, nullptr, true, 0, "road_piece");
    faces += level.FaceCount();
  }
  benchmark::DoNotOptimize(faces);
}
BENCHMARK(BM_Shape_SurfaceSplit);

// --- the plain loop ---

using Polygon = std::vector<Vector3>;

// Keeps the front (normal . p + d >= 0) into front and the rest into back.
void Cut(const Polygon& in, const Vector3& normal, float d, Polygon& front, Polygon& back) {
  // The outputs are cleared before in is read, so neither may be the same vector as in.
  front.clear();
  back.clear();
  if (in.size() < 3) return;
  Vector3 previous = in.back();
  float previousDistance = normal.Dot(previous) + d;
  for (const Vector3& current : in) {
    const float distance = normal.Dot(current) + d;
    // A point on the plane counts as front. t runs from current back to previous: distances 3 and
    // -1 give 3/4. The same cut point goes to both sides, so the two parts meet without a gap.
    if ((distance < 0.0f) != (previousDistance < 0.0f)) {
      const float t = distance / (distance - previousDistance);
      const Vector3 cut = current + (previous - current) * t;
      front.push_back(cut);
      back.push_back(cut);
    }
    (distance < 0.0f ? back : front).push_back(current);
    previous = current;
    previousDistance = distance;
  }
  if (front.size() < 3) front.clear();
  if (back.size() < 3) back.clear();
}

void BM_SurfaceSplitPeer_PlainVectorLoop(benchmark::State& state) {
  const Piece piece = SamplePiece();
  const Shape* const source = piece.model != nullptr ? piece.model->LevelShape(0) : nullptr;
  if (source == nullptr) {
    state.SkipWithError("the sample road piece did not build (set VORN_SOURCE_DIR)");
    return;
  }
  // The level's faces in world space.
  std::vector<Polygon> input;
  const FaceData& data = *source->Faces();
  for (int32_t offset = 0; offset < data.ByteLength(); offset = data.NextFace(offset)) {
    Polygon polygon;
    for (int32_t i = 0; i < data.VertexCountAt(offset); ++i)
      polygon.push_back(
          piece.transform.TransformPoint(source->Data()->positions[data.VertexAt(offset, i)]));
    input.push_back(polygon);
  }
  const float s = 0.70710677f;
  const float inverse = 1.0f / kGrid;
  int64_t faces = 0;
  for (auto _ : state) {
    std::vector<Polygon> output;
    Polygon rest;
    Polygon row;
    Polygon cell;
    Polygon front;
    Polygon back;
    for (const Polygon& polygon : input) {
      float x0 = polygon[0].x, x1 = x0, z0 = polygon[0].z, z1 = z0;
      for (const Vector3& p : polygon) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
      }
      // Subtracting a half and rounding gives the cell index: x = 7 gives 1.12 - 0.5 = 0.62, so
      // cell 1. A point exactly on a grid line may round to either neighbour.
      const int i0 = static_cast<int>(std::nearbyint(x0 * inverse - 0.5f));
      const int i1 = static_cast<int>(std::nearbyint(x1 * inverse - 0.5f));
      const int j0 = static_cast<int>(std::nearbyint(z0 * inverse - 0.5f));
      const int j1 = static_cast<int>(std::nearbyint(z1 * inverse - 0.5f));
      rest = polygon;
      for (int j = j0; j <= j1; ++j) {
        if (j < j1) {
          // The front is the part up to this row's far edge, and what lies beyond becomes the new
          // rest. A face from z = 466 to 480 spans rows 74 to 76: it is cut at 468.75 and 475, and
          // the last row takes the remainder uncut.
          Cut(rest, {0, 0, -1}, static_cast<float>(j + 1) * kGrid, row, back);
          rest.swap(back);
        } else {
          row.swap(rest);
        }
        for (int i = i0; i <= i1; ++i) {
          if (i < i1) {
            Cut(row, {-1, 0, 0}, static_cast<float>(i + 1) * kGrid, cell, back);
            row.swap(back);
          } else {
            cell.swap(row);
          }
          // The diagonal joins (i + 1, j) and (i, j + 1), where x + z is (i + 1 + j) * kGrid, for
          // example 843.75 in cell (60, 74). It has to be the diagonal TriangleHeight uses, or a
          // part would span two slopes.
          const float d = s * static_cast<float>(i + 1) * kGrid + s * static_cast<float>(j) * kGrid;
          Cut(cell, {-s, 0, -s}, d, front, back);
          if (!front.empty()) output.push_back(front);
          if (!back.empty()) output.push_back(back);
        }
      }
    }
    for (Polygon& polygon : output) {
      // Heights can wait until the end because the cutting planes are vertical: their normals have
      // no y, so y does not affect where a cut falls.
      for (Vector3& p : polygon) p.y = TriangleHeight(p.x, p.z);
    }
    faces += static_cast<int64_t>(output.size());
    benchmark::DoNotOptimize(output.data());
  }
  benchmark::DoNotOptimize(faces);
}
BENCHMARK(BM_SurfaceSplitPeer_PlainVectorLoop);

}  // namespace surface_split_bench
