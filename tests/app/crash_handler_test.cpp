#include "app/crash_handler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/crash_dump_file.h"
#include "app/crash_report.h"
#include "app/frame_functions.h"
#include "app/freeze_watchdog.h"
#include "app/report_log.h"
#include "app/server_start_up.h"
#include "platform/module_info.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "tests/app/crash_dump_reader.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"

namespace {

// The fatal path tells a Linux admin where the core dump goes, never about a
// missing Windows library.
const std::string kMiniDumpNote =
    "note: Minidump is unavailable on Linux; the system's core dump takes its place when core "
    "files are allowed (ulimit -c unlimited; /proc/sys/kernel/core_pattern says where it "
    "goes).\r\n";

using vorn::test::ReadStackDump;
using vorn::test::StackDump;
using vorn::test::TempDir;

// The application's part of the report, with an addon and a mission.
class FixedCrashInfo : public CrashInfoSource {
 public:
  bool WriteCrashInfo(int descriptor) override {
    static const AddonSource addons[] = {{"core_weapons", "addons/weapons.pbo"}};
    CrashInfoFacts facts;
    facts.graphics = "Null";
    facts.addons = addons;
    facts.addonCount = 1;
    WriteCrashInfoText(descriptor, facts);
    return true;
  }
  void WriteMissionInfo(int descriptor) override {
    WriteMissionInfoText(descriptor, {"mpmissions/test.map/mission.sqm", "", "testworld", ""});
  }
};

// Faults of each kind, each run on a worker thread of ours.
void WriteToAForbiddenPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

// Deeper than any stack; volatile, so the compiler cannot see that.
volatile int gRecursionLimit = 1 << 30;

__attribute__((noinline)) int RecurseForever(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (depth >= gRecursionLimit) return frame[0];
  return RecurseForever(depth + 1) + frame[0];
}

void OverflowTheStack() {
  RecurseForever(0);
}

void DivideByZero() {
  int dividend = 7;
  const int zero = 0;
  // Divided by hand: the compiler's own division would be checked first.
  asm volatile("cltd; idivl %1" : "+a"(dividend) : "c"(zero) : "edx");
}

void RunAnIllegalInstruction() {
  asm volatile("ud2");
}

void Abort() {
  std::abort();
}

void ReadBeyondAMappedFile() {
  char path[] = "/tmp/vorn-crash-bus-XXXXXX";
  const int descriptor = mkstemp(path);
  unlink(path);
  // The file is empty, so its first mapped page has nothing behind it.
  auto* bytes =
      static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, descriptor, 0));
  (void)bytes[0];
}

class CrashHandlerDeathTest : public ::testing::Test {
 protected:
  // The thread sanitizer takes the fault signals for its own reports, so the
  // handler under test never sees them there; the other builds cover it.
  void SetUp() override {
    if (vorn::test::kThreadSanitizer)
      GTEST_SKIP() << "fault signals belong to the thread sanitizer";
  }
  // Runs in the child: a handler over a report file in the test folder.
  void InstallHandler(CrashHandler& handler) {
    // The child ends by its signal; a core file of it would only fill the disk.
    const struct rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
    report_.SetPath(reportPath_);
    handler.SetCrashInfoSource(&info_);
    handler.SetStackBaseMarker(stackBase_);
    handler.Install();
  }
  static void OnWorker(void (*fault)()) {
    platform::Thread worker("Crashing worker", fault);
    worker.Join();
  }
  void CrashOnWorker(void (*fault)()) {
    CrashHandler handler(report_, nullptr, false);
    InstallHandler(handler);
    OnWorker(fault);
    std::_Exit(3);
  }

