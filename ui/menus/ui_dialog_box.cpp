/*
 * Shows queued message dialogs in one reusable box. Init loads the layout once and keeps
 * references to its widgets; ShowCall then fits the box to a dialog, makes it modal and remembers
 * what was modal, active and focused. A click on a button or the cancel holder leads through
 * CloseWithResult, which hides the box, restores that earlier state, tells the dialog's handler
 * and finally pops the dialog from the manager. User ids carry the data: the root holds the
 * dialog's id and each button its result code.
 */
#include "ui/menus/ui_dialog_box.h"

#include "ui/menus/ui_manager.h"
#include "widgets/multiline_text_widget.h"
#include "widgets/widget_fonts.h"

namespace {

// The box's widgets as its layout names them, by UIDialogBoxPanel::Button.
constexpr const char* kButtonNames[] = {"ButtonLeft", "ButtonMiddle", "ButtonSingle",
                                        "ButtonRight"};
// What each button reports: confirm on the left, the two-button cancel in
// the middle, the one-button cancel on the single and the three-button
// cancel on the right.
constexpr int32_t kButtonResults[] = {kDialogResultConfirm, kDialogResultTwoButtonCancel,
                                      kDialogResultOneButtonCancel, kDialogResultThreeButtonCancel};

// Gives 0 when there is no font of the expected type, which makes SizeText give the text a height
// of 0.
float LineHeightOf(const zrn::TextWidget& text) {
  const auto* const font = dynamic_cast<const zrn::IRenderFont*>(text.GetRenderFont());
  return font != nullptr ? font->LineHeightF() : 0.0f;
}

void PlaceButton(zrn::Widget* button, float x, float width) {
  if (button == nullptr) return;
  button->SetPos(x, button->GetPos()[1]);
  button->SetSize(width, button->GetSize()[1]);
}

}  // namespace

UIDialogBoxPanel::~UIDialogBoxPanel() = default;

bool UIDialogBoxPanel::Init() {
  if (GetLayoutRoot() != nullptr) return true;
  zrn::Widget* const root = manager_.LoadLayout(kLayout, manager_.LayoutParent());
  if (root == nullptr) return false;
  SetLayoutRoot(root);
  root->Show(false);
  root->SetHandler(this);
  caption_.Reset(root->FindAnyWidget("Caption"));
  text_.Reset(root->FindAnyWidget("Text"));
  for (size_t n = 0; n < buttons_.size(); ++n) {
    buttons_[n].Reset(root->FindAnyWidget(kButtonNames[n]));
    // The id is the result itself, so OnClick can report it without a lookup. The order of
    // kButtonResults must therefore match kButtonNames.
    if (zrn::Widget* const button = buttons_[n].Get()) button->SetUserID(kButtonResults[n]);
  }
  cancelHolder_.Reset(root->FindAnyWidget("CancelHolder"));
  if (zrn::Widget* const text = text_.Get()) {
    textTop_ = text->GetPos()[1];
    // The height around the text stays constant: a root of 200 with a text of 80 leaves 120, so a
    // text of 140 later makes the root 260.
    rootHeightBesideText_ = root->GetSize()[1] - text->GetSize()[1];
  }
  return true;
}

void UIDialogBoxPanel::Cleanup() {
  // Hiding comes first, so modal state and focus are handed back while the root still exists.
  if (IsVisible()) Hide();
  if (zrn::Widget* const root = GetLayoutRoot()) {
    // The root is detached before it is destroyed, so GetLayoutRoot no longer returns it during
    // the destruction.
    SetLayoutRoot(nullptr);
    root->Destroy();
  }
  UIScreen::Cleanup();
}

bool UIDialogBoxPanel::IsVisible() const {
  const zrn::Widget* const root = GetLayoutRoot();
  return root != nullptr && root->IsVisible();
}

void UIDialogBoxPanel::SizeText(const UIQueuedDialog& call) {
  if (auto* const caption = dynamic_cast<zrn::TextWidget*>(caption_.Get()))
    caption->SetText(call.caption.c_str());
  auto* const text = dynamic_cast<zrn::TextWidget*>(text_.Get());
  if (text == nullptr) return;
  const int32_t laidOut = text->SetText(call.text.c_str());
  const auto* const wrapped = dynamic_cast<const zrn::MultilineTextWidget*>(text);
  // A multiline widget is measured by its lines after wrapping, any other by the count SetText
  // returned. Two spare lines are added: 3 lines of height 16 give (3 + 2) * 16 = 80.
  const int32_t lines =
      wrapped != nullptr ? static_cast<int32_t>(wrapped->GetLines().size()) : laidOut;
  const float height = LineHeightOf(*text) * static_cast<float>(lines + 2);
  text->SetSize(text->GetSize()[0], height);
  if (zrn::Widget* const root = GetLayoutRoot())
    root->SetSize(root->GetSize()[0], height + rootHeightBesideText_);
}

