/*
 * Sends real UDP datagrams between sockets on the loopback interface and checks what each call
 * answers, then puts a simulated link in front of a real socket. Most sockets come bound to a port
 * the system picked, so the tests read the address back before sending to it. The batch tests run
 * the same steps on the plain socket and through a forwarding wrapper, and expect the same
 * results. The link tests use a manual clock: link time moves only when the test sets it, while
 * delivery by the system still takes real time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "network/transport/forwarding_socket.h"
#include "network/transport/impaired_socket.h"
#include "network/transport/net_clock.h"
#include "network/transport/posix_udp_socket.h"

namespace {

// Binding to port 0 lets the system choose a free port, so tests running side by side do not
// collide. Failures are reported with EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::unique_ptr<PosixUdpSocket> BoundLoopback() {
  auto socket = std::make_unique<PosixUdpSocket>();
  EXPECT_EQ(socket->Open(), SocketStatus::kOk);
  EXPECT_EQ(socket->Bind(NetAddress::Loopback(0)), SocketStatus::kOk);
  EXPECT_NE(socket->LocalAddress().port, 0);
  return socket;
}

// Two seconds in microseconds, as an upper limit for datagrams that are expected to arrive.
constexpr uint64_t kGenerousWait = 2000000;

TEST(PosixUdpSocketTest, SendsAndReceivesOnLoopback) {
  auto a = BoundLoopback();
  auto b = BoundLoopback();
  const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
  ASSERT_EQ(a->SendTo(hello, sizeof hello, b->LocalAddress()), SocketStatus::kOk);
  uint8_t buffer[64];
  ReceivedDatagram received;
  ASSERT_EQ(b->ReceiveFrom(buffer, sizeof buffer, kGenerousWait, received), SocketStatus::kOk);
  EXPECT_EQ(received.size, sizeof hello);
  EXPECT_EQ(std::memcmp(buffer, hello, sizeof hello), 0);
  EXPECT_EQ(received.from, a->LocalAddress());
  EXPECT_EQ(received.from.Text(), "127.0.0.1:" + std::to_string(a->LocalAddress().port));
  // A wait of 0 only looks, which shows that the datagram was delivered once.
  EXPECT_EQ(b->ReceiveFrom(buffer, sizeof buffer, 0, received), SocketStatus::kTimedOut);
}

TEST(PosixUdpSocketTest, ReportsTheRealSizeOfACutOffDatagram) {
  auto a = BoundLoopback();
  auto b = BoundLoopback();
  const std::vector<uint8_t> big(3000, 0x5A);
  ASSERT_EQ(a->SendTo(big.data(), big.size(), b->LocalAddress()), SocketStatus::kOk);
  std::vector<uint8_t> buffer(2047);
  ReceivedDatagram received;
  ASSERT_EQ(b->ReceiveFrom(buffer.data(), buffer.size(), kGenerousWait, received),
            SocketStatus::kOk);
  // The status is still kOk although only 2,047 bytes fit. A caller must compare the size with its
  // buffer before reading that many bytes.
  EXPECT_EQ(received.size, 3000u);
}

// The system's batch receive and the one-at-a-time default a wrapping
// socket falls back on must answer alike.
TEST(PosixUdpSocketTest, BatchReceiveTakesWhatWaitsInOrderWithRealSizes) {
  for (const bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped ? "one at a time" : "one system call");
    auto a = BoundLoopback();
    auto b = BoundLoopback();
    // Taken now, because b is moved into the receiver on the next line.
    const NetAddress to = b->LocalAddress();
    std::unique_ptr<DatagramSocket> receiver = std::move(b);
    if (wrapped) receiver = std::make_unique<ForwardingSocket>(std::move(receiver));
    // Includes an empty datagram, which must still take a slot of its own, and one larger than the
    // buffers.
    const std::vector<size_t> sizes = {5, 0, 40, 3000};
    for (size_t n = 0; n < sizes.size(); ++n) {
      const std::vector<uint8_t> bytes(sizes[n], static_cast<uint8_t>('a' + n));
      ASSERT_EQ(a->SendTo(bytes.data(), bytes.size(), to), SocketStatus::kOk);
    }
    constexpr size_t kCapacity = 2049;
    std::vector<std::vector<uint8_t>> storage(5, std::vector<uint8_t>(kCapacity));
    uint8_t* buffers[5];
    for (size_t n = 0; n < 5; ++n) buffers[n] = storage[n].data();
    ReceivedDatagram out[5];
    size_t received = 0;
    // The first three, then the rest: never more than asked for.
    ASSERT_EQ(receiver->ReceiveBatch(buffers, kCapacity, 3, kGenerousWait, out, received),
              SocketStatus::kOk);
    size_t total = received;
    while (total < 3) {
      // Loopback may hand over the later datagrams a moment after the first.
      size_t more = 0;
      // Slots already filled are skipped: if the first call took one datagram, this one asks for
      // two, starting at slot 1.
      ASSERT_EQ(receiver->ReceiveBatch(buffers + total, kCapacity, 3 - total, kGenerousWait,
                                       out + total, more),
                SocketStatus::kOk);
      total += more;
    }
    ASSERT_EQ(total, 3u);
    size_t last = 0;
    // Asks for two while one is left, so the call must answer with a partly filled batch.
    ASSERT_EQ(receiver->ReceiveBatch(buffers + 3, kCapacity, 2, kGenerousWait, out + 3, last),
              SocketStatus::kOk);
    ASSERT_EQ(last, 1u);
    for (size_t n = 0; n < sizes.size(); ++n) {
      EXPECT_EQ(out[n].size, sizes[n]) << n;
      EXPECT_EQ(out[n].from, a->LocalAddress()) << n;
      // The empty datagram has no first byte to compare.
      if (sizes[n] > 0) {
        EXPECT_EQ(storage[n][0], 'a' + n) << n;
      }
    }
    EXPECT_EQ(receiver->ReceiveBatch(buffers, kCapacity, 5, 0, out, received),
              SocketStatus::kTimedOut);
    EXPECT_EQ(received, 0u);
  }
}

// A batch receive that may wait ends at once on a wake-up given before it,
// receives nothing then, and receives what arrives afterwards; on a closed
// socket it answers at once. The wait is long enough that a wait not ended
// shows as a hung test.
TEST(PosixUdpSocketTest, AWaitingBatchReceiveEndsOnAWakeUpOrAClosedSocket) {
  constexpr uint64_t kHour = uint64_t{3600} * 1000000;
  auto a = BoundLoopback();
  auto b = BoundLoopback();
  uint8_t storage[2][64];
  uint8_t* buffers[2] = {storage[0], storage[1]};
  ReceivedDatagram out[2];
  // Starts at 1 to show that a receive that gets nothing sets the count to 0.
  size_t received = 1;
  b->Wake();
  EXPECT_EQ(b->ReceiveBatch(buffers, 64, 2, kHour, out, received), SocketStatus::kTimedOut);
  EXPECT_EQ(received, 0u);

  const uint8_t hello[] = {'h', 'i'};
  ASSERT_EQ(a->SendTo(hello, sizeof hello, b->LocalAddress()), SocketStatus::kOk);
  // The same long wait again: the earlier wake-up was used up by one receive and does not end this
  // one.
  ASSERT_EQ(b->ReceiveBatch(buffers, 64, 2, kHour, out, received), SocketStatus::kOk);
  EXPECT_EQ(received, 1u);
  EXPECT_EQ(out[0].size, sizeof hello);

  b->Close();
  EXPECT_EQ(b->ReceiveBatch(buffers, 64, 2, kHour, out, received), SocketStatus::kClosed);
  EXPECT_EQ(received, 0u);
}

// The system's batch send and the one-at-a-time default answer alike: the
// datagrams leave in order, each to its own address, more of them than one
// system call takes; one that cannot be sent stops the batch with its own
// answer, after those before it left.
TEST(PosixUdpSocketTest, BatchSendSendsInOrderAndStopsAtTheFirstFailure) {
  for (const bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped ? "one at a time" : "system batches");
    std::unique_ptr<DatagramSocket> sender = BoundLoopback();
    if (wrapped) sender = std::make_unique<ForwardingSocket>(std::move(sender));
    auto b = BoundLoopback();
    auto c = BoundLoopback();
    constexpr size_t kCount = 11;
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<OutgoingDatagram> batch;
    for (size_t n = 0; n < kCount; ++n) {
      // Datagram n holds n + 1 copies of its own letter, so both its size and its first byte tell
      // which one arrived.
      bytes.emplace_back(n + 1, static_cast<uint8_t>('a' + n));
    }
    for (size_t n = 0; n < kCount; ++n) {
      // Datagrams 1, 4, 7 and 10 go to c, the others to b. The batch holds plain pointers, so the
      // bytes must stay alive until the send returns.
      batch.push_back({bytes[n].data(), bytes[n].size(), (n % 3 == 1 ? c : b)->LocalAddress()});
    }
    size_t sent = 0;
    ASSERT_EQ(sender->SendBatch(batch.data(), batch.size(), sent), SocketStatus::kOk);
    EXPECT_EQ(sent, kCount);
    uint8_t buffer[64];
    for (size_t n = 0; n < kCount; ++n) {
      ReceivedDatagram received;
      DatagramSocket& receiver = n % 3 == 1 ? *c : *b;
      ASSERT_EQ(receiver.ReceiveFrom(buffer, sizeof buffer, kGenerousWait, received),
                SocketStatus::kOk)
          << n;
      EXPECT_EQ(received.size, n + 1) << n;
      EXPECT_EQ(buffer[0], 'a' + n) << n;
    }

    // Larger than any UDP datagram: refused by the system.
    const std::vector<uint8_t> oversized(70000, 0x11);
    // Keeps datagrams 0 to 2 and spoils the middle one. Both 0 and 2 are addressed to b.
    batch.resize(3);
    batch[1] = {oversized.data(), oversized.size(), b->LocalAddress()};
    EXPECT_EQ(sender->SendBatch(batch.data(), batch.size(), sent), SocketStatus::kError);
    // The count of datagrams sent is also the index of the one that failed.
    EXPECT_EQ(sent, 1u);
    ReceivedDatagram received;
    ASSERT_EQ(b->ReceiveFrom(buffer, sizeof buffer, kGenerousWait, received), SocketStatus::kOk);
    EXPECT_EQ(received.size, 1u);
    // Datagram 2 would show up here if the batch had gone on after the failure.
    EXPECT_EQ(b->ReceiveFrom(buffer, sizeof buffer, 0, received), SocketStatus::kTimedOut);
    EXPECT_EQ(c->ReceiveFrom(buffer, sizeof buffer, 0, received), SocketStatus::kTimedOut);
  }
}

TEST(PosixUdpSocketTest, AnotherSocketCannotTakeABoundPort) {
  // Has to stay open during the test, since closing it would free the port.
  auto a = BoundLoopback();
  PosixUdpSocket b;
  ASSERT_EQ(b.Open(), SocketStatus::kOk);
  EXPECT_EQ(b.Bind(a->LocalAddress()), SocketStatus::kError);
  EXPECT_NE(b.LastError(), 0);
}

// A socket that was never opened answers like a closed one, and its local address is the default
// one.
TEST(PosixUdpSocketTest, AClosedSocketSaysSo) {
  PosixUdpSocket socket;
  uint8_t buffer[4];
  ReceivedDatagram received;
  EXPECT_EQ(socket.ReceiveFrom(buffer, 4, 0, received), SocketStatus::kClosed);
  EXPECT_EQ(socket.SendTo(buffer, 4, NetAddress::Loopback(1)), SocketStatus::kClosed);
  EXPECT_EQ(socket.LocalAddress(), NetAddress{});
}

TEST(ImpairedSocketTest, HoldsReceivedDatagramsForTheLinkDelay) {
  ManualNetClock clock(500);
  auto sender = BoundLoopback();
  LinkSettings settings;
  // The clock starts at 500 and stands still, so the datagram is due at 500 + 10,000 = 10,500.
  settings.delay = 10000;
  ImpairedSocket receiver(std::make_unique<PosixUdpSocket>(), clock, settings, 1);
  ASSERT_EQ(receiver.Open(), SocketStatus::kOk);
  ASSERT_EQ(receiver.Bind(NetAddress::Loopback(0)), SocketStatus::kOk);
  const uint8_t payload[] = {1, 2, 3};
  ASSERT_EQ(sender->SendTo(payload, 3, receiver.LocalAddress()), SocketStatus::kOk);
  uint8_t buffer[16];
  ReceivedDatagram received;
  // The datagram is in the socket, but due only at 10,500.
  for (int attempt = 0; attempt < 200 && receiver.Counters().offered == 0; ++attempt) {
    // Each try lets the socket hand an arrived datagram to the link, yet must time out because the
    // manual clock has not reached the due time.
    EXPECT_EQ(receiver.ReceiveFrom(buffer, sizeof buffer, 10000, received),
              SocketStatus::kTimedOut);
  }
  ASSERT_EQ(receiver.Counters().offered, 1u);
  // One microsecond early gives nothing; the due time itself is enough.
  clock.Set(10499);
  EXPECT_EQ(receiver.ReceiveFrom(buffer, sizeof buffer, 0, received), SocketStatus::kTimedOut);
  clock.Set(10500);
  ASSERT_EQ(receiver.ReceiveFrom(buffer, sizeof buffer, 0, received), SocketStatus::kOk);
  EXPECT_EQ(received.size, 3u);
  // The sender's address is kept along with the bytes while the datagram is held back.
  EXPECT_EQ(received.from, sender->LocalAddress());
}

TEST(ImpairedSocketTest, DropsWhatTheLinkLoses) {
  ManualNetClock clock;
  auto sender = BoundLoopback();
  LinkSettings settings;
  settings.lossRate = 1.0;
  ImpairedSocket receiver(std::make_unique<PosixUdpSocket>(), clock, settings, 1);
  receiver.Open();
  receiver.Bind(NetAddress::Loopback(0));
  const uint8_t payload = 9;
  sender->SendTo(&payload, 1, receiver.LocalAddress());
  uint8_t buffer[4];
  ReceivedDatagram received;
  for (int attempt = 0; attempt < 200 && receiver.Counters().offered == 0; ++attempt) {
    // A time-out alone would also fit a datagram that has not arrived yet, so the loop runs until
    // the link has been offered one and the loss counter decides.
    EXPECT_EQ(receiver.ReceiveFrom(buffer, sizeof buffer, 10000, received),
              SocketStatus::kTimedOut);
  }
  EXPECT_EQ(receiver.Counters().lost, 1u);
}

}  // namespace
