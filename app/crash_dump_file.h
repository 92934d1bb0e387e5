#pragma once
// The stack dump file (".kvdmp") written next to the report file after a
// crash, fatal error or freeze: its name, its binary layout and the limit
// on how many dumps of a kind are kept. Everything here is safe inside a
// signal handler.

#include <cstddef>
#include <cstdint>

#include "platform/signal_safe_text.h"
#include "platform/signal_safe_time.h"

namespace platform {
struct RegisterContextRecord;
}
class CrashReportSink;

inline constexpr const char* kStackDumpExtension = ".kvdmp";
inline constexpr const char* kMiniDumpExtension = ".mdmp";
// Dumps of one kind that remain, counting the one about to be written.
inline constexpr size_t kKeptDumps = 10;

// The report path with its extension replaced by "_" and the date and time
// ("2024-3-05_07-08-09") and the dump's extension.
void BuildDumpName(const char* reportPath, const platform::CivilTime& time, const char* extension,
                   platform::SignalSafeText& name);

// Orders names the way the dumps are aged: byte by byte with A to Z folded
// to lower case.
int CompareNamesNoCase(const char* a, const char* b);

// Deletes the oldest (by name) files next to the report that are named like
// its dumps of this kind, so that with the one about to be written at most
// kKeptDumps remain. Each deletion is reported to the sink.
void DeleteOldDumps(const char* reportPath, const char* extension, const CrashReportSink& sink);

// The checksum of one page of code in the stack dump: the program's 32-bit
// CRC (polynomial 0x04C11DB7, each byte shifted in at the low end).
uint32_t PageChecksum(const void* data, size_t size);

struct StackDumpFacts {
  int32_t versionNumber = 0;
  int32_t buildNumber = 0;
  // The executable's file name without its folder.
  const char* executableName = "";
  const char* computerName = "";
  // 0 when unknown.
  uint32_t executableSize = 0;
  // The program's code as mapped; whole pages of it are checksummed.
  uint64_t codeStart = 0;
  uint32_t codeLength = 0;
  // The run-time address of one fixed function of the program.
  uint64_t referenceAddress = 0;
  // The marker the entry point leaves on the main thread's stack.
  uint64_t stackBase = 0;
};

// Writes the whole dump; false when a write failed.
bool WriteStackDumpFile(int descriptor, const StackDumpFacts& facts,
                        const platform::RegisterContextRecord& context);
