// What a datagram costs the server peer's listener on 127.0.0.1, per
// datagram, beside a bare recvmmsg loop over the same bytes: a hello from
// one of 64 source addresses (answered with its login key), a datagram
// from a flood-blocked address and one with a bad checksum (both dropped).
// Each pass sends a batch with its timing paused, then times how long the
// listener (or the bare loop) takes to read it all; the hellos' run stays
// within one second, before an alert pass would block their senders.

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "network/transport/datagram.h"
#include "network/transport/datagram_codec.h"
#include "network/transport/datagram_scrambler.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_peer_udp.h"
#include "network/transport/net_pool.h"
#include "network/transport/posix_udp_socket.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session/session_control.h"
#include "network/transport/session_transport.h"

namespace hello_cost_bench {
namespace {

constexpr size_t kBatch = 256;
constexpr uint32_t kSources = 64;

std::vector<uint8_t> SealedBody(uint16_t flags, const std::vector<uint8_t>& body) {
  DatagramHeader header;
  header.length = static_cast<uint16_t>(kDatagramHeaderSize + body.size());
  header.flags = flags;
  header.serial = 1;
  std::vector<uint8_t> clear(header.length);
  header.Encode(clear.data());
  std::memcpy(clear.data() + kDatagramHeaderSize, body.data(), body.size());
  std::vector<uint8_t> wire(clear.size());
  const DatagramScrambler scrambler;
  SealDatagram(scrambler, clear.data(), clear.size(), wire.data());
  return wire;
}

// Sockets on 127.0.0.2, 127.0.0.3, ... that send the batches.
class Senders {
 public:
  explicit Senders(uint32_t count) {
    for (uint32_t n = 0; n < count; ++n) {
      auto socket = std::make_unique<PosixUdpSocket>();
      socket->Open();
      socket->Bind({0x7F000002 + n, 0});
      sockets_.push_back(std::move(socket));
    }
  }
  void Send(const std::vector<uint8_t>& bytes, uint16_t port, size_t count) {
    for (size_t n = 0; n < count; ++n) {
      sockets_[n % sockets_.size()]->SendTo(bytes.data(), bytes.size(), NetAddress::Loopback(port));
    }
  }

 private:
  std::vector<std::unique_ptr<PosixUdpSocket>> sockets_;
};

// The process's session server, its peer driven pass by pass here.
class ServerUnderTest {
 public:
  ServerUnderTest() {
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    options.configuredPort = 0;
    options.servesNetworkServer = true;
    SetSessionTransportOptions(options);
    SetSessionFactoryMaker([] {
      return Ref<PeerChannelFactory>(new PeerChannelFactoryUDP(
          [] {
            std::unique_ptr<DatagramSocket> socket = PeerChannelFactoryUDP::MakeSystemSocket();
            static_cast<PosixUdpSocket&>(*socket).SetReceiveBufferSize(8 << 20);
            return socket;
          },
          SystemNetClock(), false));
    });
    server_ = std::make_unique<NetServer>();
    NetServerSettings settings;
    settings.sessionName = "bench";
    settings.maxPlayers = 64;
    settings.versions = {62, 62, 0, 0, ""};
    server_->Init(settings);
    peer_ = static_cast<NetPeerUDP*>(GetServerPeer(false).Get());
  }
  ~ServerUnderTest() {
    server_.reset();
    ShutdownSessionTransport();
    SetSessionFactoryMaker({});
    SetSessionTransportOptions({});
  }
  uint16_t Port() const { return static_cast<uint16_t>(server_->GetPort()); }
  NetPeerUDP& Peer() { return *peer_; }
  // Passes until the peer has read `count` more datagrams.
  void ReadAll(uint64_t readBefore, size_t count) {
    while (Read() < readBefore + count) peer_->RunListenerPass(SystemNetClock().NowMicroseconds());
  }
  // An alert pass at once.
  void AlertPass() { peer_->RunListenerPass(SystemNetClock().NowMicroseconds() + 2000000); }
  uint64_t Read() const {
    const NetPeerUDP::Figures figures = peer_->GetFigures();
    NetDropCounters* drops = peer_->GetDropCounters();
    return figures.accepted + figures.blockedDrops + (drops ? drops->Total() : 0);
  }

