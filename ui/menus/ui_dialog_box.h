#pragma once
// The one modal message box: a caption, a wrapped text and one to three
// buttons, shown for the head of the manager's dialog queue and closed
// with a result that goes to the caller's handler.
//
// While shown it is the modal widget and remembers the modal, active and
// focus widgets it replaced; closing or hiding gives them back.

#include <array>
#include <cstdint>

#include "ui/menus/ui_dialog_types.h"
#include "ui/menus/ui_screen.h"

class UIManager;
struct UIQueuedDialog;

class UIDialogBoxPanel final : public UIScreen {
 public:
  // The box's own layout.
  static constexpr const char* kLayout = "gui/layouts/dialog_box.layout";
  // Space left and right of the buttons, and the button widths.
  static constexpr float kButtonMargin = 12.0f;
  static constexpr float kWideButton = 200.0f;
  static constexpr float kNarrowButton = 160.0f;
  enum Button : int32_t { kLeft = 0, kMiddle = 1, kSingle = 2, kRight = 3 };

  explicit UIDialogBoxPanel(UIManager& manager) : manager_(manager) {}
  ~UIDialogBoxPanel() override;

  // Loads the box's layout and finds its widgets.
  bool Init() override;
  void Cleanup() override;
  // Fills and shows the box for the call.
  void ShowCall(const UIQueuedDialog& call);
  // Hides it, gives the saved widgets back and sends the result to the
  // handler; then the manager pops the queue.
  void CloseWithResult(zrn::Widget* widget, int32_t id, int32_t result);
  // Hides it and gives the saved widgets back; no result, no pop.
  void Hide();
  bool IsVisible() const;
  int32_t ButtonType() const { return buttonType_; }
  zrn::Widget* ButtonWidget(Button button) const { return buttons_[button].Get(); }
  // A box button's click ends the box with the result in its user id.
  bool OnClick(const zrn::WidgetEventClick& event) override;

 private:
  void PlaceButtons();
  void SizeText(const UIQueuedDialog& call);

  UIManager& manager_;
  zrn::WidgetRef caption_;
  zrn::WidgetRef text_;
  std::array<zrn::WidgetRef, 4> buttons_;
  zrn::WidgetRef cancelHolder_;
  int32_t buttonType_ = -1;
  float textTop_ = 0.0f;
  float rootHeightBesideText_ = 0.0f;
  zrn::WidgetRef savedModal_;
  zrn::WidgetRef savedActive_;
  zrn::WidgetRef savedFocus_;
  zrn::WeakRef<zrn::WidgetEventHandler, zrn::WidgetEventHandler> handler_;
};
