// What an entity offers a character in its action menu, the menu texts of
// those actions, and performing one.

#include <cmath>

#include "core/diagnostics.h"
#include "entities/action_classes.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_object_values.h"
#include "entities/entity_user_actions.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/person_hands.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "src/script/vm/script_types.h"

namespace entity_ai_actions {
namespace {

// A context of its own for one offer's conditions or one statement, so that
// nothing they set leaks into the caller's variables. Names without "_"
// come from the namespace only, so "this" is bound there for the scope's
// span and what it held before is put back.
class UserActionScope {
 public:
  // With a null self the namespace's "this" is neither read nor changed, and conditions see
  // whatever it already holds. Context and binding last as long as the object, so its block
  // decides how long the names stay visible.
  explicit UserActionScope(const GameValue* self)
      : state_(GlobalGameState()),
        space_(CurrentEntityWorld().GetMissionNamespace()),
        handle_(state_.BeginContext(&locals_)),
        bindsThis_(self != nullptr) {
    if (bindsThis_) {
      // The old value has to be read before the next line overwrites it, since the destructor
      // writes this copy back. Nested scopes therefore unwind in reverse order.
      previousThis_ = state_.VarGet("this", false, space_);
      state_.VarSet("this", *self, false, false, space_);
    }
    // Clears an evaluation error left by earlier script, so this scope starts without it.
    state_.SetError(EvalOK);
  }
  ~UserActionScope() {
    if (bindsThis_) state_.VarSet("this", previousThis_, false, false, space_);
    state_.EndContext(handle_);
  }
  // A copy would end the same context and restore "this" a second time.
  UserActionScope(const UserActionScope&) = delete;
  UserActionScope& operator=(const UserActionScope&) = delete;

  void SetLocal(const char* name, const GameValue& value) { state_.VarSetLocal(name, value, false, true); }
  // An empty condition always holds; one that did not compile never does.
  bool Holds(const RString& condition, const GameInstructionList& code, const char* what) {
    if (condition.IsEmpty()) return true;
    if (code.Empty()) return false;
    return state_.EvaluateBool(condition.CStr(), code, false, false, space_, what, "");
  }
  void Run(const RString& statement) {
    if (statement.IsEmpty()) return;
    // Takes the source text, unlike Holds, which is handed an already compiled list, and passes no
    // result back to the caller.
    state_.Execute(statement.CStr(), nullptr, space_);
  }

 private:
  GameState& state_;
  // Looked up once, so that "this" is restored in the same namespace it was set in.
  GameDataNamespace* space_;
  // Must stay declared before handle_: members are initialised in declaration order, and
  // BeginContext is given the address of this object. It also outlives the destructor body, which
  // ends the context.
  GameVarSpace locals_;
  uint32_t handle_;
  bool bindsThis_;
  GameValue previousThis_;
};

bool LiesFree(const EntityAI& entity) { return entity.HierarchyParent() == nullptr; }

// Any hierarchy parent counts, not just a vehicle. A null person yields false, so callers that go
// on to dereference the person test for null separately.
bool InVehicle(const EntityAI* person) { return person != nullptr && person->HierarchyParent() != nullptr; }

// The take actions' reach: the person on foot, the entity free in the
// world, and the two less than 4 m apart over the ground.
bool TakeInReach(EntityAI& entity, EntityAI* person) {
  if (person == nullptr || InVehicle(person) || !LiesFree(entity)) return false;
  // The probe only carries the entity as a target into the distance test; it is never offered or
  // performed.
  const ActionBasic probe(0, &entity);
  return ActionInReach(probe, *person, kTakeActionReach);
}

// Two bools stand side by side here, showWindow before hideOnUse, and swapping them at a call
// compiles silently.
UIAction Offer(Ref<Action> action, float priority, bool showWindow, bool hideOnUse, int32_t shortcut, float radius) {
  UIAction entry;
  entry.action = std::move(action);
  entry.priority = priority;
  entry.showWindow = showWindow;
  entry.hideOnUse = hideOnUse;
  entry.shortcut = shortcut;
  entry.radius = radius;
  return entry;
}

Ref<Action> Basic(int32_t type, EntityAI& target, std::vector<int32_t> params = {}) {
  return Ref<Action>(new ActionBasic(type, &target, std::move(params)));
}

// The index a user action carries, whichever class it was made of: the
// type table rebuilds a request as an ActionIndex.
int32_t FirstParam(const Action& action) {
  if (const auto* const indexed = dynamic_cast<const ActionIndex*>(&action))
    return indexed->Index();
  const auto* const basic = dynamic_cast<const ActionBasic*>(&action);
  // An action of neither class gives -1, which the index < 0 tests of the type action branches
  // reject.
  return basic != nullptr ? basic->Param(0) : -1;
}

bool IsUsingSomething(EntityAI& person) {
  GameValue value;
  // A missing variable, a value that is not a number and zero all count as not using anything. The
  // type is tested before GetScalar reads the value.
  return person.Variables().VarGet("isusingsomething", value) && value.GetType() == GameScalar &&
         value.GetScalar() != 0.0f;
}

}  // namespace
}  // namespace entity_ai_actions

