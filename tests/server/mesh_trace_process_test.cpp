// A script trace against a mesh in the running server: the game's script
// shows the sample crate on an entity and traces a line down onto it with
// "TraceLineToEntity", which meets the crate's top face; a line beside the
// crate meets nothing.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// The crate is a box of half size 0.5 about the entity's origin: from
// above the line meets its top face 0.5 above it.
constexpr const char* kCrateTrace =
    "\t\tif (m_GroundRead && !g_CrateTraceTold)\n"
    "\t\t{\n"
    "\t\t\tg_CrateTraceTold = true;\n"
    "\t\t\tvobject crateModel = GetObject(\"meshes/crate.xob\");\n"
    "\t\t\tCrateEntity crate = new CrateEntity();\n"
    "\t\t\tcrate.SetOrigin(Vector(400, 200, 400));\n"
    "\t\t\tcrate.SetObject(crateModel, 0);\n"
    "\t\t\tvector crateAt = crate.GetOrigin();\n"
    "\t\t\tvector crateContact;\n"
    "\t\t\tif (TraceLineToEntity(crate, crateAt + Vector(0.1, 10, 0.2), crateAt + Vector(0.1, -10, 0.2), crateContact))\n"
    "\t\t\t\tPrint(\"Crate trace: hit at \" + (crateContact[1] - crateAt[1]).ToString() + \" above the origin\");\n"
    "\t\t\telse\n"
    "\t\t\t\tPrint(\"Crate trace: no hit\");\n"
    "\t\t\tif (TraceLineToEntity(crate, crateAt + Vector(3, 10, 0), crateAt + Vector(3, -10, 0), crateContact))\n"
    "\t\t\t\tPrint(\"Crate trace: a line beside the crate hit it\");\n"
    "\t\t\tPrint(\"Crate trace: done\");\n"
    "\t\t\tcrate.SetObject(NULL, 0);\n"
    "\t\t\tReleaseObject(crateModel, false);\n"
    "\t\t}\n";

TEST(MeshTraceProcess, AScriptTraceFromAboveMeetsTheSampleCratesTopFace) {
  TempDir dir;
  CopySample(dir);
  const fs::path game = dir.File("scripts") / "Game" / "sample_game.c";
  std::string source = TempDir::Read(game);
  const size_t at = source.find("\t\tm_SinceHeartbeat = m_SinceHeartbeat + timeslice;");
  const size_t classAt = source.find("class SampleGame");
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(classAt, std::string::npos);
  source.insert(at, kCrateTrace);
  source.insert(classAt, "bool g_CrateTraceTold;\n\n");
  {
    std::ofstream out(game, std::ios::binary | std::ios::trunc);
    out << source;
  }
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool told = WaitForFileText(
      report, [](const std::string& text) { return text.find("Crate trace: done") != std::string::npos; },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(told) << text;
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(server.Errors().find("ERROR: AddressSanitizer"), std::string::npos) << server.Errors();
  EXPECT_NE(text.find("Crate trace: hit at 0.5 above the origin"), std::string::npos) << text;
  EXPECT_EQ(text.find("Crate trace: a line beside the crate hit it"), std::string::npos) << text;
}

}  // namespace
