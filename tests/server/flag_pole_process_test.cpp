// The demo mission's flag pole over loopback: the mission hangs a texture
// on it and then lowers it; every playing client receives the pole's
// UpdateFlag with the wanted phase, the phase moves at half a unit a
// second, and the server performs only the flag action it offers a
// player beside the pole by its phase: a request from 100 m away, or one
// it does not offer now, is refused and counted.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/strings/rstring.h"
#include "network/formats/network_message.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr int32_t kTakeFlag = 19;
constexpr int32_t kReturnFlag = 20;
constexpr int32_t kUpdateFlag = 48;
constexpr const char* kReadyLine = "Flag test: pole ready";
constexpr const char* kLoweredLine = "Flag test: lowered";

// The actions carry the pole's supply point: the first (and only) point of
// the sample pole's memory level.
std::vector<uint8_t> SupplyPoint() { return {0, 0, 0, 0}; }

uint16_t FlagRunPort() { return static_cast<uint16_t>(38000 + (::getpid() % 700) * 24 + 16); }

// The pole stands before the sample house; the first player a metre from
// it, the second 100 m away. Once both play, the mission lowers the flag
// and logs its phase every half second until it is down.
void PlacePoleAndPlayers(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(),
              "\n\tif (isNil \"flagTestNear\") then {"
              " flagTestNear = _character; _character setPos (demoHouse modelToWorld [3, -9, 0]);"
              " } else { flagTestFar = _character; _character setPos (demoHouse modelToWorld [3, -110, 0]); };");
  text += "\ndemoFlagPole = createVehicle [\"FlagCarrier_Sample\", demoHouse modelToWorld [3, -10, 0], [], 0, \"NONE\"];"
          "\ndemoFlagPole setFlagTexture \"structures\\data\\wall_co.paa\";"
          "\ndiag_log \"" + std::string(kReadyLine) + "\";"
          "\n[] spawn {"
          "\n  waitUntil { !isNil \"flagTestFar\" };"
          "\n  sleep 3;"
          "\n  _start = time;"
          "\n  demoFlagPole flagLower 1;"
          "\n  while { flagLowered demoFlagPole < 1 } do {"
          "\n    diag_log format [\"Flag test: phase %1 after %2\", flagLowered demoFlagPole, time - _start];"
          "\n    sleep 0.5;"
          "\n  };"
          "\n  diag_log format [\"" + std::string(kLoweredLine) + " after %1\", time - _start];"
          "\n};\n";
  std::ofstream(init, std::ios::trunc) << text;
}

std::optional<std::string> CreatedTypeName(RecordedMessage& message) {
  const void* const field = MessageItemField(*message.record, message.type, "type", NetworkDataType::String);
  if (field == nullptr) return std::nullopt;
  return std::string(static_cast<const RString*>(field)->CStr());
}

std::optional<NetworkId> CreatedPole(HeadlessClient& client) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type)) continue;
    const std::optional<std::string> type = CreatedTypeName(const_cast<RecordedMessage&>(message));
    if (type && *type == "FlagCarrier_Sample") return ObjectMessageId(*message.record);
  }
  return std::nullopt;
}

bool ReceivedFlagWanted(HeadlessClient& client, const NetworkId& pole, float phase) {
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kUpdateFlag || ObjectMessageId(*message.record) != pole) continue;
    const void* const wanted = MessageItemField(*message.record, kUpdateFlag, "phaseWanted", NetworkDataType::Float);
    if (wanted != nullptr && std::fabs(*static_cast<const float*>(wanted) - phase) < 0.01f) return true;
  }
  return false;
}

// The last total of refused actions in the server's drop report lines.
int FlagActionsRefused(const std::string& report) {
  const std::string total = "NetDrops total=";
  const std::string key = "action_refused=";
  int count = 0;
  for (size_t at = report.find(total); at != std::string::npos; at = report.find(total, at + 1)) {
    const size_t end = report.find('\n', at);
    const std::string line = report.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t found = line.find(key);
    if (found != std::string::npos) count = std::atoi(line.c_str() + found + key.size());
  }
  return count;
}

struct PhaseSample {
  float phase;
  float seconds;
};

std::vector<PhaseSample> PhaseSamples(const std::string& report) {
  std::vector<PhaseSample> samples;
  const std::string key = "Flag test: phase ";
  for (size_t at = report.find(key); at != std::string::npos; at = report.find(key, at + 1)) {
    PhaseSample sample{};
    if (std::sscanf(report.c_str() + at + key.size(), "%f after %f", &sample.phase, &sample.seconds) == 2) {
      samples.push_back(sample);
    }
  }
  return samples;
}

