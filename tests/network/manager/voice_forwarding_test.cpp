// The manager's operations on the client's transport session: the voice
// controls, the voice and transfer statistics and the login queue reach a
// session that has them, the start of voice capture is told to the engine's
// listeners, and without a client or such a session each does nothing and
// answers neutrally.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "network/manager/client_session.h"
#include "network/manager/client_transport_controls.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_client.h"
#include "tests/support/recording_frame_functions.h"

namespace voice_forwarding_test {

// Records each call by name and answers like a session with a voice client.
class RecordingControls final : public ClientTransportControls {
 public:
  // The setters ignore their values and record only that they were called; the tests check which
  // control was reached, not what was passed to it.
  void StartVoiceCapture() override { calls.push_back("StartVoiceCapture"); }
  void StopVoiceCapture() override { calls.push_back("StopVoiceCapture"); }
  void SetVoiceChannel(int32_t) override { calls.push_back("SetVoiceChannel"); }
  void SetVoiceDistance(float) override { calls.push_back("SetVoiceDistance"); }
  void SetVoiceVolume(float) override { calls.push_back("SetVoiceVolume"); }
  void SetVoiceMask(const VoiceMaskValues&) override { calls.push_back("SetVoiceMask"); }
  void SetVoicePosition(int32_t, const Vector3&, const Vector3&) override {
    calls.push_back("SetVoicePosition");
  }
  void VoiceReceiversByFrequency(float, std::vector<int32_t>& receivers) override {
    calls.push_back("VoiceReceiversByFrequency");
    // Differs from the 8 that the lookup by channel gives, so a mix-up of the two lookups shows in
    // the result as well as in the recorded name.
    receivers.push_back(7);
  }
  void VoiceReceiversByChannel(int32_t, std::vector<int32_t>& receivers) override {
    calls.push_back("VoiceReceiversByChannel");
    receivers.push_back(8);
  }
  bool VoiceState(int32_t, PlayerVoiceState& state) override {
    calls.push_back("VoiceState");
    // Both flags are set and the channel is 5, so all three differ from the neutral answer of
    // zeros.
    state = {true, true, 5};
    return true;
  }
  void VoicePlaybackStep(float, int32_t, int32_t) override { calls.push_back("VoicePlaybackStep"); }
  std::string VoiceStatistics() override {
    calls.push_back("VoiceStatistics");
    return "voice 12 kB, transfer 340 kB";
  }
  int32_t LoginQueuePosition() override {
    calls.push_back("LoginQueuePosition");
    return 4;
  }
  void ResetLoginQueuePosition() override { calls.push_back("ResetLoginQueuePosition"); }
  bool SendLoginQueueControl(int32_t) override {
    calls.push_back("SendLoginQueueControl");
    return true;
  }
  // Leaves no entry in the record, so a query made along the way would not disturb the exact lists
  // the tests compare.
  uint32_t TransportQuery() override { return 0; }

  std::vector<std::string> calls;
};

// A remote client's session that offers the controls and sends nothing.
class ControlledSession final : public ClientSession {
 public:
  explicit ControlledSession(RecordingControls& controls) : controls_(controls) {}
  // Reports success and drops the bytes, so whatever the client sends on its own has no effect on
  // the record.
  bool Send(std::span<const uint8_t>, int32_t&, int32_t) override { return true; }
  void ProcessUserMessages(const UserMessageHandler&) override {}
  void DropSystemMessages() override {}
  bool IsSessionLost() override { return false; }
  int32_t EndReason() const override { return 0; }
  std::string EndText() const override { return {}; }
  void Disconnect() override {}
  int32_t PlayerId() const override { return 5; }
  // This non-null answer is what sets the session apart from the unconnected one and lets the
  // manager's calls through.
  ClientTransportControls* Controls() override { return &controls_; }

