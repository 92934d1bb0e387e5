/*
 * Lets expression scripts call functions of the script VM with an array holding the function name
 * and then its arguments. CallQuillonFunction finds a global function through the installed
 * modules, CallQuillonMethod a method through the class of the object's instance. Both refuse
 * flagged functions, write the arguments into the function's own parameter variables, call it and
 * convert the result. Those variables belong to the function and not to one call, so the context
 * lock is held from the first write until the result has been converted.
 */
#include "bindings/commands/handlers/quillon_calls.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/seam_slot.h"
#include "objects/object.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"
#include "src/script/vm/weak_ptr.h"

namespace {

using zrn::FunctionRecord;
using zrn::Variable;

// Parameters with this flag keep what they hold against numbers, truth
// values and texts.
constexpr uint16_t kKeepsScalarsFlag = 0x40;
// Functions with either flag are not called from the expression language.
constexpr uint32_t kRefusedFunctionFlags = 0x03;

// The static inside the function is built on first use, so the slot exists however early another
// part of the program asks for it.
SeamSlot<QuillonCallModules>& ModulesSlot() {
  static SeamSlot<QuillonCallModules> slot;
  return slot;
}

bool IsSpecialClassSlot(const Variable& parameter) {
  // A parameter may have no name, and strcmp must not be given null.
  return parameter.name != nullptr &&
         (std::strcmp(parameter.name, "this") == 0 || std::strcmp(parameter.name, "super") == 0);
}

int32_t TruncatedToInt(float value) {
  // Written as a negated range test so that NaN, which fails both comparisons, also takes this
  // branch. As a float the lower bound rounds to -2147483648, and that value gets the same result
  // from the branch. So 3.9 gives 3, -3.9 gives -3 and 3.0e9 gives the int32 minimum.
  if (!(value > -2147483649.0f && value < 2147483648.0f)) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

void SetNumber(Variable& parameter, float number) {
  // Clearing raw first leaves no bits of the earlier value beside the new number. Parameters that
  // are neither float nor int stay unchanged.
  if (parameter.Kind() == zrn::kKindFloat) {
    parameter.value.raw = 0;
    parameter.value.f = number;
  } else if (parameter.Kind() == zrn::kKindInt) {
    parameter.value.raw = 0;
    parameter.value.i = TruncatedToInt(number);
  }
}

void SetInstance(Variable& parameter, zrn::Instance* instance) {
  // A strong class reference keeps a tracker pointer in its value, not the instance itself, so it
  // has to be set through WeakPtrTracker. The "this" and "super" slots and other references take
  // the plain pointer.
  if (zrn::VarType::IsStrongClassRef(parameter) && !IsSpecialClassSlot(parameter)) {
    auto*& cell = reinterpret_cast<zrn::WeakPtrTracker*&>(parameter.value.p);
    zrn::WeakPtrTracker::Get(cell, dynamic_cast<zrn::WeakPtrBase*>(instance));
  } else if (parameter.value.p != instance) {
    parameter.value.p = instance;
  }
}

zrn::Instance* InstanceOf(const GameValue& object) {
  // The type and nil tests come first, because the data may be cast to GameDataObject for an
  // object value alone.
  ScriptObject* const target = object.GetType() == GameObject && !object.IsNilOrEmpty()
                                   ? static_cast<GameDataObject*>(object.GetData())->GetObject()
                                   : nullptr;
  if (target == nullptr) return nullptr;
  // A world object's value is a link to the object; the object itself is
  // the instance of its script class.
  if (::Object* const world = target->WorldObject()) return world;
  return dynamic_cast<zrn::Instance*>(target);
}

bool Refused(const FunctionRecord& function) {
  return (function.flags & kRefusedFunctionFlags) != 0;
}

}  // namespace

QuillonCallModules& TheQuillonCallModules() {
  return ModulesSlot().Get();
}

QuillonCallModules* InstallQuillonCallModules(QuillonCallModules* modules) {
  return ModulesSlot().Install(modules);
}

// A call that is no array gives null without an error, while an empty array or a first element
// that is no text also reports one. The pointer returned points into the call's array and lives no
// longer than it does.
const GameValue* ReadCallName(GameState* state, const GameValue& call) {
  if (!(call.GetType() == GameArray)) return nullptr;
  const GameArrayType& array = call.GetArray();
  if (array.Size() == 0) {
    if (state != nullptr) state->SetError(EvalDim, {0, 1});
    return nullptr;
  }
  if (!(array[0].GetType() == GameString)) {
    if (state != nullptr) state->TypeError(GameString, array[0].GetType());
    return nullptr;
  }
  return &array[0];
}

void ConvertToScriptParameter(const GameValue& value, Variable& parameter) {
  const GameType& type = value.GetType();
  // The flag guards against truth values, numbers and texts; arrays, objects and nothing are
  // applied regardless of it.
  const bool keepsScalars = (parameter.flags & kKeepsScalarsFlag) != 0;
  if (type == GameBool) {
    if (!keepsScalars) SetNumber(parameter, value.GetBool() ? 1.0f : 0.0f);
  } else if (type == GameScalar) {
    if (!keepsScalars) SetNumber(parameter, value.GetScalar());
  } else if (type == GameString) {
    if (!keepsScalars && parameter.Kind() == zrn::kKindString) {
      // Without a current context the text is dropped and the parameter keeps its value.
      if (zrn::ScriptContext* const context = zrn::ScriptContext::Current()) {
        context->SetString(value.GetString().CStr(), &parameter, &parameter.value.text, true);
      }
    }
  } else if (type == GameArray) {
    const GameArrayType& array = value.GetArray();
    // The components are written into storage the parameter already points to, so a null pointer
    // or fewer than three elements changes nothing. Further elements are ignored: [1,2,3,4] stores
    // 1, 2, 3.
    if (parameter.Kind() == zrn::kKindVector && array.Size() >= 3 && parameter.value.p != nullptr) {
      auto* const xyz = static_cast<float*>(parameter.value.p);
      for (int i = 0; i < 3; ++i) xyz[i] = array[i].GetScalar();
    }
  } else if (type == GameObject) {
    // An object value without a script instance stores null here; it does not leave the old
    // reference in place.
    if (parameter.Kind() == zrn::kKindClass) SetInstance(parameter, InstanceOf(value));
  } else if (type == GameNothing) {
    zrn::VarType::ClearValue(parameter, nullptr);
  }
}

void SetScriptParameters(FunctionRecord& function, const GameValue* arguments, int count) {
  // Parameters are the first entries of locals, and paramCount keeps the other locals from being
  // overwritten. With two parameters, a third argument is ignored, and a single argument leaves
  // the second parameter untouched.
  const size_t slots = std::min<size_t>(function.paramCount, function.locals.size());
  for (size_t i = 0; i < slots && i < static_cast<size_t>(count); ++i) {
    if (function.locals[i] != nullptr) ConvertToScriptParameter(arguments[i], *function.locals[i]);
  }
}

GameValue ConvertScriptResult(GameState&, const Variable& result) {
  switch (result.Kind()) {
    case zrn::kKindInt: {
      zrn::ScriptContext* const context = zrn::ScriptContext::Current();
      const zrn::VarType* const type = zrn::VarType::GetTypeInfo(result);
      // Truth values have the int kind too, so the type is compared with the context's bool type.
      // Without that match the result is a number, where 1 stays 1 and does not become true.
      if (context != nullptr && type != nullptr && type == context->BoolType()) {
        return GameValue(result.value.i != 0);
      }
      return GameValue(static_cast<float>(result.value.i));
    }
    case zrn::kKindFloat:
      return GameValue(result.value.f);
    case zrn::kKindVector: {
      const auto* const xyz = static_cast<const float*>(result.value.p);
      if (xyz == nullptr) return GameValue();
      GameArrayType array;
      for (int i = 0; i < 3; ++i) array.Add(GameValue(xyz[i]));
      return GameValue(array);
    }
    case zrn::kKindString:
      return GameValue(result.value.text != nullptr ? result.value.text : "");
    case zrn::kKindClass: {
      auto* const instance = static_cast<zrn::Instance*>(result.value.p);
      return GameValueFromObject(dynamic_cast<ScriptObject*>(instance));
    }
    default:
      return GameValue();
  }
}

GameValue CallQuillonFunction(GameState* state, const GameValue& call) {
  QuillonCallModules& modules = TheQuillonCallModules();
  zrn::ScriptModule* module = modules.GameModule();
  // The World module stands in when there is no game module, not when the game module lacks the
  // function.
  if (module == nullptr) module = modules.WorldModule();
  if (module == nullptr || module->Context() == nullptr) return GameValue();
  const GameValue* const name = ReadCallName(state, call);
  if (name == nullptr) return GameValue();
  zrn::ScriptContext& context = *module->Context();
  const zrn::ContextLockGuard lock(context.Lock());
  FunctionRecord* const function = module->FindFunction(name->GetString().CStr());
  if (function == nullptr || Refused(*function) || function->module == nullptr) return GameValue();
  // The function found may belong to another module than the one searched, and an index counts
  // within its own module, so both the index and the call use function->module.
  const int32_t index = function->module->FindFunctionIndex(name->GetString().CStr());
  if (index < 0) return GameValue();
  const GameArrayType& array = call.GetArray();
  // Skips the name. ReadCallName has refused an empty array, so the count is at least 0.
  SetScriptParameters(*function, &array[0] + 1, array.Size() - 1);
  const Variable* const result = function->module->CallGlobalByIndex(index, false);
  return result != nullptr ? ConvertScriptResult(*state, *result) : GameValue();
}

GameValue CallQuillonMethod(GameState* state, const GameValue& object, const GameValue& call) {
  zrn::ScriptModule* const module = TheQuillonCallModules().WorldModule();
  // The World module supplies the context and its lock; the method itself comes from the
  // instance's class.
  if (module == nullptr || module->Context() == nullptr) return GameValue();
  zrn::Instance* const instance = InstanceOf(object);
  if (instance == nullptr || instance->GetClass() == nullptr) return GameValue();
  const GameValue* const name = ReadCallName(state, call);
  if (name == nullptr) return GameValue();
  zrn::Class& cls = *instance->GetClass();
  const int32_t index = cls.FindFunctionIndex(name->GetString().CStr());
  if (index < 0 || static_cast<size_t>(index) >= cls.Functions().size()) return GameValue();
  FunctionRecord* const function = cls.Functions()[static_cast<size_t>(index)];
  if (function == nullptr || Refused(*function)) return GameValue();
  const zrn::ContextLockGuard lock(module->Context()->Lock());
  const GameArrayType& array = call.GetArray();
  SetScriptParameters(*function, &array[0] + 1, array.Size() - 1);
  // The index was found in this instance's own class, so the call reaches the function whose
  // parameters were just filled.
  const Variable* const result = instance->Call(index);
  return result != nullptr ? ConvertScriptResult(*state, *result) : GameValue();
}
