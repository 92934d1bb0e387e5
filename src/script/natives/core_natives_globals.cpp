#include <atomic>
#include <cstring>
#include <ctime>

#include "core/memory/global_allocator.h"
#include "src/script/natives/core_natives.h"
#include "src/script/vm/script_context.h"

namespace zrn::core_natives {
namespace {

std::time_t SystemTime() {
  return std::time(nullptr);
}

std::atomic<TimeSource> gTimeSource{&SystemTime};

std::tm BrokenDown(bool utc) {
  const std::time_t now = gTimeSource.load()();
  std::tm parts{};
  if (utc) {
    gmtime_r(&now, &parts);
  } else {
    localtime_r(&now, &parts);
  }
  return parts;
}

}  // namespace

void SetTimeSource(TimeSource source) {
  gTimeSource = source != nullptr ? source : &SystemTime;
}

void GetHourMinuteSecond(int32_t* hour, int32_t* minute, int32_t* second, bool utc) {
  const std::tm parts = BrokenDown(utc);
  if (hour != nullptr) *hour = parts.tm_hour;
  if (minute != nullptr) *minute = parts.tm_min;
  if (second != nullptr) *second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
}

void GetYearMonthDay(int32_t* year, int32_t* month, int32_t* day, bool utc) {
  const std::tm parts = BrokenDown(utc);
  if (year != nullptr) *year = parts.tm_year + 1900;
  if (month != nullptr) *month = parts.tm_mon + 1;
  if (day != nullptr) *day = parts.tm_mday;
}

void ReverseUnits(uint32_t* units, uint32_t count) {
  for (uint32_t i = 0; i < count / 2; ++i) {
    const uint32_t swapped = units[i];
    units[i] = units[count - 1 - i];
    units[count - 1 - i] = swapped;
  }
}

void CopyUnits(uint32_t* destination, uint32_t destinationCount, const uint32_t* source,
               uint32_t sourceCount) {
  const uint32_t count = destinationCount < sourceCount ? destinationCount : sourceCount;
  for (uint32_t i = 0; i < count; ++i) destination[i] = source[i];
}

void Idle() {
  if (ScriptContext* context = ScriptContext::Current()) context->ProcessThreads(0.0f, nullptr);
}

void KillThread(void** arguments, Variable* result) {
  void* instance = nullptr;
  if (arguments != nullptr && arguments[0] != nullptr) {
    std::memcpy(&instance, arguments[0], sizeof instance);
  }
  if (instance == nullptr) {
    if (ScriptContext* context = ScriptContext::Current()) {
      context->VMError("NULL pointer to instance");
    }
  }
  if (result != nullptr) result->value.i = 0;
}

void MemoryValidation(int32_t on) {
  SetHeapValidation(on != 0);
}

}  // namespace zrn::core_natives
