// The animation layer's kinds of the animation builder: descriptions whose
// files would read back differently are refused with the field at fault.

#include <gtest/gtest.h>

#include <string>

#include "tools/anim_builder/anim_builder.h"

namespace clip_builder_test {

TEST(ClipBuilderTest, DescriptionsThatWouldReadBackDifferentlyAreRefused) {
  // Makes 256 tracks with distinct names, b0 to b255, so that a repeated bone cannot be the reason
  // for the refusal. 256 is the first count that does not fit in one byte.
  const std::string manyTracks = [] {
    std::string tracks;
    for (int i = 0; i < 256; ++i) tracks += std::string(i > 0 ? "," : "") + "{\"bone\": \"b" + std::to_string(i) + "\"}";
    return tracks;
  }();
  struct Case {
    std::string json;
    const char* field;
  };
  // Some rows look harmless: "x" and "X" clash because they differ only in case, "Head" is refused
  // for its capital, frames 2 and 1 run backwards, and DATA is listed ahead of HEAD. The
  // 255-letter event name and the flag in anm4 are refused for the format they are in.
  const Case cases[] = {
      {R"({"format": "skeletons", "skeletons": [{"name": "a", "bones": [{"name": "x"}, {"name": "X"}]}]})",
       "skeletons[0]"},
      {R"({"format": "skeletons", "skeletons": [{"name": "a", "bones": [{"name": "x", "index": 300}]}]})",
       "skeletons[0].bones[0].index"},
      {R"({"format": "anm5", "frames": 3, "tracks": [{"bone": "Head"}]})", "tracks"},
      {R"({"format": "anm5", "frames": 3, "tracks": [{"bone": "head",
           "position": {"frames": [2, 1], "values": [[0, 0, 0], [1, 1, 1]]}}]})",
       "tracks[0].position.frames[1]"},
      {R"({"format": "anm5", "frames": 3, "tracks": [)" + manyTracks + "]}", "tracks"},
      {R"({"format": "anm5", "frames": 3, "tracks": [], "events": [{"frame": 1, "name": ")" +
           std::string(255, 'e') + "\"}]}",
       "events[0].name"},
      {R"({"format": "anm4", "frames": 3, "tracks": [{"bone": "head", "flag": 1}]})", "tracks[0].flag"},
      {R"({"format": "anm5", "frames": 3, "chunks": ["DATA", "HEAD"], "tracks": [{"bone": "head"}]})",
       "chunks"},
  };
  for (const Case& test : cases) {
    std::string error;
    // The base folder is empty because none of these descriptions names another file.
    EXPECT_TRUE(anim_builder::BuildAnimation(test.json, "", error).empty()) << test.json;
    EXPECT_EQ(error.rfind(test.field, 0), 0u) << error;
  }
}

// The bones of the named set come from a file in the models folder passed as the base, while the
// description's own list adds two more.
TEST(ClipBuilderTest, ASkeletonTakesTheBonesOfABoneSetInOrder) {
  std::string error;
  const std::string xml = anim_builder::BuildAnimation(
      R"({"format": "skeletons", "skeletons": [{"name": "Human", "boneSet": "human_skeleton.json",
          "bones": [{"name": "EntityPosition", "movement": true}, {"name": "tip", "index": "7"}]}]})",
      std::string(VORN_SAMPLE_MODELS_FOLDER), error);
  ASSERT_FALSE(xml.empty()) << error;
  // Compares positions in the text, so pelvis must be written ahead of spine, as in the bone set.
  EXPECT_LT(xml.find("<bone name=\"pelvis\"/>"), xml.find("<bone name=\"spine\"/>"));
  // The boolean true is written as the number 1.
  EXPECT_NE(xml.find("<bone name=\"EntityPosition\" movement=\"1\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<bone name=\"tip\" index=\"7\"/>"), std::string::npos);
}

}  // namespace clip_builder_test
