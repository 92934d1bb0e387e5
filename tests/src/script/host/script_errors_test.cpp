/*
 * Checks how the script host reports trouble: compile errors, run-time faults, memory callbacks,
 * stack traces, and service routines that test a pointer and hand it back. The script-based tests
 * write a small source through the fixture, compile it as the root module, call into it and
 * compare the lines that reached the script log. Where the log must show only the run, ClearLogs
 * comes between the compile and the first call. Several expected texts carry line numbers of the
 * script source, so adding a line to such a source changes what the test must expect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/script/host/entity_events.h"
#include "src/script/host/parse_error_handler.h"
#include "src/script/host/script_services.h"
#include "src/script/host/vm_error_handler.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_args.h"
#include "src/system/log_print.h"
#include "src/system/static_buffer.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

using test::GlobalOf;

class ScriptErrorsTest : public test::HostFixture {};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(ScriptErrorsTest, ACompileErrorNamesTheRealPathAndLine) {
  std::string source;
  for (int line = 1; line < 12; ++line) source += "int ok" + std::to_string(line) + ";\n";
  source += "int = 5;\n";
  Write("scripts/bad.c", source);
  EXPECT_FALSE(CompileRoot({"scripts/bad.c"}));
  const std::vector<std::string> errors = ScriptLines(kLogError);
  ASSERT_FALSE(errors.empty());
  // rfind with position 0 can match only at the very start, so this is a prefix test: the wording
  // after "error: " is left open.
  EXPECT_EQ(errors.front().rfind(DataPath("scripts/bad.c") + "(12): error: ", 0), 0u)
      << errors.front();
}

TEST_F(ScriptErrorsTest, ParseErrorsStopBeingPrintedAfterTheHundredAndFortyFirst) {
  EParseErrorHandler handler;
  // The line number doubles as a counter: 150 errors go in, 141 come out, and the last one printed
  // must carry n = 141. The warning sent afterwards still appears, so the limit on errors does not
  // silence warnings.
  for (int n = 1; n <= 150; ++n)
    handler.OnError(CParseErrorHandler::kError, "memory.c", n, "Broken");
  handler.OnError(CParseErrorHandler::kWarning, "memory.c", 151, "Just a warning");
  const std::vector<std::string> errors = ScriptLines(kLogError);
  ASSERT_EQ(errors.size(), 141u);
  EXPECT_EQ(errors.back(), "memory.c(141): error: Broken");
  EXPECT_EQ(ScriptLines(kLogWarning),
            (std::vector<std::string>{"memory.c(151): warning: Just a warning"}));
}

constexpr const char* kFaultySource =
    "class Thing\n"
    "{\n"
    "\tint Get() { return 1; }\n"
    "};\n"
    "int calls;\n"
    "int Fail()\n"
    "{\n"
    "\tcalls = calls + 1;\n"
    "\tThing t;\n"
    "\treturn t.Get();\n"
    "}\n"
    "int Outer()\n"
    "{\n"
    "\treturn Fail() + 100;\n"
    "}\n"
    "int Add(int a, int b)\n"
    "{\n"
    "\treturn a + b;\n"
    "}\n";

TEST_F(ScriptErrorsTest, ARunTimeErrorIsLoggedWithItsTraceKeptOnceAndTheMachineGoesOn) {
  Write("scripts/faulty.c", kFaultySource);
  ASSERT_TRUE(CompileRoot({"scripts/faulty.c"}));
  // Drops whatever the compile logged, so the count of three below covers the run-time reports
  // alone.
  ClearLogs();

  for (int round = 0; round < 3; ++round) {
    Variable* const result = context_->CallFunction("Outer");
    ASSERT_NE(result, nullptr) << "the engine-side caller gets control back";
  }
  const std::vector<std::string> reports = ScriptLines(kLogError);
  ASSERT_EQ(reports.size(), 3u) << "the script log takes every report";
  EXPECT_TRUE(Contains(reports[0], "NULL pointer to instance")) << reports[0];
  EXPECT_TRUE(Contains(reports[0], "Fail")) << "the report carries the stack trace: "
                                            << reports[0];
  EXPECT_TRUE(Contains(reports[0], "faulty.c:10")) << reports[0];
  // The three rounds produce the same report, so the crash log holds one entry while the script
  // log holds three.
  ASSERT_EQ(CrashLog().size(), 1u) << "a repeated report is kept once";
  EXPECT_EQ(CrashLog()[0], reports[0]);
  // Each round raised the counter once before faulting, so 3 shows that an earlier fault did not
  // stop a later call from running script code.
  EXPECT_EQ(GlobalOf(*context_, "calls")->value.i, 3);

  Variable* const sum = context_->CallFunction("Add", {ScriptArg(2), ScriptArg(3)});
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->value.i, 5) << "the next call into the machine runs normally";
}

TEST_F(ScriptErrorsTest, TheHandlerBreaksOnlyWithTheDebuggerSwitchedOnAndOnlyOnTheFirstAsk) {
  // The order of the reports matters: one is made before a debugger host is set and goes on, the
  // next is made after and breaks, and the repeat goes on again. The log expects "second" once
  // although it was reported twice.
  QuillonVMErrorHandler& handler = context_->VMErrorHandler();
  EXPECT_EQ(handler.Report("first", nullptr), QuillonVMErrorHandler::kGoOn);
  ASSERT_TRUE(context_->SetDebuggerHost("127.0.0.1"));
  EXPECT_EQ(handler.Report("second", nullptr), QuillonVMErrorHandler::kBreak);
  EXPECT_EQ(handler.Report("second", nullptr), QuillonVMErrorHandler::kGoOn)
      << "the ask after the break goes on";
  EXPECT_EQ(ScriptLines(kLogError), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ScriptErrorsTest, MemoryCallbacksReportTheirThreeMessages) {
  // The largest value size_t can hold is a request no allocator can meet, which forces the
  // out-of-memory path: a null result and one logged line.
  EXPECT_EQ(context_->Alloc(~size_t{0}, nullptr, __FILE__, __LINE__), nullptr);
  context_->Free(nullptr);
  // Interned text belongs to the context's pool, not to a block from Alloc, so Free must refuse it
  // with a message of its own.
  context_->Free(const_cast<char*>(context_->Pool().Intern("pooled text")));
  const int64_t before = context_->ScriptBytes();
  void* const block = context_->Alloc(24, "twenty-four bytes here!", __FILE__, __LINE__);
  ASSERT_NE(block, nullptr);
  // The byte count moves by exactly the requested 24, with no overhead included, and returns to
  // its start after Free.
  EXPECT_EQ(context_->ScriptBytes(), before + 24);
  context_->Free(block);
  EXPECT_EQ(context_->ScriptBytes(), before);
  EXPECT_EQ(ScriptLines(kLogError),
            (std::vector<std::string>{"Out of memory!", "Attempt to free NULL pointer",
                                      "Attempt to free pointer to static heap"}));
}

void DumpStackNative() {
  DumpStack();
}

TEST_F(ScriptErrorsTest, DumpStackListsTheFramesInnermostFirst) {
  Write("scripts/stack.c",
        "proto native void Dump();\n"
        "void Inner()\n"
        "{\n"
        "\tDump();\n"
        "}\n"
        "void Middle()\n"
        "{\n"
        "\tInner();\n"
        "}\n"
        "int Top()\n"
        "{\n"
        "\tMiddle();\n"
        "\treturn 1;\n"
        "}\n");
  ASSERT_TRUE(CompileRoot({"scripts/stack.c"}));
  ASSERT_NE(BindNative<&DumpStackNative>(*context_, "Dump"), nullptr);
  ClearLogs();
  ASSERT_NE(context_->CallFunction("Top"), nullptr);
  EXPECT_EQ(ScriptLines(kLogError),
            (std::vector<std::string>{"   -- Stack trace --", "   Inner() scripts/stack.c : 4",
                                      "   Middle() scripts/stack.c : 8",
                                      "   -----------------"}));
}

TEST_F(ScriptErrorsTest, FrameTimeLandsInFtimeAndAZeroFrameTimeReadsOne) {
  Write("scripts/time.c", "int notFloat;\n");
  ASSERT_TRUE(CompileRoot({"scripts/time.c"}));
  struct World final : ScriptFrameClock {
    double seconds = 0.25;
    double FrameTimeSeconds() const override { return seconds; }
  } world;
  SetScriptFrameTime(*context_, &world);
  EXPECT_FLOAT_EQ(GlobalOf(*context_, "ftime")->value.f, 0.25f);
  // A negative time is treated like zero: both put 1 into the global instead of the clock's own
  // value.
  for (double seconds : {0.0, -0.5}) {
    world.seconds = seconds;
    SetScriptFrameTime(*context_, &world);
    EXPECT_FLOAT_EQ(GlobalOf(*context_, "ftime")->value.f, 1.0f) << seconds;
  }
}

TEST_F(ScriptErrorsTest, ServiceRoutinesRaiseTheirErrorsOnTheGlobalContext) {
  int widget = 0;
  // The pointer comes back unchanged in both cases; only the null one adds a line to the log.
  EXPECT_EQ(CheckWidget(&widget), &widget);
  EXPECT_EQ(CheckWidget(nullptr), nullptr);
  ScriptError("Index out of bounds");
  EXPECT_EQ(ScriptLines(kLogError),
            (std::vector<std::string>{"NULL pointer to Widget", "Index out of bounds"}));
}

// Marks the instances it was given as deleted entities.
class DeletedSetAccess final : public ScriptEntityAccess {
 public:
  // Compares addresses, not contents. While deleted is null nothing matches, since a reference
  // never has a null address.
  bool IsDeleted(const Instance& entity) const override { return &entity == deleted; }
  bool Describe(const Instance&, std::string&, int64_t&) const override { return false; }
  const Instance* deleted = nullptr;
};

TEST_F(ScriptErrorsTest, ADeletedEntityIsReportedAndStillHandedBack) {
  DeletedSetAccess access;
  SetScriptEntityAccess(&access);
  Instance live(Instance::InstanceNoClass);
  Instance gone(Instance::InstanceNoClass);
  access.deleted = &gone;
  EXPECT_EQ(CheckEntityNotDeleted(&live), &live);
  // Null is handed back without a report, as the empty log on the next line confirms.
  EXPECT_EQ(CheckEntityNotDeleted(nullptr), nullptr);
  EXPECT_TRUE(ScriptLines(kLogError).empty());
  EXPECT_EQ(CheckEntityNotDeleted(&gone), &gone) << "the caller goes on with the entity";
  EXPECT_EQ(ScriptLines(kLogError), (std::vector<std::string>{"Entity is already deleted"}));
  // Takes the access object away again before it goes out of scope at the end of the test. It also
  // sets up the last case: the same entity now passes without a second report.
  SetScriptEntityAccess(nullptr);
  EXPECT_EQ(CheckEntityNotDeleted(&gone), &gone) << "no entities, nothing is deleted";
  EXPECT_EQ(ScriptLines(kLogError).size(), 1u);
}

}  // namespace
}  // namespace zrn
