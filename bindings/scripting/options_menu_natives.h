#pragma once
// The natives of the game options and their accessors, the input object,
// the menus and the preview widgets, and the game object's getters of the
// global input, menu data, world and mission. Each acts on the receiver's
// native object through the interface below, which the options, input,
// menu and widget layers implement as they come; a receiver without it
// answers the neutral value through the stand-in of its family.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "src/script/vm/script_types.h"

namespace game {

// An option accessor; the base gives the behaviour of an accessor that
// changes nothing.
class OptionsAccessObject {
 public:
  virtual ~OptionsAccessObject() = default;
  virtual int32_t GetAccessType() const { return 0; }
  virtual void Test() {}
  virtual void Apply() {}
  virtual void Revert() {}
  virtual bool IsChanged() const { return changed_; }
  virtual int32_t GetControlType() const = 0;
  virtual bool NeedRestart() const { return false; }
  virtual bool SetChangeImmediately() const { return true; }
  // Numeric accessors.
  virtual float ReadValue() const { return 0; }
  virtual void WriteValue(float value) {}
  virtual float GetMin() const { return 0; }
  virtual float GetMax() const { return 1; }
  // List accessors.
  virtual int32_t GetIndex() const { return 0; }
  virtual void SetIndex(int32_t index) {}
  virtual int32_t GetItemsCount() const { return 0; }
  // The text of a list's item, or of a switch's present state (the index
  // is then unused); empty for none.
  virtual std::string GetItemText(int32_t index) const { return std::string(); }
  // Switch accessors.
  virtual void Switch() {}

 protected:
  void SetChanged(bool changed) { changed_ = changed; }

 private:
  bool changed_ = false;
};

class GameOptionsObject {
 public:
  virtual ~GameOptionsObject() = default;
  virtual size_t OptionsCount() const = 0;
  // The script instance of the accessor at index (below the count).
  virtual zrn::Instance* Option(size_t index) const = 0;
  // The settings written back after an apply.
  virtual void WriteSettings() {}
  // The settings reloaded before a revert.
  virtual void ReloadSettings() {}
};

// The game's input: the query interface of its actions and its tables.
class InputObject {
 public:
  virtual ~InputObject() = default;
  // Operation 0: the summed value of the action's inputs; 1 and 2: whether
  // the summed press or release value is above 0.
  virtual float Query(int32_t operation, int32_t action, int32_t first, int32_t second) = 0;
  virtual size_t DisabledActionCount() const = 0;
  virtual void DisableAction(size_t action) = 0;
  virtual bool IsCustomSchemeEnabled() const = 0;
};

class UIManagerObject;

class UIMenuPanelObject {
 public:
  virtual ~UIMenuPanelObject() = default;
  virtual bool CanCloseOnEscape() const { return true; }
  // A layout root whose visible flag is set.
  virtual bool IsVisible() const = 0;
  // Null for none (or a panel that is gone).
  virtual zrn::Instance* ParentMenu() const = 0;
  virtual zrn::Instance* SubMenu() const = 0;
  // The first call marks the panel closing and queues its removal with
  // the manager; later calls do nothing.
  void Close();
  bool IsClosing() const { return closing_; }
  // The script natives of the menu stack; the defaults are a panel alone.
  virtual bool CanCloseMenu() const { return true; }
  // This panel or the first visible one below it.
  virtual zrn::Instance* VisibleMenu() { return nullptr; }
  virtual void SetSubMenuObject(zrn::Instance* menu) {}
  virtual void SetParentMenuObject(zrn::Instance* menu) {}
  // A menu of the game opened below this one; null when none is.
  virtual zrn::Instance* EnterSubMenu(int32_t id) { return nullptr; }
  virtual void DestroySubMenu() {}
  // The widgets (each may be null) that slide in.
  virtual void SetFadingPanels(zrn::Instance* const* widgets, size_t count) {}

 protected:
  // The manager's deferred removal of this panel.
  virtual void QueueRemoval() = 0;

