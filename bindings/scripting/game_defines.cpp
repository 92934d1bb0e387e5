/*
 * Gives the script context the defines and named constants that scripts compile against. Values
 * come from constant tables, from a name's position in a list, or from type identities and slot
 * ids worked out here. Most become constant enum values, while the player constants become
 * variables of a class of their own. Slot ids are read during registration, so the slot
 * enumeration has to be installed before RegisterGameDefines runs.
 */
#include "bindings/scripting/game_defines.h"

#include <cctype>
#include <string>

#include "app/app_flags.h"
#include "bindings/scripting/event_params.h"
#include "bindings/scripting/game_constant_tables.h"
#include "src/script/classes/engine_types.h"
#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "world/missing_step.h"

namespace game {

namespace {

class NoInventorySlots final : public InventorySlotEnumeration {
 public:
  int32_t SlotId(std::string_view) const override {
    // Static, so that all calls share one notice.
    static MissingStepNotice notice("Read the inventory slot ids of the IS_ script constants");
    notice.Report();
    return -1;
  }
};

const InventorySlotEnumeration* gSlots = nullptr;

// The choice is made anew on each call, so an enumeration installed later is seen by the next
// caller.
const InventorySlotEnumeration& Slots() {
  static const NoInventorySlots none;
  return gSlots != nullptr ? *gSlots : none;
}

// The order is part of the result: GameTypeIdentity numbers the first five by position, while the
// last two are matched by name. Moving or inserting a widget name changes the numbers scripts see.
constexpr const char* kTypesBeforeEvents[] = {
    "ItemPreviewWidgetTypeID",
    "PlayerPreviewWidgetTypeID",
    "HtmlWidgetTypeID",
    "ServerBrowserWidgetTypeID",
    "ThreeStateCheckboxWidgetTypeID",
    "UIManagerTypeID",
    "CGameTypeID",
};

void RegisterInt(zrn::ScriptContext& context, const std::string& name, int32_t value) {
  // A null storage means the constant wasn't registered, and it is passed over without a report.
  // The value is written as an int because the variable is registered with the int type.
  if (void* const storage =
          context.RegisterEnumValue(name.c_str(), context.IntType(), zrn::kVarConst, 1))
    *static_cast<int32_t*>(storage) = value;
}

template <size_t N>
void RegisterInts(zrn::ScriptContext& context, const IntConstant (&table)[N]) {
  for (const IntConstant& constant : table) RegisterInt(context, constant.name, constant.value);
}

// Each name with the prefix, its value its position.
template <size_t N>
void RegisterNumbered(zrn::ScriptContext& context, const char* prefix,
                      const char* const (&names)[N]) {
  // With the prefix "UA", the third name in a table gets the value 2, so reordering a table
  // renumbers its script constants.
  for (size_t n = 0; n < N; ++n)
    RegisterInt(context, std::string(prefix) + names[n], static_cast<int32_t>(n));
}

void RegisterTypeConstants(zrn::ScriptContext& context) {
  for (const char* name : kTypesBeforeEvents) RegisterInt(context, name, GameTypeIdentity(name));
  for (const EventTypeConstant& constant : EventTypeConstants())
    RegisterInt(context, constant.name, EventTypeNumber(constant.type));
}

// Registers a constant for each slot name, even when the enumeration has no such slot; its value
// is then -1.
void RegisterInventorySlots(zrn::ScriptContext& context) {
  const InventorySlotEnumeration& slots = Slots();
  for (const char* slot : kInventorySlotNames) {
    std::string constant = "IS_";
    std::string lower;
    // One pass builds both spellings: a slot written "Head" would give the constant IS_HEAD and
    // the lookup name "head".
    for (const char* c = slot; *c != '\0'; ++c) {
      const auto byte = static_cast<unsigned char>(*c);
      // Plain ASCII ranges keep the names independent of the locale; other bytes pass through
      // unchanged.
      constant += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
      lower += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
    }
    RegisterInt(context, constant, slots.SlotId(lower));
  }
  // Counts the names in the table, not the slots of the enumeration, so it need not be one more
  // than the highest id.
  RegisterInt(context, "IS_COUNT", static_cast<int32_t>(std::size(kInventorySlotNames)));
}

void RegisterPlayerConstants(zrn::ScriptContext& context) {
  constexpr const char* kClassName = "VornPlayerConstants";
  // A second registration finds the class with its constants.
  if (context.FindClass(kClassName, false) != nullptr) return;
  zrn::Class* const root = context.RootClass();
  // The class adds no native part of its own: it takes over the root's native size, or 0 when
  // there is no root.
  zrn::Class* const cls =
      context.DeclareClass(kClassName, root, 0, root != nullptr ? root->NativeSize() : 0);
  if (cls == nullptr) return;
  for (const IntConstant& constant : kPlayerConstants) {
    // The value is stored in the class variable itself; a variable that can't be added is skipped
    // and the rest still follow.
    if (zrn::MemberVariable* const member =
            context.AddClassVariable(*cls, constant.name, context.IntType(), 0))
      member->value.i = constant.value;
  }
}

}  // namespace

// Only the pointer is kept, so the enumeration must outlive its installation. The previous one may
// be null, which can be passed back to restore that state.
const InventorySlotEnumeration* InstallInventorySlotEnumeration(
    const InventorySlotEnumeration* enumeration) {
  const InventorySlotEnumeration* const previous = gSlots;
  gSlots = enumeration;
  return previous;
}

const InventorySlotEnumeration& TheInventorySlots() {
  return Slots();
}

int32_t GameTypeIdentity(std::string_view constantName) {
  const auto events = static_cast<int32_t>(EventTypeConstants().size());
  // Covers exactly the widget names at the head of the table: "HtmlWidgetTypeID" at position 2
  // gets the widget identity count plus 3.
  for (int32_t n = 0; n < 5; ++n)
    if (constantName == kTypesBeforeEvents[n]) return zrn::kWidgetTypeIdentityCount + 1 + n;
  // With 40 event types the manager would be 41 and the game object 42, so both shift when an
  // event type is added.
  if (constantName == "UIManagerTypeID") return events + 1;
  if (constantName == "CGameTypeID") return events + 2;
  // An unknown name gives 0.
  return 0;
}

// Searches the same table that RegisterGameDefines numbers under "UA", so the index found equals
// the value of the matching script constant.
int32_t InputActionIndexByName(const char* name) {
  if (name == nullptr) return -1;
  const std::string_view wanted(name);
  for (size_t index = 0; index < std::size(kInputActionNames); ++index) {
    const std::string_view candidate(kInputActionNames[index]);
    // Equal lengths are required first, which lets the loop below index both names with one
    // counter.
    if (candidate.size() != wanted.size()) continue;
    bool same = true;
    // The casts to unsigned char are needed because tolower is undefined for negative characters.
    for (size_t c = 0; c < candidate.size() && same; ++c)
      same = std::tolower(static_cast<unsigned char>(candidate[c])) ==
             std::tolower(static_cast<unsigned char>(wanted[c]));
    if (same) return static_cast<int32_t>(index);
  }
  return -1;
}

void RegisterGameDefines(zrn::ScriptModule& module, zrn::ScriptContext& context) {
  (void)module;
  // The in-house editor's "HOLLINAR" is never defined in the server build.
  if (DedicatedServerFlag) zrn::AddScriptDefine("SERVER");
  for (const char* name : {"RELEASE", "PLATFORM_WINDOWS", "NO_GUI", "NO_GUI_INGAME"})
    zrn::AddScriptDefine(name);
  RegisterInts(context, kEmitterParameters);
  RegisterInts(context, kControllerIds);
  RegisterInts(context, kOptionValueTypes);
  RegisterTypeConstants(context);
  RegisterInts(context, kDialogConstants);
  RegisterNumbered(context, "", kOptionAttributeTypes);
  RegisterInts(context, kAccessorAndDamageTypes);
  RegisterInts(context, kCameraConstants);
  RegisterNumbered(context, "AT", kUiActionTypeNames);
  RegisterNumbered(context, "EE", kEntityEventNames);
  RegisterNumbered(context, "UA", kInputActionNames);
  // One past the last "UA" value, so scripts can use it as the limit of a loop over the actions.
  RegisterInt(context, "UAN", static_cast<int32_t>(std::size(kInputActionNames)));
  RegisterInventorySlots(context);
  RegisterInts(context, kChannelAndStateConstants);
  // Floats need their own loop, since RegisterInt registers an int variable and writes an int into
  // it.
  for (const FloatConstant& constant : kFloatConstants) {
    if (void* const storage =
            context.RegisterEnumValue(constant.name, context.FloatType(), zrn::kVarConst, 1))
      *static_cast<float*>(storage) = constant.value;
  }
  RegisterInts(context, kLockConstants);
  RegisterPlayerConstants(context);
}

}  // namespace game
