// The session browser over the simulated link on a manual clock: a real
// session server, and raw remote ends that answer its queries with
// descriptions of their own making.

#include "network/transport/session/net_session_enum.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "network/transport/datagram_tap.h"
#include "network/transport/net_peer_udp.h"
#include "network/transport/net_socket_address.h"
#include "network/transport/session/net_server.h"
#include "tests/network/transport/session/session_test_support.h"

namespace {

using session_test::kServerPort;
using session_test::RawRemote;
using session_test::Received;
using session_test::SessionWorld;

// Where the client peer listens: the configured port + 2.
const NetAddress kClientPeer = NetAddress::Loopback(kServerPort + 2);
constexpr uint64_t kSecondUs = 1000000;
constexpr uint64_t kMs = 1000;

SessionDescription Description(const std::string& name) {
  SessionDescription description;
  description.name = name;
  description.version = 62;
  description.maxPlayers = 40;
  description.currentPlayers = 3;
  description.modText = "@vorn";
  description.modTextMustMatch = 1;
  description.timeOfDay = 13.76f;
  return description;
}

std::vector<Received> Queries(RawRemote& remote) {
  std::vector<Received> queries;
  for (Received& r : remote.Take()) {
    if (DecodeSessionQuery(r.body.data(), r.body.size())) queries.push_back(std::move(r));
  }
  return queries;
}

// Records the serials of the queries the client peer sends, wherever to.
class QueryTap final : public DatagramTap {
 public:
  void OnDatagram(TapDirection direction, const NetAddress& remote, uint64_t, const uint8_t* clear,
                  const uint8_t*, size_t size) override {
    if (direction != TapDirection::kSent || size < kDatagramHeaderSize) return;
    if (!DecodeSessionQuery(clear + kDatagramHeaderSize, size - kDatagramHeaderSize)) return;
    const DatagramHeader header = DatagramHeader::Decode(clear);
    std::lock_guard guard(lock_);
    sent_.push_back({remote, header.serial});
  }
  std::optional<uint32_t> SerialTo(const NetAddress& to) {
    std::lock_guard guard(lock_);
    for (auto it = sent_.rbegin(); it != sent_.rend(); ++it) {
      if (it->first == to) return it->second;
    }
    return std::nullopt;
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<NetAddress, uint32_t>> sent_;
};

class NetSessionEnumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    enumerator_ = std::make_unique<NetSessionEnum>(world_.Environment());
    ASSERT_TRUE(enumerator_->Init(kVornSessionMagic));
  }
  void TearDown() override { enumerator_.reset(); }

  // The remote answers every query it got with the description, echoing
  // the query's serial; the number answered.
  size_t Answer(RawRemote& remote, SessionDescription description, size_t size = 476) {
    world_.Passes();
    const std::vector<Received> queries = Queries(remote);
    for (const Received& query : queries) {
      description.echoedSerial = static_cast<int32_t>(query.header.serial);
      std::vector<uint8_t> body = EncodeSessionDescription(description);
      body.resize(size);
      remote.Send(body, session_flags::kSetUp, kClientPeer, ++serial_);
    }
    world_.Passes();
    return queries.size();
  }

  // Queries the remote's address and lets it answer.
  void Discover(RawRemote& remote, const std::string& name, size_t size = 476) {
    ASSERT_TRUE(enumerator_->StartSearch(remote.Address().Text(), 0));
    ASSERT_EQ(Answer(remote, Description(name), size), 1u);
  }

  std::vector<SessionInfo> Sessions() {
    std::vector<SessionInfo> sessions;
    enumerator_->GetSessions(sessions);
    return sessions;
  }

  SessionWorld world_;
  std::unique_ptr<NetSessionEnum> enumerator_;
  uint32_t serial_ = 100;
};

TEST_F(NetSessionEnumTest, FindsTheSessionServerAtTheLoopbackAddress) {
  NetServer server(world_.Environment());
  NetServerSettings settings;
  settings.sessionName = "Loopback server";
  settings.maxPlayers = 9;
  settings.versions = {62, 62, 0, 0, "@core"};
  ASSERT_TRUE(server.Init(settings));
  server.SetTimeOfDaySource([] { return 13.76f; });

  ASSERT_TRUE(enumerator_->StartSearch("127.0.0.1", kServerPort));
  world_.Run(50 * kMs);
  const std::vector<SessionInfo> sessions = Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].name, "Loopback server");
  EXPECT_EQ(sessions[0].address, "127.0.0.1:2302");
  EXPECT_EQ(sessions[0].version, 62);
  EXPECT_EQ(sessions[0].modText, "@core");
  EXPECT_EQ(sessions[0].maxPlayers, 8);
  EXPECT_EQ(sessions[0].currentPlayers, 0);
  EXPECT_EQ(sessions[0].timeOfDay, "13:45");
  EXPECT_EQ(sessions[0].reserved, " ");
}

