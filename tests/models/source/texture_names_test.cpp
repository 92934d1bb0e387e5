/*
 * Checks how texture names written in source models become the names used for loading, how a
 * source reference keeps both, and that the make functions refuse every request made here with a
 * single report.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/source/texture_names.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct NameCase {
  const char* name;
  const char* converted;
};

TEST(TextureNamesTest, OnlyExactTgaAndPngExtensionsOfTheFilePartBecomePaa) {
  // Only the text after the last backslash or colon is searched, and only its last dot counts:
  // "a.b.tga" changes but "wall.tga.jpg" does not. The comparison is exact, so an upper-case
  // extension stays as written.
  const NameCase cases[] = {
      {"data\\wall_co.tga", "data\\wall_co.paa"},
      {"data\\wall.png", "data\\wall.paa"},
      {"data\\wall_co.TGA", "data\\wall_co.TGA"},
      {"data\\wall.jpg", "data\\wall.jpg"},
      {"c:wall.png", "c:wall.paa"},
      {"c:\\data\\a.b.tga", "c:\\data\\a.b.paa"},
      // A dot in a folder is not the file's extension.
      {"data.2\\wall", "data.2\\wall"},
      {"data.tga\\wall", "data.tga\\wall"},
      {"c.tga:wall", "c.tga:wall"},
      {"wall.tga", "wall.paa"},
      {".tga", ".paa"},
      {"wall.tga.jpg", "wall.tga.jpg"},
      {"", ""},
  };
  for (const NameCase& c : cases) EXPECT_EQ(ConvertTextureName(c.name), c.converted) << c.name;
}

TEST(TextureNamesTest, NamesTooLongForABankPathStayUnconverted) {
  // With the extension this is 1023 characters, or 1024 with the terminating zero, and it is still
  // converted. One more character and the name comes back unchanged rather than cut short.
  const std::string longest = std::string(1019, 'a') + ".tga";
  EXPECT_EQ(ConvertTextureName(longest.c_str()), std::string(1019, 'a') + ".paa");
  const std::string tooLong = std::string(1020, 'a') + ".tga";
  EXPECT_EQ(ConvertTextureName(tooLong.c_str()), tooLong);
}

TEST(TextureNamesTest, ASourceReferenceKeepsTheWrittenNameAndTheConvertedTexture) {
  const SourceTextureRef reference("data\\rock_co.tga");
  EXPECT_STREQ(reference.sourceName.CStr(), "data\\rock_co.tga");
  ASSERT_NE(reference.texture.Get(), nullptr);
  EXPECT_STREQ(reference.texture->GetName().CStr(), "data\\rock_co.paa");
  // An empty name creates no texture at all, so users of a reference must expect null.
  EXPECT_EQ(SourceTextureRef("").texture.Get(), nullptr);
}

TEST(TextureNamesTest, MakeIsNeverAvailable) {
  const RecordingFrameFunctions recorder;
  EXPECT_EQ(GetFileMakeFunctions().Make("data\\house.p3d"), -1);
  EXPECT_EQ(&GetFileMakeFunctions(), &GetFileMakeFunctions());
  const auto calls = recorder.Calls();
  // The functions were fetched three times but asked to make something once, so one call shows
  // that fetching them reports nothing.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].slot, Slot::ErrorMessageLevel);
  EXPECT_EQ(calls[0].level, 3);
  EXPECT_EQ(calls[0].text, "Make not available (requested by 'data\\house.p3d')");
}

}  // namespace