const UserActionDescription* EntityAI::FindUserActionById(int32_t id) const {
  // An id is not an array position, so it is translated first. The pointer refers into
  // userActions_ and should not be kept across a change to that array.
  const int32_t index = FindUserAction(id);
  return index >= 0 ? &userActions_[index] : nullptr;
}

// Offers go out in a fixed order: taking, recipes, script-added actions, type actions. A null
// person is allowed and reaches only the script-added ones, because the first two need a person
// and CollectTypeUserActions returns on null.
void EntityAI::GetActions(const ActionCollector& collect, EntityAI* person) {
  namespace ea = entity_ai_actions;
  EntityActionServices& services = TheEntityActionServices();
  // A person acting on itself is offered only its script's own actions.
  if (person == this) return;
  if (person != nullptr && !ea::InVehicle(person)) {
    if (ea::LiesFree(*this) && CurrentPersonHandsInventory().IsInventoryItem(*this)) {
      // At most one take action is offered; taking as owned wins when both would be possible.
      if (services.CanTakeAsOwned(*person, *this)) {
        collect(ea::Offer(ea::Basic(action_type::kTakeItemAsOwned, *this), 0.0f, false, true, -1, kTakeActionReach));
      } else if (services.CanTakeToHands(*person, *this)) {
        collect(ea::Offer(ea::Basic(action_type::kTakeItemToHands, *this), 0.0f, false, true, -1, kTakeActionReach));
      }
    }
    // A person busy in this sense loses the recipe offers only; taking and user actions are
    // unaffected.
    if (!ea::IsUsingSomething(*person)) {
      for (const RString& recipe : services.Recipes(*person, *this, nullptr)) {
        collect(ea::Offer(Ref<Action>(new ActionCrafting(this, recipe, nullptr)), 0.0f, false, true, -1,
                          kTakeActionReach));
      }
      // What the person holds, worked with this entity.
      const auto* const character = dynamic_cast<const Person*>(person);
      // Only a Person has hands to ask; for another kind of entity this stays null and the
      // two-entity recipes are skipped.
      EntityAI* const held = character != nullptr ? character->GetEntityInHands() : nullptr;
      // Without the second test, an entity already in the hands would be combined with itself.
      if (held != nullptr && held != this) {
        // The lookup puts the held entity first and this one second, while the offered action has
        // this entity as its target and the held one as its second. PerformAction passes them on
        // in that latter order.
        for (const RString& recipe : services.Recipes(*person, *held, this)) {
          collect(ea::Offer(Ref<Action>(new ActionCrafting(this, recipe, held)), 0.0f, false, true, -1,
                            kTakeActionReach));
        }
      }
    }
  }
  for (int i = 0; i < userActions_.Size(); ++i) {
    const UserActionDescription& action = userActions_[i];
    if (!action.condition.IsEmpty()) {
      // Each action gets a fresh scope, so locals set by one condition cannot reach the next. The
      // entity is passed as "_target" rather than bound to "this".
      ea::UserActionScope scope(nullptr);
      scope.SetLocal("_this", EntityObjectValue(person));
      scope.SetLocal("_target", EntityObjectValue(this));
      // With no person there is nobody to restrict, so both flags are true.
      scope.SetLocal("_canUseActions", person == nullptr || services.CanUseActions(person));
      scope.SetLocal("_canUseGestures", person == nullptr || services.CanUseGestures(person));
      if (!scope.Holds(action.condition, action.compiledCondition, "UserAction")) continue;
    }
    // The action carries its id, which FindUserActionById resolves later. The id also lowers the
    // priority slightly to separate equal ones: priority 1.5 with id 3 becomes 1.497. The shift
    // grows with the id, so id 1000 costs a whole point.
    collect(ea::Offer(ea::Basic(action_type::kUser, *this, {action.id}),
                      action.priority - static_cast<float>(action.id) * 0.001f, action.showWindow, action.hideOnUse,
                      action.shortcut, action.radius));
  }
  CollectTypeUserActions(collect, person, false);
}

