// Weighted skinning of a level of 10,000 vertices (two bones a vertex, 16
// matrices) into an entity's animation context, beside its peer: a plain
// loop of the same matrix-vector products over the same positions and
// normals.

#include <benchmark/benchmark.h>

#include <vector>

#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/vertex_encodings.h"

namespace {

constexpr int32_t kSkinVertices = 10000;
constexpr int32_t kSkinMatrices = 16;

// One level and a set of matrices, made afresh by each benchmark in the same way, so both skin the
// same vertices.
struct SkinScene {
  SkinScene() {
    Ref<Shape> level(new Shape);
    level->EnsureData();
    const UVPair scale = level->Data()->uv0.InitRange({0.0f, 0.0f}, {1.0f, 1.0f});
    for (int32_t v = 0; v < kSkinVertices; ++v) {
      // Lays the vertices out in a flat grid, 100 to a row: vertex 250 is at x = 0.5, z = 0.02.
      const float x = static_cast<float>(v % 100) * 0.01f;
      const float z = static_cast<float>(v / 100) * 0.01f;
      level->AppendVertex({x, 0.0f, z}, {0.0f, 1.0f, 0.0f}, 0, scale, x, z);
    }
    // One record for each vertex, under the same index as the positions and normals.
    level->Data()->boneRecords.Resize(kSkinVertices);
    for (int32_t v = 0; v < kSkinVertices; ++v) {
      VertexBoneRecord& record = level->Data()->boneRecords[v];
      record.count = 2;
      // The two weights add up to 255, which stands for 1: 153 is 0.6 and 102 is 0.4. Each vertex
      // uses two neighbouring matrices, and vertex 15 wraps around to 15 and 0.
      record.SetPair(0, static_cast<uint8_t>(v % kSkinMatrices), 153);
      record.SetPair(1, static_cast<uint8_t>((v + 1) % kSkinMatrices), 102);
    }
    model->AddLevel(level.Get(), 1.0f);
    for (int32_t i = 0; i < kSkinMatrices; ++i) {
      Matrix4 m;
      m.SetRotationY(0.1f * static_cast<float>(i));
      m.position = Vector3(0.0f, 0.01f * static_cast<float>(i), 0.0f);
      matrices.push_back(m);
    }
  }
  // Initialised before the constructor's body runs, so the model exists when AddLevel is called
  // there.
  Ref<LODShape> model{new LODShape()};
  std::vector<Matrix4> matrices;
};

void BM_SkinLevel_Weighted(benchmark::State& state) {
  SkinScene scene;
  AnimationContext context;
  for (auto _ : state) {
    context.SkinLevel(*scene.model, 0, scene.matrices.data(), kSkinMatrices);
    benchmark::DoNotOptimize(context.positions.Data());
    // Makes the compiler treat the skinned arrays as read, so the writes of each pass are kept.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSkinVertices);
}
BENCHMARK(BM_SkinLevel_Weighted);

void BM_SkinLevelPeer_PlainLoop(benchmark::State& state) {
  SkinScene scene;
  const VertexTableData& data = *scene.model->LevelShape(0)->Data();
  // Allocated once before the loop, so the peer's time is the skinning alone.
  std::vector<Vector3> positions(kSkinVertices);
  std::vector<uint32_t> normals(kSkinVertices);
  for (auto _ : state) {
    for (int32_t v = 0; v < kSkinVertices; ++v) {
      const VertexBoneRecord& record = data.boneRecords[v];
      const Vector3 p = data.positions[v];
      const Vector3 n = UnpackNormal101010(data.normals[v]);
      // Record indices are below kSkinMatrices by construction, so they are used without a check.
      const Matrix4& a = scene.matrices[record.IndexAt(0)];
      const Matrix4& b = scene.matrices[record.IndexAt(1)];
      const float wa = static_cast<float>(record.WeightAt(0)) * (1.0f / 255.0f);
      const float wb = static_cast<float>(record.WeightAt(1)) * (1.0f / 255.0f);
      // Each matrix transforms the point first and the results are then weighted, rather than
      // blending the matrices.
      positions[static_cast<size_t>(v)] = a.TransformPoint(p) * wa + b.TransformPoint(p) * wb;
      // Normals go through the orientation only, since a direction doesn't move with the matrix's
      // position. They are unpacked, blended and packed again into one 32-bit word.
      normals[static_cast<size_t>(v)] = PackNormal101010((a.orientation * n) * wa + (b.orientation * n) * wb);
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(normals.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSkinVertices);
}
BENCHMARK(BM_SkinLevelPeer_PlainLoop);

}  // namespace
