#pragma once
// The actions an entity offers a character and performs for it: the action
// records (a type, a target and the type's own parameters), the menu entry
// that carries an offered action's display properties, the table that
// rebuilds an action of a player's request from its type number, and the
// reach test of performing one. What the actions need of the layers above
// (running scripts, moving items, recipes, the chat) goes through
// EntityActionServices, whose stand-in does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "exprscript/game_value.h"
#include "network/manager/input_steppable.h"
#include "objects/object_link.h"

class EntityAI;
class GameState;
class Object;
class ParamArchive;

// Action type numbers of the global action-type table.
namespace action_type {
inline constexpr int32_t kLightOn = 9;
inline constexpr int32_t kLightOff = 10;
inline constexpr int32_t kUser = 59;
inline constexpr int32_t kUserType = 60;
inline constexpr int32_t kGear = 69;
inline constexpr int32_t kHealSoldier = 70;
inline constexpr int32_t kRepairVehicle = 78;
inline constexpr int32_t kCrafting = 100;
inline constexpr int32_t kDetachAttachment = 101;
inline constexpr int32_t kTakeItemToHands = 103;
inline constexpr int32_t kTakeItemToCargo = 104;
inline constexpr int32_t kTakeItemAsOwned = 105;
inline constexpr int32_t kTakeItemAsAttachment = 106;
}  // namespace action_type

// The take actions reach a free item below this horizontal distance.
inline constexpr float kTakeActionReach = 4.0f;
// The reach of a user action added at run time, which gives none.
inline constexpr float kUserActionRadius = 2.0f;

// The model components an action is taken at (none: not at components)
// and the attachment slot of the part of the target it is taken at (-1:
// none).
struct ActionComponents {
  std::vector<int32_t> components;
  int32_t slot = -1;
};

// One action of a given type on a target. Its parameters travel in a
// player's request as 32-bit little-endian words (and, for the types that
// have one, a text), so that the server rebuilds the action it was asked
// for and compares it with the ones it offers.
//
// Identity: IsEqual compares the type and the class's own fields, never the
// target (callers compare targets first); Compare orders by target identity,
// then type, then the class's fields, for a stable menu order; a clone is
// never marked processed.
class Action : public RefCount {
 public:
  Action(int32_t type, Object* target) : type_(type), target_(target) {}
  ~Action() override = default;

  // Whether the action was chosen in the menu, and whether it has been
  // performed.
  bool fromGUI = false;
  bool processed = false;

  // Same type (and, in the classes, the same own fields); false for none.
  // Actions of one type and one class only: a class compares its own fields
  // after this holds.
  virtual bool IsEqual(const Action* other) const {
    return other != nullptr && other->type_ == type_ && typeid(*other) == typeid(*this);
  }
  virtual int Compare(const Action& other) const;
  // A new action of the same class, type, target and fields, with fromGUI
  // copied and processed false.
  virtual Ref<Action> Clone() const = 0;

  // The strings the menu text is filled with; false when the action has no
  // text now: an entity target supplies them, without one there is none.
  virtual bool GetTextParams(std::vector<RString>& params) const;
  // The type's simple text filled with the parameters; nullopt when the
  // action has no text now.
  std::optional<RString> GetText() const;
  // The type's rich text as configured.
  const RString& GetTextRich() const;

  int32_t Type() const { return type_; }
  // Null once the target is gone.
  Object* Target() const { return target_.Get(); }
  // A received action's target, resolved after the action was made.
  void SetTarget(Object* target) { target_ = ObjectLink(target); }
  // The second entity an action works with; none here.
  virtual Object* Second() const { return nullptr; }
  // The id of the second entity a request names, for the check to ask
  // the target for its offers with that entity; none here.
  virtual NetworkId SecondId() const { return NetworkId(); }
  // The memory points an action has of its own: none.
  virtual std::vector<int32_t> MemoryPoints() const { return {}; }

  // The type's own parameters as they travel.
  virtual std::vector<uint8_t> WriteParams() const { return {}; }
  // False for bytes the type does not read as a whole.
  virtual bool ReadParams(std::span<const uint8_t> params) { return params.empty(); }

