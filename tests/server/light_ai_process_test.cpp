// The sample's infected in the running server: the infected zone east of
// the ridge keeps one ZombieM_Sample, and a headless client in
// the game is sent its creation as a light AI character (222, with the
// graph state item), never a plain character's; its type found its mesh
// object and animation graph among the resources, and the agent AI drives
// it. The deer the demo mission places reaches the client as a light AI
// character where the mission put it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/characters/light_ai/light_ai_messages.h"
#include "network/manager/network_client.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

uint16_t LightAIRunPort() { return static_cast<uint16_t>(52000 + (::getpid() % 500) * 24 + 10); }

// The light AI creations of one class the client holds, as their records.
std::vector<const NetworkMessageCreateLightAI*> CreationsOf(const HeadlessClient& client, const char* className) {
  std::vector<const NetworkMessageCreateLightAI*> found;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != NetworkMessageCreateLightAI::kType) continue;
    const auto* const created = dynamic_cast<const NetworkMessageCreateLightAI*>(message.record.Get());
    if (created != nullptr && std::string(created->type.CStr()) == className) found.push_back(created);
  }
  return found;
}

std::vector<const NetworkMessageCreateLightAI*> InfectedCreations(const HeadlessClient& client) {
  return CreationsOf(client, "ZombieM_Sample");
}

TEST(LightAIProcess, TheSampleInfectedReachesAPlayingClientAsALightAICharacter) {
  RegisterLightAIMessageFormats();
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(LightAIRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90));
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(LightAIRunPort() + 6));
  {
    HeadlessClient client(ClientNamed("Infected watcher", "76561190000000269"));
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, std::chrono::seconds(60), report));
    const bool created = WaitFor(
        [&] {
          client.PumpFrame();
          return !InfectedCreations(client).empty();
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(created) << TempDir::Read(report);
    const std::vector<const NetworkMessageCreateLightAI*> creations = InfectedCreations(client);
    ASSERT_EQ(creations.size(), 1u) << "the zone keeps one";
    const NetworkMessageCreateLightAI& infected = *creations.front();
    EXPECT_EQ(std::string(infected.type.CStr()), "ZombieM_Sample");
    // Within the zone of 25 m about [560, 480].
    const float dx = infected.position.x - 560.0f;
    const float dz = infected.position.z - 480.0f;
    EXPECT_LE(dx * dx + dz * dz, 26.0f * 26.0f) << infected.position.x << ", " << infected.position.z;
    // With its agent template and graph it carries its graph's state.
    EXPECT_GT(infected.animSystem.Size(), 0);
    // Its type took its mesh object and graph from the engine pack
    // through the resource manager: the character source said nothing of
    // a missing one, nor of a graph that did not load whole.
    const std::string text = TempDir::Read(report);
    EXPECT_EQ(text.find("Character AnimSystem"), std::string::npos) << text;
    // The mission's deer reaches the player too, where the mission put it.
    const bool deerCreated = WaitFor(
        [&] {
          client.PumpFrame();
          return !CreationsOf(client, "Deer_Sample").empty();
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(deerCreated) << TempDir::Read(report);
    const NetworkMessageCreateLightAI& deer = *CreationsOf(client, "Deer_Sample").front();
    EXPECT_NEAR(deer.position.x, 300.0f, 1.0f);
    EXPECT_NEAR(deer.position.z, 450.0f, 1.0f);
    client.Disconnect();
    // The agent AI's brains drive it: the stand-in's notice is never written.
    EXPECT_EQ(TempDir::Read(report).find("agents and controllers (they stand)"), std::string::npos);
  }
  StopClientsAndServer(server);
}

}  // namespace
