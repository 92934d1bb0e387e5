/*
 * Checks the writer of source-form models, first by a round trip and then byte by byte. A model
 * built from a description is written level by level and read back through the shared fixture,
 * whose level and masses are then compared with the built model. The remaining tests fix the sizes
 * of tag headers and the bytes that each kind of container puts before its blocks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "models/resolutions.h"
#include "tests/models/source/source_level_fixture.h"
#include "tools/model_builder/model_builder.h"

namespace {

using namespace source_test;

// In this raw string the double backslash reaches the description's parser as it stands and is an
// escape there, so the texture path has a single backslash.
constexpr const char* kDescription = R"({"levels": [
  {"resolution": 1.0, "texture": "data\\box_co.paa",
   "boxes": [{"min": [0, 0, 0], "max": [1, 2, 3], "selection": "box"}]},
  {"resolution": "geometry", "properties": {"class": "house"},
   "boxes": [{"min": [0, 0, 0], "max": [1, 2, 3], "selection": "component01"}]}]})";

TEST_F(SourceLevelTest, ABuiltModelsLevelsReadBackFromTheirSourceForm) {
  std::string error;
  const Ref<LODShape> built = model_builder::BuildModel(kDescription, "box.p3d", error);
  ASSERT_TRUE(built) << error;
  // The masses are replaced by known ones, half a unit for each vertex of the geometry level. The
  // expected total of 12 thus stands for 24 vertices, four for each of the box's six sides.
  built->pointMasses.Clear();
  for (int32_t i = 0; i < built->LevelShape(1)->VertexCount(); ++i) built->pointMasses.Add(0.5f);
  for (int32_t i = 0; i < built->LevelCount(); ++i) {
    const Shape& original = *built->LevelShape(i);
    const float resolution = Read(model_builder::WriteSourceLevel(model_builder::SourceLevelOf(*built, i)));
    EXPECT_EQ(resolution, built->resolutions[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(level->FaceCount(), original.FaceCount()) << i;
    EXPECT_EQ(level->VertexCount(), original.VertexCount()) << i;
    EXPECT_EQ(level->BoxMaximum(), original.BoxMaximum()) << i;
    ASSERT_EQ(level->namedSelections.Size(), original.namedSelections.Size()) << i;
    for (int32_t s = 0; s < level->namedSelections.Size(); ++s) {
      // Selections are compared by index, so their order must survive the round trip as well.
      // Properties are looked up by name below, so theirs need not.
      EXPECT_STREQ(level->namedSelections[s].GetName().CStr(), original.namedSelections[s].GetName().CStr());
      EXPECT_EQ(level->namedSelections[s].Faces().Size(), original.namedSelections[s].Faces().Size());
      EXPECT_EQ(level->namedSelections[s].Points().Size(), original.namedSelections[s].Points().Size());
    }
    for (int32_t p = 0; p < original.properties.Size(); ++p) {
      EXPECT_STREQ(level->GetPropertyValue(original.properties[p].name.CStr()).CStr(),
                   original.properties[p].value.CStr());
    }
    EXPECT_FALSE(level->hasLoadWarnings) << i;
  }
  float total = 0.0f;
  for (const float mass : masses) total += mass;
  EXPECT_NEAR(total, 12.0f, 1e-4f);
}

TEST(SourceWriterTest, TagNamesBelow64CharactersUseTheShortHeader) {
  // A name of 63 characters still leaves room for a terminator in 64 bytes, and 4 more bytes
  // follow. One character more switches to the long form, which begins with a marker byte of 1.
  EXPECT_EQ(model_builder::SourceTagHeader(std::string(63, 'a'), 5).size(), 68u);
  const std::string longHeader = model_builder::SourceTagHeader(std::string(64, 'a'), 5);
  ASSERT_EQ(longHeader.size(), 1u + 64u + 1u + 4u);
  EXPECT_EQ(longHeader[0], '\1');
}

TEST(SourceWriterTest, ContainersPutTheirHeadersBeforeTheBlocks) {
  using model_builder::SourceContainer;
  // The headers contain zero bytes, so the strings are built with explicit lengths; otherwise they
  // would end at the first zero. The 2 in them is the number of blocks, which the second form puts
  // right after its tag.
  const struct {
    SourceContainer container;
    std::string header;
  } cases[] = {
      {SourceContainer::MLOD, std::string("MLOD\x01\x01\0\0\x02\0\0\0", 12)},
      {SourceContainer::NLOD, std::string("NLOD\x02\0\0\0", 8)},
      {SourceContainer::Oldest, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model_builder::WriteSourceModel({"x", "yz"}, c.container), c.header + "xyz") << c.header;
  }
}

}  // namespace
