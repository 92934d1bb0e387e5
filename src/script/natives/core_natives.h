#pragma once
// The engine-independent natives every script context offers: the "Math"
// class, the clock, fixed-size array utilities, memory validation and thread
// control. The handlers are plain functions so native code can call them too.

#include <cstdint>
#include <ctime>

namespace zrn {

class ScriptContext;
class Instance;
struct Variable;

namespace core_natives {

// Math, over the C library generator rand() so that seeds repeat; each draw
// is a value from 0 to kRandomMax.
inline constexpr int32_t kRandomMax = 32767;
int32_t DrawRandom();
int32_t RandomInt(int32_t min, int32_t max);
float RandomFloat(float min, float max);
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

}  // namespace core_natives
}  // namespace zrn
