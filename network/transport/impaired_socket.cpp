/*
 * Puts received datagrams through a link impairment before the caller sees them. Pull moves them
 * from the inner socket into held_, each with the arrival time impairment_ gave it, and PopDue
 * hands out the earliest once the clock reaches that time. ReceiveFrom runs both, so datagrams are
 * taken in only while a caller receives.
 */
#include "network/transport/impaired_socket.h"

#include <algorithm>
#include <cstring>

#include "network/transport/datagram.h"
#include "network/transport/net_clock.h"

ImpairedSocket::ImpairedSocket(std::unique_ptr<DatagramSocket> inner, const NetClock& clock,
                               const LinkSettings& settings, uint32_t seed)
    : inner_(std::move(inner)),
      clock_(clock),
      impairment_(settings, seed),
      scratch_(kMaxReceivedDatagram + 1) {}

SocketStatus ImpairedSocket::Pull(uint64_t waitMicroseconds) {
  // A bounded batch, so that a sender that never stops cannot keep the
  // caller here.
  constexpr int kBatch = 64;
  uint64_t wait = waitMicroseconds;
  for (int pulled = 0; pulled < kBatch; ++pulled, wait = 0) {
    ReceivedDatagram header;
    const SocketStatus status = inner_->ReceiveFrom(scratch_.data(), scratch_.size(), wait, header);
    if (status == SocketStatus::kTimedOut) return SocketStatus::kOk;
    if (status != SocketStatus::kOk) return status;
    const size_t kept = std::min(header.size, scratch_.size());
    uint64_t arrivals[2];
    const int count = impairment_.Admit(header.size, clock_.NowMicroseconds(), arrivals);
    // A count of 0 drops the datagram and 2 holds two copies; sequence_ orders equal arrival
    // times.
    for (int n = 0; n < count; ++n) {
      held_.push(Held{arrivals[n], sequence_++, header,
                      std::vector<uint8_t>(scratch_.begin(), scratch_.begin() + kept)});
    }
  }
  return SocketStatus::kOk;
}

bool ImpairedSocket::PopDue(uint8_t* buffer, size_t capacity, ReceivedDatagram& out) {
  if (held_.empty() || held_.top().arrival > clock_.NowMicroseconds()) return false;
  const Held& next = held_.top();
  // The copy must precede the pop, which destroys next. A short buffer gets a cut copy while
  // out.size keeps the full size.
  std::memcpy(buffer, next.bytes.data(), std::min(capacity, next.bytes.size()));
  out = next.header;
  held_.pop();
  return true;
}

SocketStatus ImpairedSocket::ReceiveFrom(uint8_t* buffer, size_t capacity,
                                         uint64_t waitMicroseconds, ReceivedDatagram& out) {
  SocketStatus status = Pull(0);
  if (status != SocketStatus::kOk) return status;
  if (PopDue(buffer, capacity, out)) return SocketStatus::kOk;
  // Wait no longer than until the next held datagram is due.
  uint64_t wait = waitMicroseconds;
  if (!held_.empty()) {
    const uint64_t now = clock_.NowMicroseconds();
    const uint64_t due = held_.top().arrival;
    // With 10000 to wait and the next arrival 3000 away, the wait is 3000. An arrival already past
    // gives 0, as the unsigned difference would wrap.
    wait = std::min(wait, due > now ? due - now : 0);
  }
  if (wait > 0) {
    status = Pull(wait);
    if (status != SocketStatus::kOk) return status;
  }
  // There is one wait and no loop: a datagram just taken in but still delayed gives kTimedOut and
  // stays held for a later call.
  return PopDue(buffer, capacity, out) ? SocketStatus::kOk : SocketStatus::kTimedOut;
}

void ImpairedSocket::Close() {
  held_ = {};
  inner_->Close();
}
