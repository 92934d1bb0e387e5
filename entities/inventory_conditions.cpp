/*
 * Decides whether an inventory move, a lock or an unlock is allowed, by asking script methods
 * first and a configuration expression last. The two-entity move functions describe themselves
 * with a constant Row and pass it to Evaluate, which calls ScriptAllows for both sides and then
 * ConfigAllows for one. Lock and unlock ask the locked entity alone, and the handheld condition
 * uses no script. Script method indices are kept in a static table per class, shared by these
 * calls. IsKindOfClass stands apart: it walks the configuration bases of an entity's type.
 */
#include "entities/inventory_conditions.h"

#include <strings.h>

#include <array>
#include <cstdint>
#include <unordered_map>

#include "config/param_class.h"

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/type_conditions.h"
#include "src/script/vm/script_types.h"

namespace inventory_conditions {
namespace {

// The script methods an inventory condition asks, by slot.
enum MethodSlot : int32_t {
  // The order must match kMethodNames, since a slot is used directly as the index into both the
  // names and the looked-up methods. kMethodSlots stays last because it sizes those arrays.
  kAttachEntityAI, kAttachItem, kDetachEntityAI, kDetachItem, kCargoInEntityAI, kCargoInItem,
  kCargoOutEntityAI, kCargoOutItem, kIntoInventoryEntityAI, kIntoInventoryItem, kIntoHandsEntityAI,
  kIntoHandsItem, kOutOfHandsEntityAI, kOutOfHandsItem, kLockEntity, kUnlockEntity, kMethodSlots
};

constexpr std::array<const char*, kMethodSlots> kMethodNames = {
    "ConditionAttachEntityAI", "ConditionAttach", "ConditionDetachEntityAI", "ConditionDetach",
    "ConditionCargoInEntityAI", "ConditionCargoIn", "ConditionCargoOutEntityAI", "ConditionCargoOut",
    "ConditionIntoInventoryEntityAI", "ConditionIntoInventory", "ConditionIntoHandsEntityAI", "ConditionIntoHands",
    "ConditionOutOfHandsEntityAI", "ConditionOutOfHands", "ConditionLock", "ConditionUnlock"};

// One class's condition methods, each looked up by name (through the
// class's bases) once rather than on every condition of every move.
struct ConditionMethods {
  uint64_t classSerial = 0;
  std::array<int32_t, kMethodSlots> index{};
};

const ConditionMethods& ConditionMethodsOf(const zrn::Class& cls) {
  // Main thread only, as every inventory condition is. Scripts compiled
  // again free their classes, and a new class may take a freed one's
  // address: its serial tells it apart, and its methods are looked up anew.
  static std::unordered_map<const zrn::Class*, ConditionMethods> tables;
  // A new entry starts with serial 0 and indices of 0, which are not lookup results; the made flag
  // forces the lookup whatever serial the class has.
  const auto [at, made] = tables.try_emplace(&cls);
  ConditionMethods& methods = at->second;
  if (made || methods.classSerial != cls.Serial()) {
    methods.classSerial = cls.Serial();
    for (size_t slot = 0; slot < kMethodNames.size(); ++slot) {
      // A negative index is stored too, so a class without the method is not searched again on
      // later calls.
      methods.index[slot] = cls.FindFunctionIndex(kMethodNames[slot]);
    }
  }
  // References into an unordered_map survive a rehash, so the result stays usable when other
  // classes are added later.
  return methods;
}

// The scripts' answer of the asked entity's method about the other.
bool ScriptAllows(EntityAI* asked, MethodSlot method, EntityAI* about) {
  // No entity, no script class or no such method means that nobody objects, and the decision
  // passes on to the next authority.
  if (asked == nullptr) return true;
  const zrn::Class* const cls = asked->GetClass();
  if (cls == nullptr) return true;
  const int32_t index = ConditionMethodsOf(*cls).index[static_cast<size_t>(method)];
  if (index < 0) return true;
  const auto& functions = cls->Functions();
  // The index is checked against the class's current function list before use. Below, a function
  // without code still counts as having a body when it is flagged native or internal, as those are
  // not run from script code.
  const zrn::FunctionRecord* const function =
      static_cast<size_t>(index) < functions.size() ? functions[static_cast<size_t>(index)] : nullptr;
  // A declaration without a body is no answer.
  if (function == nullptr ||
      (function->code == nullptr && (function->flags & (zrn::kFuncNative | zrn::kFuncInternal)) == 0)) {
    return true;
  }
  // Only a truth value answers: a method of another result refuses.
  if (function->result == nullptr || zrn::TypeWordKind(function->result->type) != zrn::kKindInt) return false;
  // The other entity is the only argument and may be null, for example when an item is asked about
  // going into any inventory. A call that gives no answer refuses, unlike a missing method.
  const zrn::Variable* const answer = asked->CallByIndex(index, {static_cast<zrn::Instance*>(about)});
  return answer != nullptr && answer->value.i != 0;
}

enum class Key { kAttach, kDetach, kCargoIn, kCargoOut, kIntoInventory, kIntoHands, kOutOfHands, kLock, kUnlock };

// The pointer leads into the type's own configuration, so it must not be kept longer than the
// type. Attachment, inventory and hand conditions sit with the inventory settings; cargo and lock
// conditions sit with the cargo settings.
const TypeCondition* ConditionOf(const EntityAIType& type, Key key) {
  const TypeConditionSlot& item = type.Inventory().conditions;
  const CargoConfig& cargo = type.Cargo();
  switch (key) {
    case Key::kAttach: return &item.attachmentCondition;
    case Key::kDetach: return &item.conditionDetach;
    case Key::kCargoIn: return &cargo.conditionCargoIn;
    case Key::kCargoOut: return &cargo.conditionCargoOut;
    case Key::kIntoInventory: return &item.inventoryCondition;
    case Key::kIntoHands: return &item.conditionIntoHands;
    case Key::kOutOfHands: return &item.conditionOutOfHands;
    case Key::kLock: return &cargo.conditionLock;
    case Key::kUnlock: return &cargo.conditionUnlock;
  }
  return nullptr;
}

// The configuration condition of the entity's type, with the variable
// bound to the other entity.
bool ConfigAllows(EntityAI* entity, Key key, const char* variable, EntityAI* other, const char* label) {
  const EntityAIType* const type = entity != nullptr ? entity->GetAIType() : nullptr;
  // Here a missing entity or type refuses, while in ScriptAllows a missing entity allows. The side
  // whose expression is used must therefore exist for the move to pass.
  if (type == nullptr) return false;
  const TypeCondition* const condition = ConditionOf(*type, key);
  if (condition == nullptr || condition->IsEmpty()) return true;
  return EvaluateTypeConditionWith(entity, variable, other, *condition, type->GetClassName().CStr(), label);
}

struct Row {
  // Asked of Evaluate's first entity, with the second as argument; itemMethod is asked the other
  // way round.
  MethodSlot parentMethod;
  MethodSlot itemMethod;
  Key key;
  // The configuration is the item's (else the parent's).
  bool ofItem;
  // The name under which the expression sees the entity that does not own it: "_parent" when the
  // item's expression is used, "_child" when the parent's is.
  const char* variable;
  const char* label;
};

// The first argument must be the parent and the second the item, whatever order the public
// function takes them in. Swapping them would ask the wrong methods and read the wrong type's
// expression.
bool Evaluate(const Row& row, EntityAI* first, EntityAI* second) {
  if (first != nullptr && !ScriptAllows(first, row.parentMethod, second)) return false;
  if (second != nullptr && !ScriptAllows(second, row.itemMethod, first)) return false;
  return row.ofItem ? ConfigAllows(second, row.key, row.variable, first, row.label)
                    : ConfigAllows(first, row.key, row.variable, second, row.label);
}

}  // namespace
}  // namespace inventory_conditions

