#pragma once
// Debugger output: text meant for an attached debugger. It goes to a
// replaceable sink, by default standard error.

#include <string_view>

namespace platform {

using DebugOutputSink = void (*)(std::string_view text);

void OutputDebugText(std::string_view text);
// Installs a sink (null restores standard error) and returns the previous one.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

}  // namespace platform
