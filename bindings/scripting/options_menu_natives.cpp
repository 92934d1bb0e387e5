#include "bindings/scripting/options_menu_natives.h"

#include <string>

#include "bindings/scripting/game_object.h"
#include "bindings/scripting/native_arguments.h"
#include "bindings/scripting/quillon_api.h"
#include "bindings/scripting/shared_natives.h"
#include "src/script/classes/native_args.h"
#include "src/script/vm/script_context.h"

namespace game {

namespace options_menu_natives {

// The receiver's interface; without it the family's stand-in answers.
template <typename Interface, StandInFamily Family>
Interface* Receiver(zrn::Instance* self, zrn::Variable* result) {
  auto* const object = dynamic_cast<Interface*>(self);
  if (object == nullptr) {
    ReportStandIn(Family);
    // The result is filled in here, so a caller that gets null must return without storing
    // anything over it.
    StoreNeutral(result);
  }
  return object;
}

// Shorthand for the per-option natives, with the same contract as Receiver: null means the result
// is already answered.
OptionsAccessObject* Accessor(zrn::Instance* self, zrn::Variable* result) {
  return Receiver<OptionsAccessObject, StandInFamily::kOptions>(self, result);
}

// Raises the error in the running script context; without a current context the message is
// dropped. It returns normally, so the caller still has to store its result and leave.
void ScriptError(const std::string& message) {
  if (zrn::ScriptContext* const context = zrn::ScriptContext::Current())
    context->VMError(message.c_str());
}

OptionsAccessObject* AccessorAt(const GameOptionsObject& options, size_t index) {
  return dynamic_cast<OptionsAccessObject*>(options.Option(index));
}

// Shared body of the three action natives, which differ only in the operation number. Script
// argument 0 is the action; arguments 1 and 2 are handed to Query as they come. The action is not
// range-checked here, so Query receives whatever the script passed.
void InputQuery(zrn::Instance* self, void** arguments, zrn::Variable* result, int32_t operation) {
  InputObject* const input = Receiver<InputObject, StandInFamily::kInput>(self, result);
  if (input == nullptr) return;
  const float value =
      input->Query(operation, zrn::native_args::Int(arguments, 0),
                   zrn::native_args::Int(arguments, 1), zrn::native_args::Int(arguments, 2));
  // The result type depends on the operation: 0 stores the value itself as a float, the others a
  // bool. A value of 0.5 is answered as 0.5 for operation 0 but as true for operation 1 or 2, and
  // a value of 0 as false.
  if (operation == 0) {
    zrn::native_args::ResultFloat(result, value);
  } else {
    ResultBool(result, value > 0);
  }
}

}  // namespace options_menu_natives

void UIMenuPanelObject::Close() {
  if (closing_) return;
  // Set before the removal is queued, so that a Close reached again from inside QueueRemoval
  // returns at once and the panel is queued only once. Nothing clears the flag afterwards: a
  // closed panel object stays closing.
  closing_ = true;
  QueueRemoval();
}

Vector3 OrientationDegrees(const Matrix3& orientation) {
  // The angles come in radians, and 0.31830987 is 1/pi, so the product is the usual 180/pi factor.
  // A quarter turn of 1.5708 becomes 1.5708 * 180 * 0.31830987, about 90 degrees.
  return orientation.GetYawPitchRoll() * 180.0f * 0.31830987f;
}

ScriptGlobalObjects& TheScriptGlobalObjects() {
  // Built on the first call with all pointers null, which makes it usable whatever order the
  // layers start in. The struct holds plain pointers and owns none of the objects: an entry stays
  // as it is until someone overwrites it.
  static ScriptGlobalObjects objects;
  return objects;
}

// Runs Test and then Apply on one accessor before going on to the next, so an accessor later in
// the list has not been tested yet when an earlier one applies.
void NativeGameOptionsApply(zrn::Instance* self, void**, zrn::Variable* result) {
  GameOptionsObject* const options =
      options_menu_natives::Receiver<GameOptionsObject, StandInFamily::kOptions>(self, result);
  if (options == nullptr) return;
  for (size_t n = 0; n < options->OptionsCount(); ++n) {
    if (OptionsAccessObject* const accessor = options_menu_natives::AccessorAt(*options, n)) {
      accessor->Test();
      accessor->Apply();
    }
  }
  // Written once after the loop, so that the stored settings include what every accessor has just
  // applied; inside the loop they would be saved half applied.
  options->WriteSettings();
}

void NativeGameOptionsRevert(zrn::Instance* self, void**, zrn::Variable* result) {
  GameOptionsObject* const options =
      options_menu_natives::Receiver<GameOptionsObject, StandInFamily::kOptions>(self, result);
  if (options == nullptr) return;
  // Comes first so that the accessors revert against the reloaded settings and not against the
  // ones being abandoned.
  options->ReloadSettings();
  for (size_t n = 0; n < options->OptionsCount(); ++n) {
    if (OptionsAccessObject* const accessor = options_menu_natives::AccessorAt(*options, n))
      accessor->Revert();
  }
}

// Tries the options out without the Apply and the write-back of NativeGameOptionsApply, so nothing
// is saved from here.
void NativeGameOptionsTest(zrn::Instance* self, void**, zrn::Variable* result) {
  GameOptionsObject* const options =
      options_menu_natives::Receiver<GameOptionsObject, StandInFamily::kOptions>(self, result);
  if (options == nullptr) return;
  for (size_t n = 0; n < options->OptionsCount(); ++n) {
    if (OptionsAccessObject* const accessor = options_menu_natives::AccessorAt(*options, n))
      accessor->Test();
  }
}

// True as soon as one accessor both needs a restart and has changed; the loop condition then ends
// the search. An option that needs a restart but is unchanged does not count, nor does a changed
// one that can take effect at once. With no options the answer is false.
void NativeGameOptionsNeedRestart(zrn::Instance* self, void**, zrn::Variable* result) {
  GameOptionsObject* const options =
      options_menu_natives::Receiver<GameOptionsObject, StandInFamily::kOptions>(self, result);
  if (options == nullptr) return;
  bool needed = false;
  for (size_t n = 0; n < options->OptionsCount() && !needed; ++n) {
    const OptionsAccessObject* const accessor = options_menu_natives::AccessorAt(*options, n);
    // The null test must stay first, since an entry without the accessor interface yields null
    // here and simply counts as no.
    needed = accessor != nullptr && accessor->NeedRestart() && accessor->IsChanged();
  }
  ResultBool(result, needed);
}

void NativeGameOptionsGetOption(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  GameOptionsObject* const options =
      options_menu_natives::Receiver<GameOptionsObject, StandInFamily::kOptions>(self, result);
  if (options == nullptr) return;
  // The script's index is signed while the count is not, so negatives are refused before the cast:
  // -1 cast to size_t would be a huge number. With 5 options the indices 0 to 4 pass and 5 is an
  // error.
  const int32_t index = zrn::native_args::Int(arguments, 0);
  if (index < 0 || static_cast<size_t>(index) >= options->OptionsCount()) {
    options_menu_natives::ScriptError("GameOptions::GetOption - no option at index " +
                                      std::to_string(index) + " of " +
                                      std::to_string(options->OptionsCount()));
    // Raising the error does not end this function, so the result is set to null explicitly and
    // the return keeps the bad index away from Option.
    zrn::native_args::ResultObject(result, nullptr);
    return;
  }
  zrn::native_args::ResultObject(result, options->Option(static_cast<size_t>(index)));
}

// The count covers all entries, including any without the accessor interface that the loops above
// pass over, so that it matches the indices NativeGameOptionsGetOption accepts.
void NativeGameOptionsGetOptionsCount(zrn::Instance* self, void**, zrn::Variable* result) {
  if (GameOptionsObject* const options =
          options_menu_natives::Receiver<GameOptionsObject, StandInFamily::kOptions>(self, result))
    zrn::native_args::ResultInt(result, static_cast<int32_t>(options->OptionsCount()));
}

void NativeOptionsGetAccessType(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    zrn::native_args::ResultInt(result, accessor->GetAccessType());
}
void NativeOptionsTest(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    accessor->Test();
}
// Applies this one accessor only: unlike NativeGameOptionsApply it neither calls Test first nor
// writes the settings back.
void NativeOptionsApply(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    accessor->Apply();
}
// Reverts from whatever settings are loaded at the moment; the reload is done only by
// NativeGameOptionsRevert.
void NativeOptionsRevert(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    accessor->Revert();
}
void NativeOptionsIsChanged(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    ResultBool(result, accessor->IsChanged());
}
void NativeOptionsGetControlType(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    zrn::native_args::ResultInt(result, accessor->GetControlType());
}
// Reports the accessor's own trait without asking whether it has changed; the changed test is
// added only by the query over all options.
void NativeOptionsNeedRestart(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    ResultBool(result, accessor->NeedRestart());
}
// Takes no argument despite its name: it calls the accessor and hands back its bool, which is true
// for an accessor that doesn't override it.
void NativeOptionsSetChangeImmediately(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    ResultBool(result, accessor->SetChangeImmediately());
}
void NativeOptionsReadValue(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    zrn::native_args::ResultFloat(result, accessor->ReadValue());
}
// The value is passed on unclamped; GetMin and GetMax are not consulted here, so keeping the range
// is up to the accessor.
void NativeOptionsWriteValue(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    accessor->WriteValue(zrn::native_args::Float(arguments, 0));
}
void NativeOptionsGetMin(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    zrn::native_args::ResultFloat(result, accessor->GetMin());
}
void NativeOptionsGetMax(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    zrn::native_args::ResultFloat(result, accessor->GetMax());
}
void NativeOptionsGetIndex(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    zrn::native_args::ResultInt(result, accessor->GetIndex());
}
// As with WriteValue, the index goes through unchecked against GetItemsCount, so the accessor sees
// negative and too large values too.
void NativeOptionsSetIndex(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    accessor->SetIndex(zrn::native_args::Int(arguments, 0));
}
void NativeOptionsGetItemsCount(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    zrn::native_args::ResultInt(result, accessor->GetItemsCount());
}
// The list form takes the index as argument 0 and the out string as argument 1; the switch form
// below has only the out string, at 0. The text travels through that argument, so the result slot
// is left alone on success.
void NativeListOptionsGetItemText(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result);
  if (accessor == nullptr || !IsWritableTextArgument(self, "GetItemText", 1)) return;
  zrn::native_args::AssignText(arguments, 1,
                               accessor->GetItemText(zrn::native_args::Int(arguments, 0)));
}
void NativeSwitchOptionsGetItemText(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result);
  if (accessor == nullptr || !IsWritableTextArgument(self, "GetItemText", 0)) return;
  // A switch has no item index, so 0 is only a filler for the shared GetItemText interface.
  zrn::native_args::AssignText(arguments, 0, accessor->GetItemText(0));
}
void NativeOptionsSwitch(zrn::Instance* self, void**, zrn::Variable* result) {
  if (OptionsAccessObject* const accessor = options_menu_natives::Accessor(self, result))
    accessor->Switch();
}

