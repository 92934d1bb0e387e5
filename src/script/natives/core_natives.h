#pragma once
// The engine-independent natives every script context offers: the "Math"
// class, the clock, fixed-size array utilities, memory validation, thread
// control, reflective reads of variables and module loading. The handlers
// are plain functions so native code and tests can call them too;
// ScriptContext::RegisterCoreNatives binds them.

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace zrn {

class ScriptContext;
class ScriptModule;
class Instance;
struct Variable;

namespace core_natives {

// Math, over the C library generator rand() so that seeds repeat; each draw
// is a value from 0 to kRandomMax.
inline constexpr int32_t kRandomMax = 32767;
int32_t DrawRandom();
int32_t RandomInt(int32_t min, int32_t max);
float RandomFloat(float min, float max);
// RandomFloat's value for the draw r.
float RandomFloatOfDraw(int32_t r, float min, float max);
int32_t Randomize(int32_t seed);
float NormalizeAngle(float degrees);
float AbsFloat(float value);
int32_t AbsInt(int32_t value);
float Floor(float value);
float Ceil(float value);
float Asin(float value);
float Acos(float value);

// The clock the date and time natives read; the system's by default.
using TimeSource = std::time_t (*)();
void SetTimeSource(TimeSource source);
// Broken-down time of the current clock, local or UTC.
void GetHourMinuteSecond(int32_t* hour, int32_t* minute, int32_t* second, bool utc);
void GetYearMonthDay(int32_t* year, int32_t* month, int32_t* day, bool utc);

// Fixed-size array utilities over 4-byte units.
void ReverseUnits(uint32_t* units, uint32_t count);
void CopyUnits(uint32_t* destination, uint32_t destinationCount, const uint32_t* source,
               uint32_t sourceCount);

// Script thread control and memory validation.
// Runs the suspended threads of the current context once, no time passing.
void Idle();
// Internal form (instance, further arguments): stops nothing, answers false;
// a null instance is reported.
void KillThread(void** arguments, Variable* result);
void MemoryValidation(int32_t on);

// "QnScript.GetClassVar" (instance or null, name, index, out value), a
// static method in the internal form: false, the out value untouched, when
// the member (or, without an instance, the context's global) is missing, of
// another kind, or index lies outside it.
void GetClassVar(void** arguments, Variable* result);
// The same with the out argument's declared record given.
bool GetClassVar(ScriptContext& context, Instance* instance, const char* name, int32_t index,
                 void* out, const Variable& outDeclared);

// "QnScript.SetClassVar" (instance or null, name, index, value), internal
// form: writes value into the member (or, without an instance, the global)
// of that name; false, writing nothing, when it is missing, of another kind,
// a string array, or index (times the value's element count for array
// values) lies outside it.
void SetClassVar(void** arguments, Variable* result);
// The same with the value's declared record given.
bool SetClassVar(ScriptContext& context, Instance* instance, const char* name, int32_t index,
                 const void* value, const Variable& valueDeclared);

// "QnScript.SetVar" (out variable, text), internal form: the text parsed
// into the variable by its declared type.
void SetVar(void** arguments, Variable* result);
bool SetVar(ScriptContext& context, void* variable, const Variable& declared, const char* text);
// The longest text SetVar takes: what fits between two quotes and the
// terminating zero in 65,536 bytes.
inline constexpr size_t kSetVarLongestText = 65533;

// "QnScript.Watch" (variable, flags), internal form: the variable joins
// the context's watch list once.
void Watch(void** arguments, Variable* result);

// "Math.SmoothCD": a critically damped approach of current to target over
// smoothTime, velocity carried between calls, the change per step limited
// by maxSpeed.
float SmoothCD(float current, float target, float* velocity, float smoothTime, float maxSpeed,
               float timeStep);

// "Sort" (fixed-size array, count), internal form: the first count
// elements (at most the array's own) of an int, float or string array
// sorted ascending in place; strings by their ASCII case-folded bytes.
void Sort(void** arguments, Variable* result);
// The same over count elements of the given kind at elements.
void SortElements(void* elements, uint16_t kind, uint32_t count);

// "ThreadFunction": the shared empty text, whatever it is given.
void ThreadFunction(void** arguments, Variable* result);

// The methods of typename and string over types, in the internal form (the
// receiver's value address first): "Spawn" a new instance of the class
// (null for a null or non-class type), "ToString" the type's name, "ToType"
// the type named by the text in the context or its child modules.
void TypenameSpawn(Instance* receiver, void** arguments, Variable* result);
void TypenameToString(Instance* receiver, void** arguments, Variable* result);
void StringToType(Instance* receiver, void** arguments, Variable* result);
// The static "string.ToString" (value, with type, with name): the value as
// the value printer gives it, led by its type name and its name when asked.
void StringToString(void** arguments, Variable* result);
inline constexpr size_t kValueTextLength = 8192;

// "ScriptModule.LoadScript": a module named after path below parent (the
// context when null) with the path compiled into it; null when the path is
// refused or the compile fails. Includes pass the same path rule. The
// reference returned is counted as handed to the script.
ScriptModule* LoadScript(ScriptModule* parent, const char* path);
inline constexpr uint32_t kLoadedModuleTextPool = 262144;

// "ScriptModule.Release": gives back one reference "LoadScript" handed out
// for module, destroying it with the last reference; the count left. Any
// other reference (the context's, a project module's, one an instance or
// thread holds) is not the script's to give: the count is answered and
// nothing changes.
int32_t ReleaseModule(ScriptModule* module);

}  // namespace core_natives
}  // namespace zrn
