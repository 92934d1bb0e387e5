#pragma once
// A custom dialog asking for one or two lines of text, with a label for
// each, a window label and a message; what was typed last is kept for the
// process, so the next dialog can offer it again.

#include <string>

#include "ui/menus/ui_custom_dialog.h"

class UITextInputPanel final : public UICustomDialogPanel {
 public:
  static constexpr const char* kLayout = "gui/layouts/dialog_input_text.layout";

  using UICustomDialogPanel::UICustomDialogPanel;
  ~UITextInputPanel() override;

  // The layout under the manager's layout parent; a second Init does
  // nothing and answers false.
  bool Init() override;
  void Cleanup() override;
  void Show(bool show) override;
  bool OnKeyPress(const zrn::WidgetEventKeyPress& event) override;
  void EndModal(int32_t result) override;

  void SetWindowLabel(const std::string& text);
  void SetMessage(const std::string& text);
  void SetPrimaryLabel(const std::string& text);
  void SetSecondaryLabel(const std::string& text);
  void SetPrimaryText(const std::string& text);
  void SetSecondaryText(const std::string& text);
  void ShowPrimary(bool show);
  void ShowSecondary(bool show);

  // The texts typed last into any text-input panel of the process.
  static const std::string& LastPrimaryText();
  static const std::string& LastSecondaryText();

 private:
  zrn::WidgetRef primaryEdit_;
  zrn::WidgetRef primaryLabel_;
  zrn::WidgetRef secondaryEdit_;
  zrn::WidgetRef secondaryLabel_;
  zrn::WidgetRef windowLabel_;
  zrn::WidgetRef message_;
  bool initialised_ = false;
};
