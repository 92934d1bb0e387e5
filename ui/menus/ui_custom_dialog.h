#pragma once
// A dialog that is an ordinary menu panel with its own layout and ends
// with a result: its opener (the owner handler) hears a modal result with
// the panel's dialog id when it closes.
//
// A close without a button (CloseNow) reports 3 before the panel goes;
// buttons with user id 1 and 2 report 2 and 4.

#include <cstdint>

#include "ui/menus/ui_dialog_types.h"
#include "ui/menus/ui_menu_panel.h"

class UICustomDialogPanel : public UIMenuPanel {
 public:
  UICustomDialogPanel(zrn::WidgetEventHandler* owner, UIMenuPanel* parent)
      : UIMenuPanel(parent), owner_(owner) {}
  ~UICustomDialogPanel() override;

  void SetId(int32_t id) { id_ = id; }
  int32_t Id() const { return id_; }
  // The status window and the custom panels have no frame update.
  void Update(float) override {}
  bool OnClick(const zrn::WidgetEventClick& event) override;
  // The deferred close, then the result to the owner.
  virtual void EndModal(int32_t result);
  bool CloseNow() override;

 private:
  zrn::WeakRef<zrn::WidgetEventHandler, zrn::WidgetEventHandler> owner_;
  int32_t id_ = 0;
};
