// Script-dropped particles in the running server: the demo mission drops
// ten particles with a death script; they fall for their life in the
// World's cloudlets array, drift with the wind, and each runs its script once at its end, so
// the count the script keeps reads ten. A particle source entity of the
// server makes none.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;

constexpr const char* kDoneLine = "Particle test: deaths";

void AddParticleDrops(const TempDir& dir) {
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  std::ofstream(mission / "particle_death.sqf", std::ios::trunc)
      << "particleDeaths = particleDeaths + 1;\n"
         "diag_log format [\"Particle test: died at %1\", _this];\n";
  std::ofstream(mission / "particle_line.sqs", std::ios::trunc) << "particleLineDeaths = particleLineDeaths + 1\n";
  std::ofstream(mission / "init.sqf", std::ios::app)
      << "\nparticleDeaths = 0; particleLineDeaths = 0;"
         "\n[] spawn {"
         "\n  setWind [6, 0];"
         "\n  _source = \"#particlesource\" createVehicleLocal [100, 100, 5];"
         "\n  for \"_i\" from 1 to 10 do {"
         "\n    drop [\"structures\\crate\", \"\", \"SpaceObject\", 0, 1.5, [100 + _i, 100, 30], [0, 0, 0], 0, 1, 0.1,"
         " 1, [1], [[1, 1, 1, 1]], [0], 0, 0, \"\", \"particle_death.sqf\", \"\"];"
         "\n  };"
         "\n  drop [\"structures\\crate\", \"\", \"SpaceObject\", 0, 1, [90, 100, 30], [0, 0, 0], 0, 1, 0.1,"
         " 0, [1], [[1, 1, 1, 1]], [0], 0, 0, \"\", \"particle_line.sqs\", \"\"];"
         "\n  diag_log \"Particle test: dropped\";"
         "\n  sleep 6;"
         "\n  diag_log format [\"Particle test: line script deaths %1\", particleLineDeaths];"
         "\n  diag_log format [\"" << kDoneLine << " %1\", particleDeaths];"
         "\n};\n";
}

TEST(ParticleDropProcess, DroppedParticlesFallAndEachRunsItsDeathScriptOnce) {
  TempDir dir;
  CopySample(dir);
  AddParticleDrops(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  const fs::path report = ReportLog(dir);
  const bool done = WaitForFileText(
      report, [](const std::string& text) { return text.find(kDoneLine) != std::string::npos; },
      std::chrono::seconds(90));
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  const std::string text = TempDir::Read(report);
  ASSERT_TRUE(done) << text;
  EXPECT_NE(text.find("Particle test: dropped"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(kDoneLine) + " 10"), std::string::npos) << text;
  // A destroy script that is not ".sqf" runs as a line script.
  EXPECT_NE(text.find("Particle test: line script deaths 1"), std::string::npos) << text;
  // Each ends lower than the 30 m above the ground it was dropped at, and
  // the wind along x has carried it east of where it was dropped.
  const std::regex died(R"(Particle test: died at \[([-0-9.e]+),([-0-9.e]+),([-0-9.e]+)\])");
  std::vector<float> eastOfDeath;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), died); it != std::sregex_iterator(); ++it) {
    EXPECT_LT(std::stof((*it)[3].str()), 29.0f) << (*it)[0].str();
    eastOfDeath.push_back(std::stof((*it)[1].str()));
  }
  ASSERT_EQ(eastOfDeath.size(), 10u) << text;
  // The n-th was dropped at x = 100 + n. Particles that end in one step may
  // report in any order, so the places are compared sorted: each more than
  // 1 m east of its drop puts the n-th smallest beyond 100 + n + 1.
  std::sort(eastOfDeath.begin(), eastOfDeath.end());
  for (size_t n = 1; n <= eastOfDeath.size(); ++n) {
    EXPECT_GT(eastOfDeath[n - 1], 100.0f + static_cast<float>(n) + 1.0f) << "death place " << n;
  }
}

}  // namespace
