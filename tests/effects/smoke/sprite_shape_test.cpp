// Sprite models: a single quad loads as a sprite; a model of more levels,
// sections or vertices is refused with the line that says which, and the
// caller's shape is left as it was.

#include "effects/smoke/sprite_shape.h"

#include <string>

#include <gtest/gtest.h>

#include "models/lod_shape.h"
#include "tests/effects/effects_test_support.h"

namespace sprite_shape_test {
namespace {

using effects_test::EffectsTest;

// The caller's flags, the same for each load here. The sprite models are entered with
// kSpriteShapeFlag added to them, the plain box without it.
constexpr int32_t kFlags = 2;

// One level with one textured quad: a single section of four vertices, the only model here that
// passes as a sprite. In the raw string the doubled backslash reaches the JSON reader, which turns
// it into one.
constexpr const char* kQuad = R"({"levels": [
  {"resolution": 1, "quads": [{"corners": [[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], "texture": "data\\puff.paa"}]}]})";
// Two textures split the single level into two sections. The two quads also have eight corners, so
// the expected refusal shows that sections are checked before vertices.
constexpr const char* kTwoQuadsTwoTextures = R"({"levels": [
  {"resolution": 1, "quads": [{"corners": [[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], "texture": "data\\a.paa"},
                              {"corners": [[-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]], "texture": "data\\b.paa"}]}]})";
// One level and one texture, so only the vertex count of the box is wrong.
constexpr const char* kBox = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}], "texture": "data\\puff.paa"}]})";
// Each level would do as a sprite by itself; only their number is wrong.
constexpr const char* kTwoLevels = R"({"levels": [
  {"resolution": 1, "quads": [{"corners": [[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], "texture": "data\\puff.paa"}]},
  {"resolution": 2, "quads": [{"corners": [[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]], "texture": "data\\puff.paa"}]}]})";

class SpriteShapeTest : public EffectsTest {};

TEST_F(SpriteShapeTest, ASingleQuadLoadsAsASpriteAndOtherModelsAreRefusedNamingWhy) {
  struct Case {
    const char* name;
    const char* json;
    // Null marks the model that must load; otherwise this is the reason that ends the logged line.
    const char* refusal;
  };
  const Case cases[] = {{"test\\sprite_quad", kQuad, nullptr},
                        {"test\\sprite_levels", kTwoLevels, "it has not just one LOD level"},
                        {"test\\sprite_sections", kTwoQuadsTwoTextures, "it has not just 1 section"},
                        {"test\\sprite_box", kBox, "it has not just 4 vertices"}};
  for (const Case& c : cases) {
    LODShape* const entered = EnterModel(c.name, c.json, kFlags | kSpriteShapeFlag);
    ASSERT_NE(entered, nullptr) << c.name;
    // Models are entered without an extension but loaded by file name, and the refusal names the
    // file with its extension.
    const std::string file = std::string(c.name) + ".p3d";
    // A fresh, empty reference for each case, so a null afterwards shows that a refused load put
    // nothing into it.
    Ref<LODShape> shape;
    const bool loaded = LoadSpriteShape(file.c_str(), kFlags, shape, true, true);
    EXPECT_EQ(loaded, c.refusal == nullptr) << c.name;
    if (c.refusal == nullptr) {
      // The same pointer as the one entered: the load hands out the shape already held and does
      // not build a second one.
      EXPECT_EQ(shape.Get(), entered) << c.name;
      continue;
    }
    EXPECT_EQ(shape.Get(), nullptr) << c.name;
    // The file name is part of the text, so the lines of earlier cases do not count, and a refusal
    // logged twice would fail as well.
    EXPECT_EQ(effects_test::TextsWith(recorder_, vorn::test::Slot::LstF,
                                      "Error: Model " + file + " cannot be used as a sprite - " + c.refusal),
              1)
        << c.name;
  }
}

// The same box that is refused above loads once the fourth argument is false, so the checks on
// levels, sections and vertices belong to sprite use alone.
TEST_F(SpriteShapeTest, AModelNotUsedAsASpriteNeedsNoSingleQuad) {
  LODShape* const entered = EnterModel("test\\plain_box", kBox, kFlags);
  Ref<LODShape> shape;
  EXPECT_TRUE(LoadSpriteShape("test\\plain_box.p3d", kFlags, shape, false, true));
  EXPECT_EQ(shape.Get(), entered);
}

}  // namespace
}  // namespace sprite_shape_test
