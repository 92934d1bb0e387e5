// Binds the core natives to what the scripts declare, in a fixed order:
// the global natives, the classes "Math", "QnScript" and "ScriptModule", the
// methods of the built-in types, then the serializer class.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "src/script/natives/builtin_methods.h"
#include "src/script/natives/core_natives.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_calls.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_serializer.h"

namespace zrn {
namespace {

using namespace core_natives;

// --- internal-form handlers ---------------------------------------------

int32_t* OutInt(void** arguments, int n) {
  return arguments != nullptr ? static_cast<int32_t*>(arguments[n]) : nullptr;
}

void HourMinuteSecondLocal(void** arguments, Variable*) {
  GetHourMinuteSecond(OutInt(arguments, 0), OutInt(arguments, 1), OutInt(arguments, 2), false);
}
void HourMinuteSecondUtc(void** arguments, Variable*) {
  GetHourMinuteSecond(OutInt(arguments, 0), OutInt(arguments, 1), OutInt(arguments, 2), true);
}
void YearMonthDayLocal(void** arguments, Variable*) {
  GetYearMonthDay(OutInt(arguments, 0), OutInt(arguments, 1), OutInt(arguments, 2), false);
}
void YearMonthDayUtc(void** arguments, Variable*) {
  GetYearMonthDay(OutInt(arguments, 0), OutInt(arguments, 1), OutInt(arguments, 2), true);
}

// The 4-byte units of fixed-size array argument n and their count; null
// when the argument is not a fixed-size array.
uint32_t* ArrayUnits(void** arguments, uint32_t n, uint32_t& count) {
  count = 0;
  ScriptContext* context = ScriptContext::Current();
  const Variable* declared = context != nullptr ? context->GetNativeArgType(n) : nullptr;
  if (declared == nullptr || !declared->IsStaticArray() || arguments == nullptr) return nullptr;
  uint32_t* units = nullptr;
  std::memcpy(&units, arguments[n], sizeof units);
  if (units != nullptr) count = declared->ElementCount();
  return units;
}

void ReverseArray(void** arguments, Variable*) {
  uint32_t count = 0;
  if (uint32_t* units = ArrayUnits(arguments, 0, count)) ReverseUnits(units, count);
}

void CopyArray(void** arguments, Variable*) {
  uint32_t destinationCount = 0;
  uint32_t sourceCount = 0;
  uint32_t* destination = ArrayUnits(arguments, 0, destinationCount);
  const uint32_t* source = ArrayUnits(arguments, 1, sourceCount);
  if (destination != nullptr && source != nullptr) {
    CopyUnits(destination, destinationCount, source, sourceCount);
  }
}

// "Math.SmoothCD" takes its velocity inout: the handler gets the caller's
// variable itself.
void SmoothCDNative(void** arguments, Variable* result) {
  if (arguments == nullptr) return;
  const auto number = [arguments](int n) {
    float value = 0;
    if (arguments[n] != nullptr) std::memcpy(&value, arguments[n], sizeof value);
    return value;
  };
  auto* velocity = static_cast<float*>(arguments[2]);
  const float smoothed = SmoothCD(number(0), number(1), velocity, number(3), number(4), number(5));
  if (result != nullptr) result->value.f = smoothed;
}

// "ScriptModule.Release" on the module it is called on.
void ReleaseModuleNative(Instance* object, void* const*, Variable* result) {
  const int32_t left = ReleaseModule(dynamic_cast<ScriptModule*>(object));
  if (result != nullptr) result->value.i = left;
}

constexpr NativeSignature ReleaseSignature() {
  NativeSignature signature;
  signature.result = NativeSlot::kInt;
  signature.method = true;
  return signature;
}

void SerializerRead(Instance* receiver, void** arguments, Variable* result) {
  if (auto* serializer = dynamic_cast<ScriptSerializer*>(receiver)) {
    serializer->SerializeValue(arguments, result);
  } else if (result != nullptr) {
    result->value.i = 0;
  }
}

void SerializerWrite(Instance* receiver, void** arguments, Variable* result) {
  if (auto* serializer = dynamic_cast<ScriptSerializer*>(receiver)) {
    serializer->SerializeContainer(arguments, result);
  } else if (result != nullptr) {
    result->value.i = 0;
  }
}

// --- "Math" rows over the C library ---------------------------------------

float Pow(float base, float exponent) {
  return std::pow(base, exponent);
}
float Sqrt(float value) {
  return std::sqrt(value);
}
float Sin(float value) {
  return std::sin(value);
}
float Cos(float value) {
  return std::cos(value);
}
float Tan(float value) {
  return std::tan(value);
}
float Atan2(float y, float x) {
  return std::atan2(y, x);
}
float Round(float value) {
  return std::round(value);
}
float Log2(float value) {
  return std::log2(value);
}

// --- binding ----------------------------------------------------------------

// The machine calls an internal method without an instance (a static one)
// in the two-argument form; the record keeps it as a method handler.
ScriptContext::InternalMethod StaticMethod(ScriptContext::InternalFunction handler) {
  using Untyped = void (*)();
  return reinterpret_cast<ScriptContext::InternalMethod>(reinterpret_cast<Untyped>(handler));
}

// A static method in the marshalled form; never creates the method.
template <auto Handler>
void BindStatic(ScriptContext& context, Class& cls, const char* name) {
  using Bound = native_detail::Binder<decltype(Handler), Handler>;
  context.RegisterNativeMethod(cls, name, &Bound::Call, Bound::kSignature, false);
}

// The class the scripts declare under name; null when they declare none.
Class* DeclaredClass(const ScriptContext& context, const char* name) {
  VarType* type = context.LookupName(name, false, true).first;
  return type != nullptr && type->Kind() == kKindClass ? static_cast<Class*>(type) : nullptr;
}

void RegisterGlobals(ScriptContext& context) {
  BindNative<&Idle>(context, "Idle");
  context.RegisterInternal("KillThread", &KillThread);
  context.RegisterInternal("ThreadFunction", &ThreadFunction);
  context.RegisterInternal("Sort", &Sort);
  BindNative<&MemoryValidation>(context, "MemoryValidation");
  context.RegisterInternal("GetHourMinuteSecond", &HourMinuteSecondLocal);
  context.RegisterInternal("GetYearMonthDay", &YearMonthDayLocal);
  context.RegisterInternal("GetHourMinuteSecondUTC", &HourMinuteSecondUtc);
  context.RegisterInternal("GetYearMonthDayUTC", &YearMonthDayUtc);
  context.RegisterInternal("reversearray", &ReverseArray);
  context.RegisterInternal("copyarray", &CopyArray);
}

void RegisterMath(ScriptContext& context, Class& math) {
  BindStatic<&Pow>(context, math, "Pow");
  BindStatic<&RandomInt>(context, math, "RandomInt");
  BindStatic<&RandomFloat>(context, math, "RandomFloat");
  BindStatic<&Randomize>(context, math, "Randomize");
  BindStatic<&NormalizeAngle>(context, math, "NormalizeAngle");
  BindStatic<&AbsFloat>(context, math, "AbsFloat");
  BindStatic<&AbsInt>(context, math, "AbsInt");
  BindStatic<&Sqrt>(context, math, "Sqrt");
  BindStatic<&Sin>(context, math, "Sin");
  BindStatic<&Cos>(context, math, "Cos");
  BindStatic<&Tan>(context, math, "Tan");
  BindStatic<&Asin>(context, math, "Asin");
  BindStatic<&Acos>(context, math, "Acos");
  BindStatic<&Atan2>(context, math, "Atan2");
  BindStatic<&Round>(context, math, "Round");
  BindStatic<&Floor>(context, math, "Floor");
  BindStatic<&Ceil>(context, math, "Ceil");
  BindStatic<&Log2>(context, math, "Log2");
  context.RegisterInternalMethod(math, "SmoothCD", StaticMethod(&SmoothCDNative), false);
}

void RegisterReflection(ScriptContext& context, Class& reflection) {
  context.RegisterInternalMethod(reflection, "GetClassVar", StaticMethod(&GetClassVar), false);
  context.RegisterInternalMethod(reflection, "SetClassVar", StaticMethod(&SetClassVar), false);
  context.RegisterInternalMethod(reflection, "SetVar", StaticMethod(&SetVar), false);
  context.RegisterInternalMethod(reflection, "Watch", StaticMethod(&Watch), false);
}

void RegisterScriptModule(ScriptContext& context, Class& module) {
  context.RegisterInternalMethod(module, "Call", &ScriptModuleCall);
  context.RegisterInternalMethod(module, "CallFunction", &ScriptModuleCallFunction);
  context.RegisterInternalMethod(module, "CallFunctionParams", &ScriptModuleCallFunctionParams);
  constexpr NativeSignature kReleaseSignature = ReleaseSignature();
  context.RegisterNativeMethod(module, "Release", &ReleaseModuleNative, kReleaseSignature);
  BindStatic<&LoadScript>(context, module, "LoadScript");
}

// "string.ToString" is called on the type, not on a value: the machine
// calls it in the two-argument form.
void RegisterStaticStringMethods(ScriptContext& context) {
  VarType* text = context.StringType();
  if (text == nullptr) return;
  for (const FunctionRecord* function : text->Functions()) {
    if (function != nullptr && function->name != nullptr &&
        std::strcmp(function->name, "ToString") == 0) {
      context.RegisterInternalTypeMethod(*text, "ToString", StaticMethod(&StringToString));
      return;
    }
  }
}

// Puts the native serializer descriptor in the place of the scripts'
// "Serializer" class (once: a later registration finds it already there)
// and binds its "Read" and "Write".
void RegisterSerializer(ScriptContext& context) {
  Class* declared = DeclaredClass(context, "Serializer");
  if (declared == nullptr) return;
  Class* descriptor = dynamic_cast<ScriptSerializerClass*>(declared);
  if (descriptor == nullptr) {
    auto* replacement =
        new ScriptSerializerClass(declared->Name(), declared->Module(),
                                  TypeWordIndex(declared->TypeWord()), declared->BaseClass(),
                                  ScriptSerializerClass::kNativeSize);
    if (!context.ReplaceClass(declared, replacement, 0)) {
      delete replacement;
      return;
    }
    descriptor = replacement;
  }
  context.RegisterInternalMethod(*descriptor, "Read", &SerializerRead, false);
  context.RegisterInternalMethod(*descriptor, "Write", &SerializerWrite, false);
}

}  // namespace

void ScriptContext::RegisterCoreNatives() {
  RegisterGlobals(*this);
  if (Class* math = DeclaredClass(*this, "Math")) RegisterMath(*this, *math);
  if (Class* reflection = DeclaredClass(*this, "QnScript")) RegisterReflection(*this, *reflection);
  if (Class* module = DeclaredClass(*this, "ScriptModule")) RegisterScriptModule(*this, *module);
  RegisterBuiltinTypeMethods(*this);
  RegisterStaticStringMethods(*this);
  RegisterSerializer(*this);
}

}  // namespace zrn