// The only one of the three that answers with a float; the press and release queries below answer
// with a bool.
void NativeInputGetAction(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  options_menu_natives::InputQuery(self, arguments, result, 0);
}
void NativeInputGetActionDown(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  options_menu_natives::InputQuery(self, arguments, result, 1);
}
void NativeInputGetActionUp(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  options_menu_natives::InputQuery(self, arguments, result, 2);
}

void NativeInputDisableAction(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  InputObject* const input =
      options_menu_natives::Receiver<InputObject, StandInFamily::kInput>(self, result);
  if (input == nullptr) return;
  const int32_t action = zrn::native_args::Int(arguments, 0);
  // DisabledActionCount is the size of the table, not the number of actions disabled so far. With
  // a size of 10, the actions 0 to 9 are accepted, and -1 and 10 raise the error.
  if (action < 0 || static_cast<size_t>(action) >= input->DisabledActionCount()) {
    options_menu_natives::ScriptError("Input::DisableAction - no action " + std::to_string(action) +
                                      " of " + std::to_string(input->DisabledActionCount()));
    return;
  }
  input->DisableAction(static_cast<size_t>(action));
}

void NativeInputIsCustomSchemeEnabled(zrn::Instance* self, void**, zrn::Variable* result) {
  if (InputObject* const input =
          options_menu_natives::Receiver<InputObject, StandInFamily::kInput>(self, result))
    ResultBool(result, input->IsCustomSchemeEnabled());
}

