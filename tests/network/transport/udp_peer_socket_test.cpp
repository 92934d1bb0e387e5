// UDP peers on real loopback sockets with their listener threads: a long
// run of guaranteed messages, clean and through 20 % loss, checked in order
// and captured for the wire checker; binding to the candidate ports; and
// closing while a handler on the listener waits for a lock the closing
// thread took; statistics read while the listener sends.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/impaired_socket.h"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_transport_config.h"
#include "network/transport/network_pool_lock.h"
#include "network/transport/posix_udp_socket.h"
#include "network/transport/session_transport.h"
#include "platform/socket.h"
#include "platform/thread.h"
#include "tests/network/transport/channel_test_support.h"
#include "tests/network/transport/peer_test_support.h"

namespace {

using channel_test::RecordingTap;

// A port nobody holds right now on 127.0.0.1, with `gap` ports above it
// free as well.
uint16_t FreePort(uint16_t gap = 0) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    platform::UdpSocket probe;
    probe.Open();
    if (probe.Bind(0x7F000001, 0).status != platform::UdpStatus::kOk) continue;
    uint32_t ip = 0;
    uint16_t port = 0;
    probe.LocalAddress(ip, port);
    if (port > 0xFFFF - gap) continue;
    platform::UdpSocket above;
    above.Open();
    if (gap != 0 && above.Bind(0x7F000001, static_cast<uint16_t>(port + gap)).status !=
                        platform::UdpStatus::kOk) {
      continue;
    }
    return port;
  }
  ADD_FAILURE() << "no free port";
  return 0;
}

// Waits for a condition another thread makes true; never sleeps.
void SpinUntil(const std::function<bool()>& done) {
  while (!done()) platform::YieldThread();
}

class Latch {
 public:
  void Open() {
    std::lock_guard guard(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

// A peer with its listener on a loopback socket, through an impaired link
// when `loss` is not 0.
Ref<NetPeerUDP> StartPeer(double loss, uint32_t seed) {
  std::unique_ptr<DatagramSocket> socket = PeerChannelFactoryUDP::MakeSystemSocket();
  EXPECT_TRUE(socket);
  EXPECT_EQ(socket->Bind(NetAddress::Loopback(0)), SocketStatus::kOk);
  const uint16_t port = socket->LocalAddress().port;
  if (loss > 0) {
    LinkSettings link;
    link.lossRate = loss;
    socket = std::make_unique<ImpairedSocket>(std::move(socket), SystemNetClock(), link, seed);
  }
  return Ref<NetPeerUDP>(
      new NetPeerUDP(std::move(socket), port, nullptr, {}, NetPeerUdpSettings{}));
}

// The receiving side's record of the indices that arrived.
class OrderedInbox {
 public:
  static uint32_t Handler(NetMessage& message, uint32_t state, void* context) {
    auto& self = *static_cast<OrderedInbox*>(context);
    uint32_t index = 0;
    if (message.GetDataSize() >= sizeof index) std::memcpy(&index, message.GetData(), sizeof index);
    std::lock_guard guard(self.lock_);
    if (index != self.count_) self.outOfOrder_ = true;
    ++self.count_;
    self.changed_.notify_all();
    return state;
  }
  // Waits until fewer than `window` messages are on the way.
  void WaitBelow(uint32_t sent, uint32_t window) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return sent - count_ < window; });
  }
  uint32_t Count() {
    std::lock_guard guard(lock_);
    return count_;
  }
  bool OutOfOrder() {
    std::lock_guard guard(lock_);
    return outOfOrder_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  uint32_t count_ = 0;
  bool outOfOrder_ = false;
};

// Reads a capture back with tshark, when it is installed: every packet must
// be UDP whose payload length equals the datagram's length field.
void CheckWithTshark(const std::filesystem::path& capture) {
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) return;
  const std::string command =
      "tshark -r '" + capture.string() + "' -T fields -e udp.length -e data.data 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[8192];
  int packets = 0;
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    unsigned udpLength = 0;
    char data[8192] = {};
    ASSERT_EQ(std::sscanf(line, "%u %8191s", &udpLength, data), 2) << line;
    unsigned low = 0;
    unsigned high = 0;
    ASSERT_EQ(std::sscanf(data, "%2x%2x", &low, &high), 2) << line;
    EXPECT_EQ(udpLength - 8, low | high << 8);
    ++packets;
  }
  pclose(pipe);
  EXPECT_GT(packets, 0);
}

