// The pool and the UDP factory over the simulated link, and the process's
// session transport objects made through them.

#include "network/transport/net_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_socket_address.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/network_pool_lock.h"
#include "network/transport/session_transport.h"
#include "platform/socket.h"

namespace {

// One manual clock and one link are shared by all that this object hands out, so a port bound
// through Occupy is also taken for peers made through Make. The factory's callback keeps a pointer
// to this object, which must therefore outlive the pools built from it; the tests get that by
// declaring it before the pool.
class SimulatedFactory {
 public:
  SimulatedFactory() : clock_(1000000), link_(clock_, LinkSettings{}, 5) {}

  Ref<PeerChannelFactory> Make() {
    return Ref<PeerChannelFactory>(new PeerChannelFactoryUDP(
        [this] {
          // Each call of the callback gives a fresh socket, opened here but not yet bound.
          std::unique_ptr<DatagramSocket> socket = link_.CreateSocket();
          socket->Open();
          return socket;
        },
        clock_, false));
  }
  // A socket of another program holding `port` on 127.0.0.1.
  std::unique_ptr<DatagramSocket> Occupy(uint16_t port) {
    std::unique_ptr<DatagramSocket> socket = link_.CreateSocket();
    socket->Open();
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(socket->Bind(NetAddress::Loopback(port)), SocketStatus::kOk);
    return socket;
  }

 private:
  // Must stay declared before link_, whose constructor takes it: members are built in declaration
  // order.
  ManualNetClock clock_;
  LinkSimulator link_;
};

TransportOptions Loopback() {
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  return options;
}

TEST(NetPoolTest, PeerBindsTheFirstFreeCandidateInAscendingOrder) {
  SimulatedFactory factory;
  const Ref<NetPool> pool(new NetPool(factory.Make()));
  const auto taken = factory.Occupy(3302);
  // With 3302 held by the other socket, 3314 is the candidate left to bind.
  const PortSet candidates{3314, 3302};
  const Ref<NetPeer> peer = pool->createPeer(&candidates, {}, 1, Loopback());
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->GetPort(), 3314);
  EXPECT_EQ(pool->FindPeer(3314).Get(), peer.Get());
  EXPECT_FALSE(pool->FindPeer(3302));

  // Every candidate taken, or none given: no peer.
  EXPECT_FALSE(pool->createPeer(&candidates, {}, 1, Loopback()));
  // A null set sends the pool to its own port set, and this pool was built without one. The empty
  // set below is the other way to have no candidates.
  EXPECT_FALSE(pool->createPeer(nullptr, {}, 1, Loopback()));
  const PortSet none;
  EXPECT_FALSE(pool->createPeer(&none, {}, 1, Loopback()));
  pool->ReleasePeer(*peer);
}

TEST(NetPoolTest, PoolPortSetServesWhenTheCallGivesNone) {
  SimulatedFactory factory;
  const PortSet ports{4000};
  const Ref<NetPool> pool(new NetPool(factory.Make(), &ports));
  // The null argument makes the pool use the set given to its constructor, whose one port is 4000.
  const Ref<NetPeer> peer = pool->createPeer(nullptr, {}, 1, Loopback());
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->GetPort(), 4000);
  pool->ReleasePeer(*peer);
}

TEST(NetPoolTest, BadBindAddressGivesNoPeer) {
  SimulatedFactory factory;
  const Ref<NetPool> pool(new NetPool(factory.Make()));
  TransportOptions options;
  options.bindAddress = "not-an-address";
  // The port is free, so the address text is what makes the call fail.
  const PortSet ports{4000};
  EXPECT_FALSE(pool->createPeer(&ports, {}, 1, options));
}