  // Saves or loads the action in the archive's current class: "type" (its
  // name, saved only; a load reads it in CreateActionFromArchive),
  // "target", "fromGUI", "processed", then the class's own entries. A
  // value equal to its default is not saved, and loads as the default.
  virtual LSError Serialize(ParamArchive& archive);

  // Performs the action for the unit's person on the authoritative side:
  // the type's own rule when it has one (EntityActionServices::PerformRule),
  // else the target does what the action asks. False when the rule refuses,
  // without a target ("No target" reported) or with one that performs no
  // actions.
  virtual bool Process(EntityAI& person);

  // Where the person, acting through the acting object (itself or its
  // vehicle) in that frame, may take the action from: 0 not from there,
  // 1 within reach ahead, 2 from anywhere, 3 within reach in any
  // direction. The type's own rule when it has one
  // (EntityActionServices::PlacementRule), else 1.
  virtual int32_t CheckPlacement(EntityAI& person, const Matrix4& frame) const;
  // Where on the target the action is taken: at its model components, or
  // at the part attached in that slot; neither (the default) stands for
  // the target as a whole.
  virtual ActionComponents GetComponents() const { return {}; }

  // Takes the class's own parameters from a script array whose element 0
  // is the type's name and element 1 the target. A count other than the
  // class's, or an element of the wrong type, is reported to the state
  // (element count: found and required) and gives false. A class without
  // parameters takes none: any array is a count error, 2 required.
  virtual bool SetParamsFromScript(GameState& state, const GameArrayType& array);

  // The request form: type, the target's network id, the parameters.
  InputAction ToRequest() const;
  // Whether both name the same action: type, target and parameters.
  bool SameAs(const Action& other) const;

 private:
  int32_t type_;
  ObjectLink target_;
};

// An action whose parameters are a few whole numbers: a user action's id,
// a configured action's index, a slot, a cargo cell.
class ActionBasic : public Action {
 public:
  static constexpr size_t kMaxParams = 4;
  ActionBasic(int32_t type, Object* target, std::vector<int32_t> params = {})
      : Action(type, target), params_(std::move(params)) {}
  // The parameter at that index; -1 beyond them.
  int32_t Param(size_t index) const { return index < params_.size() ? params_[index] : -1; }
  size_t ParamCount() const { return params_.size(); }
  std::vector<uint8_t> WriteParams() const override;
  bool ReadParams(std::span<const uint8_t> params) override;
  // The parameters stand for the index (a cargo place, a door, a ladder and
  // its end) the type has: they take part in equality and order.
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;
  // The target's display name for the types that name it, nothing for the
  // types whose text has no placeholder.
  bool GetTextParams(std::vector<RString>& params) const override;

 private:
  std::vector<int32_t> params_;
};

// Crafting with a recipe: the recipe's name and the other item.
class ActionCrafting : public Action {
 public:
  // A longer recipe name is no name of a recipe.
  static constexpr size_t kMaxRecipeName = 256;
  ActionCrafting(Object* target, RString recipe, Object* second)
      : Action(action_type::kCrafting, target), recipe_(std::move(recipe)), second_(second) {}
  const RString& Recipe() const { return recipe_; }
  Object* Second() const override { return second_.Get(); }
  // The recipe's name, then the second item's network id.
  std::vector<uint8_t> WriteParams() const override;
  bool ReadParams(std::span<const uint8_t> params) override;
  // "item", "recipe".
  LSError Serialize(ParamArchive& archive) override;
  // [type, target, item, recipe].
  bool SetParamsFromScript(GameState& state, const GameArrayType& array) override;
  // Same item and recipe; ordered by the item's identity, then the recipe.
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;

 private:
  RString recipe_;
  ObjectLink second_;
};

