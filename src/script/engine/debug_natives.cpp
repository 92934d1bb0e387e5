// Debug output and input globals.

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/clock.h"
#include "src/script/engine/engine_natives.h"
#include "src/script/engine/input_device.h"
#include "src/script/classes/native_args.h"
#include "src/script/host/script_services.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/value_printer.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

using namespace native_args;

// Both pointers start null and are installed from outside, so each native that uses one loads it
// once, tests that copy and calls through it.
std::atomic<engine_natives::VisualObjectNamer> gVisualObjectNamer{nullptr};
// The device is borrowed: storing another one, or null, does not delete the old one.
std::atomic<InputDevice*> gInputDevice{nullptr};

constexpr size_t kPrintTextSize = 64 * 1024;

// The value in the caller's storage, with the record it was declared by.
Variable ValueOfArgument(const Variable& declared, const void* address) {
  Variable value = declared;
  // Cleared first because the copy below may fill only four bytes; otherwise the rest could keep
  // bits from the declaration.
  value.value.raw = 0;
  // These kinds are stored as a pointer, so a full pointer is copied. The others, such as an int
  // or a float, are copied as four bytes; a pointer-sized read there could run past the argument.
  const bool word = declared.IsStaticArray() || declared.Kind() == kKindVector ||
                    declared.Kind() == kKindString || declared.Kind() == kKindClass ||
                    declared.Kind() == kKindFunc || declared.Kind() == kKindTypename;
  std::memcpy(&value.value, address, word ? sizeof(void*) : sizeof(int32_t));
  return value;
}

// The argument can be of different types, so the text is chosen by the type the context reports
// for argument 0. Without a context, a type or a value nothing is printed.
void Print(void** arguments, Variable*) {
  ScriptContext* const context = ScriptContext::Current();
  const Variable* const declared = context != nullptr ? context->GetNativeArgType(0) : nullptr;
  if (declared == nullptr || arguments == nullptr || arguments[0] == nullptr) return;
  const Variable value = ValueOfArgument(*declared, arguments[0]);
  // The buffer is 65536 characters, too large to put on the stack for each call, so it comes from
  // the heap and is freed on return.
  const std::unique_ptr<char[]> text(new char[kPrintTextSize]);
  ValueToText(*context, value, text.get(), kPrintTextSize, false, false);
  // The text goes through a fixed format, so a percent sign in a script's string is printed as it
  // stands.
  EngineLog(kLogInformation, kLogChannelScript, "%s", text.get());
}

void Vector(void** arguments, Variable* result) {
  const float xyz[3] = {Float(arguments, 0), Float(arguments, 1), Float(arguments, 2)};
  ResultVector(result, xyz);
}

void DumpStackNative(void**, Variable*) {
  DumpStack();
}

void DPrint(void**, Variable*) {
  // The text would go out at level 1, which every output drops; only the
  // stack dump shows.
  DumpStack();
}

void Error2(void** arguments, Variable*) {
  const std::string message = std::string(Text(arguments, 0)) + "\n" + Text(arguments, 1);
  ScriptError(message.c_str());
}

void Vtoa(void** arguments, Variable* result) {
  const engine_natives::VisualObjectNamer namer = gVisualObjectNamer.load();
  const char* name = namer != nullptr ? namer(Object(arguments, 0)) : nullptr;
  char* const text = NativeResultText(result, engine_natives::kVtoaResultLength);
  if (text == nullptr) return;
  // At most 31 characters and the terminator fit, so a longer name is cut. A missing namer and a
  // null name both give the empty text.
  std::snprintf(text, engine_natives::kVtoaResultLength, "%s", name != nullptr ? name : "");
}

void TickCount(void** arguments, Variable* result) {
  // The subtraction is unsigned so that it stays right when the low 32 bits of the counter wrap:
  // from 0xFFFFFFF0 to 0x00000010 gives 32. An argument of 0 gives the low 32 bits of the counter
  // itself.
  ResultInt(result, static_cast<int32_t>(static_cast<uint32_t>(GetPerformanceTicks()) -
                                         static_cast<uint32_t>(Int(arguments, 0))));
}

void KeyState(void** arguments, Variable* result) {
  const InputDevice* const device = GetInputDevice();
  ResultInt(result, device != nullptr ? device->KeyState(Int(arguments, 0)) : 0);
}

void ClearKey(void** arguments, Variable*) {
  InputDevice* const device = GetInputDevice();
  if (device != nullptr) device->ClearKey(Int(arguments, 0));
}

// The `MouseState` values.
enum MouseAxis : int32_t { kMouseLeft = 0, kMouseRight, kMouseMiddle, kMouseX, kMouseY };

// Values 0 to 2 ask for a button, 3 and 4 for the movement axes. Without a device, or with a value
// outside that range, the answer stays 0.
void GetMouseState(void** arguments, Variable* result) {
  const InputDevice* const device = GetInputDevice();
  const int32_t axis = Int(arguments, 0);
  int32_t state = 0;
  if (device != nullptr) {
    if (axis >= kMouseLeft && axis <= kMouseMiddle) state = device->MouseButton(axis);
    if (axis == kMouseX) state = static_cast<int32_t>(device->MouseX());
    if (axis == kMouseY) state = static_cast<int32_t>(device->MouseY());
  }
  ResultInt(result, state);
}

}  // namespace

InputDevice* GetInputDevice() {
  return gInputDevice.load();
}

void SetInputDevice(InputDevice* device) {
  gInputDevice.store(device);
}

namespace engine_natives {

void SetVisualObjectNamer(VisualObjectNamer namer) {
  gVisualObjectNamer.store(namer);
}

void RegisterPrintAndVector(ScriptContext& context) {
  BindGlobal(context, "Print", &Print);
  BindGlobal(context, "Vector", &Vector);
}

void RegisterDebugGlobals(ScriptContext& context) {
  BindGlobal(context, "DumpStack", &DumpStackNative);
  BindGlobal(context, "DPrint", &DPrint);
  BindGlobal(context, "Error2", &Error2);
  // Vtoa asks for a result buffer of this same length, so the two uses of the constant must stay
  // equal.
  BindGlobal(context, "vtoa", &Vtoa, kVtoaResultLength);
  BindGlobal(context, "TickCount", &TickCount);
}

void RegisterInputGlobals(ScriptContext& context) {
  BindGlobal(context, "KeyState", &KeyState);
  BindGlobal(context, "ClearKey", &ClearKey);
  BindGlobal(context, "GetMouseState", &GetMouseState);
}

}  // namespace engine_natives
}  // namespace zrn
