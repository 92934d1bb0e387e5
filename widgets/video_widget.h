#pragma once
// The widget layouts use for video playback, kept as bookkeeping: the render
// options as flags, the video's name, a playing flag, the time of the last
// rewind and a repeat flag, which the script commands set and read. It
// decodes and draws nothing and has no sound.

#include <cstdint>
#include <string>

#include "widgets/widget.h"
#include "widgets/widget_class.h"

namespace zrn {

class VideoWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  // Seconds of engine time.
  using Clock = double (*)();
  enum Command : int32_t { kPlay = 0, kStop, kRewind, kPosition, kRepeat, kIsPlaying };

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "VideoWidget"; }
  const TypeInfo* GetClassType() const override;
  void LoadProperties(const BaseContainer& source) override;

  // Takes the name with its extension replaced by "wmv" and stops; the
  // file is not opened. Always 1.
  int32_t LoadVideo(const char* name);
  // One script command; see Command. Unknown commands answer 0.
  int32_t Play(int32_t command);

  const std::string& GetVideoName() const { return videoName_; }
  bool IsPlaying() const { return playing_; }
  bool IsRepeating() const { return repeat_; }
  // The engine's clock by default.
  void SetClock(Clock clock) { clock_ = clock; }

 private:
  std::string videoName_;
  double startTime_ = 0.0;
  bool repeat_ = false;
  bool playing_ = false;
  Clock clock_ = nullptr;
};

class VideoWidgetClass : public WidgetClassT<VideoWidgetClass, WidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "VideoWidgetClass";
  VideoWidgetClass();
};

}  // namespace zrn
