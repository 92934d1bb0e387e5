#include "landscape/road_mesh_merge.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "tools/model_builder/model_builder.h"

namespace road_mesh_merge_test {
namespace {

Matrix4 At(float x, float z) {
  Matrix4 m = kIdentityMatrix4;
  m.position = Vector3(x, 0, z);
  return m;
}

// The first level of a model of quads lying flat, 4 m square each, with
// the selection names given (empty: none).
Ref<LODShape> FlatModel(const std::vector<std::pair<float, std::string>>& quadsAtX) {
  std::string quads;
  for (const auto& [x, selection] : quadsAtX) {
    if (!quads.empty()) quads += ",";
    const std::string a = std::to_string(x), b = std::to_string(x + 4);
    quads += R"({"corners": [[)" + a + ",0,0],[" + a + ",0,4],[" + b + ",0,4],[" + b + ",0,0]]";
    if (!selection.empty()) quads += R"(, "selection": ")" + selection + "\"";
    quads += "}";
  }
  std::string error;
  const Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": 1.0, "texture": "r\\road_co.paa", "quads": [)" + quads + "]}]}", "r\\piece.p3d",
      error);
  EXPECT_TRUE(model) << error;
  return model;
}

// The first vertex's x of every face of the level, in face order.
std::vector<float> FaceXs(const Shape& level) {
  std::vector<float> xs;
  const FaceData* const faces = level.Faces();
  if (faces == nullptr) return xs;
  for (int32_t at = 0; at < faces->ByteLength() && faces->HasFaceAt(at); at = faces->NextFace(at)) {
    float lowest = 1e9f;
    for (int k = 0; k < faces->VertexCountAt(at); ++k) {
      lowest = std::min(lowest, level.Data()->positions[faces->VertexAt(at, k)].x);
    }
    xs.push_back(lowest);
  }
  return xs;
}

// A copy of the one-quad model whose coordinates follow the world's x
// and z once it is placed at x (an eighth a metre), or are one pair for
// every vertex.
Ref<LODShape> PlacedUVModel(float placedX, bool onePair) {
  const Ref<LODShape> model = FlatModel({{0, ""}});
  Shape& level = *model->LevelShape(0);
  UVSet& uv = level.Data()->uv0;
  uv.Values().Expand();
  UVPair scale{};
  uv.SetRange(scale, UVPair{-4, -4}, UVPair{4, 4});
  for (int i = 0; i < uv.Size(); ++i) {
    const Vector3& p = level.Data()->positions[i];
    if (onePair) uv.Set(i, scale, 0.5f, 0.5f);
    else uv.Set(i, scale, (p.x + placedX) / 8, p.z / 8);
  }
  return model;
}

// Two pieces placed edge to edge: the vertices they share are welded when
// everything about them matches, and a near vertex lends its position.
TEST(MergeRoadLevel, TwinVerticesWeldAndANearOneTakesTheExactPosition) {
  struct Case {
    const char* name;
    float gap;
    bool onePair;
    int vertices;
    int onEdge;  // vertices exactly at the first piece's far edge
  };
  const Case cases[] = {
      {"edge to edge", 0, false, 6, 2},
      {"0.2 m apart, the coordinates differing", 0.2f, false, 8, 4},
      {"0.2 m apart, the same coordinates", 0.2f, true, 6, 2},
      {"0.5 m apart", 0.5f, false, 8, 2},
  };
  for (const Case& c : cases) {
    const Ref<LODShape> first = PlacedUVModel(0, c.onePair);
    const Shape& level = *first->LevelShape(0);
    const float width = level.BoxMaximum().x - level.BoxMinimum().x;
    const Ref<LODShape> second = PlacedUVModel(width + c.gap, c.onePair);
    Shape target;
    VertexWeldIndex index(-50, -50, 100);
    MergeRoadLevel(target, level, first.Get(), At(0, 0), &index, true, false);
    ASSERT_EQ(target.VertexCount(), 4) << c.name;
    MergeRoadLevel(target, *second->LevelShape(0), second.Get(), At(width + c.gap, 0), &index, true, false);
    EXPECT_EQ(target.VertexCount(), c.vertices) << c.name;
    EXPECT_EQ(target.FaceCount(), 2) << c.name;
    const float edge = level.BoxMaximum().x;
    int onEdge = 0;
    for (int32_t i = 0; i < target.VertexCount(); ++i) {
      const float x = target.Data()->positions[i].x;
      if (x == edge) ++onEdge;
      else EXPECT_TRUE(x < edge - 1 || x >= edge + 0.5f) << c.name << ": " << x;
    }
    EXPECT_EQ(onEdge, c.onEdge) << c.name;
  }
}

TEST(MergeRoadLevel, SelectionsFollowTheirNumbersAfterTheUnnumberedOnes) {
  const Ref<LODShape> model = FlatModel({{0, ">2"}, {10, ">1"}, {20, "verge"}});
  Shape target;
  MergeRoadLevel(target, *model->LevelShape(0), model.Get(), kIdentityMatrix4, nullptr, true, false);
  const Vector3 centre = model->boundingCenter;
  const std::vector<float> xs = FaceXs(target);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_FLOAT_EQ(xs[0], 20 - centre.x);
  EXPECT_FLOAT_EQ(xs[1], 10 - centre.x);
  EXPECT_FLOAT_EQ(xs[2], 0 - centre.x);
  // Each selection's faces become a section of their own, in that order.
  ASSERT_EQ(target.Sections().Size(), 3);
  for (int i = 1; i < 3; ++i) EXPECT_EQ(target.Sections()[i].begin, target.Sections()[i - 1].end);
}