TEST(NetPoolTest, ChannelsAreOnePerAddressAndNeedAPeer) {
  SimulatedFactory factory;
  const Ref<NetPool> pool(new NetPool(factory.Make()));
  const NetAddress remote{0x0A000001, 2304};
  // The pool has no peer yet, so there is nothing to carry a channel or to own a default one.
  EXPECT_FALSE(pool->createChannel(remote, nullptr));
  EXPECT_FALSE(pool->GetDefaultChannel());

  const PortSet ports{5000};
  const Ref<NetPeer> peer = pool->createPeer(&ports, {}, 1, Loopback());
  ASSERT_TRUE(peer);
  // A null peer is accepted once the pool has one. The channel is then found through the pool and
  // through that peer, as the same object.
  const Ref<NetChannel> channel = pool->createChannel(remote, nullptr);
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->GetRemoteAddress(), remote);
  EXPECT_EQ(pool->FindChannel(remote).Get(), channel.Get());
  EXPECT_EQ(peer->FindChannel(remote).Get(), channel.Get());
  // A second channel to the same address is refused, even with the peer named, and the count stays
  // at 1.
  EXPECT_FALSE(pool->createChannel(remote, peer.Get()));
  EXPECT_EQ(pool->ChannelCount(), 1);
  EXPECT_EQ(pool->GetDefaultChannel().Get(), peer->GetDefaultChannel().Get());

  pool->ReleaseChannel(*channel);
  EXPECT_FALSE(pool->FindChannel(remote));
  EXPECT_FALSE(peer->FindChannel(remote));
  // The address is free again.
  const Ref<NetChannel> again = pool->createChannel(remote, peer.Get());
  ASSERT_TRUE(again);
  // The peer goes before its channel here. The peer forgets the channel at once, and the later
  // ReleaseChannel must still cope with a channel whose peer has left the pool.
  pool->ReleasePeer(*peer);
  EXPECT_EQ(pool->PeerCount(), 0);
  EXPECT_FALSE(peer->FindChannel(remote));
  pool->ReleaseChannel(*again);
}

TEST(SessionPortSetTest, CandidatePortsFollowTheOptions) {
  struct Case {
    uint16_t port;
    bool pid;
    PortSet server;
    PortSet client;
  };
  // Candidates go up in steps of 12, at most 15 of them, the server's from the configured port and
  // the client's from two above it: 2302 to 2470 and 2304 to 2472. A pid file cuts the server's
  // set to the configured port alone and leaves the client's as it was. From 65500 the fourth
  // server port would be 65536, so the set ends at 65524.
  const Case cases[] = {
      {2302,
       true,
       {2302},
       {2304, 2316, 2328, 2340, 2352, 2364, 2376, 2388, 2400, 2412, 2424, 2436, 2448, 2460, 2472}},
      {2302,
       false,
       {2302, 2314, 2326, 2338, 2350, 2362, 2374, 2386, 2398, 2410, 2422, 2434, 2446, 2458, 2470},
       {2304, 2316, 2328, 2340, 2352, 2364, 2376, 2388, 2400, 2412, 2424, 2436, 2448, 2460, 2472}},
      // Ports past 65,535 are left out, never wrapped round.
      {65500, false, {65500, 65512, 65524}, {65502, 65514, 65526}},
      // Port 0: any free port, for both peers.
      {0, false, {0}, {0}},
      {0, true, {0}, {0}},
  };
  for (const Case& c : cases) {
    TransportOptions options;
    options.configuredPort = c.port;
    options.pidFileGiven = c.pid;
    EXPECT_EQ(ServerPortSet(options), c.server) << c.port << " " << c.pid;
    EXPECT_EQ(ClientPortSet(options), c.client) << c.port;
  }
}

class RecordingServer final : public NetSessionServer {
 public:
  void Stop() override { ++stops; }
  int stops = 0;
};

class RecordingClient final : public NetSessionClient {
 public:
  void Disconnect() override { ++disconnects; }
  int disconnects = 0;
};