// Spreads the visible buttons with equal gaps, then moves them all right by kButtonMargin. If w
// were 300 and a wide button 120, two buttons would leave gaps of (300 - 240) / 3 = 20 and start
// at 20 and 160 plus the margin. The root must exist; ShowCall checks that first.
void UIDialogBoxPanel::PlaceButtons() {
  const zrn::Widget* const root = GetLayoutRoot();
  const float w = root->GetSize()[0] - kButtonMargin;
  if (buttonType_ == kDialogOneButton) {
    PlaceButton(ButtonWidget(kSingle), (w - kWideButton) * 0.5f + kButtonMargin, kWideButton);
  } else if (buttonType_ == kDialogTwoButtons) {
    const float gap = (w - 2.0f * kWideButton) / 3.0f;
    const float left = gap + kButtonMargin;
    PlaceButton(ButtonWidget(kLeft), left, kWideButton);
    PlaceButton(ButtonWidget(kMiddle), left + kWideButton + gap, kWideButton);
  } else if (buttonType_ == kDialogThreeButtons) {
    const float gap = (w - 3.0f * kNarrowButton) / 4.0f;
    const float left = gap + kButtonMargin;
    const float middle = left + kNarrowButton + gap;
    PlaceButton(ButtonWidget(kLeft), left, kNarrowButton);
    PlaceButton(ButtonWidget(kMiddle), middle, kNarrowButton);
    PlaceButton(ButtonWidget(kRight), middle + kNarrowButton + gap, kNarrowButton);
  }
}

void UIDialogBoxPanel::ShowCall(const UIQueuedDialog& call) {
  zrn::Widget* const root = GetLayoutRoot();
  if (root == nullptr) return;
  buttonType_ = call.buttonType;
  SizeText(call);
  if (zrn::Widget* const holder = cancelHolder_.Get())
    holder->SetUserID(DialogCancelResult(buttonType_));
  const bool pair = buttonType_ == kDialogTwoButtons || buttonType_ == kDialogThreeButtons;
  // The entries follow the button order left, middle, single, right. The first one shown gets the
  // focus: the left button of a pair or trio, otherwise the single one.
  const bool shown[] = {pair, pair, buttonType_ == kDialogOneButton,
                        buttonType_ == kDialogThreeButtons};
  zrn::Widget* initial = nullptr;
  for (size_t n = 0; n < buttons_.size(); ++n) {
    zrn::Widget* const button = buttons_[n].Get();
    if (button == nullptr) continue;
    button->Show(shown[n]);
    if (shown[n] && initial == nullptr) initial = button;
  }
  PlaceButtons();
  root->SetUserID(call.id);
  root->Show(true);
  zrn::WidgetManager& widgets = manager_.Widgets();
  // Active window and focus are saved before the box takes them over; SetModal itself returns the
  // previous modal widget. Hide needs all three.
  savedActive_.Reset(widgets.GetActiveWindow());
  savedFocus_.Reset(widgets.GetFocus());
  savedModal_.Reset(widgets.SetModal(root));
  handler_ = call.handler;
  if (initial != nullptr) widgets.SetFocus(initial, true);
  ShowHints(WantsHints());
}

void UIDialogBoxPanel::Hide() {
  zrn::Widget* const root = GetLayoutRoot();
  if (root != nullptr) root->Show(false);
  zrn::WidgetManager& widgets = manager_.Widgets();
  widgets.SetModal(savedModal_.Get());
  widgets.SetActiveWindow(savedActive_.Get(), false);
  widgets.SetFocus(savedFocus_.Get(), true);
  savedModal_.Reset();
  savedActive_.Reset();
  savedFocus_.Reset();
  // Clears the handler as well, so a caller that still needs it must take it before hiding.
  handler_.Reset();
}

void UIDialogBoxPanel::CloseWithResult(zrn::Widget* widget, int32_t id, int32_t result) {
  // Taken before Hide, which resets it. The handler runs with the box already hidden and the
  // earlier focus restored, and the dialog is popped only after it returns.
  zrn::WidgetEventHandler* const handler = handler_.Get();
  Hide();
  if (handler != nullptr) {
    zrn::WidgetEventModalResult event(widget);
    event.code = id;
    event.result = result;
    handler->OnEvent(event);
  }
  manager_.PopDialog();
}

bool UIDialogBoxPanel::OnClick(const zrn::WidgetEventClick& event) {
  zrn::Widget* const root = GetLayoutRoot();
  if (root == nullptr || !IsVisible() || event.widget == nullptr) return false;
  bool ours = event.widget == cancelHolder_.Get();
  // A button missing from the layout is null here and cannot match, since a null event widget was
  // turned away above.
  for (const zrn::WidgetRef& button : buttons_) ours = ours || event.widget == button.Get();
  if (!ours) return false;
  CloseWithResult(root, root->GetUserID(), event.widget->GetUserID());
  return true;
}
