#include "src/system/screen_text.h"

#include <gtest/gtest.h>

namespace zrn {
namespace {

class RecordingFrame final : public ScreenTextFrame {
 public:
  void Resize(float newWidth, float newHeight) override {
    width = newWidth;
    height = newHeight;
  }
  float width = -1.0f;
  float height = -1.0f;
};

// What the script host does for one named line (without a second widget).
ScreenTextRect PlaceLine(ScreenText& screen, const char* name, float width, float height) {
  ScreenText::Entry* entry = &screen.Find(StrHash37(name));
  if (entry->nameHash == ScreenText::kNoHash)
    entry = &screen.Add(StrHash37(name), nullptr, nullptr);
  const ScreenTextRect rect = screen.Layout(screen.CurrentList(), width, height);
  screen.NextLine(width);
  entry->placed = true;
  return rect;
}

TEST(ScreenTextLayout, PlacesLinesOneBelowTheOther) {
  ScreenText screen;
  RecordingFrame frame;
  screen.PushList("stats", &frame);
  EXPECT_EQ(PlaceLine(screen, "fps", 200, 12).y, 0.0f);
  const ScreenTextRect second = PlaceLine(screen, "ping", 50, 14);
  EXPECT_EQ(second.x, 5.0f);
  EXPECT_EQ(second.y, 17.0f);
  EXPECT_EQ(second.width, 50.0f);
  EXPECT_EQ(frame.height, 36.0f);
  EXPECT_EQ(frame.width, 210.0f);  // the wider line sets it; the narrower does not shrink it
  EXPECT_EQ(screen.LayoutMode(), ScreenText::kLayoutBelow);
}

TEST(ScreenTextLookup, FindsEntriesOfTheCurrentListByNameHash) {
  ScreenText screen;
  ASSERT_EQ(screen.ListCount(), 1u);  // the base list exists from the start
  EXPECT_EQ(screen.CurrentList().name, "base");
  screen.Add(StrHash37("gpu"), nullptr, nullptr).placed = true;
  EXPECT_TRUE(screen.Find(StrHash37("gpu")).placed);
  const ScreenText::Entry& missing = screen.Find(StrHash37("never"));
  EXPECT_EQ(missing.nameHash, ScreenText::kNoHash);
  EXPECT_EQ(missing.text, nullptr);
  EXPECT_FALSE(missing.placed);

  RecordingFrame frame;
  screen.PushList("other", &frame);
  EXPECT_EQ(screen.Find(StrHash37("gpu")).nameHash, ScreenText::kNoHash);
  screen.PopList();
  screen.PopList();  // the base list stays
  EXPECT_EQ(screen.ListCount(), 1u);
  EXPECT_TRUE(screen.Find(StrHash37("gpu")).placed);
  // Lines of the base list have no frame widget behind them.
  PlaceLine(screen, "base line", 30, 10);
  EXPECT_EQ(screen.CurrentList().width, 40.0f);
}

TEST(ScreenTextLookup, NameHash) {
  EXPECT_EQ(StrHash37(nullptr), 0u);
  EXPECT_EQ(StrHash37(""), 0u);
  EXPECT_EQ(StrHash37("ab"), 97u * 37u + 98u);
  EXPECT_EQ(StrHash37("\xFF"), 0xFFFFFFFFu);  // characters are signed
}

}  // namespace
}  // namespace zrn
