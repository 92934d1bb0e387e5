/*
 * Connects the action manager to the script module and to the running world. Menu actions are
 * wrapped in script instances once, held while they are cached, and given back when ProcessActions
 * reports a change or the manager is destroyed. The WorldActionManagerWorld methods answer the
 * manager's questions about camera, unit and landscape, with fixed fallbacks while there is no
 * world.
 */
#include "ui/ingame/game_action_manager.h"

#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/quillon_api.h"
#include "entities/person.h"
#include "landscape/landscape_world.h"
#include "objects/object_network.h"
#include "src/script/vm/script_context.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"
#include "vehicles/transport/transport.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace game_action_manager {
namespace {

// The unit the camera's entity stands for: a person's own, a vehicle's
// driver's.
AIBrain* UnitOf(Object* entity) {
  if (entity == nullptr) return nullptr;
  if (entity->IsKindOf(NetworkObjectKind::Person))
    return UnitOfPerson(static_cast<const Person&>(*entity));
  if (entity->IsKindOf(NetworkObjectKind::Transport)) {
    // Only the driver counts: a vehicle without one yields no unit, even if others sit in it.
    const Person* const driver = static_cast<const Transport&>(*entity).Driver();
    return driver != nullptr ? UnitOfPerson(*driver) : nullptr;
  }
  return nullptr;
}

}  // namespace
}  // namespace game_action_manager

GameActionManager::~GameActionManager() {
  ReleaseEntries();
}

Object* GameActionManager::UpdateCursorTarget() {
  const Vector3 direction = manager_.GetCursorDirection();
  const std::optional<Matrix4> camera = TheActionManagerWorld().SceneCamera();
  // The negative distance asks for the default range. Without a camera the line starts from the
  // identity matrix's position.
  manager_.UpdateCursorTarget(direction, camera.value_or(kIdentityMatrix4), -1.0f);
  return manager_.CursorObject();
}

bool GameActionManager::ProcessActions(Object* person) {
  const bool changed = manager_.ProcessActions(game_action_manager::UnitOf(person));
  // The cached instances wrap the old menu's actions, so they have to go before the next
  // MenuEntries call, which then builds new ones.
  if (changed) ReleaseEntries();
  return changed;
}

void GameActionManager::ReleaseEntries() {
  // Each hold taken in MenuEntries is given back once. entries_ points at the same instances, so
  // both lists are emptied together.
  for (game::ActionNative* action : held_) action->GiveBackHold();
  held_.clear();
  entries_.clear();
  entriesMade_ = false;
}

std::vector<game::ScriptActionManager::MenuEntry> GameActionManager::MenuEntries() {
  if (entriesMade_) return entries_;
  zrn::ScriptModule* const module = game::GetGameScriptModule();
  zrn::ScriptContext* const context = module != nullptr ? module->Context() : nullptr;
  zrn::Class* const actionClass = module != nullptr ? module->FindClass("Action", false) : nullptr;
  // Returns without setting entriesMade_, so a later call tries again once the module and its
  // class are there.
  if (context == nullptr || actionClass == nullptr) return {};
  for (const UIAction& entry : manager_.MenuActions()) {
    if (entry.action == nullptr) continue;
    zrn::Instance* const instance = context->CreateClassInstance(*actionClass, true);
    // One cast per entry made, once per menu change.
    auto* const action = dynamic_cast<game::ActionNative*>(instance);
    if (action == nullptr) {
      // An instance of another class is not kept, so its reference is released here.
      if (instance != nullptr) instance->Release();
      continue;
    }
    action->type = entry.action->Type();
    action->record = entry.action;
    // The hold keeps the instance alive while entries_ refers to it. Callers get a copy of the
    // list with plain pointers, which this hold covers only until ReleaseEntries.
    action->Hold();
    held_.push_back(action);
    entries_.push_back({action, entry.show});
  }
  // Set even when entries were skipped or the menu was empty, so that result is cached as well.
  entriesMade_ = true;
  return entries_;
}

bool WorldActionManagerWorld::IsAuthoritative() const {
  return CurrentObjectNetwork().IsServer();
}

WorldCameraType WorldActionManagerWorld::OldCameraType() const {
  const World* const world = GetWorld();
  return world != nullptr ? world->PreviousCameraType() : WorldCameraType::kInternal;
}

WorldCameraType WorldActionManagerWorld::NewCameraType() const {
  const World* const world = GetWorld();
  return world != nullptr ? world->CurrentCameraType() : WorldCameraType::kInternal;
}

float WorldActionManagerWorld::CameraChangeProgress() const {
  const World* const world = GetWorld();
  // With no world the change counts as finished, which makes the half-way rule choose the new
  // camera type.
  return world != nullptr ? world->CameraTypeBlend() : 1.0f;
}

std::optional<Matrix4> WorldActionManagerWorld::SceneCamera() const {
  Matrix4 camera;
  // An empty result tells callers there is no camera, so they do not use an unfilled matrix.
  if (!TheWorldScene().CameraTransform(camera)) return std::nullopt;
  return camera;
}

AIBrain* WorldActionManagerWorld::CameraUnit() const {
  const World* const world = GetWorld();
  return world != nullptr ? game_action_manager::UnitOf(world->GetCameraOn()) : nullptr;
}

const Landscape* WorldActionManagerWorld::CursorLandscape() const {
  const World* const world = GetWorld();
  return world != nullptr ? world->ObjectLandscape() : nullptr;
}

float WorldActionManagerWorld::ViewDistance() const {
  return TheLandscapeWorld().ViewDistance();
}