 private:
  // Only a reference: the controls belong to the fixture and must outlive the session.
  RecordingControls& controls_;
};

// Names no server in the same process, which makes the clients built with it remote ones.
class RemoteOwner final : public NetworkClientOwner {
 public:
  NetworkServerHalf* LocalServer() const override { return nullptr; }
  int32_t VoiceCodecQuality() const override { return 3; }
};

// The engine as the network layer sees it, hearing the voice states.
class RecordingEngineLink final : public EngineLink {
 public:
  bool BroadcastVoiceState(int32_t state) override {
    states.push_back(state);
    return true;
  }
  std::vector<int32_t> states;
};

// Puts a recording engine link in place for the length of one test and offers two clients, one
// whose session has voice controls and one whose session has none.
class VoiceForwardingTest : public ::testing::Test {
 protected:
  VoiceForwardingTest() {
    // Starts from a copy of the current links and changes only the engine, so the other links keep
    // working as before.
    AppLinks links = Links();
    links.engine = &engine_;
    previousLinks_ = InstallLinks(links);
  }
  // The installed links point into this fixture, so the former ones must be back before it is
  // destroyed; otherwise later tests would call a dead engine link.
  ~VoiceForwardingTest() override { InstallLinks(previousLinks_); }

  // Builds a fresh forwarding for each call, so nothing carries over from one operation to the
  // next except what the controls and the engine link recorded.
  NetworkManagerForwarding WithSession() const {
    return NetworkManagerForwarding(controlled_.get(), nullptr);
  }