void NativeUIManagerGetMenu(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager =
          options_menu_natives::Receiver<UIManagerObject, StandInFamily::kMenus>(self, result))
    zrn::native_args::ResultObject(result, manager->ShownMenu());
}
void NativeUIManagerGetLoginQueueDialog(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager =
          options_menu_natives::Receiver<UIManagerObject, StandInFamily::kMenus>(self, result))
    ResultBool(result, manager->LoginQueueDialog());
}
// Only reports whether escape may close the menu; closing is a separate call to NativeMenuClose.
// It is also a different question from NativeMenuCanClose, which asks CanCloseMenu.
void NativeMenuCanCloseOnEscape(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu =
          options_menu_natives::Receiver<UIMenuPanelObject, StandInFamily::kMenus>(self, result))
    ResultBool(result, menu->CanCloseOnEscape());
}
void NativeMenuIsVisible(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu =
          options_menu_natives::Receiver<UIMenuPanelObject, StandInFamily::kMenus>(self, result))
    ResultBool(result, menu->IsVisible());
}
// The panel is not removed within this call: Close queues the removal, and a script that calls it
// twice queues only one.
void NativeMenuClose(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu =
          options_menu_natives::Receiver<UIMenuPanelObject, StandInFamily::kMenus>(self, result))
    menu->Close();
}
void NativeMenuGetParentMenu(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu =
          options_menu_natives::Receiver<UIMenuPanelObject, StandInFamily::kMenus>(self, result))
    zrn::native_args::ResultObject(result, menu->ParentMenu());
}
void NativeMenuGetSubMenu(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu =
          options_menu_natives::Receiver<UIMenuPanelObject, StandInFamily::kMenus>(self, result))
    zrn::native_args::ResultObject(result, menu->SubMenu());
}

