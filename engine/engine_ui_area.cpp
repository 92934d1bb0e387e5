// The UI area: the part of the drawing surface the UI is laid out in, its
// scale by the screen's height, the video options' presets and the UI
// settings of the settings file.

#include <cmath>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "engine/engine.h"

namespace {

constexpr float kTripleHeadAspect = 3.4999f;
constexpr float kFourThirds = 1.3333334f;

// In the default rounding mode halves go to the even number: 2.5 gives 2, 3.5 gives 4.
int32_t Rint(float value) {
  return static_cast<int32_t>(std::nearbyint(value));
}

// The UI scale by the surface's height: smaller on taller screens.
float ScaleForHeight(int32_t height) {
  // Each limit belongs to the next step: a height of 768 already gives 0.85, and 1050 or more
  // gives 0.55.
  if (height < 768) return 1.0f;
  if (height < 1024) return 0.85f;
  if (height < 1050) return 0.7f;
  return 0.55f;
}

}  // namespace

int32_t Engine::UILeft() const {
  return Rint(static_cast<float>(WidthBB()) * uiArea_.left);
}

int32_t Engine::UITop() const {
  return Rint(static_cast<float>(HeightBB()) * uiArea_.top);
}

// The span is rounded by itself, so UILeft() + UIWidth() can miss the rounded right edge by a
// pixel: with a width of 10 and edges 0.25 and 0.75, 2 + 5 is 7, while 7.5 rounds to 8.
int32_t Engine::UIWidth() const {
  return Rint(static_cast<float>(WidthBB()) * (uiArea_.right - uiArea_.left));
}

int32_t Engine::UIHeight() const {
  return Rint(static_cast<float>(HeightBB()) * (uiArea_.bottom - uiArea_.top));
}

// Here w and h of both rectangles are the far corner, not an extent. In a UI area of 800 by 600 at
// (100, 50), {0, 0, 1, 1} becomes {100, 50, 900, 650}; UIRectScaled gives {100, 50, 800, 600}.
Rect2D Engine::UICornersScaled(const Rect2D& source) const {
  const float w = static_cast<float>(UIWidth());
  const float h = static_cast<float>(UIHeight());
  const float left = static_cast<float>(UILeft());
  const float top = static_cast<float>(UITop());
  return {w * source.x + left, h * source.y + top, w * source.w + left, h * source.h + top};
}

// The source is already in pixels, again as two corners, so both corners move.
Rect2D Engine::UICornersOffset(const Rect2D& source) const {
  const float left = static_cast<float>(UILeft());
  const float top = static_cast<float>(UITop());
  return {source.x + left, source.y + top, source.w + left, source.h + top};
}

Rect2D Engine::UIRectScaled(const Rect2D& source) const {
  const float w = static_cast<float>(UIWidth());
  const float h = static_cast<float>(UIHeight());
  return {w * source.x + static_cast<float>(UILeft()), h * source.y + static_cast<float>(UITop()),
          w * source.w, h * source.h};
}

Rect2D Engine::UIRectOffset(const Rect2D& source) const {
  return {source.x + static_cast<float>(UILeft()), source.y + static_cast<float>(UITop()), source.w,
          source.h};
}

PixelPoint Engine::UIPointScaled(const PixelPoint& source) const {
  return {static_cast<float>(UILeft()) + static_cast<float>(UIWidth()) * source.x,
          static_cast<float>(UITop()) + static_cast<float>(UIHeight()) * source.y};
}

// Centres a 4:3 area, shrunk by the height's scale, in the surface. A window of 1600 by 900 has d
// = 1.333 and s = 0.85, so left is 0.18125 and top 0.075: 1020 by 765 pixels. Outside windowed
// mode d stays 1 and both axes shrink alike.
bool Engine::UpdateUIArea() {
  GameUISettings& settings = TheGameUISettings();
  const int32_t width = WidthBB();
  const int32_t height = HeightBB();
  float d = 1.0f;
  if (IsWindowed() && height > 0) {
    settings.screenAspect = static_cast<float>(width) / static_cast<float>(height);
    d = settings.screenAspect * 0.75f;
  }
  settings.extendedInfo = true;
  const float s = ScaleForHeight(height);
  settings.uiScale = s;
  if (d >= 1.0f) {
    uiArea_.left = (1.0f - s / d) * 0.5f;
    uiArea_.top = (1.0f - s) * 0.5f;
  } else {
    uiArea_.left = (1.0f - s) * 0.5f;
    uiArea_.top = (1.0f - d * s) * 0.5f;
  }
  uiArea_.right = 1.0f - uiArea_.left;
  uiArea_.bottom = 1.0f - uiArea_.top;
  uiArea_.aspectFactor = d;
  uiArea_.baseAspect = 0.75f;
  // The cached text measure is compared with this number; without the step it would keep widths of
  // the old area.
  ++uiRevision_;
  uiArea_.tripleHead =
      height > 0 && static_cast<float>(width) / static_cast<float>(height) >= kTripleHeadAspect;
  return true;
}

