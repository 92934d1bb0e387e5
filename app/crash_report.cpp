#include "app/crash_report.h"

#include <csignal>
#include <cstring>

#include "platform/signal_safe_files.h"

namespace {

struct NamedCode {
  uint32_t code;
  const char* name;
};

constexpr NamedCode kExceptionNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

// How close below or above the stack pointer a fault counts as running off
// the end of the stack.
constexpr uint64_t kStackOverflowReach = 64 * 1024;

bool NearStackPointer(const SignalFault& fault) {
  const uint64_t distance = fault.faultAddress > fault.stackPointer
                                ? fault.faultAddress - fault.stackPointer
                                : fault.stackPointer - fault.faultAddress;
  return fault.stackPointer != 0 && distance < kStackOverflowReach;
}

uint32_t FloatingPointCode(int code) {
  switch (code) {
    case FPE_INTDIV:
      return exception_code::kIntegerDivideByZero;
    case FPE_INTOVF:
      return exception_code::kIntegerOverflow;
    case FPE_FLTDIV:
      return exception_code::kFloatDivideByZero;
    case FPE_FLTOVF:
      return exception_code::kFloatOverflow;
    case FPE_FLTUND:
      return exception_code::kFloatUnderflow;
    case FPE_FLTRES:
      return exception_code::kFloatInexactResult;
    case FPE_FLTINV:
      return exception_code::kFloatInvalidOperation;
    case FPE_FLTSUB:
      return exception_code::kArrayBoundsExceeded;
    // Sent by another process: on this machine nearly always a division.
    default:
      return exception_code::kIntegerDivideByZero;
  }
}

}  // namespace

const char* ExceptionName(uint32_t code, const char* unknownName) {
  for (const NamedCode& named : kExceptionNames) {
    if (named.code == code) return named.name;
  }
  return unknownName;
}

uint32_t ExceptionCodeForSignal(const SignalFault& fault) {
  switch (fault.signal) {
    case SIGSEGV:
      return NearStackPointer(fault) ? exception_code::kStackOverflow
                                     : exception_code::kAccessViolation;
    case SIGBUS:
      return fault.code == BUS_ADRALN ? exception_code::kDatatypeMisalignment
                                      : exception_code::kInPageError;
    case SIGILL:
      return fault.code == ILL_PRVOPC || fault.code == ILL_PRVREG
                 ? exception_code::kPrivilegedInstruction
                 : exception_code::kIllegalInstruction;
    case SIGFPE:
      return FloatingPointCode(fault.code);
    default:
      return exception_code::kFatalApplicationExit;
  }
}

void CrashReportSink::Write(const platform::SignalSafeText& text) const {
  text.WriteTo(report_);
}

void CrashReportSink::Print(const platform::SignalSafeText& text) const {
  text.WriteTo(report_);
  if (debug_ < 0) return;
  size_t end = text.Size();
  while (end > 0 && (text.Data()[end - 1] == '\r' || text.Data()[end - 1] == '\n')) --end;
  platform::WriteAllToDescriptor(debug_, text.Data(), end);
  if (end != text.Size()) platform::WriteAllToDescriptor(debug_, "\n", 1);
}

void CrashReportSink::Flush() const {
  platform::FlushSignalSafe(report_);
}

void WriteCrashInfoText(int descriptor, const CrashInfoFacts& facts) {
  platform::SignalSafeText text;
  text.Append("Allocator: ").AppendText(facts.allocator).Append("\r\n");
  text.Append("graphics:  ").AppendText(facts.graphics).Append("\r\n");
  text.Append("resolution:  ").Decimal(facts.width).Append('x').Decimal(facts.height);
  text.Append('x').Decimal(facts.bitsPerPixel).Append("\r\n");
  text.Append("Addons:\r\n");
  text.WriteTo(descriptor);

  // Items are wrapped so that a line holds less than 81 characters of them,
  // not counting the separators.
  constexpr size_t kLineLimit = 81;
  size_t lineLength = 0;
  for (size_t i = 0; i < facts.addonCount; ++i) {
    const AddonSource& addon = facts.addons[i];
    text.Clear();
    text.AppendText(addon.name).Append(" in ").AppendText(addon.path);
    const size_t itemLength = text.Size();
    platform::SignalSafeText line;
    if (lineLength == 0) {
      line.Append("  ");
    } else if (lineLength + itemLength < kLineLimit) {
      line.Append(", ");
    } else {
      line.Append("\r\n  ");
      lineLength = 0;
    }
    line.Append(text.View());
    line.WriteTo(descriptor);
    lineLength += itemLength;
  }
  text.Clear();
  if (lineLength > 0) text.Append("\r\n");
  if (facts.mods != nullptr && facts.mods[0] != '\0') {
    text.Append("Mods: ").AppendText(facts.mods).Append("\r\n");
  }
  text.Append("Distribution: ").Decimal(facts.distribution).Append("\r\n");
  text.WriteTo(descriptor);
}

void WriteMissionInfoText(int descriptor, const MissionInfoFacts& facts) {
  platform::SignalSafeText text;
  text.Append("file:     ").AppendText(facts.file);
  if (facts.headerFile != nullptr && facts.headerFile[0] != '\0' && facts.file != nullptr &&
      std::strcmp(facts.headerFile, facts.file) != 0) {
    text.Append(" (").AppendText(facts.headerFile).Append(')');
  }
  text.Append("\r\n");
  text.Append("world:    ").AppendText(facts.world).Append("\r\n");
  if (facts.mission != nullptr && facts.mission[0] != '\0') {
    text.Append("mission:  ").AppendText(facts.mission).Append("\r\n");
  }
  text.WriteTo(descriptor);
}
