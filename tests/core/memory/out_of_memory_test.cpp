/*
 * Drives the handling of failed allocations from both ends: through MemAlloc with a test allocator
 * told to fail, and through OutOfMemoryHandler called directly. Small fakes stand in for the
 * flushable objects, the engine log, the resource releaser and the frame functions, and note what
 * reaches them so that a test can compare it afterwards. The flushable list, the log, the releaser
 * and the statistics outlive a single test, so what a test installs or adds is taken back, by a
 * scope's end or by hand. The last test lets the process die in a child and reads the report it
 * left in a file.
 */
#include "core/memory/out_of_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/memory/flushable_object.h"
#include "core/memory/global_allocator.h"
#include "core/memory/mem_table.h"
#include "platform/thread.h"
#include "tests/core/memory/test_allocator_library.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScopedTestTable;
using vorn::test::Slot;
using vorn::test::TestAllocatorLibrary;

// Turns log output on for a scope and puts the earlier setting back at its end, so a test that
// counts report lines does not depend on how the run was started.
class ReportLinesOn {
 public:
  // The initializer reads the old setting before the body changes it; reading it afterwards would
  // save false every time.
  ReportLinesOn() : saved_(LogsSilenced()) { SetLogsSilenced(false); }
  ~ReportLinesOn() { SetLogsSilenced(saved_); }

 private:
  bool saved_;
};

// Counts texts, not matches: a text that holds the fragment twice adds one. Occurrences below
// counts matches within one text.
size_t CountContaining(const std::vector<std::string>& texts, const std::string& fragment) {
  return static_cast<size_t>(std::count_if(
      texts.begin(), texts.end(),
      [&](const std::string& text) { return text.find(fragment) != std::string::npos; }));
}

