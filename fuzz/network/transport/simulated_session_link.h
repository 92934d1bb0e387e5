#pragma once
// The process's session transport over the simulated link on a manual
// clock, shared by the session fuzz targets: every peer the session layer
// makes gets a socket on the link, and listener passes run only when the
// target asks, so each input plays out the same way every time.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "network/transport/datagram_socket.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_peer_udp.h"
#include "network/transport/net_random.h"
#include "network/transport/session/session_environment.h"
#include "network/transport/session_transport.h"

class SimulatedSessionLink {
 public:
  SimulatedSessionLink() : clock_(1000000000), link_(clock_, LinkSettings{}, 1), random_(5) {
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    SetSessionTransportOptions(options);
    SetSessionFactoryMaker([this] {
      return Ref<PeerChannelFactory>(new PeerChannelFactoryUDP(
          [this] {
            std::unique_ptr<DatagramSocket> socket = link_.CreateSocket();
            socket->Open();
            return socket;
          },
          clock_, false));
    });
  }
  SimulatedSessionLink(const SimulatedSessionLink&) = delete;
  SimulatedSessionLink& operator=(const SimulatedSessionLink&) = delete;

  // A session object's waits move the clock and run the passes.
  SessionEnvironment Environment() {
    SessionEnvironment environment;
    environment.clock = &clock_;
    environment.random = &random_;
    environment.wait = [this](uint64_t microseconds) { Run(microseconds); };
    return environment;
  }

  ManualNetClock& Clock() { return clock_; }

  // Moves the clock in steps of 5 ms, running the server's and the
  // client's passes after each.
  void Run(uint64_t microseconds) {
    const uint64_t end = clock_.NowMicroseconds() + microseconds;
    while (clock_.NowMicroseconds() < end) {
      clock_.Advance(std::min<uint64_t>(5000, end - clock_.NowMicroseconds()));
      SessionPasses();
    }
  }
  void SessionPasses() { Passes({GetServerPeer(false), GetClientPeer()}); }
  // Up to 16 listener passes of each peer, fewer when one runs idle.
  void Passes(std::initializer_list<Ref<NetPeer>> peers) {
    for (const Ref<NetPeer>& peer : peers) {
      if (!peer) continue;
      for (int pass = 0; pass < 16; ++pass) {
        if (!static_cast<NetPeerUDP*>(peer.Get())->RunListenerPass(clock_.NowMicroseconds())) break;
      }
    }
  }

 private:
  ManualNetClock clock_;
  LinkSimulator link_;
  SeededNetRandom random_;
};
