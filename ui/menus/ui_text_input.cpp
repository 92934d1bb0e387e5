/*
 * Runs a text dialog whose typed lines outlive it. Two strings kept for the process take the
 * contents of the boxes on key presses and in EndModal, and also any text that is preset, so a
 * caller can read the result after the panel is gone. All panels of this class share them, so a
 * later dialog overwrites what an earlier one left. The setters work on the widgets Init finds and
 * change no widget before Init or after Cleanup.
 */
#include "ui/menus/ui_text_input.h"

#include "ui/menus/ui_manager.h"
#include "widgets/edit_box_widget.h"
#include "widgets/text_widget.h"
#include "widgets/widget_localize.h"

namespace {

// Built on the first call and handed out by reference, so the panel can write it while the public
// accessor gives a const view.
std::string& LastPrimary() {
  static std::string text;
  return text;
}

std::string& LastSecondary() {
  static std::string text;
  return text;
}

// dynamic_cast answers null for a null pointer too, so one test covers both a missing widget and
// one of another kind.
void SetWidgetText(zrn::Widget* widget, const std::string& text) {
  if (auto* const label = dynamic_cast<zrn::TextWidget*>(widget)) label->SetText(text.c_str());
}

std::string EditText(zrn::Widget* widget) {
  const auto* const edit = dynamic_cast<zrn::EditBoxWidget*>(widget);
  return edit != nullptr ? zrn::WidgetTextUtf8(edit->GetText()) : std::string();
}

void ShowPair(zrn::Widget* edit, zrn::Widget* label, bool show) {
  if (edit != nullptr) edit->Show(show);
  if (label != nullptr) label->Show(show);
}

}  // namespace

UITextInputPanel::~UITextInputPanel() {
  // During destruction a virtual call reaches this class's Cleanup at the latest here; the base
  // destructor can no longer call it.
  Cleanup();
}

const std::string& UITextInputPanel::LastPrimaryText() {
  return LastPrimary();
}
const std::string& UITextInputPanel::LastSecondaryText() {
  return LastSecondary();
}

bool UITextInputPanel::Init() {
  if (initialised_) return false;
  // Set before anything can fail, so an Init that failed is not tried again on the same panel.
  initialised_ = true;
  UIManager* const manager = GetUIManager();
  if (manager == nullptr) return false;
  zrn::Widget* const root = manager->LoadLayout(kLayout, manager->LayoutParent());
  if (root == nullptr) return false;
  SetLayoutRoot(root);
  root->Show(false);
  root->SetHandler(this);
  primaryEdit_.Reset(root->FindAnyWidget("PrimaryEditBox"));
  primaryLabel_.Reset(root->FindAnyWidget("PrimaryLabel"));
  secondaryEdit_.Reset(root->FindAnyWidget("SecondaryEditBox"));
  secondaryLabel_.Reset(root->FindAnyWidget("SecondaryLabel"));
  windowLabel_.Reset(root->FindAnyWidget("WindowLabel"));
  message_.Reset(root->FindAnyWidget("MessageText"));
  // The dialog starts with one line; a caller that wants the second turns it on after Init.
  ShowPrimary(true);
  ShowSecondary(false);
  // The slide-in is optional: without this widget Init still succeeds.
  if (zrn::Widget* const panel = root->FindAnyWidget("TextInputDialogRoot")) {
    ResetSlideIns();
    AddSlideIn(panel, 1.0f);
    StepSlideIn(0.0f);
  }
  return true;
}

void UITextInputPanel::Cleanup() {
  primaryEdit_.Reset();
  primaryLabel_.Reset();
  secondaryEdit_.Reset();
  secondaryLabel_.Reset();
  windowLabel_.Reset();
  message_.Reset();
  UICustomDialogPanel::Cleanup();
}

void UITextInputPanel::Show(bool show) {
  UICustomDialogPanel::Show(show);
  UIManager* const manager = GetUIManager();
  // Only the primary box is given focus, and only when showing, after the base has shown the
  // dialog.
  if (show && manager != nullptr && primaryEdit_.Get() != nullptr)
    manager->Widgets().SetFocus(primaryEdit_.Get(), true);
}

bool UITextInputPanel::OnKeyPress(const zrn::WidgetEventKeyPress& event) {
  if (event.widget != nullptr && event.widget == primaryEdit_.Get())
    LastPrimary() = EditText(event.widget);
  if (event.widget != nullptr && event.widget == secondaryEdit_.Get())
    LastSecondary() = EditText(event.widget);
  // The press is only observed, never consumed.
  return false;
}

void UITextInputPanel::EndModal(int32_t result) {
  // Both boxes are read before the base ends the dialog, and for every result code, so a cancelled
  // dialog stores its texts too. A missing box stores an empty text.
  LastPrimary() = EditText(primaryEdit_.Get());
  LastSecondary() = EditText(secondaryEdit_.Get());
  UICustomDialogPanel::EndModal(result);
}

void UITextInputPanel::SetWindowLabel(const std::string& text) {
  SetWidgetText(windowLabel_.Get(), text);
}

void UITextInputPanel::SetMessage(const std::string& text) {
  // The message wraps (text flags 3) as its multi-line widget lays it out.
  SetWidgetText(message_.Get(), text);
}

void UITextInputPanel::SetPrimaryLabel(const std::string& text) {
  SetWidgetText(primaryLabel_.Get(), text);
}

void UITextInputPanel::SetSecondaryLabel(const std::string& text) {
  SetWidgetText(secondaryLabel_.Get(), text);
}

void UITextInputPanel::SetPrimaryText(const std::string& text) {
  if (auto* const edit = dynamic_cast<zrn::EditBoxWidget*>(primaryEdit_.Get()))
    edit->SetText(text.c_str());
  // Stored even without a box, so a preset text is what a reader gets if nothing is typed.
  LastPrimary() = text;
}

void UITextInputPanel::SetSecondaryText(const std::string& text) {
  if (auto* const edit = dynamic_cast<zrn::EditBoxWidget*>(secondaryEdit_.Get()))
    edit->SetText(text.c_str());
  LastSecondary() = text;
}

void UITextInputPanel::ShowPrimary(bool show) {
  ShowPair(primaryEdit_.Get(), primaryLabel_.Get(), show);
}

void UITextInputPanel::ShowSecondary(bool show) {
  ShowPair(secondaryEdit_.Get(), secondaryLabel_.Get(), show);
}
