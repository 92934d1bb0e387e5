/*
 * Assembles a player's character, takes it apart again and decides which entity types get one.
 * Construction links the input controller, step periods, item accessor and commands in that order,
 * then looks up the graph variables and, given a script class, its handlers. The destructor undoes
 * the links while the base part, and so the agent, still exists.
 */
#include "game/characters/player/vorn_player.h"

#include <string_view>

#include "game/characters/human/human_command_move.h"
#include "src/script/vm/script_types.h"

VornPlayer::VornPlayer(HumanType& type, bool fullCreate, const CreationRecord& record, const zrn::Class* scriptClass)
    : HumanTemp(type, fullCreate, record),
      injuredVariable_(gamelib::kAnimPhysNoVariable),
      exhaustionVariable_(gamelib::kAnimPhysNoVariable) {
  inputController = &input_;
  input_.AttachScriptInstance();
  SetSimulationPrecisions(kStepPeriod, kStepPeriod);
  SetSecondaryPrecisions(kStepPeriod);
  itemAccessor_ = std::make_unique<VornPlayerItemAccessor>(*this);
  itemAccessor = itemAccessor_.get();
  // The player walks from the start: the move command is its main command.
  StartMainCommand(HumanCommandMove::Create(*this));
  CreateOwnCommands();
  BindGraphVariables();
  scriptClassName_ = type.GetClassName().CStr();
  // The in-place factory passes null, so handlersResolved_ stays false and both handler indices
  // stay -1 until ResolveHandlers runs; until then the name is the type's class name.
  if (scriptClass != nullptr) ResolveHandlers(*scriptClass);
}

void VornPlayer::ResolveHandlers(const zrn::Class& scriptClass) {
  handlersResolved_ = true;
  scriptClassName_ = scriptClass.Name();
  cameraHandler_ = scriptClass.FindFunctionIndex("CameraHandler");
  commandHandler_ = scriptClass.FindFunctionIndex("CommandHandler");
}

VornPlayer::~VornPlayer() {
  // The cameras read the input and the bones through the camera subject, so they go while both
  // still exist.
  ClearCameras();
  // The agent still lists the commands: they leave its list before they
  // are deleted, so the agent never holds a deleted command.
  if (gamelib::AnimPhysAgent* const agent = Agent()) {
    if (weapons_) agent->RemoveCommand(weapons_.get());
    if (lookAt_) agent->RemoveCommand(lookAt_.get());
  }
  weapons_.reset();
  lookAt_.reset();
  // The base destructor runs after this body, so each of its pointers is nulled before the member
  // it points to is gone.
  itemAccessor = nullptr;
  itemAccessor_.reset();
  inputController = nullptr;
}

void VornPlayer::CreateOwnCommands() {
  gamelib::AnimPhysAgent* const agent = Agent();
  if (agent == nullptr) return;
  // The look-at reads the player's input, so the controller is set first;
  // it is listed before the weapons command.
  lookAt_ = VornPlayerHumanCommandLookAt::Create(*this);
  weapons_ = std::make_unique<VornPlayerHumanCommandWeapons>(*this, agent, &input_);
  if (lookAt_) agent->AddCommand(lookAt_.get());
  agent->AddCommand(weapons_.get());
}

void VornPlayer::BindGraphVariables() {
  const gamelib::AnimPhysAgent* const agent = Agent();
  if (agent == nullptr) return;
  injuredVariable_ = agent->Type().FindFloatVariable("Injured");
  // "Exhaustion" is looked up only beside "Injured": a graph with "Exhaustion" alone leaves both
  // variables at kAnimPhysNoVariable.
  if (injuredVariable_ != gamelib::kAnimPhysNoVariable) {
    exhaustionVariable_ = agent->Type().FindFloatVariable("Exhaustion");
  }
}

VornPlayer* CastToVornPlayer(Entity* entity) {
  return entity != nullptr && entity->IsKindOf(NetworkObjectKind::VornPlayer) ? static_cast<VornPlayer*>(entity)
                                                                                : nullptr;
}

const VornPlayer* CastToVornPlayer(const Entity* entity) {
  return CastToVornPlayer(const_cast<Entity*>(entity));
}

namespace vorn_player_impl {
namespace {

bool MakesPlayerCharacters(const EntityType& type) {
  // The match is exact, case included: "VornPlayer" would not pass.
  const std::string_view simulation = type.GetSimulationName().CStr();
  return simulation == "humantemp" || simulation == "vornplayer";
}

}  // namespace
}  // namespace vorn_player_impl

zrn::Instance* ConstructVornPlayerInPlace(void* memory, const EntityType* type, bool fullCreate,
                                          const CreationRecord& record) {
  // A null type and a type that is not human both give null here, and both end as a soldier.
  auto* const humanType = dynamic_cast<HumanType*>(const_cast<EntityType*>(type));
  if (humanType == nullptr || !vorn_player_impl::MakesPlayerCharacters(*humanType)) {
    return ConstructSoldierInPlace(memory, type, fullCreate, record);
  }
  // The memory must hold kVornPlayerNativeSize bytes, suitably aligned; the character is built in
  // it, not allocated.
  return new (memory) VornPlayer(*humanType, fullCreate, record, nullptr);
}