void EntityAI::CollectTypeUserActions(const ActionCollector& collect, EntityAI* person, bool inHandsOnly) {
  namespace ea = entity_ai_actions;
  if (aiType_ == nullptr || person == nullptr) return;
  const std::vector<TypeUserAction>& actions = aiType_->UserActions();
  if (actions.empty()) return;
  const GameValue self = EntityObjectValue(this);
  // One scope serves the whole table, so a local set by one condition is still there for the next;
  // only "_name" is renewed for each entry. "this" also stays bound to the entity while collect is
  // called.
  ea::UserActionScope scope(&self);
  scope.SetLocal("_person", EntityObjectValue(person));
  scope.SetLocal("_canUseActions", TheEntityActionServices().CanUseActions(person));
  // The position i goes into the offered action and finds the same entry again later, so skipped
  // entries must still count. It also lowers the priority: 6 at position 2 becomes 5.998.
  for (size_t i = 0; i < actions.size(); ++i) {
    const TypeUserAction& action = actions[i];
    if (inHandsOnly && !action.showInHands) continue;
    scope.SetLocal("_name", GameValue(action.name));
    if (!scope.Holds(action.condition, action.compiledCondition, action.name.CStr())) continue;
    // Of the type table's class, so that the menu finds its components.
    UIAction entry = ea::Offer(
        Ref<Action>(new ActionIndex(action_type::kUserType, this, static_cast<int32_t>(i))),
        action.priority - static_cast<float>(i) * 0.001f, action.showWindow, action.hideOnUse,
        action.shortcut, action.radius);
    // A negative position means the entry has no memory point, and the list is left as it was.
    if (action.position >= 0) entry.memoryPoints.push_back(action.position);
    collect(std::move(entry));
  }
}

// On success exactly two texts are appended, the shown one and its default; on false nothing has
// been added.
bool EntityAI::GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) {
  namespace ea = entity_ai_actions;
  switch (action.Type()) {
    case action_type::kUser: {
      // The action may have been removed since it was offered, so the lookup can come back null.
      const UserActionDescription* const user = FindUserActionById(ea::FirstParam(action));
      if (user == nullptr) return false;
      texts.Add(user->text);
      texts.Add(user->text);
      return true;
    }
    case action_type::kUserType: {
      const int32_t index = ea::FirstParam(action);
      // With three entries only 0 to 2 pass. The sign is tested before the cast to an unsigned
      // type.
      if (aiType_ == nullptr || index < 0 || static_cast<size_t>(index) >= aiType_->UserActions().size()) {
        TheEntityActionServices().SystemChat("System: User Action corrupted");
        return false;
      }
      const TypeUserAction& entry = aiType_->UserActions()[static_cast<size_t>(index)];
      texts.Add(entry.displayName);
      texts.Add(entry.displayNameDefault);
      return true;
    }
    case action_type::kCrafting: {
      const auto* const crafting = dynamic_cast<const ActionCrafting*>(&action);
      if (crafting == nullptr || person == nullptr || ea::InVehicle(person) || crafting->Recipe().IsEmpty())
        return false;
      // A recipe for this entity alone was offered with a null second.
      auto* const second = static_cast<EntityAI*>(CastToEntityAI(crafting->Second()));
      RString text;
      if (!TheEntityActionServices().RecipeText(crafting->Recipe(), *person, *this, second, text)) return false;
      texts.Add(text);
      texts.Add(text);
      return true;
    }
    default:
      return false;
  }
}