TEST(MergeRoadLevel, WithoutWeldingTheTableMergesOnlyEqualVerticesAndCompactingCondenses) {
  const Ref<LODShape> model = PlacedUVModel(0, false);
  const Shape& level = *model->LevelShape(0);
  const float width = level.BoxMaximum().x - level.BoxMinimum().x;
  const Ref<LODShape> next = PlacedUVModel(width, false);
  Shape target;
  MergeRoadLevel(target, level, model.Get(), At(0, 0), nullptr, false, false);
  MergeRoadLevel(target, *next->LevelShape(0), next.Get(), At(width, 0), nullptr, false, true);
  EXPECT_EQ(target.VertexCount(), 6);
  // Every vertex is flat and of the same flags: one value each.
  EXPECT_TRUE(target.Data()->normals.IsCondensed());
  EXPECT_TRUE(target.Data()->clipFlags.IsCondensed());
  EXPECT_EQ(target.textures.Size(), level.textures.Size());
}

TEST(MergeRoadLevel, ALevelWithoutVerticesChangesNothing) {
  Shape empty;
  Shape target;
  MergeRoadLevel(target, empty, nullptr, kIdentityMatrix4, nullptr, true, false);
  EXPECT_EQ(target.VertexCount(), 0);
  EXPECT_EQ(target.Faces(), nullptr);
}

TEST(VertexWeldIndex, BoxesGoDownWhileTheyFitAHalfAndAreFoundByOverlap) {
  VertexWeldIndex index(0, 0, 64);
  struct Case {
    const char* name;
    VertexWeldIndex::Box box;
    bool root;
  };
  const Case cases[] = {
      {"a vertex's box in a corner", {2, 3, 2, 3}, false},
      {"across the middle", {31.5f, 32.5f, 10, 11}, false},
      {"larger than the square", {-10, 80, -10, 80}, true},
      {"wider than a widened half", {1, 40, 1, 2}, true},
  };
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i) index.Insert(cases[i].box, i);
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i) {
    const int depth = index.DepthOf(i);
    EXPECT_EQ(depth == 0, cases[i].root) << cases[i].name << " at depth " << depth;
  }
  // A box of a metre in the corner goes deep; one across the middle fits a
  // widened half only near the top.
  EXPECT_GT(index.DepthOf(0), 3);
  std::vector<int32_t> found;
  index.Query({2.5f, 2.6f, 2.5f, 2.6f}, found);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<int32_t>{0, 2}));
  found.clear();
  index.Query({32, 32.2f, 10.2f, 10.4f}, found);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<int32_t>{1, 2}));
  found.clear();
  // Touching edges do not overlap.
  index.Query({3, 4, 2, 3}, found);
  EXPECT_EQ(std::count(found.begin(), found.end(), 0), 0);
}

// A query gives what a scan of every box gives, however the boxes lie:
// deep, near the root, past the square, or on the same spot (those in the
// order they came, so the first of twins is the one welded to).
TEST(VertexWeldIndex, AQueryFindsWhatAScanOfEveryBoxFinds) {
  VertexWeldIndex index(-100, -100, 200);
  std::vector<VertexWeldIndex::Box> boxes;
  uint32_t state = 231u;
  const auto next = [&state](float low, float high) {
    state = state * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (int32_t i = 0; i < 600; ++i) {
    const float x = next(-110, 110);
    const float z = next(-110, 110);
    // Mostly a vertex's metre, now and then a long box.
    const float half = i % 50 == 0 ? next(5, 80) : 0.5f;
    boxes.push_back({x - half, x + half, z - half, z + half});
  }
  for (int32_t twin = 0; twin < 3; ++twin) boxes.push_back({10, 11, 10, 11});
  for (int32_t i = 0; i < static_cast<int32_t>(boxes.size()); ++i) index.Insert(boxes[static_cast<size_t>(i)], i);

  const auto overlaps = [](const VertexWeldIndex::Box& a, const VertexWeldIndex::Box& b) {
    return std::max(a.minX, b.minX) < std::min(a.maxX, b.maxX) && std::max(a.minZ, b.minZ) < std::min(a.maxZ, b.maxZ);
  };
  std::vector<int32_t> found;
  for (int32_t q = 0; q < 2000; ++q) {
    const float x = next(-105, 105);
    const float z = next(-105, 105);
    const float half = q % 10 == 0 ? next(1, 30) : 0.5f;
    const VertexWeldIndex::Box query{x - half, x + half, z - half, z + half};
    const VertexWeldIndex::Box clipped{std::max(query.minX, -100.0f), std::min(query.maxX, 100.0f),
                                       std::max(query.minZ, -100.0f), std::min(query.maxZ, 100.0f)};
    std::vector<int32_t> scanned;
    for (int32_t i = 0; i < static_cast<int32_t>(boxes.size()); ++i) {
      if (overlaps(boxes[static_cast<size_t>(i)], clipped)) scanned.push_back(i);
    }
    found.clear();
    index.Query(query, found);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found, scanned) << "query " << q << " at " << x << ", " << z;
  }
  found.clear();
  index.Query({10.2f, 10.3f, 10.2f, 10.3f}, found);
  std::vector<int32_t> twins;
  for (const int32_t vertex : found) {
    if (vertex >= 600) twins.push_back(vertex);
  }
  EXPECT_EQ(twins, (std::vector<int32_t>{600, 601, 602}));
}

}  // namespace
}  // namespace road_mesh_merge_test
