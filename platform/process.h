#pragma once
// Facts about the running process: its command line, its executable and
// whether a debugger (a tracer) is attached.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The process arguments, program name first, read from /proc/self/cmdline so
// that they are available before main runs.
std::vector<std::string> CommandLineArguments();
// The arguments joined into one Windows-style command line: arguments with
// spaces or tabs (or empty ones) are quoted.
std::string CommandLine();
// The same joining of the given arguments.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// The absolute path of the executable, empty when it cannot be read.
std::string ExecutablePath();
// The folder of the executable without a trailing separator.
std::string ExecutableFolder();
// The id of this process.
uint32_t ProcessId();
// The machine's host name; empty when it cannot be read.
std::string HostName();
// True while a tracer is attached to the process.
bool IsDebuggerAttached();
// Stops in an attached debugger; nothing happens without one.
void BreakIntoDebugger();
// The kernel's name, release and machine ("Linux 6.1.0-18-amd64 x86_64");
// empty when it cannot be read.
std::string OsVersionText();

}  // namespace platform
