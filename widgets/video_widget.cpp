/*
 * Keeps a layout's video settings as widget state and answers script playback commands from that
 * state. Loading runs the base widget's properties first, then adds the render options as flags,
 * then hands a non-empty file name to LoadVideo. Play works on the playing flag, the repeat flag
 * and the rewind time, under the manager's lock.
 */
#include "widgets/video_widget.h"

#include <cmath>
#include <limits>

#include "src/system/containers/base_container.h"
#include "src/system/engine.h"
#include "widgets/image_widget.h"
#include "widgets/widget_manager.h"

namespace zrn {

const TypeInfo VideoWidget::kTypeInfo{"VideoWidget"};
const TypeInfo VideoWidgetClass::kTypeInfo{"VideoWidgetClass"};

namespace {

constexpr PropertyChoice kVideoModeChoices[] = {
    {"opaque", nullptr, 0}, {"blend", nullptr, 1}, {"additive", nullptr, 2}, {nullptr, nullptr, 0}};

double EngineSeconds() {
  const Engine* const engine = GetEngine();
  return engine != nullptr ? engine->TotalTime() : 0.0;
}

}  // namespace

VideoWidgetClass::VideoWidgetClass() {
  AddAttribute(kPropertyString, "video", "Video file", "editbox", "");
  AddAttribute(kPropertyInt, "mode", "Render mode", "combobox", "opaque", "", kVideoModeChoices);
  AddAttribute(kPropertyBool, "src alpha", "Alpha from texture", "checkbox", "false");
  AddAttribute(kPropertyBool, "no wrap", "No UV wrap", "checkbox", "false");
  AddAttribute(kPropertyBool, "stretch", "", "checkbox", "false");
  AddAttribute(kPropertyBool, "flip u", "", "checkbox", "false");
  AddAttribute(kPropertyBool, "flip v", "", "checkbox", "false");
  AddAttribute(kPropertyBool, "filter", "", "checkbox", "true");
}

const TypeInfo* VideoWidget::GetClassType() const {
  return &VideoWidgetClass::kTypeInfo;
}

void VideoWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  WidgetLock lock(GetManager());
  SetFlags(RenderOptionFlags(source), true);
  const char* const video = source.GetString("video", "");
  if (video != nullptr && *video != '\0') LoadVideo(video);
}

int32_t VideoWidget::LoadVideo(const char* name) {
  WidgetLock lock(GetManager());
  std::string file = name != nullptr ? name : "";
  const size_t slash = file.find_last_of("/\\");
  const size_t dot = file.find_last_of('.');
  // A dot counts as an extension only after the last slash: "clips.old/intro" becomes
  // "clips.old/intro.wmv", and "intro.avi" becomes "intro.wmv".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) file.resize(dot);
  videoName_ = file + ".wmv";
  // The rewind time and the repeat flag carry over from the previous video.
  playing_ = false;
  return 1;
}

int32_t VideoWidget::Play(int32_t command) {
  WidgetLock lock(GetManager());
  // Without a clock set, the engine's time is used, which reads as 0.0 while there is no engine.
  const double now = (clock_ != nullptr ? clock_ : &EngineSeconds)();
  switch (command) {
    case kPlay:
      playing_ = true;
      return 0;
    case kStop:
      playing_ = false;
      return 0;
    case kRewind:
      startTime_ = now;
      return 0;
    case kPosition: {
      const double elapsed = std::trunc(now - startTime_);
      constexpr double kLargest = std::numeric_limits<int32_t>::max();
      // Whole seconds since the last rewind, so 7.9 gives 7. The limits keep the cast defined;
      // fmax also turns a NaN into the lower limit.
      return static_cast<int32_t>(std::fmin(std::fmax(elapsed, -kLargest), kLargest));
    }
    case kRepeat:
      repeat_ = true;
      return 0;
    case kIsPlaying:
      return playing_ ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace zrn