using inventory_conditions::Evaluate;
using inventory_conditions::Key;
using inventory_conditions::Row;

// The expression is the item's, so a null item is refused, while a null parent skips its script
// and is bound as null to "_parent".
bool ConditionAttach(EntityAI* parent, EntityAI* item) {
  static constexpr Row kRow{inventory_conditions::kAttachEntityAI, inventory_conditions::kAttachItem,
                            Key::kAttach, true, "_parent",
                            "conditionAttach"};
  return Evaluate(kRow, parent, item);
}

bool ConditionDetach(EntityAI* parent, EntityAI* item) {
  static constexpr Row kRow{inventory_conditions::kDetachEntityAI, inventory_conditions::kDetachItem,
                            Key::kDetach, true, "_parent",
                            "conditionDetach"};
  return Evaluate(kRow, parent, item);
}

// Cargo moves read the parent's expression, with the item as "_child". A null parent is therefore
// refused here, unlike in the attachment conditions.
bool ConditionCargoIn(EntityAI* parent, EntityAI* item) {
  static constexpr Row kRow{inventory_conditions::kCargoInEntityAI, inventory_conditions::kCargoInItem,
                            Key::kCargoIn, false, "_child",
                            "conditionCargoIn"};
  return Evaluate(kRow, parent, item);
}

