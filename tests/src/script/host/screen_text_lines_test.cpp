#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/script/host/script_services.h"
#include "src/system/screen_text.h"

namespace zrn {

// The widget handle is opaque to the host; the recorder's widgets are plain
// records behind it.
class ScreenTextWidget {
 public:
  std::string text;
  std::string font;
  float x = -1.0f;
  float y = -1.0f;
  int placements = 0;
};

namespace {

// Widgets whose text is 10 units per character and whose line is 12 high.
class RecordingWidgets final : public ScreenTextWidgets {
 public:
  ScreenTextWidget* CreateTextWidget() override {
    made.push_back(std::make_unique<ScreenTextWidget>());
    return made.back().get();
  }
  void SetFont(ScreenTextWidget* widget, const char* font) override { widget->font = font; }
  void SetText(ScreenTextWidget* widget, const char* text) override { widget->text = text; }
  float TextWidth(ScreenTextWidget* widget) override {
    return 10.0f * static_cast<float>(widget->text.size());
  }
  float LineHeight(ScreenTextWidget*) override { return 12.0f; }
  void Place(ScreenTextWidget* widget, float x, float y) override {
    widget->x = x;
    widget->y = y;
    ++widget->placements;
  }

  std::vector<std::unique_ptr<ScreenTextWidget>> made;
};

TEST(ScreenTextLines, ALabelledLineShowsTheNameFirstAndIsLaidOutOnce) {
  ScreenText screen;
  RecordingWidgets widgets;
  ShowScreenTextOn(screen, widgets, "fps", "mono", "60", true);
  ASSERT_EQ(widgets.made.size(), 2u);
  ScreenTextWidget& text = *widgets.made[0];
  ScreenTextWidget& label = *widgets.made[1];
  EXPECT_EQ(label.text, "fps");
  EXPECT_EQ(text.text, "60");
  EXPECT_EQ(text.font, "mono");
  EXPECT_EQ(label.font, "");
  EXPECT_FLOAT_EQ(label.x, 5.0f);
  EXPECT_FLOAT_EQ(text.x, 5.0f + 30.0f + 5.0f) << "5 units right of the label's width";
  EXPECT_FLOAT_EQ(text.y, label.y);

  // The same name again only changes the text: no new widget, no new place.
  ShowScreenTextOn(screen, widgets, "fps", "mono", "59", true);
  EXPECT_EQ(widgets.made.size(), 2u);
  EXPECT_EQ(text.text, "59");
  EXPECT_EQ(text.placements, 1);
  EXPECT_EQ(screen.CurrentList().entries.size(), 1u);
}

TEST(ScreenTextLines, EachNewNameTakesTheNextLineAndLongTextsAreCut) {
  ScreenText screen;
  RecordingWidgets widgets;
  ShowScreenTextOn(screen, widgets, "first", nullptr, "a", false);
  const std::string longText(600, 'x');
  ShowScreenTextOn(screen, widgets, "second", "", longText.c_str(), false);
  ASSERT_EQ(widgets.made.size(), 2u) << "no label widgets without the label switch";
  EXPECT_FLOAT_EQ(widgets.made[0]->y, 0.0f);
  EXPECT_FLOAT_EQ(widgets.made[1]->y, 12.0f + 5.0f);
  EXPECT_EQ(widgets.made[1]->text, std::string(511, 'x'));
  EXPECT_EQ(widgets.made[1]->font, "") << "an empty font name applies no font";
  // The list grows to the widest line plus its margin.
  EXPECT_FLOAT_EQ(screen.CurrentList().width, 5110.0f + 10.0f);
}

TEST(ScreenTextLines, WithoutWidgetsOrEngineNothingIsShown) {
  SetScreenTextWidgets(nullptr);
  ShowScreenText("fps", nullptr, "60", true);  // the server: no widgets, no engine
  ScreenText screen;
  RecordingWidgets widgets;
  ShowScreenTextOn(screen, widgets, nullptr, nullptr, "60", true);
  EXPECT_TRUE(widgets.made.empty());
  EXPECT_TRUE(screen.CurrentList().entries.empty());
}

}  // namespace
}  // namespace zrn