// Which way an entry goes between a UIAction and the record of its
// "UpdateUIAction" message, and what the receiving side needs.
struct UIActionTransfer {
  bool sending = true;
  // A transfer that copies nothing.
  bool skip = false;
  // The game time a received entry is stamped with (milliseconds).
  int32_t nowMs = 0;
  // The object of a received target's network id; null for none. Without
  // one the world's objects are asked.
  std::function<Object*(const NetworkId&)> resolve;
};
// What a transfer gives: 0 when it went through; above 1 aborts the list
// it is part of.
inline constexpr int kTransferOk = 0;
inline constexpr int kTransferBadTarget = 2;

// An offered action as the menu shows it.
struct UIAction {
  UIAction() = default;
  // The entry of an action (which exists) with its type's display values.
  explicit UIAction(Ref<Action> offered);

  // The same action (or both none) on the same target, the same priority
  // and the same memory points in order; flags, shortcut and radius are
  // not compared.
  bool operator==(const UIAction& other) const;

  // Sending fills the record from the entry: the display values, then the
  // action's type, its target's network id (none: the null id, reported
  // when the target has no identity) and its parameter bytes; without an
  // action the type is -1 and the target null. Receiving fills the entry
  // and stamps it: a type below 0 clears the action, an unknown one gives
  // none; a target the receiver does not know leaves the action without
  // one; parameters that do not read whole drop the action.
  int TransferMsg(OfferedAction& record, const UIActionTransfer& context);
  // The record a sending transfer fills.
  OfferedAction ToRecord() const;

  Ref<Action> action;
  float priority = 0.0f;
  bool show = true;
  bool showWindow = false;
  bool hideOnUse = true;
  bool highlight = false;
  int32_t shortcut = -1;
  float radius = kTakeActionReach;
  // When the entry was made or received (game time, milliseconds).
  int32_t timeStamp = 0;
  std::vector<int32_t> memoryPoints;
};

// Receives each offered action. The entry is lent for the call only (an
// entity may hand out one it keeps): a collector that keeps it copies it.
using ActionCollector = std::function<void(const UIAction& entry)>;

// Rebuilds actions of requests by their type number. The types of this
// layer are registered at start; the layers above add theirs.
class ActionTypeRegistry {
 public:
  // Makes an empty action of the type on the target; its parameters are
  // read after.
  using Factory = std::function<Ref<Action>(int32_t type, Object* target)>;
  ActionTypeRegistry();
  // Replaces what the type had.
  void Register(int32_t type, Factory factory);
  bool Knows(int32_t type) const;
  // The action the request names on the target, of the class CreateAction
  // makes for its type; null for a number outside the types or parameters
  // the class does not read.
  Ref<Action> Rebuild(const InputAction& request, Object* target) const;
  // A new action of the type with no target: the registered class's, or a
  // plain action.
  Ref<Action> Create(int32_t type) const;

 private:
  std::vector<std::pair<int32_t, Factory>> factories_;
};
ActionTypeRegistry& TheActionTypes();

// The action an archive's class holds, of the type its "type" names (none:
// "None"), ready for its Serialize; null for a name no type has.
Ref<Action> CreateActionFromArchive(ParamArchive& archive);
// A type saved by its name: nothing for the default; a number without a
// name saves "ERROR" with a report line. A missing entry loads the default.
LSError SerializeUIActionType(ParamArchive& archive, const char* name, int32_t& type, int32_t minVersion,
                              int32_t defaultType);

// A new action of the type with no target and its class's defaults: the
// class the type's number names (the layers above register theirs; a type
// whose layer is not linked gets a plain action). A number outside the
// types gives a report line and null.
Ref<Action> CreateAction(int32_t type);

// The fixed order of two objects' identities while both live: negative,
// zero or positive.
int CompareIdentity(const void* a, const void* b);
// Byte-wise order of two texts, a missing one as the empty text.
int CompareText(const RString& a, const RString& b);

// Engine on and off and the ladder actions: a client sends them to the
// server and also performs them itself at once.
constexpr bool IsActionSentAndPerformed(int32_t type) {
  return type == 11 || type == 12 || (type >= 45 && type <= 49);
}
// Every action but the hidden Gear entry and Inspect is performed by the
// server when a client takes it.
constexpr bool IsServerAction(int32_t type) {
  return type != 69 && type != 109;
}