// Records its flushes, in a log shared with the other flushables of a test.
class RecordingFlushable : public zrn::FlushableObject {
 public:
  // The log is kept by reference, so the vector must be declared before the flushables that write
  // to it.
  RecordingFlushable(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {}
  // The entry is the name followed by the level, so "newer" flushed at level 0 gives "newer0".
  void Flush(int level) override { log_.push_back(name_ + std::to_string(level)); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Each failed try costs one round of report and flushes, and then the allocation is tried again.
// With 3 failures there are three rounds and the fourth try delivers the block. The largest case
// shows that a try still follows the last permitted round.
TEST(OutOfMemory, AllocationSucceedsAfterTheFailingRoundsAndFlushesFrontToBack) {
  const TestAllocatorLibrary& library = TestAllocatorLibrary::Get();
  for (const int failures : {1, 3, MemTableFunctions::kOutOfMemoryRounds}) {
    SCOPED_TRACE(failures);
    ScopedTestTable table(library.Entries());
    RecordingFrameFunctions recorder;
    ReportLinesOn lines;
    std::vector<std::string> flushes;
    RecordingFlushable older("older", flushes);
    RecordingFlushable newer("newer", flushes);
    RegisterFlushableObject(&older);
    RegisterFlushableObject(&newer);

    library.FailNext(failures);
    void* const block = MemAlloc(100);
    ASSERT_NE(block, nullptr);
    const auto reportLines = recorder.Texts(Slot::LstF);
    EXPECT_EQ(CountContaining(reportLines, "Out of memory when requested 100 Type: General"),
              static_cast<size_t>(failures));
    EXPECT_EQ(CountContaining(reportLines, "  Free sysMem"), static_cast<size_t>(failures));
    std::vector<std::string> expected;
    for (int round = 0; round < failures; ++round) {
      // The object registered last is flushed first. The level stays 0 in each round, because it
      // follows the nesting of handler calls and not the number of rounds.
      expected.push_back("newer0");
      expected.push_back("older0");
    }
    EXPECT_EQ(flushes, expected);
    EXPECT_TRUE(recorder.Texts(Slot::ErrorMessage).empty());
    EXPECT_FALSE(table.Table().OutOfMemoryReported());
    MemFree(block);
  }
}

// An allocation that fails on a worker thread is still reported and retried, here twice, but the
// flushables are left alone.
TEST(OutOfMemory, FlushesOnlyOnTheMainThread) {
  const TestAllocatorLibrary& library = TestAllocatorLibrary::Get();
  ScopedTestTable table(library.Entries());
  RecordingFrameFunctions recorder;
  ReportLinesOn lines;
  std::vector<std::string> flushes;
  RecordingFlushable flushable("object", flushes);
  RegisterFlushableObject(&flushable);

  void* block = nullptr;
  library.FailNext(2);
  // Join comes before the checks, so block and the recorded texts are read only after the worker
  // has finished with them.
  platform::Thread("Worker", [&] { block = MemAlloc(64); }).Join();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(CountContaining(recorder.Texts(Slot::LstF), "Out of memory when requested 64"), 2u);
  EXPECT_TRUE(flushes.empty());
  MemFree(block);
}

struct LoggedLine {
  int level;
  uint32_t channel;
  std::string text;
};
// Emptied when a CapturedLog is created, not when it ends. A test that wants to look at one
// handler call alone clears it in between.
std::vector<LoggedLine> gLogged;

// Stands in for the engine log during a scope and then reinstalls the one it replaced. The lines
// go to the global gLogged, so two of these at once would share it.
class CapturedLog : public OutOfMemoryLog {
 public:
  CapturedLog() : previous_(InstallOutOfMemoryLog(this)) { gLogged.clear(); }
  ~CapturedLog() override { InstallOutOfMemoryLog(previous_); }
  void Write(int level, uint32_t channel, const char* text) override {
    gLogged.push_back({level, channel, text});
  }

 private:
  OutOfMemoryLog* const previous_;
};

TEST(OutOfMemory, HandlerWritesItsReportToTheEngineLog) {
  CapturedLog log;
  // The statistic counts bytes and the report prints Kbytes, so 3 * 1024 shows up as 3. The same
  // amount is subtracted after the call because the counter is shared by the whole process.
  AddMemoryStatistic(MemoryStatistic::Objects, 3 * 1024);
  EXPECT_TRUE(
      OutOfMemoryHandler("mission.cpp", 12, kOutOfMemoryGeneral | kOutOfMemoryPhysical, 4096));
  AddMemoryStatistic(MemoryStatistic::Objects, -3 * 1024);

  // One header, one free-memory line and twelve statistics, at indexes 2 to 13. The Video call
  // further down has no free-memory line and so gives 13.
  ASSERT_EQ(gLogged.size(), 14u);
  for (const LoggedLine& line : gLogged) {
    EXPECT_EQ(line.level, 1);
    EXPECT_EQ(line.channel, 0x10000u);
  }
  EXPECT_EQ(gLogged[0].text,
            "mission.cpp(12) Out of memory when requested 4096 Type: General  Physical\n");
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The figure after it depends on the machine and is not compared.
  EXPECT_EQ(gLogged[1].text.rfind("  Free sysMem    ", 0), 0u);
  EXPECT_EQ(gLogged[2].text, "  Animations            0 Kbytes\n");
  EXPECT_EQ(gLogged[8].text, "  ObjectVertices        0 Kbytes\n");
  EXPECT_EQ(gLogged[13].text, "  Objects               3 Kbytes\n");

  // Without the General kind there is no free-memory line.
  gLogged.clear();
  EXPECT_TRUE(OutOfMemoryHandler("render.cpp", 7, kOutOfMemoryVideo, 10));
  ASSERT_EQ(gLogged.size(), 13u);
  EXPECT_EQ(gLogged[0].text, "render.cpp(7) Out of memory when requested 10 Type:  Video \n");
}

// Calls the handler again from its own flush, as a flush that runs out of
// memory itself would.
class NestingFlushable : public zrn::FlushableObject {
 public:
  // The level is stored before the nested call and the result after it returns. Levels therefore
  // run from the outermost call inwards, while results begin with the innermost.
  void Flush(int level) override {
    levels.push_back(level);
    results.push_back(OutOfMemoryHandler("nested.cpp", 1, kOutOfMemoryGeneral, 1));
  }
  std::vector<int> levels;
  std::vector<bool> results;
};

TEST(OutOfMemory, GivesUpWithoutLoggingWhenNestedAHundredDeep) {
  CapturedLog log;
  NestingFlushable flushable;
  RegisterFlushableObject(&flushable);
  EXPECT_TRUE(OutOfMemoryHandler("outer.cpp", 1, kOutOfMemoryGeneral, 1));
  // Taken off the list at once, since a handler call in a later step would otherwise start the
  // whole recursion again.
  UnregisterFlushableObject(&flushable);

  // Calls 1 to 99 log and flush; the hundredth returns false at once.
  ASSERT_EQ(flushable.levels.size(), 99u);
  for (int level = 0; level < 99; ++level)
    EXPECT_EQ(flushable.levels[static_cast<size_t>(level)], level);
  // The first result stored is that of the hundredth call, the one refused; the other 98 come from
  // calls that ran to their end.
  EXPECT_FALSE(flushable.results.front());
  EXPECT_TRUE(std::all_of(flushable.results.begin() + 1, flushable.results.end(),
                          [](bool r) { return r; }));
  const auto headers = std::count_if(gLogged.begin(), gLogged.end(), [](const LoggedLine& line) {
    return line.text.find("Out of memory when requested") != std::string::npos;
  });
  EXPECT_EQ(headers, 99);
}

// Claims to have freed whatever the test sets in unreferenced, and notes each request for a given
// amount, which it claims to meet in full.
class RecordingReleaser : public ResourceReleaser {
 public:
  bool Exists() const override { return true; }
  uint64_t ReleaseUnreferenced() override { return unreferenced; }
  uint64_t ReleaseForAmount(uint64_t bytes) override {
    amountsAsked.push_back(bytes);
    return bytes;
  }
  uint64_t unreferenced = 0;
  std::vector<uint64_t> amountsAsked;
};

// Releasing unreferenced resources comes first, and the second request follows only if that freed
// less than was needed. Exactly 4096 is enough; after 100 the releaser is asked for the full 4096,
// not for the 3996 still lacking.
TEST(OutOfMemory, AsksTheResourceManagerForTheRestOfTheRequest) {
  CapturedLog log;
  RecordingReleaser releaser;
  ResourceReleaser* const previous = InstallResourceReleaser(&releaser);
  struct Case {
    uint64_t unreferenced;
    bool asksForAmount;
  };
  for (const Case& test : {Case{5000, false}, Case{4096, false}, Case{100, true}, Case{0, true}}) {
    SCOPED_TRACE(test.unreferenced);
    releaser.unreferenced = test.unreferenced;
    releaser.amountsAsked.clear();
    EXPECT_TRUE(OutOfMemoryHandler("resources.cpp", 3, kOutOfMemoryGeneral, 4096));
    EXPECT_EQ(releaser.amountsAsked,
              test.asksForAmount ? std::vector<uint64_t>{4096} : std::vector<uint64_t>{});
  }
  InstallResourceReleaser(previous);
}

TEST(OutOfMemory, FreeMemoryEstimateUsesSixtyFourBitSums) {
  constexpr uint64_t MB = 1024 * 1024;
  struct Case {
    uint64_t used;
    uint64_t available;
    uint64_t estimate;
  };
  // The estimate is 1,280 MB minus the use, held between 0 and 512 MB, and limited by physical
  // memory less 64 MB. At 767 MB of use the difference is 513 and the cap still applies; at 1000
  // it is 280. The low 32 bits of 5ull << 32 are all zero, so a 32-bit sum would take it for no
  // use at all.
  const Case cases[] = {
      {0, 8192 * MB, 512 * MB},          // small use: 512 MB allowance
      {767 * MB, 8192 * MB, 512 * MB},   //
      {1000 * MB, 8192 * MB, 280 * MB},  // 1,280 MB minus the use
      {1280 * MB, 8192 * MB, 0},         //
      {1300 * MB, 8192 * MB, 0},         // above 1,280 MB: nothing
      {5ull << 32, 8192 * MB, 0},        // would wrap into a small sum in 32 bits
      {0, 100 * MB, 36 * MB},            // physical memory minus 64 MB
      {0, 10 * MB, 0},                   // clamped at 0
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.used << " " << test.available);
    EXPECT_EQ(EstimateFreeSystemMemory(test.used, test.available), test.estimate);
  }
}

TEST(FlushableObjects, UnlinkFromAnyPlaceAndLeaveTheListWhenDestroyed) {
  std::vector<std::string> flushes;
  RecordingFlushable first("a", flushes);
  RecordingFlushable second("b", flushes);
  {
    // Lives in an inner scope and is never unregistered by hand: its destructor has to unlink it,
    // or the flush after the scope would reach a dead object.
    RecordingFlushable third("c", flushes);
    RegisterFlushableObject(&first);
    RegisterFlushableObject(&second);
    RegisterFlushableObject(&second);  // once only
    RegisterFlushableObject(&third);
    FlushFlushableObjects(2);
    EXPECT_EQ(flushes, (std::vector<std::string>{"c2", "b2", "a2"}));
  }
  flushes.clear();
  UnregisterFlushableObject(&first);
  // Unregistering an object that is no longer listed must change nothing; the flush that follows
  // still finds second.
  UnregisterFlushableObject(&first);
  FlushFlushableObjects(0);
  EXPECT_EQ(flushes, (std::vector<std::string>{"b0"}));
  UnregisterFlushableObject(&second);
}

// Writes report lines and fatal errors to a file and ends the process the
// way the server does.
class ReportFileFrameFunctions : public AppFrameFunctions {
 public:
  explicit ReportFileFrameFunctions(const std::string& path)
      : file_(std::fopen(path.c_str(), "w")) {}
  void LstF(const char* format, va_list args) override { Write("", format, args); }
  void ErrF(const char* format, va_list args) override { Write("", format, args); }
  void ErrorMessage(const char* format, va_list args) override {
    Write("ErrorMessage: ", format, args);
    // _exit does not flush stdio buffers, so without this the message and the report lines still
    // buffered before it would be missing from the file.
    std::fflush(file_);
    _exit(1);
  }

 private:
  void Write(const char* prefix, const char* format, va_list args) {
    std::fputs(prefix, file_);
    std::vfprintf(file_, format, args);
    std::fputc('\n', file_);
  }
  std::FILE* file_;
};

std::string ReadFile(const std::string& path) {
  return vorn::test::TempDir::Read(path);
}

// The search resumes one character after each match, so overlapping matches count too.
size_t Occurrences(const std::string& text, const std::string& fragment) {
  size_t count = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
    ++count;
  return count;
}

// The failing allocation runs in a child process, whose memory the test cannot inspect, so the
// report file carries the result back. The statics are created only in the child, and each pass of
// the loop thus gets its own file.
TEST(OutOfMemoryDeathTest, AnAllocatorThatAlwaysFailsEndsTheProcessWithTheTableReport) {
  // The thread sanitizer serves the system heap from its own allocator, whose
  // figures the report cannot read; the other builds cover the report.
  if (vorn::test::kThreadSanitizer) GTEST_SKIP() << "the heap belongs to the thread sanitizer";
  for (const bool debugger : {false, true}) {
    SCOPED_TRACE(debugger);
    vorn::test::TempDir folder;
    const std::string report = folder.File("server.rpt").string();
    EXPECT_EXIT(
        {
          SetLogsSilenced(false);
          SetDebuggerAttached(debugger);
          static ReportFileFrameFunctions frameFunctions(report);
          InstallFrameFunctions(&frameFunctions);
          const TestAllocatorLibrary& library = TestAllocatorLibrary::Get();
          static ScopedTestTable table(library.Entries());
          library.FailNext(-1);
          MemAlloc(4096);
        },
        testing::ExitedWithCode(1), "");
    const std::string text = ReadFile(report);
    // The fatal message gives the request in KB, 4 for 4096 bytes, while the line of each round
    // gives it in bytes.
    EXPECT_NE(text.find("ErrorMessage: Out of memory (requested 4 KB).\n  footprint "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Virtual memory total "), std::string::npos);
    EXPECT_NE(text.find("Physical memory free "), std::string::npos);
    EXPECT_NE(text.find("VM busy "), std::string::npos);
    const size_t rounds = MemTableFunctions::kOutOfMemoryRounds;
    // All permitted rounds are reported before the process ends. The debugger line comes once per
    // round, and only when a debugger counts as attached.
    EXPECT_EQ(Occurrences(text, "Out of memory when requested 4096 Type: General"), rounds);
    EXPECT_EQ(Occurrences(text, "Memory allocation failed, debugging opportunity"),
              debugger ? rounds : 0u);
  }
}

}  // namespace
