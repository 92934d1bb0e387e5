#pragma once
// The engine-independent natives every script context offers: the "Math"
// class, the clock, fixed-size array utilities, memory validation, thread
// control, reflective reads of variables and module loading. The handlers
// are plain functions so native code and tests can call them too;
// ScriptContext::RegisterCoreNatives binds them.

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

// "ScriptModule.LoadScript": a module named after path below parent (the
// context when null) with the path compiled into it; null when the path is
// refused or the compile fails. Includes pass the same path rule.
ScriptModule* LoadScript(ScriptModule* parent, const char* path);
inline constexpr uint32_t kLoadedModuleTextPool = 262144;

}  // namespace core_natives
}  // namespace zrn
