/*
 * Bridges entity action code to the script engine, the inventory, the recipe bank and the action
 * rules. Nearly every method is a thin adapter that turns references into the pointers or C
 * strings the target functions take and hands back their answer. The class keeps no state of its
 * own. Only the script start and the OnAction call do real work, since both must set up
 * temporaries that outlive the call they make.
 */
#include "bindings/scripting/entity_action_services.h"

#include "banks/streams/input_stream.h"
#include "bindings/scripting/inventory_actions.h"
#include "bindings/scripting/serialization_contexts.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "game/inventory/recipes.h"
#include "input/actions/perform/action_perform_rules.h"
#include "input/actions/perform/action_placement.h"
#include "network/manager/network_manager.h"
#include "network/server/chat_list_sink.h"
#include "objects/object.h"

namespace game {

// The file name and arguments travel as local variables instead of being pasted into the command
// text, so quotes or odd characters in them cannot change the expression. The result says that the
// command evaluated without error, not that the script has run to its end.
bool GameEntityActionServices::StartScriptFile(const RString& file, bool scriptMachine, const GameValue& arguments) {
  GameState& state = GlobalGameState();
  GameVarSpace locals;
  // The context refers to locals, so it must be ended before this function returns.
  const uint32_t handle = state.BeginContext(&locals);
  state.VarSetLocal("_arguments", arguments, false, true);
  state.VarSetLocal("_file", GameValue(file), false, true);
  // The language's own commands resolve the file, check its name and add
  // the script to the world's running scripts.
  state.Execute(scriptMachine ? "_arguments execVM _file" : "_arguments exec _file", nullptr,
                CurrentEntityWorld().GetMissionNamespace());
  // Read the error before clearing it. The clearing keeps a failed start from showing up as an
  // error of whatever is evaluated next in the shared state.
  const bool started = state.GetLastErrorCode() == EvalOK;
  state.SetError(EvalOK);
  state.EndContext(handle);
  return started;
}

// No person means nobody to restrict, so null counts as able.
bool GameEntityActionServices::CanUseActions(EntityAI* person) const {
  return person == nullptr || person->CanAct();
}

bool GameEntityActionServices::TakeToHands(EntityAI& person, EntityAI& item) {
  return DoTakeEntityToHands(&person, &item);
}

bool GameEntityActionServices::TakeAsOwned(EntityAI& person, EntityAI& item) {
  return DoTakeEntityAsOwned(&person, &item);
}

bool GameEntityActionServices::TakeToCargo(EntityAI& person, EntityAI& item, int32_t row, int32_t column) {
  return DoTakeEntityToCargoEx(&person, &item, row, column);
}

// Only a Person has hands to ask about; any other entity gets false.
bool GameEntityActionServices::CanTakeToHands(EntityAI& person, EntityAI& item) const {
  auto* const character = dynamic_cast<Person*>(&person);
  return character != nullptr && character->CanAddEntityInHands(&item);
}

bool GameEntityActionServices::CanTakeAsOwned(EntityAI& person, EntityAI& item) const {
  return person.CanAddOwnedEntity(&item);
}

// The callback returns false so that the collection goes on to the next recipe, and the names keep
// the order in which they are visited.
std::vector<RString> GameEntityActionServices::Recipes(EntityAI& person, EntityAI& item, EntityAI* second) const {
  std::vector<RString> names;
  TheRecipeBank().Collect(&person, &item, second, [&names](const Recipe& recipe) {
    names.emplace_back(recipe.ClassName().c_str());
    return false;
  });
  return names;
}

bool GameEntityActionServices::RunRecipe(const RString& recipe, EntityAI& person, EntityAI& item, EntityAI* second) {
  return item.PerformRecipe(&person, recipe.CStr(), &item, second);
}

// An unknown recipe returns false and leaves text as the caller had it.
bool GameEntityActionServices::RecipeText(const RString& recipe, EntityAI& person, EntityAI& item, EntityAI* second,
                                          RString& text) const {
  const Recipe* const found = TheRecipeBank().Find(recipe.CStr());
  if (found == nullptr) return false;
  text = RString(found->GetDescription(&person, &item, second).c_str());
  return true;
}

void GameEntityActionServices::SystemChat(const char* text) {
  AddChatListLine(chat_channel::kSystem, {}, text != nullptr ? text : "");
}

// A target whose class has no OnAction is skipped before any bytes are copied.
void GameEntityActionServices::CallOnAction(Object& target, int32_t id, EntityAI& person,
                                            std::span<const uint8_t> params) {
  const zrn::Class* const cls = target.GetClass();
  if (cls == nullptr || cls->FindFunctionIndex("OnAction") < 0) return;
  // Copy, stream and reader are locals built on one another in this order, and the script receives
  // a pointer to the reader. It is valid only during the call, so a script must not keep it.
  const std::vector<uint8_t> copy(params.begin(), params.end());
  QIStrStream bytes(copy.data(), static_cast<int32_t>(copy.size()));
  ParamsReadContextQStream reader(
      bytes, [](const NetworkId& identity) { return GetNetworkManager().GetObject(identity); });
  target.CallByName("OnAction", {id, static_cast<zrn::Instance*>(&person), &reader});
}

std::optional<bool> GameEntityActionServices::PerformRule(const Action& action, EntityAI& person) {
  return PerformActionRule(action, person);
}

std::optional<int32_t> GameEntityActionServices::PlacementRule(const Action& action,
                                                               EntityAI& person,
                                                               const Matrix4& frame) {
  return ActionPlacementRule(action, person, frame);
}

}  // namespace game
