// The custom radio channels' save form.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "world/world.h"

namespace custom_channel_archive_test {
namespace {

// Gives the tree the archive has written. It is a reference into that tree, not a copy, so
// deleting an item through it changes what a later load sees.
ParamClass& SavedTree(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

// Wraps the tree in a load archive set to one pass. A test that needs both passes builds one
// archive for each.
std::unique_ptr<ParamArchiveLoadEntry> LoadingFrom(ParamClass& root, int pass) {
  auto load = std::make_unique<ParamArchiveLoadEntry>(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load->SetPass(pass);
  return load;
}

// The channels are global state, so they are reset on both sides of a test; the default labels
// CUSTOM1 and CUSTOM3 checked below rest on this.
class CustomChannelArchiveTest : public testing::Test {
 protected:
  void SetUp() override { ResetCustomChannels(); }
  void TearDown() override { ResetCustomChannels(); }
};

TEST_F(CustomChannelArchiveTest, TheTenChannelsComeBackFromASave) {
  CustomChannel& third = CustomChannels()[2];
  third.active = true;
  third.label = "Command";
  third.callSign = "%UNIT_NAME";
  third.color = 0x7f00ff00;
  CustomChannels()[9].label = "Last";
  ParamArchiveSave save(1);
  ASSERT_EQ(SerializeCustomChannels(save), LSOK);

  ResetCustomChannels();
  // Overwritten by hand so that the colour found later must have come from the save, whatever the
  // reset leaves there.
  CustomChannels()[2].color = 0;
  // The temporary archive lives until the end of the full expression, long enough for the call
  // that uses it.
  ASSERT_EQ(SerializeCustomChannels(*LoadingFrom(SavedTree(save), 1)), LSOK);
  ASSERT_EQ(SerializeCustomChannels(*LoadingFrom(SavedTree(save), 2)), LSOK);
  EXPECT_TRUE(CustomChannels()[2].active);
  EXPECT_STREQ(CustomChannels()[2].label.CStr(), "Command");
  EXPECT_STREQ(CustomChannels()[2].callSign.CStr(), "%UNIT_NAME");
  EXPECT_EQ(CustomChannels()[2].color, 0x7f00ff00);
  EXPECT_STREQ(CustomChannels()[9].label.CStr(), "Last");
  EXPECT_FALSE(CustomChannels()[0].active);
  EXPECT_STREQ(CustomChannels()[0].label.CStr(), "CUSTOM1");
}

TEST_F(CustomChannelArchiveTest, AChannelMissingFromTheSaveKeepsItsStateAndTheOthersAreRead) {
  CustomChannels()[4].label = "Saved";
  ParamArchiveSave save(1);
  ASSERT_EQ(SerializeCustomChannels(save), LSOK);
  ParamClass& tree = SavedTree(save);
  ParamClass* const list = tree.FindEntry("CustomChannels")->GetClassInterface();
  ASSERT_NE(list, nullptr);
  // Items are numbered from zero, so this removes the second channel. Item4 must still reach index
  // 4; reading by position would shift it to index 3.
  list->DeleteMember("Item1");

  ResetCustomChannels();
  CustomChannels()[1].label = "Kept";
  ASSERT_EQ(SerializeCustomChannels(*LoadingFrom(tree, 1)), LSOK);
  EXPECT_STREQ(CustomChannels()[1].label.CStr(), "Kept");
  EXPECT_STREQ(CustomChannels()[4].label.CStr(), "Saved");
}

// The list is written by hand with subclass names that hold no index, so the order of writing
// decides: Alpha goes to channel 0 and Bravo to channel 1.
TEST_F(CustomChannelArchiveTest, AListWithoutItemsIsReadByPositionWhateverTheNames) {
  ParamArchiveSave save(1);
  ParamArchive list;
  ASSERT_TRUE(save.OpenSubclass("CustomChannels", list));
  for (const char* label : {"Alpha", "Bravo"}) {
    ParamArchive item;
    ASSERT_TRUE(list.OpenSubclass((std::string("channel_") + label).c_str(), item));
    bool active = true;
    RString callSign;
    RString text(label);
    int32_t color = 5;
    ASSERT_EQ(item.SerializeBool("active", active, 1), LSOK);
    ASSERT_EQ(item.SerializeString("callSign", callSign, 1), LSOK);
    ASSERT_EQ(item.SerializeString("label", text, 1), LSOK);
    ASSERT_EQ(item.SerializeInt("color", color, 1), LSOK);
    list.CloseSubclass(item);
  }
  save.CloseSubclass(list);
  ASSERT_EQ(SerializeCustomChannels(*LoadingFrom(SavedTree(save), 1)), LSOK);
  EXPECT_STREQ(CustomChannels()[0].label.CStr(), "Alpha");
  EXPECT_STREQ(CustomChannels()[1].label.CStr(), "Bravo");
  EXPECT_TRUE(CustomChannels()[1].active);
  // Two items were saved, so the third channel keeps its default.
  EXPECT_STREQ(CustomChannels()[2].label.CStr(), "CUSTOM3");
}

}  // namespace
}  // namespace custom_channel_archive_test
