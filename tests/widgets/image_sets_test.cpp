// Image sets: reading the set file, texture coordinates, the skipped and
// refused cases, the registries and image references.

#include "widgets/image_sets.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/widgets/widget_test_support.h"
#include "widgets/widget_manager.h"

namespace zrn {
namespace {

// Writes small XML set files, loads them through a widget manager built without a renderer, and
// checks what can then be found by name. The manager keeps the loaded sets and resolves references
// to them, while a set answers for its own images; the log capture collects the lines that two of
// the tests compare. The second argument of LoadImageSet decides whether a set already known is
// kept (false) or filled again from the file (true).
class ImageSetsTest : public ::testing::Test {
 protected:
  IWidgetManager manager_{nullptr, 1280, 720};
  WidgetLogCapture log_;
};

// Only a and b survive: one image lacks its height, one has an empty XPos, and one sits two groups
// deep, where the reader no longer looks.
TEST_F(ImageSetsTest, ImagesAreReadWithOneLevelOfGroupsAndIncompleteOnesSkipped) {
  const std::string path = WriteWidgetTestFile(
      "icons.imageset",
      "<ImageSet Name=\"icons\" Imagefile=\"gui/icons.edds\">"
      "<Image Name=\"a\" XPos=\"128\" YPos=\"64\" Width=\"64\" Height=\"32\" HorizTile=\"TRUE\" "
      "XOffset=\"2.5\"/>"
      "<Image Name=\"noheight\" XPos=\"0\" YPos=\"0\" Width=\"4\"/>"
      "<Image Name=\"empty\" XPos=\"\" YPos=\"0\" Width=\"4\" Height=\"4\"/>"
      "<Group><Image Name=\"b\" XPos=\"0\" YPos=\"0\" Width=\"1\" Height=\"1\" VertTile=\"yes\"/>"
      "<Group><Image Name=\"deep\" XPos=\"0\" YPos=\"0\" Width=\"1\" Height=\"1\"/></Group>"
      "</Group></ImageSet>");
  ASSERT_TRUE(manager_.LoadImageSet(path.c_str(), false));
  ImageSet* const set = manager_.FindImageSet("icons");
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(manager_.HasImageSet("icons"));
  EXPECT_EQ(set->ImageCount(), 3u);  // the empty record, a and b
  const ImageRecord* const a = set->FindImage("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tile, kImageTileHorizontal);
  EXPECT_FLOAT_EQ(a->xOffset, 2.5f);
  EXPECT_FLOAT_EQ(a->yOffset, 0.0f);
  // VertTile is "yes", which does not switch the flag on, while "TRUE" did so for a.
  EXPECT_EQ(set->FindImage("b")->tile, 0u);
  EXPECT_EQ(set->FindImage("noheight"), nullptr);
  EXPECT_EQ(set->FindImage("empty"), nullptr);
  EXPECT_EQ(set->FindImage("deep"), nullptr);
  EXPECT_EQ(set->GetImage(0)->name, "");
  // Without a renderer the atlas does not load: the set stays, sized 1 x 1.
  ASSERT_EQ(log_.Lines().size(), 1u);
  // The skipped images leave no line of their own, so the failed atlas load is the single one
  // expected.
  EXPECT_EQ(log_.Lines()[0].text, "LoadImageSet '" + path + "' can't load image 'gui/icons.edds'");
  // Left is 128 / 1 and right is (128 + 64) / 1 = 192, so pixel numbers stand where fractions of
  // the atlas would be.
  EXPECT_FLOAT_EQ(a->uLeft, 128.0f);
  EXPECT_FLOAT_EQ(a->uRight, 192.0f);
}

TEST_F(ImageSetsTest, ASetWithoutImagefileOrThatDoesNotParseIsRefused) {
  // The three texts have no Imagefile, an empty one, and a tag that is not closed. They share one
  // path, so each pass overwrites the file of the pass before.
  for (const char* text : {"<ImageSet Name=\"x\"/>", "<ImageSet Name=\"x\" Imagefile=\"\"/>",
                           "<ImageSet Name=\"x\" Imagefile=\"a\""}) {
    const std::string path = WriteWidgetTestFile("bad.imageset", text);
    EXPECT_FALSE(manager_.LoadImageSet(path.c_str(), true)) << text;
  }
  EXPECT_FALSE(manager_.HasImageSet("x"));
}

TEST_F(ImageSetsTest, AFileAboveTheCapIsRefusedWithALineNamingIt) {
  std::string text = "<ImageSet Name=\"big\" Imagefile=\"a\">";
  // The blanks alone fill the cap and the tags push the file past it; as blanks keep the XML well
  // formed, size is the one reason to refuse it.
  text.append(kImageSetMaxBytes, ' ');
  text += "</ImageSet>";
  const std::string path = WriteWidgetTestFile("big.imageset", text);
  EXPECT_FALSE(manager_.LoadImageSet(path.c_str(), false));
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_NE(log_.Lines()[0].text.find(path), std::string::npos);
}

TEST_F(ImageSetsTest, ASetHoldsAtMostTheCapOfImages) {
  std::string text = "<ImageSet Name=\"many\" Imagefile=\"a\">";
  for (size_t i = 0; i < kImageSetMaxImages + 10; ++i) {
    text += "<Image Name=\"i" + std::to_string(i) +
            "\" XPos=\"0\" YPos=\"0\" Width=\"1\" Height=\"1\"/>";
  }
  text += "</ImageSet>";
  const std::string path = WriteWidgetTestFile("many.imageset", text);
  ASSERT_TRUE(manager_.LoadImageSet(path.c_str(), false));
  // The cap counts the file's images, not the empty record: of the cap + 10 written, the cap is
  // kept and record 0 adds one. The load still succeeds.
  EXPECT_EQ(manager_.FindImageSet("many")->ImageCount(), kImageSetMaxImages + 1);
}

TEST_F(ImageSetsTest, LoadingAgainKeepsTheSetAndReloadRefillsItInPlace) {
  const std::string path = WriteWidgetTestFile(
      "again.imageset",
      "<S Name=\"again\" Imagefile=\"a\"><Image Name=\"one\" XPos=\"0\" YPos=\"0\" Width=\"1\" "
      "Height=\"1\"/><Image Name=\"one\" XPos=\"5\" YPos=\"0\" Width=\"1\" Height=\"1\"/></S>");
  ASSERT_TRUE(manager_.LoadImageSet(path.c_str(), false));
  ImageSet* const first = manager_.FindImageSet("again");
  // A repeated name maps to the later image; both keep their numbers.
  EXPECT_EQ(first->FindImageIndex("one"), 2);
  WriteWidgetTestFile("again.imageset",
                      "<S Name=\"again\" Imagefile=\"a\"><Image Name=\"two\" XPos=\"0\" YPos=\"0\" "
                      "Width=\"1\" Height=\"1\"/></S>");
  // Returns true although the known set takes nothing from the changed file.
  ASSERT_TRUE(manager_.LoadImageSet(path.c_str(), false));
  EXPECT_EQ(first->FindImage("two"), nullptr);
  ASSERT_TRUE(manager_.LoadImageSet(path.c_str(), true));
  // A reload keeps the ImageSet object, so a pointer held to it stays good, but the names it knew
  // before may be gone.
  EXPECT_EQ(manager_.FindImageSet("again"), first);
  EXPECT_NE(first->FindImage("two"), nullptr);
  EXPECT_EQ(first->FindImage("one"), nullptr);
}

TEST_F(ImageSetsTest, ReferencesNeedTheSetPartABlankAndTheImagePart) {
  const std::string path = WriteWidgetTestFile(
      "ref.imageset",
      "<S Name=\"ui\" Imagefile=\"a\"><Image Name=\"ok\" XPos=\"0\" YPos=\"0\" Width=\"1\" "
      "Height=\"1\"/></S>");
  ASSERT_TRUE(manager_.LoadImageSet(path.c_str(), false));
  ImageSet* set = nullptr;
  EXPECT_NE(manager_.ParseImageReference("set:ui image:ok", &set), nullptr);
  EXPECT_EQ(set, manager_.FindImageSet("ui"));
  // In turn: no image part, no blank between the parts, no "set:" prefix, an unknown image and an
  // unknown set. The null second argument shows that a caller need not ask for the set.
  for (const char* text :
       {"set:ui", "set:uiimage:ok", "ui image:ok", "set:ui image:nope", "set:other image:ok"}) {
    EXPECT_EQ(manager_.ParseImageReference(text, nullptr), nullptr) << text;
  }
  const std::string longName = "set:ui image:" + std::string(300, 'x');
  EXPECT_EQ(manager_.ParseImageReference(longName, nullptr), nullptr);
}

}  // namespace
}  // namespace zrn