bool ConditionCargoOut(EntityAI* parent, EntityAI* item) {
  static constexpr Row kRow{inventory_conditions::kCargoOutEntityAI, inventory_conditions::kCargoOutItem,
                            Key::kCargoOut, false, "_child",
                            "conditionCargoOut"};
  return Evaluate(kRow, parent, item);
}

bool ConditionIntoInventory(EntityAI* item, EntityAI* parent) {
  static constexpr Row kRow{inventory_conditions::kIntoInventoryEntityAI, inventory_conditions::kIntoInventoryItem,
                            Key::kIntoInventory, true,
                            "_parent", "inventoryCondition"};
  // This function takes the item first, so the arguments change places here to suit Evaluate. With
  // a null parent, only the item's script and the item's expression decide.
  return Evaluate(kRow, parent, item);
}

bool ConditionIntoHands(EntityAI* person, EntityAI* item) {
  static constexpr Row kRow{inventory_conditions::kIntoHandsEntityAI, inventory_conditions::kIntoHandsItem,
                            Key::kIntoHands, true, "_parent",
                            "conditionIntoHands"};
  return Evaluate(kRow, person, item);
}

bool ConditionOutOfHands(EntityAI* person, EntityAI* item) {
  static constexpr Row kRow{inventory_conditions::kOutOfHandsEntityAI, inventory_conditions::kOutOfHandsItem,
                            Key::kOutOfHands, true,
                            "_parent", "conditionOutOfHands"};
  return Evaluate(kRow, person, item);
}

// Does not go through Evaluate, because the key's script has no say: only the locked entity's
// method and expression are asked. A null entity skips the script and is then refused by
// ConfigAllows; a null key is passed on to both.
bool ConditionLock(EntityAI* entity, EntityAI* key) {
  if (entity != nullptr && !inventory_conditions::ScriptAllows(entity, inventory_conditions::kLockEntity, key)) {
    return false;
  }
  return inventory_conditions::ConfigAllows(entity, Key::kLock, "_key", key, "conditionLock");
}

// Follows the same path as ConditionLock, with the unlock method and the unlock expression.
bool ConditionUnlock(EntityAI* entity, EntityAI* key) {
  if (entity != nullptr && !inventory_conditions::ScriptAllows(entity, inventory_conditions::kUnlockEntity, key)) {
    return false;
  }
  return inventory_conditions::ConfigAllows(entity, Key::kUnlock, "_key", key, "conditionUnlock");
}

bool ConditionHandheld(EntityAI* entity) {
  const EntityAIType* const type = entity != nullptr ? entity->GetAIType() : nullptr;
  // An entity without a type cannot be held, but a type with an empty expression can.
  if (type == nullptr) return false;
  const TypeCondition& condition = type->Inventory().conditions.handheld;
  if (condition.IsEmpty()) return true;
  return EvaluateTypeCondition(entity, condition, type->GetClassName().CStr(), "conditionHandheld");
}

// The walk starts at the type's own class, so a type counts as a kind of itself. Names are
// compared without regard to case.
bool IsKindOfClass(const EntityAI& entity, const char* className) {
  if (className == nullptr || className[0] == '\0') return true;
  const EntityAIType* const type = entity.GetAIType();
  if (type == nullptr || !type->GetConfigClass()) return false;
  // A configuration whose bases loop ends the walk.
  constexpr int kMaxDepth = 64;
  const ParamClass* cls = type->GetConfigClass()->GetClassInterface();
  // Depth runs from 0 to 63, so at most 64 classes are compared, the type's own included. A null
  // class, at the start or after the last base, ends the walk with false.
  for (int depth = 0; cls != nullptr && depth < kMaxDepth; ++depth, cls = cls->GetBaseClass()) {
    if (strcasecmp(cls->GetName().CStr(), className) == 0) return true;
  }
  return false;
}
