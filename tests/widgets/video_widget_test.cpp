// The video widget's bookkeeping: render options from the layout as flags,
// the video's name, and the script commands over a clock the test turns.

#include "widgets/video_widget.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/widgets/widget_font_support.h"
#include "tools/widget_writer/widget_writer.h"
#include "widgets/widget_flags.h"

namespace zrn {
namespace {

// Checks a video widget through its layout properties and its numbered commands. The clock handed
// to the widget returns a global that the test sets, so elapsed time is exact and nothing has to
// wait. Load puts the given property lines into a one-widget layout and returns the result as a
// VideoWidget, or null. In the command test each call builds on the state left by the ones before
// it, so their order matters.
double gVideoTestSeconds = 0.0;
double VideoTestClock() {
  return gVideoTestSeconds;
}

class VideoWidgetTest : public FontTestBase {
 protected:
  // The properties are pasted onto the layout text, so each line has to bring its own indentation
  // and line end. EXPECT is used because the fatal ASSERT macros need a function returning void;
  // callers therefore check for null themselves.
  VideoWidget* Load(const std::string& properties) {
    std::string layout;
    std::string error;
    EXPECT_TRUE(widget_writer::Write(
        "layout\n  widget VideoWidget film\n    property size 1 1\n" + properties, layout, error))
        << error;
    const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
    EXPECT_NE(source, nullptr);
    if (source == nullptr) return nullptr;
    Widget* const made = manager_.CreateWidgets(*source, nullptr);
    EXPECT_NE(made, nullptr);
    return made != nullptr && made->IsKindOf(&VideoWidget::kTypeInfo)
               ? static_cast<VideoWidget*>(made)
               : nullptr;
  }
};

TEST_F(VideoWidgetTest, RenderOptionsBecomeFlagsAndTheVideoItsName) {
  // The comparison is masked to these six bits, so other flags the widget carries cannot fail a
  // row.
  constexpr uint32_t kOptions = BLEND | ADDITIVE | NOFILTER | STRETCH | FLIPU | FLIPV;
  const struct {
    const char* properties;
    uint32_t flags;
  } cases[] = {
      {"", 0},
      {"    property mode additive\n", BLEND | ADDITIVE},
      {"    property mode blend\n", BLEND},
      {"    property filter 0\n", NOFILTER},
      {"    property filter 1\n", 0},
      {"    property stretch 1\n    property \"flip u\" 1\n    property \"flip v\" 1\n",
       STRETCH | FLIPU | FLIPV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    VideoWidget* const video = Load(c.properties);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetFlags() & kOptions, c.flags);
    video->Destroy();
  }
  VideoWidget* const named = Load("    property video movies/intro.ogv\n");
  ASSERT_NE(named, nullptr);
  // The extension is replaced, .ogv by .wmv, and a name without one, such as "plain", gets .wmv
  // added.
  EXPECT_EQ(named->GetVideoName(), "movies/intro.wmv");
  named->LoadVideo("plain");
  EXPECT_EQ(named->GetVideoName(), "plain.wmv");
}

TEST_F(VideoWidgetTest, TheCommandsKeepThePlayingFlagTheClockAndRepeat) {
  VideoWidget* const video = Load("");
  ASSERT_NE(video, nullptr);
  video->SetClock(&VideoTestClock);
  gVideoTestSeconds = 100.5;
  EXPECT_EQ(video->Play(VideoWidget::kRewind), 0);
  gVideoTestSeconds = 110.75;
  // The clock went from 100.5 to 110.75, which is 10.25 seconds and is returned as 10.
  EXPECT_EQ(video->Play(VideoWidget::kPosition), 10) << "whole seconds since the rewind";
  EXPECT_EQ(video->Play(VideoWidget::kPlay), 0);
  EXPECT_EQ(video->Play(VideoWidget::kIsPlaying), 1);
  EXPECT_EQ(video->LoadVideo("next.avi"), 1);
  EXPECT_EQ(video->Play(VideoWidget::kIsPlaying), 0) << "loading stops";
  video->Play(VideoWidget::kPlay);
  video->Play(VideoWidget::kStop);
  EXPECT_FALSE(video->IsPlaying());
  EXPECT_FALSE(video->IsRepeating());
  video->Play(VideoWidget::kRepeat);
  EXPECT_TRUE(video->IsRepeating());
  EXPECT_EQ(video->Play(99), 0);
}

}  // namespace
}  // namespace zrn