TEST_F(NetSessionEnumTest, HostPortTextNamesItsOwnPortAndFurtherAddressesAreQueried) {
  RawRemote first(world_, {0x0A000005, 2402});
  RawRemote second(world_, {0x0A000006, 2502});
  ASSERT_TRUE(enumerator_->StartSearch("10.0.0.5:2402", kServerPort,
                                       {{"10.0.0.6", 2502}, {"no.such.host.invalid", 2302}}));
  EXPECT_EQ(Answer(first, Description("first")), 1u);
  EXPECT_EQ(Answer(second, Description("second")), 1u);
  const std::vector<SessionInfo> sessions = Sessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].address, "10.0.0.5:2402");
  EXPECT_EQ(sessions[1].address, "10.0.0.6:2502");
}

TEST_F(NetSessionEnumTest, QueriesArePaddedToTheSizeServersAnswer) {
  RawRemote remote(world_, {0x0A000005, kServerPort});
  ASSERT_TRUE(enumerator_->StartSearch(remote.Address().Text(), 0));
  world_.Passes();
  const std::vector<Received> queries = Queries(remote);
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].body.size(), session_size::kPaddedSessionQuery);
  EXPECT_EQ(queries[0].header.flags & session_flags::kSetUp, session_flags::kSetUp);
  EXPECT_EQ(DecodeSessionQuery(queries[0].body.data(), queries[0].body.size()), kVornSessionMagic);
}

TEST_F(NetSessionEnumTest, ARecentlySeenServerIsNotQueriedAgainOnAnyOfItsPorts) {
  constexpr uint16_t kBase = 3000;
  for (uint16_t k = 0; k < 15; ++k) {
    SCOPED_TRACE(k);
    enumerator_->ClearSessions();
    const auto ip = static_cast<uint32_t>(0x0A000100 + k);
    RawRemote server(world_, {ip, static_cast<uint16_t>(kBase + 12 * k)});
    Discover(server, "seen");
    const std::string base = NetAddress{ip, kBase}.Text();
    world_.Clock().Advance(3 * kSecondUs);
    EXPECT_FALSE(enumerator_->StartSearch(base, 0));
    world_.Clock().Advance(999 * kMs);
    EXPECT_FALSE(enumerator_->StartSearch(base, 0));
    world_.Clock().Advance(1 * kMs);
    EXPECT_TRUE(enumerator_->StartSearch(base, 0));
  }
}

TEST_F(NetSessionEnumTest, PortsOutsideTheCandidatesAndOtherAddressesAreStillQueried) {
  constexpr uint16_t kBase = 3000;
  RawRemote server(world_, {0x0A000005, kBase + 24});
  Discover(server, "seen");
  world_.Clock().Advance(1 * kSecondUs);
  struct Case {
    std::string address;
    bool queried;
  } const cases[] = {
      {"10.0.0.5:3000", false},  // 3024 is a candidate of 3000
      {"10.0.0.5:3024", false}, {"10.0.0.5:3012", false},
      {"10.0.0.5:3036", true},  // above the server's port
      {"10.0.0.5:3006", true},  // 18 apart: no multiple of 12
      {"10.0.0.6:3000", true},  // another machine
  };
  for (const Case& c : cases) {
    EXPECT_EQ(enumerator_->StartSearch(c.address, 0), c.queried) << c.address;
  }
  EXPECT_TRUE(enumerator_->NeedsQuery({0x0A000005, kBase + 24 - 180}));
}

TEST_F(NetSessionEnumTest, ASilentSessionDisappearsAfterFifteenSeconds) {
  RawRemote server(world_, {0x0A000005, kServerPort});
  Discover(server, "quiet");
  world_.Clock().Advance(15000 * kMs);
  EXPECT_EQ(Sessions().size(), 1u);
  world_.Clock().Advance(1 * kMs);
  EXPECT_EQ(enumerator_->GetSessionCount(), 1);
  EXPECT_TRUE(Sessions().empty());
  EXPECT_EQ(enumerator_->GetSessionCount(), 0);
}

