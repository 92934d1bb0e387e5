/*
 * Records the shown state as one bit of flags_, without touching the layout root.
 */
#include "ui/menus/ui_module.h"

void UIModule::Show(bool show) {
  if (show) {
    flags_ |= kShownFlag;
  } else {
    flags_ &= ~kShownFlag;
  }
}