// A guaranteed 32-byte message on the channel whose body starts with its
// index, so the receiver can tell the order it arrived in.
Ref<NetMessage> NumberedGuaranteedMessage(NetChannelBasic& channel, uint32_t index) {
  const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(32, &channel);
  std::vector<uint8_t> body(32, 0);
  std::memcpy(body.data(), &index, sizeof index);
  message->setData(body.data(), body.size());
  message->SetFlags(0, net_flags::kGuaranteed);
  return message;
}

class UdpPeerExchangeTest : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    NetTransportConfig lifted;
    lifted.initBandwidth = lifted.maxBandwidth;
    lifted.rcvBufSize = 1 << 20;
    // Loopback answers in microseconds: resend after 20 ms, not 400 ms.
    lifted.ackTimeoutB = 20000;
    NetTransportConfig::Apply(lifted);
  }
  void TearDown() override { NetTransportConfig::Apply(NetTransportConfig{}); }
};

TEST_P(UdpPeerExchangeTest, TenThousandGuaranteedMessagesArriveInOrder) {
  constexpr uint32_t kMessages = 10000;
  constexpr uint32_t kWindow = 128;
  const double loss = GetParam();
  const Ref<NetPeerUDP> sender = StartPeer(loss, 11);
  const Ref<NetPeerUDP> receiver = StartPeer(loss, 12);
  const NetAddress senderAddress = NetAddress::Loopback(sender->GetPort());
  const NetAddress receiverAddress = NetAddress::Loopback(receiver->GetPort());

  RecordingTap taps[2];
  const std::string name = channel_test::CurrentTestName() + (loss > 0 ? "_lossy" : "_clean");
  // These peers resend after 20 ms, so their captures go to a folder checked
  // with that time-out's shorter acknowledgement delay.
  taps[0].CaptureAs(name + "_a", senderAddress, "udp_peer");
  taps[1].CaptureAs(name + "_b", receiverAddress, "udp_peer");
  sender->SetTap(&taps[0]);
  receiver->SetTap(&taps[1]);

  const Ref<NetChannelBasic> out(new NetChannelBasic(false));
  const Ref<NetChannelBasic> in(new NetChannelBasic(false));
  OrderedInbox inbox;
  in->SetReceiveHandler(&OrderedInbox::Handler, &inbox);
  ASSERT_EQ(in->Open(receiver.Get(), senderAddress), channel_open::kOpened);
  ASSERT_EQ(out->Open(sender.Get(), receiverAddress), channel_open::kOpened);

  for (uint32_t index = 0; index < kMessages; ++index) {
    inbox.WaitBelow(index, kWindow);
    const Ref<NetMessage> message = NumberedGuaranteedMessage(*out, index);
    message->OrderAfterPrevious();
    ASSERT_TRUE(out->Enqueue(*message, false));
  }
  inbox.WaitBelow(kMessages, 1);
  EXPECT_EQ(inbox.Count(), kMessages);
  EXPECT_FALSE(inbox.OutOfOrder());
  EXPECT_FALSE(in->IsLost());
  out->Close();
  in->Close();
  sender->Close();
  receiver->Close();
  sender->SetTap(nullptr);
  receiver->SetTap(nullptr);
  if (const char* folder = std::getenv("VORN_CAPTURE_DIR")) {
    CheckWithTshark(std::filesystem::path(folder) / "udp_peer" / (name + "_b.pcap"));
  }
}

INSTANTIATE_TEST_SUITE_P(CleanAndLossy, UdpPeerExchangeTest, ::testing::Values(0.0, 0.2));