TEST(FlagPoleProcess, EveryClientSeesTheFlagLoweredAndOnlyTheOfferedActionIsPerformed) {
  TempDir dir;
  CopySample(dir);
  PlacePoleAndPlayers(dir);
  const uint16_t basePort = FlagRunPort();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90), kReadyLine);
  ASSERT_TRUE(port) << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
  HeadlessClient near(ClientNamed("Flag bearer", "76561190000000281"));
  ASSERT_TRUE(ConnectUntilPlaying(near, *port, std::chrono::seconds(60), report));
  auto pump = [&](std::vector<HeadlessClient*> clients, std::chrono::milliseconds limit,
                  const std::function<bool()>& done) {
    return WaitFor(
        [&] {
          for (HeadlessClient* const client : clients) client->PumpFrame();
          return done();
        },
        limit);
  };
  std::optional<NetworkId> pole;
  ASSERT_TRUE(pump({&near}, std::chrono::seconds(30), [&] {
    pole = CreatedPole(near);
    return pole && near.OwnPerson();
  })) << TempDir::Read(report);

  // Raised (phase 0): beside the pole "ReturnFlag" is not offered.
  EXPECT_GE(near.PerformAction(kReturnFlag, *pole, SupplyPoint()), 0);
  EXPECT_TRUE(pump({&near}, std::chrono::seconds(30), [&] { return FlagActionsRefused(TempDir::Read(report)) >= 1; }))
      << TempDir::Read(report);
  EXPECT_GE(near.PerformAction(kTakeFlag, *pole, SupplyPoint()), 0);

  HeadlessClient far(ClientNamed("Far flag watcher", "76561190000000282"));
  ASSERT_TRUE(ConnectUntilPlaying(far, *port, std::chrono::seconds(60), report));
  ASSERT_TRUE(pump({&near, &far}, std::chrono::seconds(30), [&] { return far.OwnPerson() && CreatedPole(far); }));
  // From 100 m away nothing is offered.
  EXPECT_GE(far.PerformAction(kTakeFlag, *pole, SupplyPoint()), 0);

  // The mission lowers the flag: both clients receive the wanted phase.
  EXPECT_TRUE(pump({&near, &far}, std::chrono::seconds(60), [&] {
    return ReceivedFlagWanted(near, *pole, 1.0f) && ReceivedFlagWanted(far, *pole, 1.0f);
  })) << TempDir::Read(report);
  EXPECT_TRUE(pump({&near, &far}, std::chrono::seconds(60),
                   [&] { return TempDir::Read(report).find(kLoweredLine) != std::string::npos; }))
      << TempDir::Read(report);

  // Lowered (phase 1): "TakeFlag" is no longer offered, "ReturnFlag" is.
  EXPECT_GE(near.PerformAction(kTakeFlag, *pole, SupplyPoint()), 0);
  EXPECT_GE(near.PerformAction(kReturnFlag, *pole, SupplyPoint()), 0);
  EXPECT_TRUE(pump({&near, &far}, std::chrono::seconds(30),
                   [&] { return FlagActionsRefused(TempDir::Read(report)) >= 3; }))
      << TempDir::Read(report);
  // Give an unexpected fourth refusal its chance to be counted.
  pump({&near, &far}, std::chrono::seconds(3), [] { return false; });
  const std::string text = TempDir::Read(report);
  EXPECT_EQ(FlagActionsRefused(text), 3) << text;

  // The phase follows 0.5 a second (the samples are the script's own
  // clock, half a second apart, so each is within a step of the line). It
  // is never ahead of the line and never goes back; on a loaded machine the
  // server's steps fall behind the mission clock by as much as the load
  // makes them, so how far it lags is no check (that it reaches the top is:
  // the lowered line above).
  const std::vector<PhaseSample> samples = PhaseSamples(text);
  ASSERT_GE(samples.size(), 3u) << text;
  float previous = 0.0f;
  for (const PhaseSample& sample : samples) {
    const float line = std::min(1.0f, 0.5f * sample.seconds);
    EXPECT_LE(sample.phase, line + 0.15f) << sample.seconds;
    EXPECT_GE(sample.phase, previous) << sample.seconds;
    previous = sample.phase;
  }
  EXPECT_GT(samples.back().phase, samples.front().phase) << text;
  near.Disconnect();
  far.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