 private:
  bool closing_ = false;
};

// The UI manager's script natives; the defaults change and show nothing.
class UIManagerObject {
 public:
  virtual ~UIManagerObject() = default;
  virtual zrn::Instance* ShownMenu() const = 0;
  virtual bool LoginQueueDialog() const = 0;
  virtual void SetLoginQueueDialogFlag(bool open) {}
  virtual zrn::Instance* EnterScriptedMenuObject(int32_t id, zrn::Instance* parent) {
    return nullptr;
  }
  virtual zrn::Instance* ShowScriptedMenuObject(zrn::Instance* menu, zrn::Instance* parent) {
    return nullptr;
  }
  virtual void HideScriptedMenuObject(zrn::Instance* menu) {}
  virtual void EnterServerBrowserObject(zrn::Instance* parent) {}
  virtual void EnterLoginQueueObject(zrn::Instance* parent) {}
  // handler: the script's widget event handler, or null.
  virtual void ShowDialogObject(const char* caption, const char* text, int32_t id,
                                int32_t buttonType, int32_t defaultButton, int32_t meaning,
                                zrn::Instance* handler) {}
  virtual zrn::Instance* WidgetUnderCursorObject() const { return nullptr; }
  virtual bool DialogVisible() const { return false; }
  virtual bool ModalVisible() const { return false; }
  virtual void CloseDialogObject() {}
  virtual void HideDialogObject() {}
  virtual void ShowCursorObject(bool show) {}
  virtual bool CursorVisible() const { return false; }
  virtual bool DialogQueued() const { return false; }
  virtual bool ShowQueuedDialogObject() { return false; }
  virtual int32_t LoginQueuePositionValue() const { return -1; }
};

// What the two preview widgets show.
class PreviewWidgetReadout {
 public:
  virtual ~PreviewWidgetReadout() = default;
  virtual bool Closeup() const = 0;
  virtual const Matrix3& ModelOrientation() const = 0;
  virtual Vector3 ModelPosition() const = 0;
  // The player preview's character and the item in its hands; null for
  // none.
  virtual zrn::Instance* Player() const { return nullptr; }
  virtual zrn::Instance* ItemInHands() const { return nullptr; }
};

// The yaw, pitch and roll of an orientation, in degrees.
Vector3 OrientationDegrees(const Matrix3& orientation);

// The process's input, menu data, script World objects and UI manager;
// null until the layers that make them register them (the server never
// makes a UI manager).
struct ScriptGlobalObjects {
  zrn::Instance* input = nullptr;
  zrn::Instance* menuData = nullptr;
  zrn::Instance* world = nullptr;
  zrn::Instance* uiManager = nullptr;
};
ScriptGlobalObjects& TheScriptGlobalObjects();

void NativeGameOptionsApply(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGameOptionsRevert(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGameOptionsTest(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGameOptionsNeedRestart(zrn::Instance* self, void** arguments, zrn::Variable* result);
// An index outside the accessors is a script error and answers null.
void NativeGameOptionsGetOption(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGameOptionsGetOptionsCount(zrn::Instance* self, void** arguments, zrn::Variable* result);

void NativeOptionsGetAccessType(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsTest(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsApply(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsRevert(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsIsChanged(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsGetControlType(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsNeedRestart(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsSetChangeImmediately(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsReadValue(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsWriteValue(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsGetMin(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsGetMax(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsGetIndex(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsSetIndex(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsGetItemsCount(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The out string only when the script passes a writable string.
void NativeListOptionsGetItemText(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeSwitchOptionsGetItemText(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeOptionsSwitch(zrn::Instance* self, void** arguments, zrn::Variable* result);

void NativeInputGetAction(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionDown(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputGetActionUp(zrn::Instance* self, void** arguments, zrn::Variable* result);
// An action outside the table is a script error and changes nothing.
void NativeInputDisableAction(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeInputIsCustomSchemeEnabled(zrn::Instance* self, void** arguments, zrn::Variable* result);

void NativeUIManagerGetMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerEnterScriptedMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerShowScriptedMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerHideScriptedMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerEnterServerBrowser(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerEnterLoginQueue(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerShowDialog(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerGetWidgetUnderCursor(zrn::Instance* self, void** arguments,
                                         zrn::Variable* result);
void NativeUIManagerIsDialogVisible(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerIsModalVisible(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerCloseDialog(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerHideDialog(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerShowCursor(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerIsCursorVisible(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerIsDialogQueued(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerShowQueuedDialog(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUIManagerGetLoginQueuePosition(zrn::Instance* self, void** arguments,
                                          zrn::Variable* result);
void NativeUIManagerSetLoginQueueDialog(zrn::Instance* self, void** arguments,
                                        zrn::Variable* result);
void NativeMenuGetVisibleMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuSetSubMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuSetParentMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuCanClose(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuEnterScriptedMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuDestroySubmenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuIsAnyMenuVisible(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeScriptedMenuSetFadingPanels(zrn::Instance* self, void** arguments,
                                       zrn::Variable* result);
void NativeUIManagerGetLoginQueueDialog(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuCanCloseOnEscape(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuIsVisible(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuClose(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuGetParentMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeMenuGetSubMenu(zrn::Instance* self, void** arguments, zrn::Variable* result);

void NativePreviewGetCloseup(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativePreviewGetModelOrientation(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativePreviewGetModelPosition(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativePreviewGetPlayer(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativePreviewGetItemInHands(zrn::Instance* self, void** arguments, zrn::Variable* result);

void NativeGetInput(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetMenuData(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetWorld(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetMission(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The server's drawing engine has no video options: nothing.
void NativeBeginOptionsVideo(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeEndOptionsVideo(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
