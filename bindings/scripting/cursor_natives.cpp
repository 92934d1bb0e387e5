/*
 * Tells scripts what a cursor points at, converts between world points and screen positions, and
 * fills and runs the action menu. The local cursor, camera and menu come from the manager set by
 * InstallScriptActionManager, or from a default one while none is set. For a given player's cursor
 * the network role decides: a server asks the network, a client gets a script error, and without a
 * network the local cursor is used. Actions go to the network, to the local manager or to both, as
 * RouteAction decides.
 */
#include "bindings/scripting/cursor_natives.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "bindings/scripting/native_arguments.h"
#include "bindings/scripting/native_network.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/shared_natives.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "game/events/game_events.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "src/script/classes/native_args.h"
#include "src/script/vm/script_context.h"
#include "src/system/engine.h"
#include "world/missing_step.h"
#include "world/world.h"

namespace game {

namespace cursor_natives {

// Null while no manager is installed. The pointer is not owned: nothing here deletes it, so a
// manager must stay alive for as long as it is installed.
ScriptActionManager* installed = nullptr;

void ScriptError(const char* message) {
  // Without a current script context the message is dropped.
  if (zrn::ScriptContext* const context = zrn::ScriptContext::Current()) context->VMError(message);
}

// The remote player behind a person; none for a null or local one.
bool RemotePlayerOf(zrn::Instance* instance, int32_t& player) {
  const auto* const person = dynamic_cast<const Person*>(instance);
  // The cast also gives null for an instance that is not a Person. A number of 1 stands for the
  // local player. In either case player is left as the caller set it.
  if (person == nullptr || person->RemotePlayer() == 1) return false;
  player = person->RemotePlayer();
  return true;
}

// What a cursor points at. The defaults stand for no target: callers test object for null, and
// ComponentName answers a component of -1 with an empty name.
struct Target {
  Object* object = nullptr;
  int32_t component = -1;
  Vector3 position;
};

Target LocalTarget() {
  ScriptActionManager& manager = TheScriptActionManager();
  return {manager.CursorTarget(), manager.CursorComponent(), manager.CursorPosition()};
}

// The target of the person's player on the server; none for a local one.
Target PlayerTarget(zrn::Instance* person) {
  // Returned unchanged when the person is not a remote player, so the caller sees a null object.
  Target target;
  int32_t player = 0;
  if (!RemotePlayerOf(person, player)) return target;
  const PlayerCursor cursor = TheNativeNetwork().PlayerCursorOf(player);
  return {cursor.object, cursor.component, cursor.position};
}

bool WritableFloat(zrn::Instance* self, uint32_t n) {
  return IsOutArgument(self, "GetCrosshairScreenPos", n, zrn::kKindFloat);
}

std::string LowerCased(const char* text) {
  std::string lowered(text);
  // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
  // hence the unsigned char parameter.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// Gives -1 for an instance that is not an ActionNative. NativePerformAction passes that on to
// RouteAction like any other type.
int32_t ActionTypeOf(zrn::Instance* action) {
  const auto* const native = dynamic_cast<const ActionNative*>(action);
  return native != nullptr ? native->type : -1;
}

}  // namespace cursor_natives

Object* ScriptActionManager::CursorTarget() {
  // Static, so it is built on the first call and the later ones report through the same object.
  static MissingStepNotice notice(
      "Game script action manager, camera and screen (no cursor target, no actions)");
  notice.Report();
  return nullptr;
}

// Callers need no null check, as the default stands in. The choice is made on each call, so a
// reference kept across an install may still name the former manager.
ScriptActionManager& TheScriptActionManager() {
  static ScriptActionManager none;
  return cursor_natives::installed != nullptr ? *cursor_natives::installed : none;
}

// Null brings back the default manager. The previous pointer is returned, null if there was none,
// so that a caller can restore it.
ScriptActionManager* InstallScriptActionManager(ScriptActionManager* manager) {
  ScriptActionManager* const previous = cursor_natives::installed;
  cursor_natives::installed = manager;
  return previous;
}

// Splits the offset from the camera into its parts along the sideways, up and view axes, then
// divides by depth for the perspective. With both factors 1 and v = (1, 0, 2), x is (1 / 2 + 1) *
// 0.5 = 0.75 and y is 1 - 0.5 = 0.5, so the point lies right of the middle at half height.
Vector3 ScreenPosRelative(const ScriptCamera& camera, const Vector3& point) {
  const Vector3 d = point - camera.position;
  const Vector3 v(camera.orientation.Aside().Dot(d), camera.orientation.Up().Dot(d),
                  camera.orientation.Direction().Dot(d));
  // A point level with the camera has no projection, and the divisions below would be by zero.
  if (v.z == 0.0f) return Vector3(0, 0, 0);
  // Points outside the view stick to its edge: a quotient of 3 gives 2, held to 1.
  const float x = std::clamp((v.x * camera.horizontalFactor / v.z + 1.0f) * 0.5f, 0.0f, 1.0f);
  // Turned over because up is positive in the camera's axes, while 0 is the top of the screen.
  const float y = 1.0f - std::clamp((v.y * camera.verticalFactor / v.z + 1.0f) * 0.5f, 0.0f, 1.0f);
  // The depth keeps its sign. It is negative behind the camera, which x and y alone do not show,
  // as they still fall within 0 to 1.
  return Vector3(x, y, v.z);
}

// The reverse of ScreenPosRelative, with the cursor in pixels. A cursor at three quarters of the
// width gives a = (0.75 - 0.5) * 2 = 0.5; with a horizontal factor of 1 the direction then leans
// half a unit sideways for each unit forward.
Vector3 PointerDirection(const ScriptCamera& camera, float cursorX, float cursorY) {
  // Without a screen the cursor sits in its middle.
  const float a = camera.screenWidth > 0
                      ? (cursorX / static_cast<float>(camera.screenWidth) - 0.5f) * 2.0f
                      : 0.0f;
  const float b = camera.screenHeight > 0
                      ? (0.5f - cursorY / static_cast<float>(camera.screenHeight)) * 2.0f
                      : 0.0f;
  Vector3 direction = camera.orientation.Direction();
  // A factor of zero would divide by zero, so the offset along that axis is left out.
  if (camera.verticalFactor != 0.0f)
    direction = direction + camera.orientation.Up() * (b / camera.verticalFactor);
  if (camera.horizontalFactor != 0.0f)
    direction = direction + camera.orientation.Aside() * (a / camera.horizontalFactor);
  // Done last, since the added offsets make the vector longer than the view direction.
  direction.Normalize();
  return direction;
}

// Gives an empty text, not null, when there is no name to give. Otherwise the pointer leads into
// the component's own name, so it must not be used after the shape is gone.
const char* ComponentName(const Object& object, int32_t component) {
  const LODShape* const shape = object.GetShape();
  // Also catches the component of -1 that a target without a component carries.
  if (shape == nullptr || shape->geometryLevel < 0 || component < 0) return "";
  const ConvexComponents* const components = shape->GetConvexComponents(shape->geometryLevel);
  if (components == nullptr || component >= components->Size()) return "";
  return (*components)[component]->name.CStr();
}

// A component belongs to a selection here when the two share at least one point of the geometry
// level. Full containment is not required.
bool ComponentInSelection(const Object& object, int32_t component, const char* name) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr || shape->geometryLevel < 0) return false;
  const Shape* const level = shape->LevelShape(shape->geometryLevel);
  // Fetched through ComponentName for its range checks; an empty name ends the search in the next
  // test.
  const char* const componentName = ComponentName(object, component);
  if (level == nullptr || componentName[0] == 0) return false;
  // Only the script's name is put in lower case. The component's own name is looked up as the
  // shape stores it.
  const int32_t named = level->FindNamedSel(cursor_natives::LowerCased(name).c_str());
  const int32_t own = level->FindNamedSel(componentName);
  if (named < 0 || own < 0) return false;
  const IndexSelection& a = level->namedSelections[named].Points().Indices();
  const IndexSelection& b = level->namedSelections[own].Points().Indices();
  // Both lists are ascending.
  for (int32_t i = 0, j = 0; i < a.Size() && j < b.Size();) {
    if (a[i] == b[j]) return true;
    // Dropping the smaller index loses no match, since the other list has nothing that small left.
    // With a = 2, 5, 9 and b = 3, 5 the walk drops 2, then 3, and meets at 5.
    if (a[i] < b[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  return false;
}

ActionRouting RouteAction(int32_t type, bool client) {
  // Tested first, so a type that is also a server action is still performed locally on a client.
  if (IsActionSentAndPerformed(type)) return {true, true};
  // On a client a server action is only sent. Elsewhere the same type falls through and is
  // performed locally.
  if (client && IsServerAction(type)) return {true, false};
  return {false, true};
}

void NativeGetCursorObject(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::native_args::ResultObject(result, TheScriptActionManager().CursorTarget());
}

void NativeGetCursorPos(zrn::Instance*, void**, zrn::Variable* result) {
  ResultVector3(result, TheScriptActionManager().CursorPosition());
}

void NativeGetCursorObjectComponentName(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // An argument that is not writable ends the call without a script error from here, unlike in the
  // player variant below.
  if (!IsWritableTextArgument(self, "GetCursorObjectComponentName", 0)) return;
  const cursor_natives::Target target = cursor_natives::LocalTarget();
  zrn::native_args::AssignText(
      arguments, 0,
      target.object != nullptr ? ComponentName(*target.object, target.component) : "");
}

void NativeGetPlayerCursorObject(zrn::Instance*, void** arguments, zrn::Variable* result) {
  switch (TheNativeNetwork().Role()) {
    case NetworkRole::kServer:
      // A person who is not a remote player gives null here, as the server does not fall back to
      // its local cursor.
      zrn::native_args::ResultObject(
          result, cursor_natives::PlayerTarget(zrn::native_args::Object(arguments, 0)).object);
      return;
    case NetworkRole::kClient:
      cursor_natives::ScriptError(
          "Game::GetPlayerCursorObject cannot be called on client. Use Game::GetCursorObject "
          "instead.");
      // The result is set even after the error, so the script reads null.
      zrn::native_args::ResultObject(result, nullptr);
      return;
    case NetworkRole::kNone:
      zrn::native_args::ResultObject(result, cursor_natives::LocalTarget().object);
      return;
  }
}

void NativeGetPlayerCursorPos(zrn::Instance*, void** arguments, zrn::Variable* result) {
  switch (TheNativeNetwork().Role()) {
    case NetworkRole::kServer:
      ResultVector3(result,
                    cursor_natives::PlayerTarget(zrn::native_args::Object(arguments, 0)).position);
      return;
    case NetworkRole::kClient:
      cursor_natives::ScriptError(
          "Game::GetPlayerCursorPos cannot be called on client. Use Game::GetCursorPos instead.");
      ResultVector3(result, Vector3(0, 0, 0));
      return;
    case NetworkRole::kNone:
      ResultVector3(result, cursor_natives::LocalTarget().position);
      return;
  }
}

void NativeGetPlayerCursorObjectComponentName(zrn::Instance* self, void** arguments,
                                              zrn::Variable*) {
  // Checked before the role, so a wrong argument is reported on a client too, in place of the
  // error about the role.
  if (!IsWritableTextArgument(self, "GetPlayerCursorObjectComponentName", 1)) {
    cursor_natives::ScriptError(
        "Game::GetPlayerCursorObjectComponentName - componentName must be \"out string\"");
    return;
  }
  cursor_natives::Target target;
  switch (TheNativeNetwork().Role()) {
    case NetworkRole::kServer:
      target = cursor_natives::PlayerTarget(zrn::native_args::Object(arguments, 0));
      break;
    case NetworkRole::kClient:
      cursor_natives::ScriptError(
          "Game::GetPlayerCursorObjectComponentName cannot be called on client. Use "
          "Game::GetCursorObjectComponentName instead.");
      return;
    case NetworkRole::kNone:
      target = cursor_natives::LocalTarget();
      break;
  }
  zrn::native_args::AssignText(
      arguments, 1,
      target.object != nullptr ? ComponentName(*target.object, target.component) : "");
}

void NativeGetPlayerCursorObjectComponentNameQuery(zrn::Instance*, void** arguments,
                                                   zrn::Variable* result) {
  cursor_natives::Target target;
  switch (TheNativeNetwork().Role()) {
    case NetworkRole::kServer:
      target = cursor_natives::PlayerTarget(zrn::native_args::Object(arguments, 0));
      break;
    case NetworkRole::kClient:
      cursor_natives::ScriptError(
          "Game::GetPlayerCursorObjectComponentName cannot be called on client. Use "
          "Game::GetCursorObjectComponentName instead.");
      ResultBool(result, false);
      return;
    case NetworkRole::kNone:
      target = cursor_natives::LocalTarget();
      break;
  }
  // Argument 1 names a selection, which may cover several components, so the test is for shared
  // points and not for equal names.
  ResultBool(result, target.object != nullptr &&
                         ComponentInSelection(*target.object, target.component,
                                              zrn::native_args::Text(arguments, 1)));
}

// (out float x, out float y): the in-game interface keeps the crosshair; the
// server has none, so both read 0.
void NativeGetCrosshairScreenPos(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (!cursor_natives::WritableFloat(self, 0)) {
    cursor_natives::ScriptError("Game::GetCrosshairScreenPos - 'x' must be \"out float\"");
    return;
  }
  // Both arguments are checked before either is written, so a bad y leaves x untouched.
  if (!cursor_natives::WritableFloat(self, 1)) {
    cursor_natives::ScriptError("Game::GetCrosshairScreenPos - 'y' must be \"out float\"");
    return;
  }
  if (float* const x = zrn::native_args::OutFloat(arguments, 0)) *x = 0.0f;
  if (float* const y = zrn::native_args::OutFloat(arguments, 1)) *y = 0.0f;
}

void NativeGetPointerDirection(zrn::Instance*, void**, zrn::Variable* result) {
  ScriptActionManager& manager = TheScriptActionManager();
  // Cursor and camera are read from the same manager, and the pixel position is scaled by that
  // camera's screen size.
  const std::array<float, 2> cursor = manager.MouseCursor();
  ResultVector3(result, PointerDirection(manager.Camera(), cursor[0], cursor[1]));
}

void NativeGetScreenPosRelative(zrn::Instance*, void** arguments, zrn::Variable* result) {
  ResultVector3(result,
                ScreenPosRelative(TheScriptActionManager().Camera(), ArgVector(arguments, 0)));
}

void NativeGetScreenPos(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // One copy of the camera serves both the projection and the scaling, so the two use the same
  // screen size.
  const ScriptCamera camera = TheScriptActionManager().Camera();
  Vector3 position = ScreenPosRelative(camera, ArgVector(arguments, 0));
  // Fractions become pixels: 0.75 on a screen 1920 wide gives 1440. The depth in z is not scaled.
  position.x *= static_cast<float>(camera.screenWidth);
  position.y *= static_cast<float>(camera.screenHeight);
  ResultVector3(result, position);
}

void NativeUpdateCursorTarget(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::native_args::ResultObject(result, TheScriptActionManager().UpdateCursorTarget());
}

void NativeGetActionMenuActions(zrn::Instance*, void** arguments, zrn::Variable*) {
  zrn::BaseScriptedArray* const actions = ArgContainer(arguments, 0);
  if (actions == nullptr) return;
  // Emptied before the entries are walked, so a menu with nothing shown gives an empty array.
  actions->Clear();
  for (const ScriptActionManager::MenuEntry& entry : TheScriptActionManager().MenuEntries()) {
    if (!entry.shown || entry.action == nullptr) continue;
    // The reference is added before the pointer goes into the array. An action that is not a
    // CountedScriptObject is inserted without one.
    if (auto* const counted = dynamic_cast<CountedScriptObject*>(entry.action))
      counted->AddReference();
    zrn::Instance* action = entry.action;
    actions->Insert(&action);
  }
}

void NativeUpdateActionMenuActions(zrn::Instance*, void**, zrn::Variable*) {
  ScriptActionManager& manager = TheScriptActionManager();
  World* const world = GetWorld();
  // Without a world the manager still runs, with a null camera object. The event goes out only
  // when ProcessActions returns true, so that listeners are not called on every update.
  if (!manager.ProcessActions(world != nullptr ? world->GetCameraOn() : nullptr)) return;
  if (zrn::Engine* const engine = zrn::GetEngine())
    engine->BroadcastEvent(ActionMenuChangedEvent());
}

// (person, action)
void NativePerformAction(zrn::Instance*, void** arguments, zrn::Variable*) {
  Object* const person = ArgObject(arguments, 0);
  zrn::Instance* const action = zrn::native_args::Object(arguments, 1);
  // Only the action is required. A null person is passed on to the network or the manager.
  if (action == nullptr) return;
  const ActionRouting route = RouteAction(cursor_natives::ActionTypeOf(action),
                                          TheNativeNetwork().Role() == NetworkRole::kClient);
  // When both flags are set, the action is sent before it is performed here.
  if (route.send) TheNativeNetwork().SendAction(person, action);
  if (route.local) TheScriptActionManager().PerformLocally(person, action);
}

}  // namespace game
