// A client reads the server's two clocks out of ServerTime and shows their
// date: arbitrary bytes into the wire record, then the calendar, the text
// and a frame's advance of what was read.

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "core/value_pack.h"
#include "fuzz/support/fuzz_entry.h"
#include "world/clock.h"

namespace clock_stream_fuzz {

namespace {

void Show(const Clock& clock) {
  std::tm tm{};
  clock.GetTm(tm);
  char text[64];
  FormatClockTime("%a %d %b %y %H:%M:%S %", text, tm);
  clock.FormatTime("%H%M%S%d%y%q", text);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(clock_stream_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  ValuePackReader reader(data, size);
  Clock clocks[2];
  for (Clock& clock : clocks) {
    clock.ReadFromStream(reader);
    Show(clock);
    (void)clock.AdvanceTime(0.05f * kClockOneSecond);
    Show(clock);
  }
  return 0;
}

}  // namespace clock_stream_fuzz
