/*
 * Ends a menu panel with a result code for its opener. Button clicks and a direct close both go
 * through EndModal, which closes the panel and then sends the owner one event.
 */
#include "ui/menus/ui_custom_dialog.h"

UICustomDialogPanel::~UICustomDialogPanel() {
  Cleanup();
}

bool UICustomDialogPanel::OnClick(const zrn::WidgetEventClick& event) {
  if (event.widget == nullptr) return false;
  switch (event.widget->GetUserID()) {
    case 1:
      EndModal(kDialogResultConfirm);
      return true;
    case 2:
      EndModal(kDialogResultThreeButtonCancel);
      return true;
    default:
      return false;
  }
}

void UICustomDialogPanel::EndModal(int32_t result) {
  // Id and owner are read before Close, so the event does not depend on the panel's state
  // afterwards.
  const int32_t id = id_;
  zrn::WidgetEventHandler* const owner = owner_.Get();
  Close();
  if (owner != nullptr) {
    zrn::WidgetEventModalResult event(nullptr);
    event.code = id;
    event.result = result;
    owner->OnEvent(event);
  }
}

bool UICustomDialogPanel::CloseNow() {
  // The owner hears the result while the panel still exists.
  EndModal(kDialogResultTwoButtonCancel);
  return UIMenuPanel::CloseNow();
}
