// Debug shapes in the running server: a mission script makes a kept shape
// and a one-frame one; the World's next frames flush the one-frame shape,
// the kept one stays until the script destroys it, and no shape is left
// when the world goes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// SetFlags answers the shape's flags, or 0 for a shape the world's
// collection no longer holds.
constexpr const char* kShapeScript = R"(void main()
{
	Shape kept = Shape.Create(ShapeType.BBOX, 0xFF00FF00, 0, "0 0 0", "1 1 1");
	Shape once = Shape.Create(ShapeType.LINE, 0xFFFF0000, ShapeFlags.ONCE, "0 0 0", "1 1 1");
	int keptFlags = kept.SetFlags(0);
	int onceFlags = once.SetFlags(0);
	Print("Shape test: made, kept " + keptFlags.ToString() + ", once " + onceFlags.ToString());
	Sleep(1000);
	keptFlags = kept.SetFlags(0);
	onceFlags = once.SetFlags(0);
	Print("Shape test: a second later, kept " + keptFlags.ToString() + ", once " + onceFlags.ToString());
	kept.Destroy();
	keptFlags = kept.SetFlags(0);
	Print("Shape test: destroyed, kept " + keptFlags.ToString());
}
)";

TEST(DebugShapesProcess, AOneFrameShapeGoesWithTheFrameAndADestroyedOneIsRefused) {
  TempDir dir;
  CopySample(dir);
  dir.Write("mpmissions/demo.SampleIsland/init.c", kShapeScript);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find("Shape test: destroyed") != std::string::npos;
      },
      std::chrono::seconds(60)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  // Visible (512) and identity (0x80000000) on both; ONCE (32) and the
  // collection's hold (0x8000000) on the one-frame shape.
  EXPECT_NE(text.find("Shape test: made, kept -2147483136, once -2013265376"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Shape test: a second later, kept -2147483136, once 0"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Shape test: destroyed, kept 0"), std::string::npos) << text;
  EXPECT_EQ(text.find("Debug shapes:"), std::string::npos) << "none left when the world went\n"
                                                           << text;
}

}  // namespace