  std::string Report() const { return TempDir::Read(reportPath_); }
  std::vector<std::filesystem::path> Dumps() const {
    std::vector<std::filesystem::path> dumps;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
      if (entry.path().extension() == ".kvdmp") dumps.push_back(entry.path());
    }
    return dumps;
  }
  StackDump OnlyDump() const {
    const std::vector<std::filesystem::path> dumps = Dumps();
    EXPECT_EQ(dumps.size(), 1u);
    if (dumps.empty()) return {};
    const std::optional<StackDump> dump = ReadStackDump(TempDir::Read(dumps.front()));
    EXPECT_TRUE(dump) << dumps.front();
    return dump.value_or(StackDump{});
  }

  TempDir dir_;
  const std::string reportPath_ = dir_.File("vorn_server.RPT").string();
  ReportFile report_;
  FixedCrashInfo info_;
  const int stackBaseMarker_ = 0;
  const void* stackBase_ = &stackBaseMarker_;
};

// Where in the text each piece is found, failing when one is missing or out
// of order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& piece : pieces) {
    const size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing after " << at << ": " << piece << "\n" << text;
    at = found + piece.size();
  }
}

std::string Hex8(uint64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(value));
  return text;
}

std::string CodeBytes(const unsigned char* bytes) {
  std::string text;
  char one[4];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(one, sizeof one, " %02X", bytes[i]);
    text += one;
  }
  return text;
}

TEST_F(CrashHandlerDeathTest, AFaultOnAWorkerWritesTheWholeReportAndADump) {
  EXPECT_EXIT(CrashOnWorker(&WriteToAForbiddenPage), ::testing::KilledBySignal(SIGSEGV),
              "Exception code: C0000005 ACCESS_VIOLATION at [0-9A-F]{8}");
  const std::string report = Report();
  const StackDump dump = OnlyDump();

  // The dump holds the faulting thread's registers; the report names the
  // same instruction, which lies in this program (the child was forked from
  // this process, so its code sits at the same addresses).
  const uint64_t rip = dump.ContextField64(0xF8);
  platform::ModuleTable modules;
  modules.Capture();
  const platform::ModuleLocation location = modules.Locate(rip);
  char place[32];
  std::snprintf(place, sizeof place, "%02X:%08X", location.segment,
                static_cast<uint32_t>(location.offset));
  const auto* code = reinterpret_cast<const unsigned char*>(rip);
  ExpectInOrder(
      report,
      {"=======================================================\r\n"
       "-------------------------------------------------------\r\n"
       "Time: ",
       "\r\nException code: C0000005 ACCESS_VIOLATION at " + Hex8(rip) + "\r\n",
       "Allocator: Windows\r\ngraphics:  Null\r\nresolution:  0x0x0\r\nAddons:\r\n"
       "  core_weapons in addons/weapons.pbo\r\nDistribution: 0\r\n",
       "Version 0.62.142963\r\n",
       "Fault address:  " + Hex8(rip) + " " + place + " " + platform::ExecutablePath() + "\r\n",
       "file:     mpmissions/test.map/mission.sqm\r\nworld:    testworld\r\n",
       "Prev. code bytes:" + CodeBytes(code - 16) + "\r\n",
       "Fault code bytes:" + CodeBytes(code) + "\r\n",
       "=======================================================\r\n", kMiniDumpNote});
  EXPECT_GE(location.segment, 1u);
  const size_t time = report.find("\r\nTime: ");
  ASSERT_NE(time, std::string::npos);
  const std::string clock = report.substr(time + 8, 10);
  EXPECT_TRUE(clock[2] == ':' && clock[5] == ':' && clock.substr(8) == "\r\n") << clock;

  EXPECT_EQ(dump.magic, std::string("STK7", 5));
  EXPECT_EQ(dump.formatValue, 103u);
  EXPECT_EQ(dump.version, 62u);
  EXPECT_EQ(dump.build, 142963u);
  EXPECT_EQ(dump.contextSize, 1232u);
  const std::string executable = platform::ExecutablePath();
  EXPECT_EQ(dump.executableName, executable.substr(executable.rfind('/') + 1));
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(dump.computerName, host);
  EXPECT_EQ(dump.executableSize, std::filesystem::file_size(executable));
  EXPECT_EQ(dump.blockTag, "DS");
  EXPECT_EQ(dump.codeStart, modules.ExecutableCode().start);
  EXPECT_EQ(dump.codeLength, modules.ExecutableCode().length);
  ASSERT_FALSE(dump.pageChecksums.empty());
  EXPECT_EQ(dump.pageChecksums.front(),
            PageChecksum(reinterpret_cast<const void*>(dump.codeStart), 4096));
  EXPECT_EQ(modules.Locate(dump.referenceAddress).path, executable);
  EXPECT_EQ(dump.stackBase, reinterpret_cast<uint64_t>(stackBase_));

  // Both files hold memory and player details: the owner alone may read them.
  for (const std::filesystem::path& file : {std::filesystem::path(reportPath_), Dumps().front()}) {
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
  }
}

