#pragma once
// The codes a modal dialog ends with and the button layouts of the
// message box.
//
// A dialog's outcome reaches its handler as a zrn::WidgetEventModalResult
// whose `code` is the dialog id and whose `result` is one of the codes
// below; the cancel code depends on the box's button type.

#include <cstdint>

// The engine event announcing a queued box is game::DialogQueuedEvent.
#include "game/events/game_events.h"

// The results a modal dialog reports.
enum EDialogResult : int32_t {
  kDialogResultOneButtonCancel = 1,
  // A custom panel's button with user id 1; what the direct-connect dialog
  // acts on.
  kDialogResultConfirm = 2,
  // A two-button box's cancel, and a custom panel closed without a button.
  kDialogResultTwoButtonCancel = 3,
  // A three-button box's cancel; a custom panel's button with user id 2.
  kDialogResultThreeButtonCancel = 4,
};

// The message box's buttons; other values show no button at all.
enum EDialogButtonType : int32_t {
  kDialogOneButton = 0,
  kDialogTwoButtons = 1,
  kDialogThreeButtons = 2,
};

// Which button has the focus first and what the box means; stored with the
// queued call and otherwise without effect.
using EDialogBoxButton = int32_t;
using EDialogMeaningType = int32_t;

// The cancel result of a box with that button type; 0 for a type without
// buttons (no result is sent then).
constexpr int32_t DialogCancelResult(int32_t buttonType) {
  switch (buttonType) {
    case kDialogOneButton:
      return kDialogResultOneButtonCancel;
    case kDialogTwoButtons:
      return kDialogResultTwoButtonCancel;
    case kDialogThreeButtons:
      return kDialogResultThreeButtonCancel;
    default:
      return 0;
  }
}