// Only stores the ratio; ComputeUIAreaPreset picks it up on its next call and ignores it unless
// both parts are positive.
void Engine::SetDisplayAspect(int32_t numerator, int32_t denominator) {
  displayAspect_[0] = numerator;
  displayAspect_[1] = denominator;
}

void Engine::ComputeUIAreaPreset(UIAreaPreset& preset, float screenAspect, bool tripleHead) const {
  float c = 1.0f;
  if (!IsWindowed() && !IsTripleHeadActive() && displayAspect_[0] > 0 && displayAspect_[1] > 0) {
    // Dividing by c below cancels screenAspect, so d follows the display's real shape: for 16:9 it
    // is 1.333 whatever the resolution.
    c = screenAspect /
        (static_cast<float>(displayAspect_[0]) / static_cast<float>(displayAspect_[1]));
  }
  preset.baseAspect = 0.75f;
  const float d = screenAspect * 0.75f / c;
  preset.aspectFactor = d;
  if (d > 1.0f) {
    preset.top = 0.0f;
    preset.bottom = 1.0f;
    // For d = 1.333 this is 0.125, which leaves the middle three quarters of the width.
    preset.left = (d - 1.0f) * 0.5f / d;
    preset.right = 1.0f - preset.left;
    preset.tripleHead = screenAspect >= kTripleHeadAspect;
  } else {
    preset.left = 0.0f;
    preset.right = 1.0f;
    // Equals (1 / d - 1) / 2: nothing at d = 1, about 0.033 for a 5:4 screen with d = 0.9375.
    preset.top = (0.75f / d - 0.75f) * 0.5f * kFourThirds;
    preset.bottom = 1.0f - preset.top;
    preset.tripleHead = tripleHead;
  }
}

// The preset is a copy whose four edges are computed anew with the current uiScale; its aspect
// values and tripleHead carry over. With baseAspect 0.75 the test means aspectFactor >= 1, and the
// edges match those of UpdateUIArea. baseAspect is a divisor and must not be zero.
void Engine::ApplyUIAreaPreset(UIAreaPreset preset) {
  const float s = TheGameUISettings().uiScale;
  const float c = (1.0f - s) * 0.5f;
  if (preset.aspectFactor / preset.baseAspect >= kFourThirds) {
    preset.top = c;
    preset.bottom = 1.0f - c;
    preset.left = (1.0f - preset.baseAspect * kFourThirds * s / preset.aspectFactor) * 0.5f;
    preset.right = 1.0f - preset.left;
  } else {
    preset.left = c;
    preset.right = 1.0f - c;
    preset.top = (1.0f - preset.aspectFactor * 0.75f * s / preset.baseAspect) * 0.5f;
    preset.bottom = 1.0f - preset.top;
  }
  uiArea_ = preset;
  ++uiRevision_;
}

void Engine::LoadUISettings(const ParamEntry& file) {
  SetBrightness(FloatOr(file, "brightness", GetDefaultBrightness()));
  TheGameUISettings().uiScale = FloatOr(file, "IGUIScale", 0.85f);
  UpdateUIArea();
}

void Engine::SaveUISettings(ParamEntry& file) const {
  const GameUISettings& settings = TheGameUISettings();
  file.AddFloat("brightness", brightness_);
  file.AddFloat("uiTopLeftX", uiArea_.left);
  file.AddFloat("uiTopLeftY", uiArea_.top);
  file.AddFloat("uiBottomRightX", uiArea_.right);
  file.AddFloat("uiBottomRightY", uiArea_.bottom);
  file.AddFloat("IGUIScale", settings.uiScale);
  file.AddInt("tripleHead", uiArea_.tripleHead ? 1 : 0);
  file.AddInt("useExtendetInfoType", settings.extendedInfo ? 1 : 0);
}
