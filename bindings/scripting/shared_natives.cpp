#include "bindings/scripting/shared_natives.h"

#include <array>
#include <cstring>

#include "game/inventory/inventory_item.h"
#include "bindings/scripting/native_objects.h"
#include "network/manager/network_manager.h"
#include "objects/object.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"
#include "world/missing_step.h"

namespace game {

void DoNothing(zrn::Instance*, void**, zrn::Variable*) {}

void AnswerFalse(zrn::Instance*, void**, zrn::Variable* result) {
  if (result != nullptr) result->value.i = 0;
}

// Clearing the raw word reads back as integer 0, float 0.0 or a null reference, so one handler
// fits results of all three kinds.
void AnswerZero(zrn::Instance*, void**, zrn::Variable* result) {
  if (result != nullptr) result->value.raw = 0;
}

// Stores a float, so it suits natives declared to return float: an integer reader would see the
// bits of -1.0f, which are -1082130432, not -1.
void AnswerMinusOne(zrn::Instance*, void**, zrn::Variable* result) {
  if (result != nullptr) result->value.f = -1.0f;
}

void EmptyTextArray(zrn::Instance*, void** arguments, zrn::Variable*) {
  if (arguments == nullptr || arguments[0] == nullptr) return;
  zrn::Instance* array = nullptr;
  // The cell holds the address of the caller's reference, not the array itself, so the pointer is
  // copied out of it first.
  std::memcpy(&array, arguments[0], sizeof array);
  // Anything but a script array (a null one too) is left alone.
  if (array == nullptr || array->NativeKindTag() != zrn::BaseScriptedArray::kKindTag) return;
  // The tag test above is what makes this static cast valid. The array is emptied in place, so
  // other holders of the same array see it empty too.
  static_cast<zrn::BaseScriptedArray*>(array)->Clear();
}

void AnswerIsServer(zrn::Instance*, void**, zrn::Variable* result) {
  if (result != nullptr) result->value.i = GetNetworkManager().IsServer() ? 1 : 0;
}

void SetDamageLocal(zrn::Instance* self, void** arguments, zrn::Variable*) {
  auto* const object = dynamic_cast<::Object*>(self);
  if (object == nullptr || arguments == nullptr || arguments[0] == nullptr) return;
  float damage = 0.0f;
  std::memcpy(&damage, arguments[0], sizeof damage);
  object->SetDamage(damage, true);
}

void AddCountedReference(zrn::Instance* self, void**, zrn::Variable* result) {
  auto* const counted = dynamic_cast<CountedScriptObject*>(self);
  if (counted == nullptr) return;
  const int32_t count = counted->AddReference();
  // The reference is counted even when there is no integer result to fill; just the reporting of
  // the count depends on the result's kind.
  if (result != nullptr && result->Kind() == zrn::kKindInt) result->value.i = count;
}

void ReleaseCountedReference(zrn::Instance* self, void**, zrn::Variable* result) {
  auto* const counted = dynamic_cast<CountedScriptObject*>(self);
  if (counted == nullptr) return;
  // The count comes from the call's own return value, and the object is not touched again
  // afterwards.
  const int32_t count = counted->ReleaseReference();
  if (result != nullptr && result->Kind() == zrn::kKindInt) result->value.i = count;
}

void ItemIsOn(zrn::Instance* self, void**, zrn::Variable* result) {
  auto* const item = dynamic_cast<InventoryItem*>(self);
  if (result != nullptr) result->value.i = item != nullptr && item->IsOn() ? 1 : 0;
}

// Two variables must agree: the one the caller passed, taken from the current script context, and
// the parameter the native declares, found through the receiver's class. Failing to find either
// answers false, so callers leave the argument alone.
bool IsOutArgument(zrn::Instance* self, const char* native, uint32_t n, zrn::ScriptKind kind) {
  zrn::ScriptContext* const context = zrn::ScriptContext::Current();
  const zrn::Variable* const passed = context != nullptr ? context->GetNativeArgType(n) : nullptr;
  if (passed == nullptr || passed->Kind() != kind || passed->IsStaticArray() ||
      (passed->flags & zrn::kVarConst) != 0) {
    return false;
  }
  const zrn::Class* const cls = self != nullptr ? self->GetClass() : nullptr;
  const int32_t index = cls != nullptr ? cls->FindFunctionIndex(native) : -1;
  // A null class also arrives here as index -1, so this test guards the use of cls as well as the
  // lookup.
  if (index < 0 || static_cast<size_t>(index) >= cls->Functions().size()) return false;
  const zrn::FunctionRecord* const function = cls->Functions()[static_cast<size_t>(index)];
  // The locals list may run past the parameters, so both bounds count: with paramCount 1, n = 1 is
  // refused even if locals has a second entry.
  if (function == nullptr || n >= function->paramCount || n >= function->locals.size()) return false;
  const zrn::Variable* const declared = function->locals[n];
  return declared != nullptr && declared->Kind() == kind &&
         (declared->flags & (zrn::kVarOut | zrn::kVarInout)) != 0;
}

void ResultBool(zrn::Variable* result, bool value) {
  if (result == nullptr) return;
  // Clears the whole word first, so that no bytes of an earlier value remain beside the integer
  // written next.
  result->value.raw = 0;
  result->value.i = value ? 1 : 0;
}

void StoreNeutral(zrn::Variable* result) {
  if (result == nullptr) return;
  switch (result->Kind()) {
    case zrn::kKindVoid:
      return;
    case zrn::kKindString:
      zrn::ScriptStringSet(&result->value.text, "");
      return;
    case zrn::kKindVector:
      // A vector result holds a pointer to its three floats. The floats are zeroed and the pointer
      // kept, which the default branch would wipe.
      if (result->value.p != nullptr) std::memset(result->value.p, 0, 3 * sizeof(float));
      return;
    default:
      result->value.raw = 0;
  }
}

void ReportStandIn(StandInFamily family) {
  // Static, so each notice remembers between calls that it was reported. The order must follow
  // StandInFamily, whose value is the index: kOptions is 3 and picks the fourth notice. A new
  // family needs its notice at the matching position and a larger array.
  static std::array<MissingStepNotice, 7> notices = {
      MissingStepNotice("Game script input natives (answered neutral)"),
      MissingStepNotice("Game script menu natives (answered neutral)"),
      MissingStepNotice("Game script widget natives (answered neutral)"),
      MissingStepNotice("Game script options natives (answered neutral)"),
      MissingStepNotice("Game script vehicle gauge natives (answered neutral)"),
      MissingStepNotice("Game script character natives (answered neutral)"),
      MissingStepNotice("Game script camera natives (answered neutral)"),
  };
  notices[static_cast<size_t>(family)].Report();
}

}  // namespace game