// Session threads read a channel's statistics while its listener sends: the
// state a sent message gets once its datagram left is read meanwhile under
// the channel lock (the thread sanitizer checks that the two agree).
TEST(UdpPeerStatisticsTest, PendingStatisticsAreReadWhileTheListenerSends) {
  NetTransportConfig lifted;
  lifted.initBandwidth = lifted.maxBandwidth;
  lifted.rcvBufSize = 1 << 20;
  NetTransportConfig::Apply(lifted);
  {
    constexpr uint32_t kMessages = 2000;
    constexpr uint32_t kWindow = 128;
    const Ref<NetPeerUDP> sender = StartPeer(0.0, 13);
    const Ref<NetPeerUDP> receiver = StartPeer(0.0, 14);
    const Ref<NetChannelBasic> out(new NetChannelBasic(false));
    const Ref<NetChannelBasic> in(new NetChannelBasic(false));
    OrderedInbox inbox;
    in->SetReceiveHandler(&OrderedInbox::Handler, &inbox);
    ASSERT_EQ(in->Open(receiver.Get(), NetAddress::Loopback(sender->GetPort())),
              channel_open::kOpened);
    ASSERT_EQ(out->Open(sender.Get(), NetAddress::Loopback(receiver->GetPort())),
              channel_open::kOpened);

    std::atomic<bool> sending{true};
    std::atomic<uint32_t> mostUnacknowledged{0};
    std::thread reader([&] {
      while (sending.load()) {
        PendingStats stats;
        out->GetPendingStats(stats);
        if (stats.unacknowledged > mostUnacknowledged.load()) {
          mostUnacknowledged.store(stats.unacknowledged);
        }
        platform::YieldThread();
      }
    });
    // No assertion may leave while the reader runs. On a loaded machine the
    // reader may miss every moment a message waits for its acknowledgement:
    // more rounds are sent until it has seen one (ten at most).
    bool queued = true;
    uint32_t sent = 0;
    for (int round = 0; queued && round < 10 && (round == 0 || mostUnacknowledged.load() == 0); ++round) {
      for (uint32_t index = 0; queued && index < kMessages; ++index, ++sent) {
        inbox.WaitBelow(sent, kWindow);
        const Ref<NetMessage> message = NumberedGuaranteedMessage(*out, sent);
        queued = out->Enqueue(*message, false);
      }
      if (queued) inbox.WaitBelow(sent, 1);
    }
    sending.store(false);
    reader.join();
    EXPECT_TRUE(queued);
    EXPECT_EQ(inbox.Count(), sent);
    EXPECT_FALSE(inbox.OutOfOrder());
    EXPECT_GT(mostUnacknowledged.load(), 0u);
    out->Close();
    in->Close();
    sender->Close();
    receiver->Close();
  }
  NetTransportConfig::Apply(NetTransportConfig{});
}

TEST(UdpPeerBindTest, TakenCandidateIsSkippedAndPidTriesOnlyTheConfiguredPort) {
  const uint16_t port = FreePort(12);
  platform::UdpSocket taken;
  taken.Open();
  ASSERT_EQ(taken.Bind(0x7F000001, port).status, platform::UdpStatus::kOk);

  const Ref<NetPool> pool(new NetPool(Ref<PeerChannelFactory>(new PeerChannelFactoryUDP)));
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  const PortSet candidates{port, static_cast<uint16_t>(port + 12)};
  const Ref<NetPeer> peer = pool->createPeer(&candidates, {}, SessionPeerKey(), options);
  ASSERT_TRUE(peer);
  EXPECT_EQ(peer->GetPort(), port + 12);
  pool->ReleasePeer(*peer);

  options.configuredPort = port;
  options.pidFileGiven = true;
  const PortSet only = ServerPortSet(options);
  EXPECT_FALSE(pool->createPeer(&only, {}, SessionPeerKey(), options));
}

// Sends one sealed datagram to a peer from a socket of its own.
void SendSealedTo(uint16_t port, uint16_t flags) {
  std::vector<uint8_t> clear = channel_test::MakeDatagram(flags, 1, 1, 0, 0, {1, 2, 3, 4});
  std::vector<uint8_t> wire(clear.size());
  SealDatagram(DatagramScrambler(SessionPeerKey()), clear.data(), clear.size(), wire.data());
  PosixUdpSocket socket;
  ASSERT_EQ(socket.Open(), SocketStatus::kOk);
  ASSERT_EQ(socket.Bind(NetAddress::Loopback(0)), SocketStatus::kOk);
  ASSERT_EQ(socket.SendTo(wire.data(), wire.size(), NetAddress::Loopback(port)), SocketStatus::kOk);
}

// What a handler on the listener does: tells that it runs, waits until the
// peer is being closed, then takes a lock that the closing thread took.
struct BlockedHandler {
  std::atomic<NetPeerUDP*> peer{nullptr};
  std::function<void()> takeLock;
  Latch entered;