TEST_F(NetSessionEnumTest, ASeventeenthServerIsIgnoredUntilAnEntryExpires) {
  std::vector<std::unique_ptr<RawRemote>> servers;
  for (uint32_t n = 0; n < 17; ++n) {
    servers.push_back(std::make_unique<RawRemote>(world_, NetAddress{0x0A000200 + n, kServerPort}));
  }
  Discover(*servers[0], "server 0");
  world_.Clock().Advance(5 * kSecondUs);
  for (size_t n = 1; n < 16; ++n) Discover(*servers[n], "server " + std::to_string(n));
  world_.Clock().Advance(5 * kSecondUs);
  Discover(*servers[16], "server 16");
  EXPECT_EQ(enumerator_->GetSessionCount(), 16);
  std::vector<SessionInfo> sessions = Sessions();
  for (const SessionInfo& info : sessions) EXPECT_NE(info.name, "server 16");

  world_.Clock().Advance(5001 * kMs);
  sessions = Sessions();
  ASSERT_EQ(sessions.size(), 15u);
  for (const SessionInfo& info : sessions) EXPECT_NE(info.name, "server 0");
  Discover(*servers[16], "server 16");
  sessions = Sessions();
  ASSERT_EQ(sessions.size(), 16u);
  EXPECT_EQ(sessions.back().name, "server 16");
}

TEST_F(NetSessionEnumTest, AShortDescriptionClearsTheModTextAndFlag) {
  RawRemote server(world_, {0x0A000005, kServerPort});
  Discover(server, "modded");
  std::vector<SessionInfo> sessions = Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].modText, "@vorn");
  EXPECT_TRUE(sessions[0].modTextMustMatch);

  world_.Clock().Advance(5 * kSecondUs);
  Discover(server, "modded", session_size::kShortSessionDescription);
  sessions = Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].name, "modded");
  EXPECT_EQ(sessions[0].modText, "");
  EXPECT_FALSE(sessions[0].modTextMustMatch);
}

TEST_F(NetSessionEnumTest, DescriptionFieldsReachTheSessionRecord) {
  RawRemote server(world_, {0x0A000005, kServerPort});
  ASSERT_TRUE(enumerator_->StartSearch(server.Address().Text(), 0));
  SessionDescription description = Description("fields");
  description.sessionFlags = session_flag_bits::kPasswordRequired;
  description.countCharacter = 32 + 5;  // counts above 1 show as 1
  description.textB = "B text";
  description.economyMode = 1;
  description.shardText = "shard";
  description.serverFlag = 7;
  description.valueH = -4;
  ASSERT_EQ(Answer(server, description), 1u);
  const std::vector<SessionInfo> sessions = Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(sessions[0].passwordRequired);
  EXPECT_FALSE(sessions[0].sessionFlag);
  EXPECT_EQ(sessions[0].count, 1);
  EXPECT_EQ(sessions[0].textB, "B text");
  EXPECT_TRUE(sessions[0].economyMode);
  EXPECT_EQ(sessions[0].shardText, "shard");
  EXPECT_EQ(sessions[0].serverFlag, 7);
  EXPECT_EQ(sessions[0].valueH, -4);
}

TEST_F(NetSessionEnumTest, RoundTripTimeComesFromTheEchoedQueryAndIsSmoothed) {
  RawRemote server(world_, {0x0A000005, kServerPort});
  ASSERT_TRUE(enumerator_->StartSearch(server.Address().Text(), 0));
  world_.Passes();
  world_.Clock().Advance(80 * kMs);
  ASSERT_EQ(Answer(server, Description("timed")), 1u);
  EXPECT_EQ(Sessions().at(0).roundTripMs, 80);

  world_.Clock().Advance(4 * kSecondUs);
  ASSERT_TRUE(enumerator_->StartSearch(server.Address().Text(), 0));
  world_.Passes();
  world_.Clock().Advance(40 * kMs);
  ASSERT_EQ(Answer(server, Description("timed")), 1u);
  EXPECT_EQ(Sessions().at(0).roundTripMs, (40 + 3 * 80 + 2) / 4);
}

