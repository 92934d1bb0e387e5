/*
 * Tests Shape::ComputeTangentFrames through a fake engine link. LevelBuilder fills a shape,
 * TangentTest installs CornerRecorder as the link, and the recorded calls, together with the
 * numbers left in the tangent pairs, show which corners were computed, in what order and with what
 * bit depths. The fixture puts the earlier link back when a test ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "models/model_engine_link.h"
#include "models/vertex_encodings.h"
#include "tests/models/level_builder.h"
#include "textures/tex_material.h"

namespace {

// Records every corner the level asks for and writes the call's number
// into the corner's entry.
class CornerRecorder : public ModelEngineLink {
 public:
  struct Call {
    std::vector<Vector3> positions;
    int32_t first;
    int32_t second;
  };
  Texture* NormalMapTexture(TexMaterial& material) override { return normalMap; }
  void ComputeTangentCorner(uint32_t normal, const Vector3 positions[3], const UVPair uvs[3], VertexTangentPair& out,
                            int32_t first, int32_t second) override {
    calls.push_back({{positions[0], positions[1], positions[2]}, first, second});
    // Counting after the push starts the numbers at 1, so the value left in a vertex names the
    // last call that wrote to it.
    out.tangentU = static_cast<uint32_t>(calls.size());
  }
  // Returned for whatever material is asked about; null means no normal map. The recorder does not
  // own it.
  Texture* normalMap = nullptr;
  std::vector<Call> calls;
};

class FormatTexture : public Texture {
 public:
  explicit FormatTexture(int32_t format) : Texture(RString("test\\normal_nohq.paa")), format_(format) {}
  int32_t PixelFormat() const override { return format_; }

 private:
  int32_t format_;
};

class TangentTest : public ::testing::Test {
 protected:
  TangentTest() { previous_ = InstallModelEngineLink(&engine); }
  ~TangentTest() override { InstallModelEngineLink(previous_); }

  // Vertices at x = 0, 1, 2, ... along the ground.
  void Vertices(models_test::LevelBuilder& builder, int32_t n) {
    // x identifies the vertex in the recorded positions. The alternating z keeps three consecutive
    // vertices off one line, so they form a real triangle.
    for (int32_t i = 0; i < n; ++i) builder.Vertex({static_cast<float>(i), 0.0f, static_cast<float>(i % 2)});
  }

  CornerRecorder engine;
  Shape level;

 private:
  ModelEngineLink* previous_;
};

// The fan splits the quad into (0, 1, 2) and (0, 2, 3). Vertex 0 is written by calls 1 and 4 and
// keeps 4, vertex 2 by calls 3 and 5 and keeps 5, and vertex 1 keeps 2.
TEST_F(TangentTest, AQuadsFanCornersAreComputedInOrderAndTheLastWins) {
  models_test::LevelBuilder builder(level);
  Vertices(builder, 4);
  builder.Face({0, 1, 2, 3});
  builder.Close(PolyProperties());
  level.ComputeTangentFrames();
  ASSERT_EQ(engine.calls.size(), 6u);
  const float firstCorners[6] = {0, 1, 2, 0, 2, 3};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(engine.calls[i].positions[0].x, firstCorners[i]) << i;
  // Each call starts at its own corner and goes on around the triangle, so the one for vertex 1
  // sees 1, 2, 0.
  EXPECT_EQ(engine.calls[1].positions[1].x, 2.0f);
  EXPECT_EQ(engine.calls[1].positions[2].x, 0.0f);
  const VertexTableData& data = *level.Data();
  EXPECT_EQ(data.tangentPairs[0].tangentU, 4u);
  EXPECT_EQ(data.tangentPairs[2].tangentU, 5u);
  EXPECT_EQ(data.tangentPairs[1].tangentU, 2u);
  EXPECT_EQ(engine.calls[0].first, 8);
  EXPECT_EQ(engine.calls[0].second, 8);
}

TEST_F(TangentTest, DegenerateFacesAndProxySectionsAreSkipped) {
  models_test::LevelBuilder builder(level);
  Vertices(builder, 3);
  builder.Face({0, 1, 1});
  builder.Face({0, 1, 0});
  builder.Close(PolyProperties());
  // Three distinct vertices would give three calls, so it is the section's flag that keeps this
  // face out.
  builder.Face({0, 1, 2});
  builder.Close(models_test::Surface(nullptr, nullptr, 0x10000000u));
  level.ComputeTangentFrames();
  EXPECT_TRUE(engine.calls.empty());
  const VertexTableData& data = *level.Data();
  // Vertices that no corner wrote to still hold a defined pair, packed from the z and x axes.
  const VertexTangentPair expected{PackNormal101010({0.0f, 0.0f, 1.0f}), PackNormal101010({1.0f, 0.0f, 0.0f})};
  for (int32_t v = 0; v < 3; ++v) EXPECT_EQ(data.tangentPairs[v], expected) << v;
  ASSERT_TRUE(data.normals.IsCondensed());
  EXPECT_EQ(data.normals.CondensedValue(), PackNormal101010({0.0f, 0.0f, 0.0f}));
}

// Formats 0 and 11 have no depths of their own and get 8 and 8, the same as a surface without a
// normal map.
TEST_F(TangentTest, TheNormalMapsFormatGivesTheBitDepths) {
  struct Case {
    int32_t format;
    int32_t first;
    int32_t second;
  };
  const Case cases[] = {{2, 5, 6}, {3, 5, 5}, {4, 4, 4}, {7, 5, 6}, {9, 8, 6}, {10, 8, 6}, {0, 8, 8}, {11, 8, 8}};
  const Ref<TexMaterial> material = GetMaterialBank().Request("test\\normalmapped.rvmat");
  for (const Case& c : cases) {
    Ref<Texture> texture = new FormatTexture(c.format);
    engine.normalMap = texture.Get();
    engine.calls.clear();
    Shape shaded;
    models_test::LevelBuilder builder(shaded);
    Vertices(builder, 3);
    builder.Face({0, 1, 2});
    builder.Close(models_test::Surface(nullptr, material.Get()));
    shaded.ComputeTangentFrames();
    ASSERT_EQ(engine.calls.size(), 3u) << c.format;
    EXPECT_EQ(engine.calls[0].first, c.first) << c.format;
    EXPECT_EQ(engine.calls[0].second, c.second) << c.format;
  }
  // The last case's Ref has gone out of scope, so the raw pointer can no longer be relied on.
  engine.normalMap = nullptr;
}

}  // namespace