  static uint32_t Run(NetMessage&, uint32_t state, void* context) {
    auto& self = *static_cast<BlockedHandler*>(context);
    self.entered.Open();
    SpinUntil([&] { return self.peer.load()->IsStopping(); });
    self.takeLock();
    return state;
  }
};

TEST(UdpPeerCloseTest, CloseJoinsTheListenerWhileAReceiveHandlerWaitsForThePeerLock) {
  const Ref<NetPeerUDP> peer = StartPeer(0, 1);
  BlockedHandler handler;
  handler.peer = peer.Get();
  // The peer lock: Close takes it, and must not hold it while it joins.
  handler.takeLock = [&] { peer->SendRawData(NetAddress::Loopback(9), nullptr, 0); };
  peer->GetDefaultChannel()->SetReceiveHandler(&BlockedHandler::Run, &handler);
  SendSealedTo(peer->GetPort(), 0);
  handler.entered.Wait();
  peer->Close();
  EXPECT_FALSE(peer->IsListening());
}

TEST(UdpPeerCloseTest, CloseJoinsTheListenerWhileASentNotificationWaitsForThePeerLock) {
  const Ref<NetPeerUDP> peer = StartPeer(0, 2);
  const Ref<NetChannelBasic> channel(new NetChannelBasic(false));
  ASSERT_EQ(channel->Open(peer.Get(), NetAddress::Loopback(FreePort())), channel_open::kOpened);
  BlockedHandler handler;
  handler.peer = peer.Get();
  handler.takeLock = [&] { peer->SendRawData(NetAddress::Loopback(9), nullptr, 0); };
  const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(4, channel.Get());
  message->SetCallback(&BlockedHandler::Run, net_message_state::kSent, &handler);
  ASSERT_TRUE(channel->Enqueue(*message, false));
  handler.entered.Wait();
  peer->Close();
  EXPECT_FALSE(peer->IsListening());
}

TEST(UdpPeerCloseTest, LastReferenceDroppedOnTheListenerEndsThePeerAndItsThread) {
  Ref<NetPeerUDP> holder = StartPeer(0, 3);
  const Ref<peer_test::CountingChannel> watcher(
      new peer_test::CountingChannel(NetAddress::Loopback(9)));
  ASSERT_TRUE(holder->AddChannel(watcher->GetRemoteAddress(), *watcher));
  struct Releaser {
    static uint32_t Handler(NetMessage&, uint32_t state, void* context) {
      static_cast<Ref<NetPeerUDP>*>(context)->Free();
      return state;
    }
  };
  // Read before the handler is set: the listener frees the peer after it.
  const uint16_t port = holder->GetPort();
  holder->GetDefaultChannel()->SetReceiveHandler(&Releaser::Handler, &holder);
  SendSealedTo(port, 0);
  // The listener cannot join itself: the peer closes (and its channels
  // with it) on the listener, whose thread then ends unjoined.
  SpinUntil([&] { return watcher->closed.load(); });
  // The port is free again once the peer closed its socket.
  SpinUntil([&] {
    platform::UdpSocket again;
    again.Open();
    return again.Bind(0x7F000001, port).status == platform::UdpStatus::kOk;
  });
}

TEST(UdpPeerCloseTest, ShutdownJoinsTheListenerWithoutHoldingThePoolLock) {
  std::recursive_mutex managerLock;
  SetNetworkPoolLock(&managerLock);
  TransportOptions options;
  options.configuredPort = static_cast<uint16_t>(FreePort() - 2);
  SetSessionTransportOptions(options);
  BlockedHandler handler;
  handler.takeLock = [&] { std::lock_guard guard(managerLock); };
  SetSessionPeerHandlers({&BlockedHandler::Run, &handler, nullptr, nullptr});

  const Ref<NetPeer> clientPeer = GetClientPeer();
  ASSERT_TRUE(clientPeer);
  handler.peer = static_cast<NetPeerUDP*>(clientPeer.Get());
  SendSealedTo(clientPeer->GetPort(), net_flags::kSetUp);
  handler.entered.Wait();
  ShutdownSessionTransport();
  EXPECT_FALSE(handler.peer.load()->IsListening());

  SetSessionPeerHandlers({});
  SetSessionTransportOptions(TransportOptions{});
  SetNetworkPoolLock(nullptr);
}

}  // namespace
