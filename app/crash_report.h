#pragma once
// The pieces of a crash report that do not depend on the handler's state:
// exception codes and names, the signal-to-code mapping, and the crash and
// mission information texts. Everything here is safe inside a signal
// handler: nothing allocates or locks.

#include <cstddef>
#include <cstdint>

#include "platform/signal_safe_text.h"

// Exception codes the report names.
namespace exception_code {
inline constexpr uint32_t kDatatypeMisalignment = 0x80000002;
inline constexpr uint32_t kAccessViolation = 0xC0000005;
inline constexpr uint32_t kInPageError = 0xC0000006;
inline constexpr uint32_t kIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t kFloatDivideByZero = 0xC000008E;
inline constexpr uint32_t kFloatInexactResult = 0xC000008F;
inline constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
inline constexpr uint32_t kFloatOverflow = 0xC0000091;
inline constexpr uint32_t kFloatUnderflow = 0xC0000093;
inline constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
inline constexpr uint32_t kIntegerOverflow = 0xC0000095;
inline constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
inline constexpr uint32_t kStackOverflow = 0xC00000FD;
// An abort: the code a fatal application exit carries.
inline constexpr uint32_t kFatalApplicationExit = 0x40000015;
}  // namespace exception_code

// The name of a known exception code, or `unknownName` for any other.
const char* ExceptionName(uint32_t code, const char* unknownName);

// What the kernel told about a fatal signal.
struct SignalFault {
  int signal = 0;
  // si_code of the signal information.
  int code = 0;
  uint64_t faultAddress = 0;
  uint64_t stackPointer = 0;
};

// The exception code that stands for a fatal signal. A segmentation fault
// close to the stack pointer is a stack overflow.
uint32_t ExceptionCodeForSignal(const SignalFault& fault);

// Where the crash handler's lines go: the report file, and for printed lines
// also a second descriptor that stands in for the debugger output (-1 for
// none).
class CrashReportSink {
 public:
  CrashReportSink(int reportDescriptor, int debugDescriptor)
      : report_(reportDescriptor), debug_(debugDescriptor) {}

  int ReportDescriptor() const { return report_; }
  void Write(const platform::SignalSafeText& text) const;
  // Writes the text and copies it to the debug descriptor, where any run of
  // line ends at its end becomes one line feed.
  void Print(const platform::SignalSafeText& text) const;
  void Flush() const;

 private:
  int report_;
  int debug_;
};

// One loaded addon: its name and the file that defined it.
struct AddonSource {
  const char* name;
  const char* path;
};

// What the crash information tells about the running application.
struct CrashInfoFacts {
  // The memory allocator's module, "Windows" for the system's own.
  const char* allocator = "Windows";
  const char* graphics = "";
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  const AddonSource* addons = nullptr;
  size_t addonCount = 0;
  // Left out when empty.
  const char* mods = "";
  int distribution = 0;
};

struct MissionInfoFacts {
  const char* file = "";
  // The file name stored in the mission header; shown when it differs.
  const char* headerFile = "";
  const char* world = "";
  // Left out when empty.
  const char* mission = "";
};

void WriteCrashInfoText(int descriptor, const CrashInfoFacts& facts);
void WriteMissionInfoText(int descriptor, const MissionInfoFacts& facts);

// The application's part of a crash report. Both calls run on the crashing
// thread, inside a signal handler: they may neither allocate nor lock.
class CrashInfoSource {
 public:
  virtual ~CrashInfoSource() = default;
  // False when there is nothing to tell yet; the next report asks again.
  virtual bool WriteCrashInfo(int descriptor) = 0;
  virtual void WriteMissionInfo(int descriptor) = 0;
};
