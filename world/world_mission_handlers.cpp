// The mission event handlers and the statements entities were given for
// their creation (setVehicleInit).

#include <string>

#include "entities/entity.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"
#include "world/mission_markers.h"
#include "world/world.h"
#include "world/world_mission_entities.h"

namespace {

bool KnownKind(int32_t kind) { return kind >= 0 && kind < World::kMissionEventKinds; }

const AutoArray<RString>& NoHandlers() {
  static const AutoArray<RString> none;
  return none;
}

}  // namespace

int32_t World::AddMissionEventHandler(int32_t kind, RString statement) {
  if (!KnownKind(kind)) return -1;
  AutoArray<RString>& handlers = missionEventHandlers_[static_cast<size_t>(kind)];
  handlers.Add(std::move(statement));
  return handlers.Size() - 1;
}

const AutoArray<RString>& World::MissionEventHandlers(int32_t kind) const {
  return KnownKind(kind) ? missionEventHandlers_[static_cast<size_t>(kind)] : NoHandlers();
}

void World::RemoveMissionEventHandler(int32_t kind, int32_t index) {
  if (!KnownKind(kind)) return;
  AutoArray<RString>& handlers = missionEventHandlers_[static_cast<size_t>(kind)];
  if (index >= 0 && index < handlers.Size()) handlers.Delete(index);
}

void World::ClearMissionEventHandlers(int32_t kind) {
  if (KnownKind(kind)) missionEventHandlers_[static_cast<size_t>(kind)].Clear();
}

void World::ClearMissionEventHandlers() {
  for (AutoArray<RString>& handlers : missionEventHandlers_) handlers.Clear();
}

void World::RunEventHandlers(int32_t kind, const GameValue& value) {
  if (!KnownKind(kind)) return;
  GameState& state = GlobalGameState();
  // A copy: a handler may add or remove handlers while the list runs.
  const AutoArray<RString> handlers = missionEventHandlers_[static_cast<size_t>(kind)];
  for (const RString& handler : handlers) {
    GameVarSpace variables(state.GetLocalVariables());
    // Each handler in a context of its own, so that an error it leaves is
    // reported with it and does not stop the next one.
    const ReportedRun run(state, "mission event handler " + std::to_string(kind), &variables);
    variables.VarLocal("_this");
    variables.VarSet("_this", value, false);
    state.Execute(handler.CStr(), nullptr, missionNamespace_.Get());
  }
}

void World::RaiseMissionEvent(int32_t kind, Object* first, Object* second) {
  if (MissionEventHandlers(kind).Empty()) return;
  WorldMissionEntities& entities = TheWorldMissionEntities();
  GameArrayType arguments;
  arguments.Add(entities.ObjectValue(first));
  arguments.Add(entities.ObjectValue(second));
  RunEventHandlers(kind, GameValue(arguments));
}

void World::SetVehicleInit(Entity& entity, RString statement) {
  vehicleInits_.Add(VehicleInit{ObjectLink(&entity), std::move(statement)});
}

void World::ClearVehicleInit(const Entity& entity) {
  AutoArray<VehicleInit> kept;
  for (const VehicleInit& init : vehicleInits_) {
    // A pair whose entity is gone reads null and stays.
    if (init.entity.Get() != static_cast<const Object*>(&entity)) kept.Add(init);
  }
  vehicleInits_ = std::move(kept);
}

void World::ClearMissionMarkers() { TheMissionMarkers().Clear(); }