  const ReportLinesWhileSilenced reportLines_;
  RecordingEngineLink engine_;
  AppLinks previousLinks_{};
  // The controls and the owner are declared before the clients, so they are built first and
  // destroyed last; the session keeps a reference to the controls.
  RecordingControls controls_;
  RemoteOwner owner_;
  std::unique_ptr<NetworkClient> controlled_ = std::make_unique<NetworkClient>(
      owner_, std::make_unique<ControlledSession>(controls_), 0, ClientClocks{});
  // The server's own client: a session that never connects, without
  // controls.
  std::unique_ptr<NetworkClient> unconnected_ =
      std::make_unique<NetworkClient>(owner_, MakeUnconnectedClientSession());
};

TEST_F(VoiceForwardingTest, StartingTheCaptureTellsTheEngineOnlyWhenASessionStartedIt) {
  // The two ways of having no voice: no client at all, and a client whose session offers no
  // controls. Neither may crash or tell the engine anything.
  NetworkManagerForwarding(nullptr, nullptr).StartVoiceCapture();
  NetworkManagerForwarding(unconnected_.get(), nullptr).StartVoiceCapture();
  EXPECT_TRUE(engine_.states.empty()) << "no session voice: nothing started, nothing told";

  WithSession().StartVoiceCapture();
  EXPECT_EQ(controls_.calls, std::vector<std::string>{"StartVoiceCapture"});
  // The start is announced as state 1, once, after a session took the call.
  EXPECT_EQ(engine_.states, std::vector<int32_t>{1});

  WithSession().StopVoiceCapture();
  // The list still holds the single 1 from the start, so stopping added nothing.
  EXPECT_EQ(engine_.states, std::vector<int32_t>{1}) << "only the start is an event";
}

TEST_F(VoiceForwardingTest, WithoutAnEngineLinkTheCaptureStillStarts) {
  AppLinks links = Links();
  links.engine = nullptr;  // the stand-in: no engine to tell
  // The returned links are dropped on purpose: the fixture already holds the original ones and
  // restores those, not the recording link replaced here.
  InstallLinks(links);
  WithSession().StartVoiceCapture();
  EXPECT_EQ(controls_.calls, std::vector<std::string>{"StartVoiceCapture"});
  // The recording link would answer true, so false shows that the replacement is in place and can
  // be called without a null check.
  EXPECT_FALSE(Links().engine->BroadcastVoiceState(1));
}

// Each operation with a session that has the controls, with the server's
// own never-connected session and with no client: only the first reaches
// the controls; the others answer the neutral value.
TEST_F(VoiceForwardingTest, EachSessionOperationReachesTheControlsOrAnswersNeutrally) {
  // One operation with its expected answers as text, so that calls with different result types fit
  // one table. The control's name serves both as the label in a failure and as the one entry
  // expected in the record.
  struct Case {
    const char* control;
    std::string neutral;
    std::string working;
    std::function<std::string(const NetworkManagerForwarding&)> call;
  };
  // Turns numbers and flags into digits: true becomes "1" and false "0".
  const auto text = [](auto value) { return std::to_string(value); };
  const std::vector<Case> cases = {
      {"StopVoiceCapture", "", "",
       [](const NetworkManagerForwarding& f) {
         // An operation without a result returns an empty text in all three situations, so for
         // these rows only the record of calls tells whether the session was reached.
         f.StopVoiceCapture();
         return "";
       }},
      {"SetVoiceChannel", "", "",
       [](const NetworkManagerForwarding& f) {
         f.SetVoiceChannel(3);
         return "";
       }},
      {"SetVoiceDistance", "", "",
       [](const NetworkManagerForwarding& f) {
         f.SetVoiceDistance(40.0f);
         return "";
       }},
      {"SetVoiceVolume", "", "",
       [](const NetworkManagerForwarding& f) {
         f.SetVoiceVolume(0.5f);
         return "";
       }},
      {"SetVoicePosition", "", "",
       [](const NetworkManagerForwarding& f) {
         f.SetVoicePosition(5, {1, 2, 3}, {0, 0, 0});
         return "";
       }},
      {"VoiceReceiversByFrequency", "", "7",
       [&](const NetworkManagerForwarding& f) {
         std::vector<int32_t> receivers;
         f.GetVoiceReceiversByFrequency(42.5f, receivers);
         // The list starts empty and is turned into text only if something was added, so an
         // untouched list is the neutral answer.
         return receivers.empty() ? std::string() : text(receivers[0]);
       }},
      {"VoiceReceiversByChannel", "", "8",
       [&](const NetworkManagerForwarding& f) {
         std::vector<int32_t> receivers;
         f.GetVoiceReceiversByChannel(2, receivers);
         return receivers.empty() ? std::string() : text(receivers[0]);
       }},
      {"VoiceState", "0 0 0", "5 1 1",
       [&](const NetworkManagerForwarding& f) {
         // Both flags start as true, so the zeros expected without a session prove that the
         // manager writes them and does not just leave them alone.
         bool speaking = true;
         bool second = true;
         const uint8_t channel = f.GetPlayerVoiceState(5, speaking, second);
         // The channel is a uint8_t; the conversion treats it as a number and gives "5", where
         // streaming it would print a character.
         return text(channel) + " " + text(speaking) + " " + text(second);
       }},
      {"VoicePlaybackStep", "", "",
       [](const NetworkManagerForwarding& f) {
         f.VoicePlaybackStep(0.1f, 1, 2);
         return "";
       }},
      {"VoiceStatistics", "", "voice 12 kB, transfer 340 kB",
       [](const NetworkManagerForwarding& f) { return f.GetVoiceStatistics(); }},
      {"LoginQueuePosition", "-1", "4",
       [&](const NetworkManagerForwarding& f) { return text(f.GetLoginQueuePosition()); }},
      {"ResetLoginQueuePosition", "0", "1",
       [&](const NetworkManagerForwarding& f) { return text(f.ResetLoginQueuePosition()); }},
      {"SendLoginQueueControl", "0", "1",
       [&](const NetworkManagerForwarding& f) { return text(f.SendLoginQueueControl(1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // The record is shared by all rows, so it is emptied first; otherwise the previous row's call
    // would fail the check for an empty list.
    controls_.calls.clear();
    EXPECT_EQ(c.call(NetworkManagerForwarding(nullptr, nullptr)), c.neutral);
    EXPECT_EQ(c.call(NetworkManagerForwarding(unconnected_.get(), nullptr)), c.neutral);
    // Has to come before the working call, which adds the entry this check must not see.
    EXPECT_TRUE(controls_.calls.empty());
    EXPECT_EQ(c.call(WithSession()), c.working);
    // Exactly one call under the expected name: a second call, or one to another control, fails
    // here.
    EXPECT_EQ(controls_.calls, std::vector<std::string>{c.control});
  }
  // None of these operations is an event for the engine. The start of the capture, which is one,
  // has its own test above and is not in the table.
  EXPECT_TRUE(engine_.states.empty());
}

}  // namespace voice_forwarding_test
