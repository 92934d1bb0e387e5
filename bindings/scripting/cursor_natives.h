#pragma once
// The game object's cursor, screen and action-menu natives: what the local
// cursor points at, where world points fall on the screen, what a remote
// player's cursor points at (the server's), and the action menu. The
// action manager, the camera and the screen are later layers' and come
// through ScriptActionManager, whose stand-in has no target, no actions,
// a camera at the origin looking north and no screen.

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "src/script/vm/script_types.h"

class Object;
struct UIAction;

namespace game {

// The camera the screen natives project through.
struct ScriptCamera {
  Matrix3 orientation = kIdentityMatrix3;  // aside, up and direction columns
  Vector3 position;
  float horizontalFactor = 1.0f;
  float verticalFactor = 1.0f;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
};

class ScriptActionManager {
 public:
  struct MenuEntry {
    zrn::Instance* action = nullptr;
    bool shown = false;
  };
  virtual ~ScriptActionManager() = default;
  virtual Object* CursorTarget();
  virtual int32_t CursorComponent() { return -1; }
  virtual Vector3 CursorPosition() { return {}; }
  // The cursor direction again and the target search from the camera with
  // the range of its type; the object found.
  virtual Object* UpdateCursorTarget() { return nullptr; }
  // The gathering of the person's actions; whether the menu changed.
  virtual bool ProcessActions(Object* person) { return false; }
  virtual std::vector<MenuEntry> MenuEntries() { return {}; }
  // The server's two lists for this client's player: its own actions and
  // those of its target.
  virtual void SetActions(const std::vector<UIAction>& mine, const std::vector<UIAction>& target) {}
  // The person's unit performs the action.
  virtual void PerformLocally(Object* person, zrn::Instance* action) {}
  // The input device's cursor, in pixels.
  virtual std::array<float, 2> MouseCursor() { return {0, 0}; }
  virtual ScriptCamera Camera() { return {}; }
};

ScriptActionManager& TheScriptActionManager();
ScriptActionManager* InstallScriptActionManager(ScriptActionManager* manager);

// The point in the camera's axes, x and y as shares of the screen (0 to 1,
// y down) and z its depth; (0, 0, 0) at depth 0.
Vector3 ScreenPosRelative(const ScriptCamera& camera, const Vector3& point);
// The unit direction through the mouse cursor.
Vector3 PointerDirection(const ScriptCamera& camera, float cursorX, float cursorY);
// The name of the model component of the object (its geometry level's),
// empty for none.
const char* ComponentName(const Object& object, int32_t component);
// Whether the component's selection shares a point with the named
// selection (lower-cased before it is looked for).
bool ComponentInSelection(const Object& object, int32_t component, const char* name);
// Whether PerformAction sends an action of the type to the server, and
// whether it performs it here as well.
struct ActionRouting {
  bool send = false;
  bool local = false;
};
ActionRouting RouteAction(int32_t type, bool client);

void NativeGetCursorObject(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetCursorPos(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetCursorObjectComponentName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetPlayerCursorObject(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetPlayerCursorPos(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetPlayerCursorObjectComponentName(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetPlayerCursorObjectComponentNameQuery(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetCrosshairScreenPos(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetPointerDirection(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetScreenPosRelative(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetScreenPos(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUpdateCursorTarget(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeGetActionMenuActions(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativeUpdateActionMenuActions(zrn::Instance* self, void** arguments, zrn::Variable* result);
void NativePerformAction(zrn::Instance* self, void** arguments, zrn::Variable* result);

}  // namespace game
