/*
 * Runs the per-frame life of a screen: Update counts the frame, shows or hides the hint bar, and
 * lets StepSlideIn move the queued panels once the start frame has passed. AddSlideIn fills the
 * fixed array from the front, and the count marks how many entries are live. The hint bar is found
 * by name on demand and shared by the hint methods and the fade.
 */
#include "ui/menus/ui_screen.h"

#include <algorithm>
#include <string_view>

#include "ui/menus/ui_hint_bar.h"
#include "widgets/text_widget.h"

namespace {

zrn::Widget* FindBelow(zrn::Widget* root, std::string_view name) {
  return root != nullptr ? root->FindAnyWidget(name) : nullptr;
}

}  // namespace

void UIScreen::Cleanup() {
  ResetSlideIns();
  hintBar_.Reset();
}

void UIScreen::ResetSlideIns() {
  for (SlideIn& entry : slideIns_) entry = SlideIn{};
  slideInCount_ = 0;
}

void UIScreen::Update(float deltaT) {
  ++frame_;
  ShowHints(WantsHints());
  if (frame_ > slideStartFrame_ && slideInCount_ > 0) StepSlideIn(deltaT);
}

zrn::Widget* UIScreen::HintBar() {
  // An empty reference triggers a new lookup, so a screen without a bar searches its layout again
  // on each call.
  if (hintBar_.Get() == nullptr) hintBar_.Reset(FindBelow(GetLayoutRoot(), ui_hint_bar::kBar));
  return hintBar_.Get();
}

void UIScreen::UpdateHint(int32_t button) {
  const ui_hint_bar::ButtonNames* const names = ui_hint_bar::Names(button);
  if (names == nullptr) return;
  zrn::Widget* const bar = HintBar();
  auto* const text = dynamic_cast<zrn::TextWidget*>(FindBelow(bar, names->text));
  zrn::Widget* const icon = FindBelow(bar, names->icon);
  const std::string hint = GetHintText(button);
  if (hint.empty()) {
    if (text != nullptr) text->Show(false);
    if (icon != nullptr) icon->SetColor(kHintIconDimmed);
    return;
  }
  if (text != nullptr) {
    text->Show(true);
    text->SetText(hint.c_str());
    text->SetColor(kHintShown);
  }
  if (icon != nullptr) icon->SetColor(kHintShown);
}

std::string UIScreen::GetHintText(int32_t button) const {
  return button == 2 ? "#equip_button_hint_back" : "";
}

void UIScreen::ShowHints(bool show) {
  if (zrn::Widget* const bar = HintBar()) bar->Show(show);
}

void UIScreen::PlaceSlideInPanel(const SlideIn& entry) {
  zrn::Widget* const panel = entry.widget.Get();
  if (panel == nullptr) return;
  const float rest = 1.0f - entry.progress;
  // At progress 0.5 a panel 200 high sits at 0.5 x 0.5 x 200 = 50; x is left as it was.
  panel->SetPos(panel->GetPos()[0], rest * rest * panel->GetSize()[1]);
}

void UIScreen::AddSlideIn(zrn::Widget* widget, float speed) {
  if (widget == nullptr || slideInCount_ >= kMaxSlideIns) return;
  SlideIn& entry = slideIns_[static_cast<size_t>(slideInCount_++)];
  entry.widget.Reset(widget);
  entry.progress = 0.0f;
  entry.speed = speed;
}

void UIScreen::StepSlideIn(float deltaT) {
  if (deltaT == 0.0f) demoLabel_.Reset(FindBelow(GetLayoutRoot(), "DemoLabel"));
  bool moved = false;
  for (int32_t n = 0; n < slideInCount_; ++n) {
    SlideIn& entry = slideIns_[static_cast<size_t>(n)];
    if (entry.progress >= 1.0f) continue;
    // At speed 1 and deltaT 0.1 progress runs 0.4, 0.8, 1.0. Without the cap it would pass 1, and
    // the squared rest would push the panel down again.
    entry.progress = std::min(1.0f, entry.progress + 4.0f * entry.speed * deltaT);
    PlaceSlideInPanel(entry);
    moved = true;
  }
  if (slideInCount_ > 0) {
    const float first = slideIns_[0].progress;
    const float alpha = first * first;
    if (zrn::Widget* const label = demoLabel_.Get()) label->SetAlpha(alpha);
    if (zrn::Widget* const bar = HintBar()) bar->SetAlpha(alpha);
  }
  // The pass after the last panel arrives moves nothing and ends the slide, so Update stops
  // calling this.
  if (!moved) slideInCount_ = 0;
}
