#pragma once
// A game screen with the gamepad hint bar, up to five panels that slide in
// from below when the screen comes up, and a demo label faded with them.
//
// Sliding starts once the frame counter passes the start frame, so the
// first frames of a new screen (whose layout is still settling) do not
// move anything. A panel at progress p sits at y = (1 - p)^2 x its height.

#include <array>
#include <cstdint>
#include <string>

#include "ui/menus/ui_module.h"

class UIScreen : public UIModule {
 public:
  static constexpr int32_t kMaxSlideIns = 5;
  // The hint icon's colour without a text, and the colour of a shown hint.
  static constexpr uint32_t kHintIconDimmed = 0xFF606060u;
  static constexpr uint32_t kHintShown = 0xFFFFFFFFu;

  struct SlideIn {
    zrn::WidgetRef widget;
    float progress = 0.0f;
    float speed = 1.0f;
  };

  UIScreen* AsScreen() override { return this; }
  // Drops the slide-in panels and forgets the hint bar.
  void Cleanup() override;
  // Counts the frame, shows the hint bar as WantsHints says, and steps the
  // slide-in once past the start frame.
  void Update(float deltaT) override;

  virtual bool UsesHints() const { return true; }
  // Buttons 1 to 4; an empty text hides the hint and dims its icon.
  virtual void UpdateHint(int32_t button);
  // "#equip_button_hint_back" for button 2, empty otherwise.
  virtual std::string GetHintText(int32_t button) const;
  virtual bool WantsHints() const { return false; }
  virtual void ShowHints(bool show);
  virtual void PlaceSlideInPanel(const SlideIn& entry);

  // Appends a panel (progress 0) while fewer than five are held.
  void AddSlideIn(zrn::Widget* widget, float speed);
  // Advances every panel below progress 1 by 4 x speed x dt; a step with
  // dt 0 looks the demo label up and places the panels at their start.
  void StepSlideIn(float deltaT);
  int32_t SlideInCount() const { return slideInCount_; }
  const SlideIn& SlideInAt(int32_t index) const { return slideIns_[static_cast<size_t>(index)]; }
  void SetSlideStartFrame(int32_t frame) { slideStartFrame_ = frame; }

 protected:
  // The root's "XboxHint" child, looked up on first use; null without one.
  zrn::Widget* HintBar();
  void ResetSlideIns();

 private:
  std::array<SlideIn, kMaxSlideIns> slideIns_;
  int32_t slideInCount_ = 0;
  int32_t slideStartFrame_ = 0;
  int32_t frame_ = 0;
  zrn::WidgetRef demoLabel_;
  zrn::WidgetRef hintBar_;
};