 private:
  std::unique_ptr<NetServer> server_;
  NetPeerUDP* peer_ = nullptr;
};

void RunPeer(benchmark::State& state, const std::vector<uint8_t>& datagram, bool blockFirst) {
  ServerUnderTest server;
  Senders senders(kSources);
  if (blockFirst) {
    // Timing requests over the threshold, then an alert pass: every sender
    // address is blocked.
    senders.Send(SealedBody(net_flags::kControl | net_flags::kTimingRequest, {}), server.Port(),
                 kSources * 16);
    server.ReadAll(server.Read(), kSources * 16);
    server.AlertPass();
  }
  for (auto _ : state) {
    state.PauseTiming();
    const uint64_t before = server.Read();
    senders.Send(datagram, server.Port(), kBatch);
    state.ResumeTiming();
    server.ReadAll(before, kBatch);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
}

void BM_PeerHello(benchmark::State& state) {
  RunPeer(state, SealedBody(net_flags::kSetUp | net_flags::kSessionControl,
                            EncodeHello({kVornSessionMagic, 62})),
          false);
}

void BM_PeerBlockedSourceDrop(benchmark::State& state) {
  RunPeer(state, SealedBody(0, {1, 2, 3, 4}), true);
}

void BM_PeerBadChecksumDrop(benchmark::State& state) {
  std::vector<uint8_t> datagram = SealedBody(0, {1, 2, 3, 4});
  datagram.back() ^= 0x5A;
  RunPeer(state, datagram, false);
}

// The floor: a plain socket and recvmmsg into buffers of the same size
// until the batch is read.
void BM_BareRecvmmsg(benchmark::State& state) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int bufferBytes = 8 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof(bufferBytes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(0x7F000001);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const uint16_t port = ntohs(address.sin_port);
  Senders senders(kSources);
  const std::vector<uint8_t> datagram = SealedBody(0, {1, 2, 3, 4});
  constexpr size_t kPerCall = 64;
  constexpr size_t kMaxDatagram = NetPeerUDP::kMaxDatagram;
  std::vector<uint8_t> buffers(kPerCall * (kMaxDatagram + 1));
  iovec vectors[kPerCall];
  sockaddr_in sources[kPerCall];
  mmsghdr headers[kPerCall];
  for (size_t n = 0; n < kPerCall; ++n) {
    vectors[n].iov_base = buffers.data() + n * (kMaxDatagram + 1);
    vectors[n].iov_len = kMaxDatagram + 1;
    headers[n] = {};
    headers[n].msg_hdr.msg_iov = &vectors[n];
    headers[n].msg_hdr.msg_iovlen = 1;
    headers[n].msg_hdr.msg_name = &sources[n];
    headers[n].msg_hdr.msg_namelen = sizeof(sources[n]);
  }
  for (auto _ : state) {
    state.PauseTiming();
    senders.Send(datagram, port, kBatch);
    state.ResumeTiming();
    size_t read = 0;
    while (read < kBatch) {
      const int got = ::recvmmsg(fd, headers, kPerCall, 0, nullptr);
      if (got > 0) read += static_cast<size_t>(got);
      for (size_t n = 0; n < kPerCall; ++n) headers[n].msg_hdr.msg_namelen = sizeof(sources[n]);
    }
  }
  ::close(fd);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
}

// Within the second before the next alert pass, which would block the
// senders (their hellos pass the session-control threshold).
BENCHMARK(BM_PeerHello)->Iterations(200);
BENCHMARK(BM_PeerBlockedSourceDrop);
BENCHMARK(BM_PeerBadChecksumDrop);
BENCHMARK(BM_BareRecvmmsg);

}  // namespace
}  // namespace hello_cost_bench