struct FaultCase {
  const char* name;
  void (*fault)();
  int signal;
  const char* exceptionLine;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class FaultKindsDeathTest : public CrashHandlerDeathTest,
                            public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultKindsDeathTest, EachSignalIsReportedUnderItsExceptionCodeAndEndsTheProcessByIt) {
  const FaultCase& c = GetParam();
  EXPECT_EXIT(CrashOnWorker(c.fault), ::testing::KilledBySignal(c.signal), c.exceptionLine);
  EXPECT_NE(Report().find("Fault address:  "), std::string::npos);
  EXPECT_EQ(Dumps().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, FaultKindsDeathTest,
    ::testing::Values(FaultCase{"StackOverflow", &OverflowTheStack, SIGSEGV,
                                "Exception code: C00000FD STACK_OVERFLOW at "},
                      FaultCase{"IntegerDivision", &DivideByZero, SIGFPE,
                                "Exception code: C0000094 INT_DIVIDE_BY_ZERO at "},
                      FaultCase{"IllegalInstruction", &RunAnIllegalInstruction, SIGILL,
                                "Exception code: C000001D ILLEGAL_INSTRUCTION at "},
                      FaultCase{"BeyondAMappedFile", &ReadBeyondAMappedFile, SIGBUS,
                                "Exception code: C0000006 IN_PAGE_ERROR at "},
                      FaultCase{"Abort", &Abort, SIGABRT, "Exception code: 40000015 Aborted at "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrashHandlerDeathTest, AFaultAfterTheFirstReportGoesStraightToTheSystem) {
  auto reportThenFault = [this] {
    CrashHandler handler(report_, nullptr, false);
    InstallHandler(handler);
    handler.ReportCurrentThread("ErrorMessage");
    if (handler.Armed()) std::_Exit(4);
    OnWorker(&WriteToAForbiddenPage);
    std::_Exit(3);
  };
  EXPECT_EXIT(reportThenFault(), ::testing::KilledBySignal(SIGSEGV), "");
  const std::string report = Report();
  EXPECT_NE(report.find("===ErrorMessage====>>>>>>BEG\r\n===ErrorMessage====>>>>>>END\r\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("Exception code"), std::string::npos) << report;
  EXPECT_EQ(Dumps().size(), 1u);
}

TEST_F(CrashHandlerDeathTest, GenerateShadersModeEndsWithCodeOneRightAfterTheReport) {
  auto crash = [this] {
    CrashHandler handler(report_, nullptr, false);
    handler.SetTerminateAfterReport();
    InstallHandler(handler);
    OnWorker(&WriteToAForbiddenPage);
    std::_Exit(3);
  };
  EXPECT_EXIT(crash(), ::testing::ExitedWithCode(1), "ACCESS_VIOLATION");
  EXPECT_NE(Report().find("note: Minidump is unavailable on Linux; the system's core dump"),
            std::string::npos);
}

TEST_F(CrashHandlerDeathTest, AFatalErrorWritesTheContextReportOfItsThreadAndExitsWithOne) {
  const auto frame = reinterpret_cast<uint64_t>(__builtin_frame_address(0));
  auto fatal = [this] {
    // The program's own wiring: its report file, frame functions and handler.
    TheReportFile().SetPath(reportPath_);
    InstallServerFrameFunctions().SuppressMessageBoxes(true);
    InstallServerCrashHandler(stackBase_);
    ErrorMessageF("Bank %s is damaged", "world.pbo");
  };
  EXPECT_EXIT(fatal(), ::testing::ExitedWithCode(1), "");
  ExpectInOrder(Report(), {kMiniDumpNote,
                           "===ErrorMessage====>>>>>>BEG\r\n===ErrorMessage====>>>>>>END\r\n"
                           "ErrorMessage: Bank world.pbo is damaged\r\n"});
  // The registers are those of the thread that raised the error, this one.
  const uint64_t stackPointer = OnlyDump().ContextField64(0x98);
  EXPECT_LT(stackPointer, frame);
  EXPECT_GT(stackPointer, frame - 1024 * 1024);
}

// Lines gathered for the end of the loop pass are in the report ahead of
// the crash that cut the pass short.
TEST_F(CrashHandlerDeathTest, LinesGatheredBeforeAFaultPrecedeItsReport) {
  auto crash = [this] {
    CrashHandler handler(report_, nullptr, false);
    InstallHandler(handler);
    report_.GatherLinesBetweenPasses(true);
    report_.WriteReportLine("gathered before the fault");
    OnWorker(&WriteToAForbiddenPage);
    std::_Exit(3);
  };
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "ACCESS_VIOLATION");
  ExpectInOrder(Report(), {"gathered before the fault\r\n", "Exception code: C0000005"});
}

TEST_F(CrashHandlerDeathTest, LinesGatheredBeforeAFatalErrorPrecedeItsContextReport) {
  auto fatal = [this] {
    TheReportFile().SetPath(reportPath_);
    InstallServerFrameFunctions().SuppressMessageBoxes(true);
    InstallServerCrashHandler(stackBase_);
    TheReportFile().GatherLinesBetweenPasses(true);
    TheReportFile().WriteReportLine("gathered before the error");
    ErrorMessageF("Bank %s is damaged", "world.pbo");
  };
  EXPECT_EXIT(fatal(), ::testing::ExitedWithCode(1), "");
  ExpectInOrder(Report(), {"gathered before the error\r\n", kMiniDumpNote,
                           "ErrorMessage: Bank world.pbo is damaged\r\n"});
  EXPECT_EQ(Report().find("gathered before the error", Report().find(kMiniDumpNote)),
            std::string::npos);
}

TEST_F(CrashHandlerDeathTest, AFrozenMainThreadIsReportedWithItsOwnContext) {
  const auto frame = reinterpret_cast<uint64_t>(__builtin_frame_address(0));
  auto freeze = [this] {
    ReportFile& report = report_;
    ZklFrameFunctions functions(report);
    InstallFrameFunctions(&functions);
    CrashHandler handler(report_, nullptr, false);
    InstallHandler(handler);
    // Asked of the kernel: this child was forked, and ids cached per thread
    // are the parent's.
    const auto mainThread = static_cast<platform::ThreadId>(syscall(SYS_gettid));
    // The watchdog as "-freezecheck" makes it, with short times.
    const FreezeCheckTimings fast{/*minimumFreezeMs=*/50, /*passLimitMs=*/20, /*waitSliceMs=*/10};
    FreezeCheck watchdog(FreezeCheckSettings{false, true, true}, fast, [&] {
      if (!handler.ReportFrozenThread(mainThread, 5000)) std::_Exit(4);
      std::abort();
    });
    watchdog.SetTimeout(10);
    for (;;) platform::SleepMs(1000);
  };
  EXPECT_EXIT(freeze(), ::testing::KilledBySignal(SIGABRT), "");
  ExpectInOrder(Report(), {"Frozen (force crash) ",
                           "note: Minidump is unavailable on Linux; the system's core dump",
                           "===FROZEN====>>>>>>BEG\r\n===FROZEN====>>>>>>END\r\n"});
  // The abort after the report finds the handler spent.
  EXPECT_EQ(Report().find("Exception code"), std::string::npos);
  const uint64_t stackPointer = OnlyDump().ContextField64(0x98);
  EXPECT_LT(stackPointer, frame);
  EXPECT_GT(stackPointer, frame - 1024 * 1024);
}

}  // namespace
