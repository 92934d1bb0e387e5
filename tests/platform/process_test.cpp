/*
 * Checks what the platform layer reports about the running process, its debug text output and its
 * clocks. The output test swaps a process-wide sink for one that fills a global string.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/debug_output.h"

namespace {

TEST(Process, CommandLineStartsWithTheProgram) {
  const auto arguments = platform::CommandLineArguments();
  ASSERT_FALSE(arguments.empty());
  EXPECT_NE(arguments[0].find("vorn_platform_tests"), std::string::npos);
  // Searching backwards from position 0 can match only there, so this tests for a prefix.
  EXPECT_EQ(platform::CommandLine().rfind(arguments[0], 0), 0u);
}

TEST(Process, ExecutablePathNamesThisTestBinary) {
  EXPECT_NE(platform::ExecutablePath().find("vorn_platform_tests"), std::string::npos);
  EXPECT_FALSE(platform::ExecutableFolder().empty());
}

TEST(Process, NoDebuggerIsAttachedToTheTests) { EXPECT_FALSE(platform::IsDebuggerAttached()); }

std::string gCaptured;
void Capture(std::string_view text) { gCaptured.append(text); }

TEST(DebugOutput, GoesToTheInstalledSink) {
  const auto previous = platform::SetDebugOutputSink(&Capture);
  platform::OutputDebugText("hello");
  // Put back before the check so later output no longer reaches gCaptured.
  platform::SetDebugOutputSink(previous);
  EXPECT_EQ(gCaptured, "hello");
}

TEST(PlatformClock, PerformanceCounterRunsAtTenMegahertzAndNeverGoesBack) {
  EXPECT_EQ(platform::PerformanceFrequency(), 10'000'000);
  const int64_t first = platform::PerformanceCounter();
  const int64_t second = platform::PerformanceCounter();
  // Equal readings pass, since both may fall within one 100 ns tick.
  EXPECT_LE(first, second);
  EXPECT_LE(platform::TickCount64(), platform::TickCount64());
}

}  // namespace
