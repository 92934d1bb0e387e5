// Voice introductions on a reported voice endpoint: only observed public
// endpoints are passed on, private ones only behind the same observed
// address.

#include "network/formats/system/voice_introductions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

NetAddress At(const char* dotted, uint16_t port) {
  NetAddress address;
  EXPECT_TRUE(NetAddress::Parse(dotted, port, address)) << dotted;
  return address;
}

int32_t Wire(const char* dotted) {
  return VoiceWireAddress(At(dotted, 0).ip);
}

TEST(VoiceIntroductions, TheWireAddressHoldsTheDottedBytesInOrder) {
  const int32_t wire = VoiceWireAddress(At("10.0.0.5", 0).ip);
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(wire) >> 8 * i);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 5);
}

struct IntroductionCase {
  const char* what;
  // The sender: its session and what its client reports.
  const char* session;
  uint16_t sessionPort;
  const char* reportedPublic;
  const char* reportedPrivate;
  int32_t reportedVoicePort;
  // Where the other player sits, and what it reported earlier.
  const char* otherSession;
  // What the other player is told about the sender.
  const char* toldAddr;
  int32_t toldPort;
  // What the sender is told about the other player.
  const char* backAddr;
  int32_t backPort;
};

class VoiceIntroduction : public ::testing::TestWithParam<IntroductionCase> {};

TEST_P(VoiceIntroduction, EachSideLearnsTheEndpointItMayReach) {
  const IntroductionCase& c = GetParam();
  NetworkMessageAskConnectVoice report;
  report.publicAddr = Wire(c.reportedPublic);
  report.privateAddr = Wire(c.reportedPrivate);
  report.voicePort = c.reportedVoicePort;
  report.verNo = 3;
  const NetworkVoiceEndpoint sender = VoiceEndpointOf(5, At(c.session, c.sessionPort), report);

  NetworkVoiceEndpoint other;
  other.dpnid = 8;
  other.observed = At(c.otherSession, 50000);
  other.privateAddr = Wire("192.168.1.20");
  other.voicePort = 2306;
  const NetworkVoiceEndpoint players[] = {sender, other};  // the sender itself is skipped

  const std::vector<NetworkVoiceIntroduction> sent = IntroduceVoice(sender, players);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].recipient, 8);
  EXPECT_EQ(sent[0].message->dpnid, 5);
  EXPECT_EQ(sent[0].message->addr, Wire(c.toldAddr));
  EXPECT_EQ(sent[0].message->port, c.toldPort);
  EXPECT_TRUE(sent[0].message->direct);
  EXPECT_EQ(sent[1].recipient, 5);
  EXPECT_EQ(sent[1].message->dpnid, 8);
  EXPECT_EQ(sent[1].message->addr, Wire(c.backAddr));
  EXPECT_EQ(sent[1].message->port, c.backPort);
  EXPECT_TRUE(sent[1].message->direct);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceIntroduction,
    ::testing::Values(
        // Reported public address = the session's: the session's port, not 2305.
        IntroductionCase{"reports_its_session_address", "10.0.0.5", 40001, "10.0.0.5",
                         "192.168.1.10", 2305, "10.0.0.9", "10.0.0.5", 40001, "10.0.0.9", 50000},
        // Any other reported public address is not passed on: the observed
        // endpoint is.
        IntroductionCase{"reports_another_public_address", "10.0.0.5", 40001, "198.51.100.7",
                         "192.168.1.10", 2305, "10.0.0.9", "10.0.0.5", 40001, "10.0.0.9", 50000},
        // Behind the same observed address: private addresses and voice ports.
        IntroductionCase{"same_observed_address", "203.0.113.4", 40001, "203.0.113.4",
                         "192.168.1.10", 2305, "203.0.113.4", "192.168.1.10", 2305, "192.168.1.20",
                         2306},
        // Claiming the other player's public address does not reveal its
        // private endpoint: the observed addresses differ.
        IntroductionCase{"claims_the_others_address", "10.0.0.5", 40001, "203.0.113.4",
                         "192.168.1.10", 2305, "203.0.113.4", "10.0.0.5", 40001, "203.0.113.4",
                         50000}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(VoiceIntroductions, EveryOtherPlayerIsIntroducedBothWays) {
  NetworkVoiceEndpoint sender;
  sender.dpnid = 3;
  sender.observed = At("10.0.0.1", 1000);
  std::vector<NetworkVoiceEndpoint> others(3);
  for (int i = 0; i < 3; ++i) {
    others[i].dpnid = 10 + i;
    others[i].observed = At("10.0.1.1", static_cast<uint16_t>(2000 + i));
  }
  const std::vector<NetworkVoiceIntroduction> sent = IntroduceVoice(sender, others);
  ASSERT_EQ(sent.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[2 * i].recipient, 10 + i);
    EXPECT_EQ(sent[2 * i + 1].recipient, 3);
    EXPECT_EQ(sent[2 * i + 1].message->port, 2000 + i);
  }
  EXPECT_TRUE(IntroduceVoice(sender, {}).empty());
}

}  // namespace