namespace options_menu_natives {

// The same cast and null contract as Accessor, for the natives of the UI manager.
UIManagerObject* Manager(zrn::Instance* self, zrn::Variable* result) {
  return Receiver<UIManagerObject, StandInFamily::kMenus>(self, result);
}
UIMenuPanelObject* Menu(zrn::Instance* self, zrn::Variable* result) {
  return Receiver<UIMenuPanelObject, StandInFamily::kMenus>(self, result);
}
// Turns a null script string into an empty one, so that the receiver can use the pointer without a
// test. No copy is made here, so a receiver that needs the text after the call has to keep its
// own.
const char* TextOrEmpty(void** arguments, int n) {
  const char* const text = zrn::native_args::Text(arguments, n);
  return text != nullptr ? text : "";
}

}  // namespace options_menu_natives

// Opens a menu by its id, argument 0, with the parent as argument 1; the show variant below takes
// an existing menu object in place of the id. Either answers null when the manager opens nothing.
void NativeUIManagerEnterScriptedMenu(zrn::Instance* self, void** arguments,
                                      zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    zrn::native_args::ResultObject(
        result, manager->EnterScriptedMenuObject(zrn::native_args::Int(arguments, 0),
                                                 zrn::native_args::Object(arguments, 1)));
}
void NativeUIManagerShowScriptedMenu(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    zrn::native_args::ResultObject(
        result, manager->ShowScriptedMenuObject(zrn::native_args::Object(arguments, 0),
                                                zrn::native_args::Object(arguments, 1)));
}
void NativeUIManagerHideScriptedMenu(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    manager->HideScriptedMenuObject(zrn::native_args::Object(arguments, 0));
}
void NativeUIManagerEnterServerBrowser(zrn::Instance* self, void** arguments,
                                       zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    manager->EnterServerBrowserObject(zrn::native_args::Object(arguments, 0));
}
void NativeUIManagerEnterLoginQueue(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    manager->EnterLoginQueueObject(zrn::native_args::Object(arguments, 0));
}
// Arguments 2 to 5 are four ints in a row, in the order id, button type, default button, meaning.
// The compiler can't catch a swap among them, so keep the positions in step with ShowDialogObject.
void NativeUIManagerShowDialog(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    manager->ShowDialogObject(
        options_menu_natives::TextOrEmpty(arguments, 0),
        options_menu_natives::TextOrEmpty(arguments, 1), zrn::native_args::Int(arguments, 2),
        zrn::native_args::Int(arguments, 3), zrn::native_args::Int(arguments, 4),
        zrn::native_args::Int(arguments, 5), zrn::native_args::Object(arguments, 6));
}
void NativeUIManagerGetWidgetUnderCursor(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    zrn::native_args::ResultObject(result, manager->WidgetUnderCursorObject());
}
void NativeUIManagerIsDialogVisible(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    ResultBool(result, manager->DialogVisible());
}
void NativeUIManagerIsModalVisible(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    ResultBool(result, manager->ModalVisible());
}
void NativeUIManagerCloseDialog(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    manager->CloseDialogObject();
}
void NativeUIManagerHideDialog(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    manager->HideDialogObject();
}
// The script's flag arrives as an int, and any value but 0 shows the cursor.
void NativeUIManagerShowCursor(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    manager->ShowCursorObject(zrn::native_args::Int(arguments, 0) != 0);
}
void NativeUIManagerIsCursorVisible(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    ResultBool(result, manager->CursorVisible());
}
void NativeUIManagerIsDialogQueued(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    ResultBool(result, manager->DialogQueued());
}
// Not a plain query like its neighbours: it may bring the queued dialog up, and the bool is the
// manager's answer to that attempt.
void NativeUIManagerShowQueuedDialog(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    ResultBool(result, manager->ShowQueuedDialogObject());
}
// A manager that doesn't override the position answers -1, which keeps it apart from a position of
// 0.
void NativeUIManagerGetLoginQueuePosition(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    zrn::native_args::ResultInt(result, manager->LoginQueuePositionValue());
}
void NativeUIManagerSetLoginQueueDialog(zrn::Instance* self, void** arguments,
                                        zrn::Variable* result) {
  if (UIManagerObject* const manager = options_menu_natives::Manager(self, result))
    manager->SetLoginQueueDialogFlag(zrn::native_args::Int(arguments, 0) != 0);
}
void NativeMenuGetVisibleMenu(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu = options_menu_natives::Menu(self, result))
    zrn::native_args::ResultObject(result, menu->VisibleMenu());
}
// Sets only this side of the link. The submenu's parent is not touched here, so a script that
// wants both directions also calls NativeMenuSetParentMenu on the other menu.
void NativeMenuSetSubMenu(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu = options_menu_natives::Menu(self, result))
    menu->SetSubMenuObject(zrn::native_args::Object(arguments, 0));
}
void NativeMenuSetParentMenu(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu = options_menu_natives::Menu(self, result))
    menu->SetParentMenuObject(zrn::native_args::Object(arguments, 0));
}
void NativeMenuCanClose(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu = options_menu_natives::Menu(self, result))
    ResultBool(result, menu->CanCloseMenu());
}
void NativeMenuEnterScriptedMenu(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu = options_menu_natives::Menu(self, result))
    zrn::native_args::ResultObject(result, menu->EnterSubMenu(zrn::native_args::Int(arguments, 0)));
}
void NativeMenuDestroySubmenu(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu = options_menu_natives::Menu(self, result))
    menu->DestroySubMenu();
}
// Derived from the same VisibleMenu call as NativeMenuGetVisibleMenu, so the two agree: this is
// true exactly when that one would answer an object.
void NativeMenuIsAnyMenuVisible(zrn::Instance* self, void**, zrn::Variable* result) {
  if (UIMenuPanelObject* const menu = options_menu_natives::Menu(self, result))
    ResultBool(result, menu->VisibleMenu() != nullptr);
}
void NativeScriptedMenuSetFadingPanels(zrn::Instance* self, void** arguments,
                                       zrn::Variable* result) {
  UIMenuPanelObject* const menu = options_menu_natives::Menu(self, result);
  if (menu == nullptr) return;
  zrn::Instance* widgets[5];
  // Reads all five arguments, and a null widget keeps its slot, so that the position in the array
  // still tells which argument it was.
  for (int n = 0; n < 5; ++n) widgets[n] = zrn::native_args::Object(arguments, n);
  // The array lives on this function's stack, so the menu must copy the pointers it wants to keep
  // beyond the call.
  menu->SetFadingPanels(widgets, 5);
}

