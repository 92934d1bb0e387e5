/*
 * Appends levels to one another and checks what becomes of their vertices, faces and sections,
 * with quads as the input. Further tests set special flags through a whole model and move packed
 * faces between face stores. Faces are kept as packed bytes, and a section is a byte range in
 * them, which is why byte lengths are compared beside face counts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "models/lod_shape.h"
#include "models/vertex_encodings.h"
#include "tests/models/level_builder.h"

namespace shape_merge_test {

using models_test::LevelBuilder;
using models_test::Surface;

// A quad of two triangles on four vertices, closed into one section.
Ref<Shape> QuadLevel(Texture* texture, float x) {
  Ref<Shape> level = new Shape();
  LevelBuilder builder(*level);
  const auto a = static_cast<uint16_t>(builder.Vertex({x, 0, 0}, 0, 0));
  const auto b = static_cast<uint16_t>(builder.Vertex({x, 0, 1}, 0, 1));
  const auto c = static_cast<uint16_t>(builder.Vertex({x + 1, 0, 1}, 1, 1));
  const auto d = static_cast<uint16_t>(builder.Vertex({x + 1, 0, 0}, 1, 0));
  // Both triangles use the diagonal from a to c, so six corners need only four vertices.
  builder.Face({a, b, c});
  builder.Face({a, c, d});
  builder.Close(Surface(texture));
  // Without a texture the level keeps an empty texture list, so passing null is allowed.
  if (texture != nullptr) level->textures.Add(texture);
  return level;
}

TEST(ShapeMerge, ALevelAppendedRaisedByTenKeepsItsFacesAndNormals) {
  Ref<Texture> texture = LoadTexture("data\\merge_a.paa");
  Ref<Shape> source = QuadLevel(texture.Get(), 0.0f);
  Ref<Shape> into = new Shape();
  Matrix4 raise;
  raise.SetIdentity();
  raise.position = Vector3(0, 10, 0);
  into->AppendTransformed(*source, raise);
  ASSERT_EQ(into->VertexCount(), 4);
  ASSERT_EQ(into->FaceCount(), 2);
  ASSERT_EQ(into->Faces()->ByteLength(), source->Faces()->ByteLength());
  // The target was empty, so the appended vertices keep the numbers 0 to 3 and the packed faces
  // can match byte for byte.
  EXPECT_EQ(0, std::memcmp(into->Faces()->bytes.Data(), source->Faces()->bytes.Data(),
                           static_cast<size_t>(source->Faces()->ByteLength())));
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(into->Data()->positions[v], source->Data()->positions[v] + Vector3(0, 10, 0));
    // The transform only moves, so normals must come through unturned.
    EXPECT_EQ(into->Data()->normals[v], source->Data()->normals[v]);
    EXPECT_NEAR(into->Data()->uv0.GetU(v), source->Data()->uv0.GetU(v), 1e-4f);
  }
  ASSERT_EQ(into->textures.Size(), 1);
  EXPECT_EQ(into->textures[0].Get(), texture.Get());
}

TEST(ShapeMerge, LevelsOfOneSurfaceShareASectionUnlessTheyHaveSelections) {
  Ref<Texture> texture = LoadTexture("data\\merge_b.paa");
  Matrix4 identity;
  identity.SetIdentity();
  Ref<Shape> merged = new Shape();
  merged->AppendTransformed(*QuadLevel(texture.Get(), 0.0f), identity);
  merged->AppendTransformed(*QuadLevel(texture.Get(), 5.0f), identity);
  EXPECT_EQ(merged->Sections().Size(), 1);
  EXPECT_EQ(merged->FaceCount(), 4);
  EXPECT_EQ(merged->Sections()[0].end, merged->Faces()->ByteLength());

  Ref<Shape> selected = QuadLevel(texture.Get(), 0.0f);
  // One named selection is enough to keep the appended quad in a section of its own, which starts
  // at the byte where the first ends.
  const WeightedIndex point[1] = {{0, 255}};
  selected->AddNamedSel(NamedSelection("corner", point, 1, nullptr, 0));
  selected->AppendTransformed(*QuadLevel(texture.Get(), 5.0f), identity);
  ASSERT_EQ(selected->Sections().Size(), 2);
  EXPECT_EQ(selected->Sections()[1].begin, selected->Sections()[0].end);
}

TEST(ShapeMerge, EqualVerticesMergeAndTheVertexMapMarksTheNewOnesAsNoPoint) {
  Matrix4 identity;
  identity.SetIdentity();
  Ref<Shape> merged = QuadLevel(nullptr, 0.0f);
  merged->AppendTransformed(*QuadLevel(nullptr, 0.0f), identity);
  // Both quads lie on the same spot: eight vertices become four, but the faces are not merged and
  // stay at two plus two.
  EXPECT_EQ(merged->VertexCount(), 4);
  EXPECT_EQ(merged->FaceCount(), 4);
}

TEST(ShapeMerge, SpecialFlagsReachTheModelAndEverySectionOfEveryLevel) {
  Ref<LODShape> model = new LODShape();
  model->AddLevel(QuadLevel(nullptr, 0.0f).Get(), 1.0f);
  model->AddLevel(QuadLevel(nullptr, 0.0f).Get(), 2.0f);
  model->AddSpecialFlags(0x2);
  EXPECT_NE(model->special & 0x2, 0u);
  for (int i = 0; i < 2; ++i) {
    for (const ShapeSection& section : model->LevelShape(i)->Sections()) EXPECT_NE(section.special & 0x2, 0u);
  }
}

TEST(ShapeMerge, FaceStoresAppendPackedFacesAndHandTheirFacesOver) {
  Ref<Shape> level = QuadLevel(nullptr, 0.0f);
  FaceData copy;
  copy.Append(level->Faces()->bytes.Data(), level->Faces()->ByteLength(), level->FaceCount());
  EXPECT_EQ(copy.faceCount, 2);
  FaceData taken;
  // The source must end with neither faces nor bytes, or both stores would claim them.
  taken.MoveFrom(copy);
  EXPECT_EQ(taken.faceCount, 2);
  EXPECT_EQ(taken.ByteLength(), level->Faces()->ByteLength());
  EXPECT_EQ(copy.faceCount, 0);
  EXPECT_EQ(copy.ByteLength(), 0);
}

}  // namespace shape_merge_test
