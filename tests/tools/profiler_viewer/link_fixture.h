#pragma once
// A profiler listening on a free loopback port with a hand-driven clock, and
// helpers that service it while a viewer reads, always within a bounded
// number of passes.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/profiler/profiler.h"
#include "core/profiler/profiler_wire.h"
#include "tools/profiler_viewer/viewer_client.h"

namespace vorn::test {

class ProfilerLinkTest : public ::testing::Test {
 protected:
  using Client = profiler_viewer::ViewerClient;
  using Message = profiler_viewer::Message;
  using Kind = profiler_viewer::Message::Kind;

  void SetUp() override { StartProfiler(ProfilerSettings{}); }

  void StartProfiler(ProfilerSettings settings) {
    settings.listenAllowed = true;
    settings.basePort = 0;
    settings.host = &host;
    profiler = std::make_unique<Profiler>(std::move(settings));
    profiler->SetEnabled(true);
    ProfilerSetRecording(*profiler, false);
    ASSERT_TRUE(ProfilerStartListening(*profiler, 1));
  }

  // Connects and services until the greeting and the first state arrived.
  void Connect(Client& client, int receiveBuffer = 0) {
    ASSERT_TRUE(client.Connect("127.0.0.1", profiler->ListeningPort(), 2000, receiveBuffer));
    ASSERT_TRUE(ServiceUntil(client, Kind::kGreeting).has_value());
    ASSERT_TRUE(ServiceUntil(client, Kind::kState).has_value());
  }

  // Connects and switches recording on.
  void ConnectRecording(Client& client, int receiveBuffer = 0) {
    Connect(client, receiveBuffer);
    ASSERT_TRUE(client.SendMode(profiler_wire::kModeRecordingOn));
    const auto state = ServiceUntil(client, Kind::kState);
    ASSERT_TRUE(state.has_value());
    ASSERT_TRUE(state->recording);
    // The pass that sent the state sent a frame of what came before too.
    Drain(client);
  }

  // Reads whatever already arrived, without servicing.
  void Drain(Client& client) {
    Message message;
    while (client.Next(message, 20) == Client::Read::kMessage) skipped.push_back(message);
  }

  // Services the profiler until the client reads a message of the kind; the
  // messages read on the way are kept in `skipped`.
  std::optional<Message> ServiceUntil(Client& client, Kind kind, int passes = 200) {
    for (int pass = 0; pass < passes; ++pass) {
      ProfilerService(*profiler);
      Message message;
      for (;;) {
        const auto read = client.Next(message, pass == 0 ? 20 : 5);
        if (read != Client::Read::kMessage) {
          EXPECT_NE(read, Client::Read::kError) << client.LastError();
          if (read == Client::Read::kError) return std::nullopt;
          break;
        }
        if (message.kind == kind) return message;
        skipped.push_back(message);
      }
    }
    return std::nullopt;
  }

  // One service pass and the frame it sent.
  std::optional<profiler_viewer::Frame> NextFrame(Client& client) {
    auto message = ServiceUntil(client, Kind::kFrame, 1);
    if (!message) {
      ADD_FAILURE() << "no frame after one pass";
      return std::nullopt;
    }
    return message->frame;
  }

  // The profiler's clock stands at nowMs; the active flag is set by the test.
  class FixtureHost : public ProfilerHost {
   public:
    explicit FixtureHost(const uint32_t& now) : now_(now) {}
    uint32_t ClockMs() const override { return now_; }
    bool AppActive() const override { return active; }
    bool active = false;

   private:
    const uint32_t& now_;
  };

  uint32_t nowMs = 0;
  FixtureHost host{nowMs};
  std::unique_ptr<Profiler> profiler;
  std::vector<Message> skipped;
};

// The thread of a frame with this name, or null.
const profiler_viewer::Thread* FindThread(const profiler_viewer::Frame& frame, const std::string& name);
// The child with this tag, or null.
const profiler_viewer::Node* FindNode(const std::vector<profiler_viewer::Node>& nodes, const std::string& tag);

}  // namespace vorn::test