void EntityAI::PerformAction(const Action& action, EntityAI* person) {
  namespace ea = entity_ai_actions;
  EntityActionServices& services = TheEntityActionServices();
  switch (action.Type()) {
    case action_type::kLightOn:
    case action_type::kLightOff:
      SwitchLight(action.Type() == action_type::kLightOn);
      return;
    case action_type::kUser: {
      const UserActionDescription* const user = FindUserActionById(ea::FirstParam(action));
      if (user == nullptr || user->script.IsEmpty()) return;
      // A script that names a method of the entity's script class is the
      // script's own business, not run from here.
      if (const zrn::Class* const cls = GetClass(); cls != nullptr && cls->FindFunctionIndex(user->script.CStr()) >= 0)
        return;
      // The script receives one array and reads it by position: entity, person, action id, then
      // the action's own parameter.
      GameArrayType arguments;
      arguments.Add(EntityObjectValue(this));
      arguments.Add(EntityObjectValue(person));
      arguments.Add(GameValue(static_cast<float>(user->id)));
      arguments.Add(user->param);
      services.StartScriptFile(user->script, IsScriptMachineFile(user->script.CStr()), GameValue(arguments));
      return;
    }
    case action_type::kUserType: {
      const int32_t index = ea::FirstParam(action);
      // The same bounds as in GetActionTexts, but a bad index is dropped here without a chat
      // message.
      if (aiType_ == nullptr || index < 0 || static_cast<size_t>(index) >= aiType_->UserActions().size()) return;
      const TypeUserAction& entry = aiType_->UserActions()[static_cast<size_t>(index)];
      const GameValue self = EntityObjectValue(this);
      // The statement sees "this", "_name" and "_person"; "_canUseActions" is set for conditions
      // only.
      ea::UserActionScope scope(&self);
      scope.SetLocal("_name", GameValue(entry.name));
      scope.SetLocal("_person", EntityObjectValue(person));
      scope.Run(entry.statement);
      return;
    }
    case action_type::kCrafting: {
      const auto* const crafting = dynamic_cast<const ActionCrafting*>(&action);
      if (crafting == nullptr || person == nullptr || ea::InVehicle(person)) return;
      auto* const second = static_cast<EntityAI*>(CastToEntityAI(crafting->Second()));
      services.RunRecipe(crafting->Recipe(), *person, *this, second);
      return;
    }
    case action_type::kTakeItemToHands:
      // TakeInReach comes first because it rejects a null person, which the next call
      // dereferences. Reach and permission are tested again here, as either may have changed since
      // the offer.
      if (ea::TakeInReach(*this, person) && services.CanTakeToHands(*person, *this))
        services.TakeToHands(*person, *this);
      return;
    case action_type::kTakeItemToCargo: {
      const auto* const basic = dynamic_cast<const ActionBasic*>(&action);
      // The two parameters are handed to the service unchanged, and they exist only on an
      // ActionBasic, hence the class test.
      if (basic != nullptr && ea::TakeInReach(*this, person))
        services.TakeToCargo(*person, *this, basic->Param(0), basic->Param(1));
      return;
    }
    case action_type::kTakeItemAsOwned:
      if (ea::TakeInReach(*this, person) && services.CanTakeAsOwned(*person, *this))
        services.TakeAsOwned(*person, *this);
      return;
    default:
      return;
  }
}
