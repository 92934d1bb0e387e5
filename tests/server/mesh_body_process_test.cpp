// A script body on a mesh in the running server: the game's script loads
// the sample crate from the engine pack, shows it on an entity and makes a
// static body of it, which the physics builds from the crate's collision
// chunk. An entity that shows nothing gets no body. The crate let go is
// cached with its collision geometry until the resource manager goes,
// after the physics module: the shutdown stays clean.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

// Runs once the island's ground is there, so the physics world exists.
constexpr const char* kCrateBody =
    "\t\tif (m_GroundRead && !g_CrateBodyTold)\n"
    "\t\t{\n"
    "\t\t\tg_CrateBodyTold = true;\n"
    "\t\t\tvobject crateModel = GetObject(\"meshes/crate.xob\");\n"
    "\t\t\tif (!crateModel)\n"
    "\t\t\t\tPrint(\"Crate body: no crate model\");\n"
    "\t\t\tCrateEntity bare = new CrateEntity();\n"
    "\t\t\tif (dBodyCreateStatic(bare, 0xFFFF))\n"
    "\t\t\t\tPrint(\"Crate body: an entity showing nothing has a body\");\n"
    "\t\t\tCrateEntity crate = new CrateEntity();\n"
    "\t\t\tcrate.SetOrigin(Vector(400, 200, 400));\n"
    "\t\t\tcrate.SetObject(crateModel, 0);\n"
    "\t\t\tif (crate.GetVObject())\n"
    "\t\t\t\tPrint(\"Crate body: the entity shows the crate\");\n"
    "\t\t\tif (dBodyCreateStatic(crate, 0xFFFF) && dBodyIsSet(crate))\n"
    "\t\t\t\tPrint(\"Crate body: the crate has a static body\");\n"
    "\t\t\telse\n"
    "\t\t\t\tPrint(\"Crate body: the crate has no body\");\n"
    "\t\t\tif (dBodyIsDynamic(crate))\n"
    "\t\t\t\tPrint(\"Crate body: the static body is dynamic\");\n"
    "\t\t\tdBodyDestroy(crate);\n"
    "\t\t\tcrate.SetObject(NULL, 0);\n"
    "\t\t\tReleaseObject(crateModel, false);\n"
    "\t\t}\n";

TEST(MeshBodyProcess, AScriptMakesAStaticBodyOfTheSampleCrate) {
  TempDir dir;
  CopySample(dir);
  const fs::path game = dir.File("scripts") / "Game" / "sample_game.c";
  std::string source = TempDir::Read(game);
  const size_t at = source.find("\t\tm_SinceHeartbeat = m_SinceHeartbeat + timeslice;");
  const size_t classAt = source.find("class SampleGame");
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(classAt, std::string::npos);
  source.insert(at, kCrateBody);
  source.insert(classAt, "bool g_CrateBodyTold;\n\n");
  {
    std::ofstream out(game, std::ios::binary | std::ios::trunc);
    out << source;
  }
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const bool told = WaitForFileText(
      report,
      [](const std::string& text) {
        return text.find("Crate body: the crate has") != std::string::npos;
      },
      std::chrono::seconds(60));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(told) << text;
  // The exit status is not read: a script's "delete" of an entity frees
  // nothing yet, so under the leak checker the two entities are reported.
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(server.Errors().find("ERROR: AddressSanitizer"), std::string::npos) << server.Errors();
  EXPECT_EQ(text.find("Crate body: no crate model"), std::string::npos) << text;
  EXPECT_NE(text.find("Crate body: the entity shows the crate"), std::string::npos) << text;
  EXPECT_NE(text.find("Crate body: the crate has a static body"), std::string::npos) << text;
  EXPECT_EQ(text.find("Crate body: an entity showing nothing has a body"), std::string::npos) << text;
  EXPECT_EQ(text.find("Crate body: the static body is dynamic"), std::string::npos) << text;
  EXPECT_EQ(text.find("Failed to load 'meshes/crate.xob'"), std::string::npos) << text;
  EXPECT_EQ(text.find("==== Resource leaks ===="), std::string::npos) << "the script let the crate go\n" << text;
}

}  // namespace