// Descriptions are accepted only as answers: from an address that was
// queried (or on the port of a broadcast query), echoing the serial of a
// query that went there, within 15 s.
TEST_F(NetSessionEnumTest, OnlyAnswersToQueriesThatWereSentAreAccepted) {
  QueryTap tap;
  static_cast<NetPeerUDP*>(GetClientPeer().Get())->SetTap(&tap);
  RawRemote queried(world_, {0x0A000005, kServerPort});
  RawRemote stranger(world_, {0x0A000009, kServerPort});
  RawRemote otherPort(world_, {0x0A000007, kServerPort + 1});
  RawRemote onBroadcastPort(world_, {0x0A000008, kServerPort});
  ASSERT_TRUE(enumerator_->StartSearch(queried.Address().Text(), 0));
  ASSERT_TRUE(enumerator_->StartSearch("255.255.255.255", kServerPort));
  world_.Passes();
  const std::optional<uint32_t> unicast = tap.SerialTo(queried.Address());
  const std::optional<uint32_t> broadcast = tap.SerialTo({kBroadcastIp, kServerPort});
  ASSERT_TRUE(unicast && broadcast);

  const auto answer = [&](RawRemote& from, uint32_t serial) {
    SessionDescription description = Description("answer");
    description.echoedSerial = static_cast<int32_t>(serial);
    from.Send(EncodeSessionDescription(description), session_flags::kSetUp, kClientPeer, ++serial_);
    world_.Passes();
    return enumerator_->GetSessionCount();
  };
  EXPECT_EQ(answer(stranger, *unicast), 0);
  EXPECT_EQ(answer(queried, *unicast + 1000), 0);
  EXPECT_EQ(answer(otherPort, *broadcast), 0);
  EXPECT_EQ(answer(queried, *unicast), 1);
  EXPECT_EQ(answer(onBroadcastPort, *broadcast), 2);

  // A late answer to the unicast query is no longer believed.
  enumerator_->ClearSessions();
  ASSERT_TRUE(enumerator_->StartSearch("10.0.0.99", kServerPort));
  world_.Clock().Advance(15001 * kMs);
  EXPECT_EQ(answer(queried, *unicast), 0);
  static_cast<NetPeerUDP*>(GetClientPeer().Get())->SetTap(nullptr);
}

TEST_F(NetSessionEnumTest, NothingIsTakenWhileNotSearching) {
  RawRemote server(world_, {0x0A000005, kServerPort});
  ASSERT_TRUE(enumerator_->StartSearch(server.Address().Text(), 0));
  enumerator_->StopSearch();
  EXPECT_FALSE(enumerator_->IsSearching());
  EXPECT_EQ(Answer(server, Description("late")), 1u);
  EXPECT_EQ(enumerator_->GetSessionCount(), 0);
}

// Signals each datagram the client peer receives.
class ReceiveSignal final : public DatagramTap {
 public:
  void OnDatagram(TapDirection direction, const NetAddress&, uint64_t, const uint8_t*,
                  const uint8_t*, size_t) override {
    if (direction != TapDirection::kReceived) return;
    std::lock_guard guard(lock_);
    ++received_;
    arrived_.notify_all();
  }
  // False when nothing came within the time-out (a hung test, not an order).
  bool AwaitOne() {
    std::unique_lock lock(lock_);
    return arrived_.wait_for(lock, std::chrono::seconds(10), [this] { return received_ > 0; });
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  int received_ = 0;
};

TEST(SessionEnumUdpTest, FindsARealServerOnTheLoopbackInterface) {
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  options.configuredPort = static_cast<uint16_t>(40000 + (::getpid() % 1000) * 24);
  SetSessionTransportOptions(options);
  {
    NetServer server;
    NetServerSettings settings;
    settings.sessionName = "udp";
    settings.maxPlayers = 5;
    settings.versions = {62, 62, 0, 0, ""};
    ASSERT_TRUE(server.Init(settings));
    NetSessionEnum enumerator;
    ASSERT_TRUE(enumerator.Init(kVornSessionMagic));
    ReceiveSignal signal;
    static_cast<NetPeerUDP*>(GetClientPeer().Get())->SetTap(&signal);
    const auto port = static_cast<uint16_t>(server.GetPort());
    ASSERT_TRUE(enumerator.StartSearch("127.0.0.1", port));
    ASSERT_TRUE(signal.AwaitOne());
    // The handler runs right after the tap, on the listener thread; the
    // limit only keeps a broken build from hanging.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (enumerator.GetSessionCount() == 0 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::yield();
    }
    std::vector<SessionInfo> sessions;
    enumerator.GetSessions(sessions);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].name, "udp");
    EXPECT_EQ(sessions[0].address, "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(sessions[0].maxPlayers, 4);
    static_cast<NetPeerUDP*>(GetClientPeer().Get())->SetTap(nullptr);
  }
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
}

TEST(SessionEnumFormatTest, TimeOfDayShowsHoursAndMinutes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float hours;
    const char* text;
  } const cases[] = {
      {13.76f, "13:45"},
      {0.0f, "00:00"},
      {12.5f, "12:30"},
      {23.99f, "23:59"},
      // Whole hours that round down to the even hour carry the 60 minutes.
      {7.0f, "07:00"},
      {24.0f, "00:00"},
      // Outside input that is no time of day.
      {-3.0f, "00:00"},
      {1e30f, "00:00"},
      {nan, "00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTimeOfDay(c.hours), c.text) << c.hours;
  EXPECT_EQ(NetSessionEnum().FormatAddress("example.org", 2302), "example.org:2302");
}

}  // namespace