void NativePreviewGetCloseup(zrn::Instance* self, void**, zrn::Variable* result) {
  if (PreviewWidgetReadout* const widget =
          options_menu_natives::Receiver<PreviewWidgetReadout, StandInFamily::kWidgets>(self,
                                                                                        result))
    ResultBool(result, widget->Closeup());
}
// The widget holds its orientation as a matrix, while the script receives three angles in degrees.
// The position native below passes its vector on unconverted.
void NativePreviewGetModelOrientation(zrn::Instance* self, void**, zrn::Variable* result) {
  if (PreviewWidgetReadout* const widget =
          options_menu_natives::Receiver<PreviewWidgetReadout, StandInFamily::kWidgets>(self,
                                                                                        result))
    ResultVector3(result, OrientationDegrees(widget->ModelOrientation()));
}
void NativePreviewGetModelPosition(zrn::Instance* self, void**, zrn::Variable* result) {
  if (PreviewWidgetReadout* const widget =
          options_menu_natives::Receiver<PreviewWidgetReadout, StandInFamily::kWidgets>(self,
                                                                                        result))
    ResultVector3(result, widget->ModelPosition());
}
// Null for a preview that shows no character, which is also the answer of a widget that doesn't
// override Player, so scripts have to test it.
void NativePreviewGetPlayer(zrn::Instance* self, void**, zrn::Variable* result) {
  if (PreviewWidgetReadout* const widget =
          options_menu_natives::Receiver<PreviewWidgetReadout, StandInFamily::kWidgets>(self,
                                                                                        result))
    zrn::native_args::ResultObject(result, widget->Player());
}
void NativePreviewGetItemInHands(zrn::Instance* self, void**, zrn::Variable* result) {
  if (PreviewWidgetReadout* const widget =
          options_menu_natives::Receiver<PreviewWidgetReadout, StandInFamily::kWidgets>(self,
                                                                                        result))
    zrn::native_args::ResultObject(result, widget->ItemInHands());
}

