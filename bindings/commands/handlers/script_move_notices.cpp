#include "bindings/commands/handlers/script_move_notices.h"

#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "entities/person.h"
#include "game/characters/man/man.h"
#include "game/inventory/inventory_moves.h"

void GameScriptMoveNotices::StampPlacementTime(EntityAI& entity) {
  // Awake from now: the entity falls and settles from where it was put.
  entity.WakeUp();
}

void GameScriptMoveNotices::SetTimeStamp(Object& person, float seconds) {
  if (Man* const man = dynamic_cast<Man*>(&person)) man->SetTimeStamp(seconds);
}

void GameScriptMoveNotices::ExtendTimeMark(Object& person, float seconds) {
  auto* const moved = dynamic_cast<Person*>(&person);
  if (moved == nullptr) return;
  const Time wanted = CurrentEntityWorld().GetGameTime().AddSeconds(seconds);
  if (moved->TimeStamp() < wanted) moved->SetTimeStamp(wanted);
}

void GameScriptMoveNotices::SetGroundLocation(EntityAI& entity, const Matrix4& transform) {
  const InventoryLocation source = entity.CurrentLocation();
  InventoryLocation ground;
  ground.SetGround(&entity, transform);
  const bool held =
      source.type != InventoryPlace::kGround && source.type != InventoryPlace::kUnknown;
  // The move takes the item out of its holder and tells the clients.
  if (held && InventoryLocationMove(source, ground, true)) return;
  entity.SetCurrentInventoryLocation(ground);
  SendInventoryCommandMove(source, ground);
}
