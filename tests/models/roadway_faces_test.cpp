// The roadway faces a model files by their boxes seen from above, and the
// box query the ground tests ask.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "models/lod_shape.h"
#include "tools/model_builder/model_builder.h"

namespace roadway_faces_test {

// The items become the remaining members of the level's JSON object, so they need no comma before
// or after them: the text around them supplies it together with the braces.
Ref<LODShape> RoadwayModel(const std::string& items) {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(
      R"({"levels": [{"resolution": "roadway", )" + items + "}]}", "test\\roadway.p3d", error);
  EXPECT_TRUE(model) << error;
  return model;
}

// Starts at (x0, z0) and goes along z first. All corners have y = 0, so the quad lies flat and its
// box seen from above is exactly x0 to x1 by z0 to z1, provided the smaller value comes first.
std::string Quad(float x0, float z0, float x1, float z1) {
  const auto p = [](float x, float z) { return "[" + std::to_string(x) + ", 0, " + std::to_string(z) + "]"; };
  return R"({"corners": [)" + p(x0, z0) + ", " + p(x0, z1) + ", " + p(x1, z1) + ", " + p(x1, z0) + "]}";
}

// The depth at which the face of that index is filed; -1 when it is not.
int DepthOf(const OffTree<RoadwayFace>::Node* node, int32_t faceIndex, int depth = 0) {
  // Children that were never created are null, so the recursion may step into them freely and gets
  // the "not found" answer here.
  if (node == nullptr) return -1;
  for (const RoadwayFace& face : node->items) {
    if (face.faceIndex == faceIndex) return depth;
  }
  for (const auto* child : node->children) {
    const int found = DepthOf(child, faceIndex, depth + 1);
    if (found >= 0) return found;
  }
  return -1;
}

// The result points into the node's own list, so it is good only while the tree lives and that
// list is unchanged.
const RoadwayFace* Find(const OffTree<RoadwayFace>::Node* node, int32_t faceIndex) {
  if (node == nullptr) return nullptr;
  for (const RoadwayFace& face : node->items) {
    if (face.faceIndex == faceIndex) return &face;
  }
  for (const auto* child : node->children) {
    if (const RoadwayFace* found = Find(child, faceIndex)) return found;
  }
  return nullptr;
}

TEST(RoadwayFacesTest, OneQuadSpanningTheLevelIsFiledAtARootOfItsSideAndATenthOfAPercent) {
  Ref<LODShape> model = RoadwayModel(R"("quads": [)" + Quad(-5, -5, 5, 5) + "]");
  model->DoBuildRoadwayFaces();
  const RoadwayFaces& faces = *model->roadwayFaces;
  // The quad is 10 wide and a tenth of a percent of that is 0.01. The margin is added on both
  // sides: 0.01 + 10 + 0.01 = 10.02, which is also why the origin lies 0.01 below the box minimum.
  EXPECT_FLOAT_EQ(faces.Side(), 10.02f);
  const Shape& level = *model->LevelShape(model->roadwayLevel);
  EXPECT_FLOAT_EQ(faces.OriginX(), level.BoxMinimum().x - 0.01f);
  EXPECT_FLOAT_EQ(faces.OriginZ(), level.BoxMinimum().z - 0.01f);
  ASSERT_EQ(faces.Root()->items.Size(), 1);
  for (const auto* child : faces.Root()->children) EXPECT_EQ(child, nullptr);
}

// The children's squares overlap by a tenth of their side: a face must
// reach further than that past the centre to stay at the root.
TEST(RoadwayFacesTest, ASmallCornerFaceDescendsAndAFaceAcrossTheCentreStaysAtTheRoot) {
  // Face indices follow the order of the quads: 0 spans the level, 1 is the small corner quad, 2
  // lies across the centre.
  Ref<LODShape> model = RoadwayModel(R"("quads": [)" + Quad(-5, -5, 5, 5) + ", " + Quad(-4.9f, -4.9f, -4.8f, -4.8f) +
                                     ", " + Quad(-1, -1, 1, 1) + "]");
  model->DoBuildRoadwayFaces();
  const RoadwayFaces& faces = *model->roadwayFaces;
  // Leaving the overlap aside, sides halve from 10.02 to 5.01, 2.5, 1.25 and 0.63 at depth 4,
  // which still holds a quad 0.1 wide.
  EXPECT_GE(DepthOf(faces.Root(), 1), 4);
  // Face 2 reaches 1 past the centre, while a tenth of a child's side is only about 0.5.
  EXPECT_EQ(DepthOf(faces.Root(), 2), 0);
  // The corner face went down the lower-x/lower-z children.
  EXPECT_NE(faces.Root()->children[0], nullptr);
  EXPECT_EQ(faces.Root()->children[3], nullptr);
}

TEST(RoadwayFacesTest, AVerticalFaceIsNotFiledButStillCountsInTheFaceIndex) {
  // Face 0 has z = 0 at all four corners and so has no area from above; face 1 is the floor at y =
  // 0.
  Ref<LODShape> model = RoadwayModel(
      R"("vertices": [[0, 0, 0], [0, 1, 0], [1, 1, 0], [1, 0, 0], [0, 0, 1], [1, 0, 1]],
         "faces": [[0, 1, 2, 3], [0, 4, 5, 3]])");
  model->DoBuildRoadwayFaces();
  const RoadwayFaces& faces = *model->roadwayFaces;
  EXPECT_EQ(Find(faces.Root(), 0), nullptr);
  const RoadwayFace* const floor = Find(faces.Root(), 1);
  ASSERT_NE(floor, nullptr);
  const Shape& level = *model->LevelShape(model->roadwayLevel);
  // Index 1, although the floor is the first face filed: the index must keep matching the level's
  // own face offsets.
  EXPECT_EQ(floor->offset, level.FaceOffsets()[1]);
  EXPECT_EQ(floor->section, 0);
}

TEST(RoadwayFacesTest, ARebuildReplacesTheTreeAndTheOldOneLivesOnlyAsLongAsItsHolder) {
  Ref<LODShape> model = RoadwayModel(R"("quads": [)" + Quad(0, 0, 1, 1) + "]");
  model->DoBuildRoadwayFaces();
  // A second reference keeps the first tree alive over the rebuild. Once the model has dropped its
  // own, the count must be 1.
  Ref<RoadwayFaces> old = model->roadwayFaces;
  model->DoBuildRoadwayFaces();
  EXPECT_NE(model->roadwayFaces.Get(), old.Get());
  EXPECT_EQ(old->RefCounter(), 1);
  old.Free();  // freed here; ASan sees any node left behind
  AutoArray<RoadwayFace> found;
  model->roadwayFaces->Query(found, -10, -10, 10, 10);
  // One result, not two: the rebuild did not file the face again in a tree that already held it.
  EXPECT_EQ(found.Size(), 1);
}

TEST(RoadwayFacesTest, TheBoxQueryFindsExactlyTheFacesALinearScanFinds) {
  // A fixed seed gives the same generator sequence on each run, so a failing query can be
  // repeated.
  std::mt19937 random(146);
  std::uniform_real_distribution<float> position(0.0f, 100.0f);
  std::uniform_real_distribution<float> size(0.01f, 6.0f);
  RoadwayFaces faces;
  // The square runs from -0.1 to 106.1 and so encloses the largest possible face edge, 100 + 6.
  faces.Reset(-0.1f, -0.1f, 106.2f);
  AutoArray<RoadwayFace> all;
  for (int32_t i = 0; i < 2000; ++i) {
    RoadwayFace face;
    face.minX = position(random);
    face.maxX = face.minX + size(random);
    face.minZ = position(random);
    // Every seventh face is a sliver 0.001 deep, to try boxes that are long in one direction only.
    face.maxZ = face.minZ + (i % 7 == 0 ? 0.001f : size(random));
    face.faceIndex = i;
    faces.Insert(face);
    all.Add(face);
  }
  // Corners range beyond the tree on both sides, so some queries overlap its edge or miss it
  // altogether.
  std::uniform_real_distribution<float> corner(-10.0f, 110.0f);
  std::uniform_real_distribution<float> extent(0.0f, 20.0f);
  for (int query = 0; query < 500; ++query) {
    const float minX = corner(random);
    const float minZ = corner(random);
    const float maxX = minX + extent(random);
    const float maxZ = minZ + extent(random);
    // A multiset rather than a set, so that a face the tree reports twice fails the comparison.
    std::multiset<int32_t> expected;
    for (const RoadwayFace& face : all) {
      // Boxes that merely touch count as overlapping; the tree's query has to treat its limits as
      // inclusive too.
      if (face.minX <= maxX && face.maxX >= minX && face.minZ <= maxZ && face.maxZ >= minZ) {
        expected.insert(face.faceIndex);
      }
    }
    AutoArray<RoadwayFace> found;
    faces.Query(found, minX, minZ, maxX, maxZ);
    std::multiset<int32_t> got;
    for (const RoadwayFace& face : found) got.insert(face.faceIndex);
    ASSERT_EQ(got, expected) << "query " << query;
  }
}

}  // namespace roadway_faces_test
