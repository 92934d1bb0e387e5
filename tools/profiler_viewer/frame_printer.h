#pragma once
// Prints decoded profiler messages as indented text.

#include <ostream>

#include "tools/profiler_viewer/stream_decoder.h"

namespace profiler_viewer {

// Times are shown in microseconds when the counter frequency is known.
void PrintMessage(std::ostream& out, const Message& message, uint64_t frequency);

}  // namespace profiler_viewer
