/*
 * Carries messages between two in-process ends by direct calls. Enqueue stamps a message, fills in
 * its datagram header and calls the partner's ProcessIncoming, which builds a message of its own
 * from the bytes and notifies the receive handler before Enqueue returns. Connect must come first,
 * since an end starts closed; Close undoes it for both ends. Calls into the partner or a handler
 * are made after lock_, which guards open_ and partner_, is released.
 */
#include "network/transport/direct_channel.h"

#include <cstring>

#include "core/diagnostics.h"
#include "network/transport/datagram.h"
#include "network/transport/datagram_crc32.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message_pool.h"

DirectChannel::DirectChannel() : DirectChannel(SystemNetClock()) {}

DirectChannel::DirectChannel(const NetClock& clock) : clock_(clock) {}

DirectChannel::~DirectChannel() {
  Close();
}

std::pair<Ref<DirectChannel>, Ref<DirectChannel>> DirectChannel::MakePair(const NetClock& clock) {
  Ref<DirectChannel> first(new DirectChannel(clock));
  Ref<DirectChannel> second(new DirectChannel(clock));
  first->Connect(second);
  second->Connect(first);
  return {std::move(first), std::move(second)};
}

int DirectChannel::Connect(Ref<DirectChannel> partner) {
  if (!partner) return 0;
  // Declared outside the locked block so that the previous partner's reference is dropped after
  // the lock is released; dropping the last one runs that end's destructor, which calls Close.
  Ref<DirectChannel> former;
  {
    std::lock_guard guard(lock_);
    open_ = true;
    former = std::move(partner_);
    partner_ = std::move(partner);
  }
  nextSerial_.store(1, std::memory_order_relaxed);
  return 1;
}

bool DirectChannel::IsOpen() const {
  std::lock_guard guard(lock_);
  return open_;
}

uint32_t DirectChannel::GetLatency(uint32_t* lastSample, uint32_t* minimum) const {
  if (lastSample != nullptr) *lastSample = 1;
  if (minimum != nullptr) *minimum = 1;
  return 1;
}

uint32_t DirectChannel::GetBandwidth(BandwidthStats* stats) const {
  if (stats != nullptr) *stats = BandwidthStats{};
  return kReportedBandwidth;
}

uint64_t DirectChannel::GetLastReceiveTime() const {
  return clock_.NowMicroseconds();
}

bool DirectChannel::Enqueue(NetMessage& message, bool) {
  if (message.GetDataSize() > kMaxDataSize) return false;
  Ref<DirectChannel> partner;
  {
    std::lock_guard guard(lock_);
    if (!open_) return false;
    // The copied reference keeps the partner alive through the delivery, even if Close on another
    // thread clears partner_ meanwhile.
    partner = partner_;
  }
  if (partner) {
    const uint64_t now = clock_.NowMicroseconds();
    message.SetSerial(nextSerial_.fetch_add(1, std::memory_order_relaxed));
    message.SetLifetime(0);
    message.SetTime(now);
    message.SetQueueTime(now);
    message.SetQueueLink(nullptr);
    message.SetState(net_message_state::kSerialGiven);
    uint8_t* const header = message.GetHeader();
    WriteLe32(header + kAckBaseOffset, 0);
    WriteLe32(header + kAckBitsOffset, 0);
    // Without an extra field the acknowledgement bits are 64 wide.
    if ((message.GetFlags() & net_flags::kExtraField) == 0) WriteLe32(header + kExtraOffset, 0);
    // The checksum runs over its own field too, so the field must be zero when it is computed.
    WriteLe32(header + kChecksumOffset, 0);
    WriteLe32(header + kChecksumOffset, DatagramCrc32(header, message.Size()));
    partner->ProcessIncoming(header, NetAddress::Loopback(0));
    partner.Free();
  }
  // The message counts as sent, and acknowledged, the moment it was handed
  // over; its state stays "serial given" as the sender left it.
  if (message.Threshold() == net_message_state::kSent) message.Notify(net_message_state::kSent);
  if (message.Threshold() == net_message_state::kAcknowledged) {
    message.Notify(net_message_state::kAcknowledged);
  }
  message.SetState(net_message_state::kSerialGiven);
  return true;
}

void DirectChannel::ProcessIncoming(const uint8_t* datagram, const NetAddress& source) {
  const uint16_t length = ReadLe16(datagram + kLengthOffset);
  // A length equal to the header size is an empty body; a smaller one would make the body size
  // below negative.
  if (length < kDatagramHeaderSize) return;
  Ref<NetMessage> message;
  {
    std::lock_guard guard(lock_);
    // A closed end delivers nothing, even when its partner still held it.
    if (!open_) return;
    message = GlobalNetMessagePool().newMessage(length - kDatagramHeaderSize, this);
    if (!message || !message->SetFromDatagram(datagram, clock_.NowMicroseconds())) return;
    const ReceiveFilter handler = HandlerForLocked(message->GetFlags());
    message->SetCallback(handler.handler, net_message_state::kReceived, handler.context);
    message->SetAddress(source);
    message->SetState(net_message_state::kReceived);
  }
  // Control messages stop here without a notification. The handler runs with the lock released, so
  // it can queue a reply on this end.
  if ((message->GetFlags() & net_flags::kControl) == 0) {
    message->Notify(net_message_state::kReceived);
  }
}

bool DirectChannel::PrepareNextSend(const QueueStatsRecord*) {
  std::lock_guard guard(lock_);
  // Enqueue delivers on the spot, so there is never a next datagram to prepare.
  inFlight_.Free();
  return false;
}

void DirectChannel::sendRaw(const NetAddress&, const uint8_t*, size_t) {
  ErrF("%s", kSendRawRefused);
}

uint64_t DirectChannel::StampSend(uint64_t) {
  return clock_.NowMicroseconds();
}

void DirectChannel::Close() {
  Ref<DirectChannel> partner;
  bool wasOpen = false;
  {
    std::lock_guard guard(lock_);
    wasOpen = open_;
    open_ = false;
    // Moving the reference out breaks the cycle between the two ends. When A closes, B's Close
    // calls A's again, which finds open_ false and stops there.
    partner = std::move(partner_);
  }
  // The partner is closed outside this end's lock: its own close comes back
  // here and must find this end closed, not block on the lock.
  if (wasOpen && partner) partner->Close();
}