void NativeGetInput(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::Instance* const input = TheScriptGlobalObjects().input;
  // The input is made before the scripts: the first script to ask for it
  // makes it a live instance of their class "Input", so that its methods
  // can be called.
  if (input != nullptr && input->GetClass() == nullptr) {
    if (zrn::ScriptContext* const context = zrn::ScriptContext::Current()) {
      // If there is no context or no such class yet, the input is still returned, but without a
      // class. Because the test above looks at the class and not at a flag, the next call tries
      // again; once attached, the later calls skip this block.
      if (zrn::Class* const cls = context->FindClass("Input", true))
        context->AttachInstance(*input, *cls);
    }
  }
  // Null when no input has been registered, since the block above is then skipped.
  zrn::native_args::ResultObject(result, input);
}
void NativeGetMenuData(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::native_args::ResultObject(result, TheScriptGlobalObjects().menuData);
}
void NativeGetWorld(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::native_args::ResultObject(result, TheScriptGlobalObjects().world);
}
// The mission is read from the current game on each call and not from ScriptGlobalObjects, so it
// follows a change of mission; before there is a game the answer is null.
void NativeGetMission(zrn::Instance*, void**, zrn::Variable* result) {
  const CGame* const game = GetGame();
  zrn::native_args::ResultObject(result, game != nullptr ? game->Mission() : nullptr);
}
void NativeBeginOptionsVideo(zrn::Instance*, void**, zrn::Variable*) {}
void NativeEndOptionsVideo(zrn::Instance*, void**, zrn::Variable*) {}

}  // namespace game