// Sets the caller's flag when destroyed, so a test can see that the last reference was dropped. It
// holds the flag by reference, so the flag must outlive it.
class VoiceProbe final : public NetVoiceSystem {
 public:
  explicit VoiceProbe(bool& destroyed) : destroyed_(destroyed) {}
  ~VoiceProbe() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

// The session transport is state of the whole process, so the fixture installs its simulated
// factory and options before each test and takes everything down afterwards, leaving nothing for
// the next test to inherit.
class SessionTransportTest : public ::testing::Test {
 protected:
  SessionTransportTest() {
    // The maker captures this fixture, so it has to be cleared before factory_ is destroyed.
    SetSessionFactoryMaker([this] { return factory_.Make(); });
    TransportOptions options;
    options.configuredPort = 6302;
    SetSessionTransportOptions(options);
  }
  ~SessionTransportTest() override {
    RegisterNetServer(nullptr);
    RegisterNetClient(nullptr);
    RegisterNetSessionEnum(nullptr);
    // Runs in the destructor's body, while factory_ is still alive; members are destroyed only
    // after the body ends.
    ShutdownSessionTransport();
    SetSessionFactoryMaker({});
    SetSessionTransportOptions(TransportOptions{});
  }

  SimulatedFactory factory_;
};

TEST_F(SessionTransportTest, ServerThenClientRegistrationMakeOnePoolAndOneClientPeer) {
  RecordingServer server;
  RecordingClient client;
  RegisterNetServer(&server);
  const Ref<NetPool> pool = GetNetPool();
  const Ref<NetPeer> clientPeer = GetClientPeer();
  // With false this only looks the peer up, so a result shows that registering the server already
  // made it.
  const Ref<NetPeer> serverPeer = GetServerPeer(false);
  ASSERT_TRUE(clientPeer);
  ASSERT_TRUE(serverPeer);
  RegisterNetClient(&client);
  // Registering the client must reuse the pool and the client peer, which leaves one peer for each
  // side.
  EXPECT_EQ(GetNetPool().Get(), pool.Get());
  EXPECT_EQ(GetClientPeer().Get(), clientPeer.Get());
  EXPECT_EQ(pool->PeerCount(), 2);

  // The configured 6302 goes to the server and the client starts two above it.
  EXPECT_EQ(serverPeer->GetPort(), 6302);
  EXPECT_EQ(clientPeer->GetPort(), 6304);
  auto& server_udp = static_cast<NetPeerUDP&>(*serverPeer);
  auto& client_udp = static_cast<NetPeerUDP&>(*clientPeer);
  EXPECT_TRUE(server_udp.Options().servesNetworkServer);
  EXPECT_FALSE(client_udp.Options().servesNetworkServer);
  // No bind address was configured: the server peer keeps the empty text, while the client peer
  // binds to loopback.
  EXPECT_EQ(server_udp.Options().bindAddress, "");
  EXPECT_EQ(client_udp.Options().bindAddress, "127.0.0.1");

  StopSessions();
  EXPECT_EQ(server.stops, 1);
  EXPECT_EQ(client.disconnects, 1);
}

TEST_F(SessionTransportTest, ServerPeerIsMadeOnlyWhenAsked) {
  RecordingClient client;
  RegisterNetClient(&client);
  // Registering a client makes no server peer. Asking with true then adds it as the second peer of
  // the pool.
  EXPECT_FALSE(GetServerPeer(false));
  EXPECT_TRUE(GetServerPeer(true));
  EXPECT_EQ(GetNetPool()->PeerCount(), 2);
}

TEST_F(SessionTransportTest, ShutdownWithoutPeersDropsOnlyTheVoiceSystemAndThePool) {
  bool voiceGone = false;
  SetVoiceSystem(Ref<NetVoiceSystem>(new VoiceProbe(voiceGone)));
  // The count serves as a witness of the factory's life: it rises by one when the pool is made and
  // falls back when the pool is gone.
  const int startsBefore = SocketStartCount();
  // The returned reference is dropped on purpose. Keeping it would hold the pool, and its factory,
  // alive past the shutdown.
  GetNetPool();
  EXPECT_EQ(SocketStartCount(), startsBefore + 1);
  ShutdownSessionTransport();
  EXPECT_TRUE(voiceGone);
  // The pool went, and its factory with it.
  EXPECT_EQ(SocketStartCount(), startsBefore);
  EXPECT_FALSE(GetVoiceSystem());
}

TEST_F(SessionTransportTest, ShutdownClosesThePeersAndLaterCallsStartAfresh) {
  RecordingServer server;
  RegisterNetServer(&server);
  // These two references keep the old peer and pool alive after the shutdown, so their state can
  // still be read. They also make the pointer comparison at the end sound, as a new pool cannot
  // reuse the address of a living one.
  const Ref<NetPeer> clientPeer = GetClientPeer();
  const Ref<NetPool> pool = GetNetPool();
  ShutdownSessionTransport();
  EXPECT_TRUE(static_cast<NetPeerUDP&>(*clientPeer).IsClosed());
  EXPECT_EQ(pool->PeerCount(), 0);
  EXPECT_NE(GetNetPool().Get(), pool.Get());
}

TEST_F(SessionTransportTest, PublishedPoolLockIsHeldWhileTheObjectsAreMade) {
  std::recursive_mutex managerLock;
  bool heldWhileMaking = false;
  SetSessionFactoryMaker([&] {
    // Asked from another thread: the making thread holds the lock.
    std::thread probe([&] {
      // The mutex is recursive, so try_lock on the thread that owns it would succeed and prove
      // nothing.
      heldWhileMaking = !managerLock.try_lock();
      if (!heldWhileMaking) managerLock.unlock();
    });
    // Joined before the factory is returned, so the probe looks while the making is under way and
    // its result is written before the test reads it.
    probe.join();
    return factory_.Make();
  });
  SetNetworkPoolLock(&managerLock);
  EXPECT_TRUE(GetClientPeer());
  EXPECT_TRUE(heldWhileMaking);
  // Drops the pool, so that the next GetClientPeer has to call the maker again.
  ShutdownSessionTransport();

  SetNetworkPoolLock(nullptr);
  // Set to the wrong answer first, so the check below passes only if the probe ran again and found
  // the mutex free.
  heldWhileMaking = true;
  EXPECT_TRUE(GetClientPeer());
  EXPECT_FALSE(heldWhileMaking);
}

TEST_F(SessionTransportTest, OptionsSetTheSendSchedulingVariant) {
  TransportOptions options;
  options.bandwidthAlgorithm = 2;
  SetSessionTransportOptions(options);
  // The option reaches the process-wide setting as soon as the options are set; default options
  // bring back variant 1.
  EXPECT_EQ(BandwidthAlgorithm(), 2);
  SetSessionTransportOptions(TransportOptions{});
  EXPECT_EQ(BandwidthAlgorithm(), 1);
}

// The process's transport over the system's own sockets.
class SystemSessionTransportTest : public ::testing::Test {
 protected:
  // Shuts down before restoring the default options, so no peer made with a test's options is left
  // for the next one.
  ~SystemSessionTransportTest() override {
    RegisterNetServer(nullptr);
    ShutdownSessionTransport();
    SetSessionTransportOptions(TransportOptions{});
  }
};

TEST_F(SystemSessionTransportTest, AServerPeerNotMadeSaysWhereItTriedAndWhatTheSystemAnswered) {
  // A loopback port of our own, held for the whole test.
  platform::UdpSocket holder;
  ASSERT_EQ(holder.Open().status, platform::UdpStatus::kOk);
  ASSERT_EQ(holder.Bind(0x7F000001u, 0).status, platform::UdpStatus::kOk);
  uint32_t heldIp = 0;
  uint16_t heldPort = 0;
  ASSERT_TRUE(holder.LocalAddress(heldIp, heldPort));

  struct Case {
    const char* what;
    std::string bindAddress;
    uint16_t port;
    std::string reason;
  };
  // The reasons are the system's own error texts as Linux words them. The second case uses port 0,
  // so that only the address can be at fault.
  const Case cases[] = {
      {"a port held by another socket", "127.0.0.1", heldPort, "Address already in use"},
      {"an address no interface has", "192.0.2.1", 0, "Cannot assign requested address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TransportOptions options;
    options.bindAddress = c.bindAddress;
    options.configuredPort = c.port;
    // The configured port alone, not the candidates above it.
    options.pidFileGiven = true;
    SetSessionTransportOptions(options);
    RecordingServer server;
    // Registration is what tries to make the peer; the lookup after it finds none, and the problem
    // tells why.
    RegisterNetServer(&server);
    EXPECT_FALSE(GetServerPeer(false));
    const ServerPeerProblem problem = MissingServerPeerProblem();
    EXPECT_EQ(problem.address, c.bindAddress);
    EXPECT_EQ(problem.port, c.port);
    EXPECT_EQ(problem.reason, c.reason);
    RegisterNetServer(nullptr);
    // Each case needs a fresh start, or the next registration would meet the state this one left.
    ShutdownSessionTransport();
  }
}

TEST_F(SystemSessionTransportTest, AServerPeerTakenByTheShutdownSaysSoUntilTheNextIsMade) {
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  options.configuredPort = 0;
  SetSessionTransportOptions(options);
  RecordingServer server;
  RegisterNetServer(&server);
  const Ref<NetPeer> made = GetServerPeer(false);
  ASSERT_TRUE(made);
  EXPECT_EQ(MissingServerPeerProblem().reason, "");
  // Read while the peer lives: the configured port is 0, and the problem must later name the port
  // really bound.
  const uint16_t port = made->GetPort();

  ShutdownSessionTransport();
  const ServerPeerProblem problem = MissingServerPeerProblem();
  EXPECT_EQ(problem.address, "127.0.0.1");
  EXPECT_EQ(problem.port, port);
  EXPECT_EQ(problem.reason, "the session transport was shut down");

  // Making a new server peer clears the recorded problem.
  EXPECT_TRUE(GetServerPeer(true));
  EXPECT_EQ(MissingServerPeerProblem().reason, "");
}

TEST(SocketAddressTest, HostTextsResolveToTransportAddresses) {
  struct Case {
    const char* host;
    uint32_t ip;
  };
  const Case cases[] = {
      {"", kBroadcastIp},
      {"10.1.2.3", 0x0A010203},
      {"255.255.255.255", kBroadcastIp},
      {"localhost", 0x7F000001},
  };
  for (const Case& c : cases) {
    NetAddress address;
    ASSERT_TRUE(ResolveAddress(address, c.host, 2302)) << c.host;
    EXPECT_EQ(address, (NetAddress{c.ip, 2302})) << c.host;
  }
}

TEST(SocketAddressTest, LocalHostAddressIsNeverALoopbackOne) {
  NetAddress address;
  if (!GetLocalHostAddress(address, 2302)) GTEST_SKIP() << "no network interface but loopback";
  // The top byte is the first octet, and the whole 127.x.x.x block is loopback.
  EXPECT_NE(address.ip >> 24, 127u);
  EXPECT_EQ(address.port, 2302);
}

TEST(SocketAddressTest, CanonicalHostNameIsCutToTheBufferAndAlwaysTerminated) {
  char full[256];
  if (!GetLocalHostCanonicalName(full, sizeof full)) GTEST_SKIP() << "no host name";
  ASSERT_GT(std::strlen(full), 0u);
  char small[4];
  // Filled with a non-zero byte so that the terminator must come from the call. Four bytes hold
  // three characters of the name and the terminator.
  std::memset(small, 'x', sizeof small);
  ASSERT_TRUE(GetLocalHostCanonicalName(small, sizeof small));
  EXPECT_EQ(std::string(small), std::string(full).substr(0, sizeof small - 1));
  // A one-byte buffer has room for the terminator alone, and that still counts as success; a null
  // buffer or a size of zero does not.
  char one = 'x';
  ASSERT_TRUE(GetLocalHostCanonicalName(&one, 1));
  EXPECT_EQ(one, '\0');
  EXPECT_FALSE(GetLocalHostCanonicalName(nullptr, 16));
  EXPECT_FALSE(GetLocalHostCanonicalName(full, 0));
}

}  // namespace