// True when the chain of the entities holding `entity` (its inventory
// places) leads to `person`, or the entity is the person. An item made
// directly inside an inventory never left the World's lists, so its
// hierarchy state marks no parent and the hierarchy's root is not the
// holder: the places are followed instead. A chain deeper than the
// hierarchy allows, or a loop, is not the person's.
bool InInventoryTreeOf(const EntityAI& entity, const EntityAI& person);

// True when the target, and the second entity when the action has one,
// each lies in the performer's own inventory tree or, with the performer
// standing free, within `distance` of it horizontally.
bool ActionReachable(const Action& action, EntityAI& performer, float distance);

// True when the action has a target that still exists and no second item,
// the performer stands free (no hierarchy parent) and the horizontal
// distance (x and z) from the performer to the target is below `distance`.
bool ActionInReach(const Action& action, const EntityAI& performer, float distance);

// What performing and offering actions needs of the layers above. The
// stand-in runs no script, moves nothing, knows no recipe and lets every
// person act.
class EntityActionServices {
 public:
  virtual ~EntityActionServices() = default;
  // A script file started as a script machine (".sqf") or as a line script
  // (anything else) with the arguments, added to the world's running
  // scripts; false when it could not be started.
  virtual bool StartScriptFile(const RString& file, bool scriptMachine, const GameValue& arguments) {
    return false;
  }
  virtual bool CanUseActions(EntityAI* person) const { return true; }
  virtual bool CanUseGestures(EntityAI* person) const { return true; }
  // The item moves of the take actions, done on the server.
  virtual bool TakeToHands(EntityAI& person, EntityAI& item) { return false; }
  virtual bool TakeAsOwned(EntityAI& person, EntityAI& item) { return false; }
  virtual bool TakeToCargo(EntityAI& person, EntityAI& item, int32_t row, int32_t column) { return false; }
  // Whether the person may take the item so; the stand-in says no.
  virtual bool CanTakeToHands(EntityAI& person, EntityAI& item) const { return false; }
  virtual bool CanTakeAsOwned(EntityAI& person, EntityAI& item) const { return false; }
  // The recipes the person can run with the item (and a second, or null).
  virtual std::vector<RString> Recipes(EntityAI& person, EntityAI& item, EntityAI* second) const { return {}; }
  virtual bool RunRecipe(const RString& recipe, EntityAI& person, EntityAI& item, EntityAI* second) { return false; }
  // The menu text of the recipe for the person and the items; false for a
  // recipe no bank knows.
  virtual bool RecipeText(const RString& recipe, EntityAI& person, EntityAI& item, EntityAI* second,
                          RString& text) const {
    return false;
  }
  // A line of the system chat channel.
  virtual void SystemChat(const char* text) {}
  // The object's script method "OnAction" (id, person, a reader over the
  // parameter bytes), when its script class has one; nothing otherwise.
  virtual void CallOnAction(Object& target, int32_t id, EntityAI& person,
                            std::span<const uint8_t> params) {}
  // The rule of a type that carries its own (a get-in, a flag, the
  // goggles), once the performer accepted the action: whether it was
  // performed, or nullopt for a type its target performs. The stand-in
  // has no rules.
  virtual std::optional<bool> PerformRule(const Action& action, EntityAI& person) {
    return std::nullopt;
  }
  // The placement rule of a type that has one (the get-ins: the side of
  // the entry point the frame stands on), or nullopt.
  virtual std::optional<int32_t> PlacementRule(const Action& action, EntityAI& person,
                                               const Matrix4& frame) {
    return std::nullopt;
  }
};
EntityActionServices& TheEntityActionServices();
// Installs one (null: the stand-in) and returns the previous.
EntityActionServices* InstallEntityActionServices(EntityActionServices* services);

// Whether a user action's script runs as a script machine: its name ends in
// ".sqf", letter case ignored.
bool IsScriptMachineFile(const char* script);
