#include "network/transport/session_link/session_echo.h"

#include <span>

#include "core/diagnostics.h"
#include "network/formats/framing.h"
#include "network/formats/network_message_catalogue.h"
#include "network/transport/net_drop_counters.h"
#include "network/transport/net_peer.h"
#include "network/transport/network_pool_lock.h"
#include "network/transport/session/net_server.h"
#include "network/transport/session/session_send.h"
#include "network/transport/session_transport.h"

namespace {

// Counts the messages of a frame; any failure makes it unreadable.
class CountingSink final : public FrameMessageSink {
 public:
  bool OnContainer(int32_t) override { return true; }
  const NetworkMessageFormat* FormatFor(int32_t type) override {
    const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
    if (format == nullptr) failed = true;
    return format;
  }
  bool OnFrameMessage(int32_t, NetworkMessage&, int32_t) override {
    ++messages;
    return true;
  }
  void OnDecodeFailure(int32_t, NetworkDecodeFailure) override { failed = true; }

  int32_t messages = 0;
  bool failed = false;
};

const FrameTimeList& EchoTimes() {
  static const FrameTimeList times;
  return times;
}

void CountDrop(int32_t player) {
  const NetworkPoolLockGuard poolGuard;
  const Ref<NetPeer> peer = GetServerPeer(false);
  if (NetDropCounters* counters = peer ? peer->GetDropCounters() : nullptr) {
    counters->Count(DropSource::FromPlayer(static_cast<uint32_t>(player)),
                    SessionEcho::kUnreadableReason);
  }
}

}  // namespace

SessionEcho::SessionEcho() : reader_(std::make_unique<FramingReader>(EchoTimes())) {
  RegisterNetworkFormats();
}

SessionEcho::~SessionEcho() = default;

int32_t SessionEcho::CountMessages(const uint8_t* data, uint32_t size) const {
  if (size <= kProtectionTrailer) return -1;
  const uint32_t frameSize = size - kProtectionTrailer;
  for (uint32_t i = frameSize; i < size; ++i) {
    if (data[i] != 0) return -1;
  }
  CountingSink sink;
  reader_->ReadFrame(std::span(data, frameSize), sink);
  if (sink.failed || sink.messages == 0) return -1;
  return sink.messages;
}

void SessionEcho::Run(NetServer& server) {
  server.ProcessUserMessages([&](int32_t player, const uint8_t* data, uint32_t size) {
    const int32_t messages = CountMessages(data, size);
    if (messages < 0) {
      ++dropped_;
      CountDrop(player);
      return;
    }
    LstF("Echo: %d messages, %d bytes from player %d", messages, static_cast<int32_t>(size),
         player);
    server.SendMsg(player, data, static_cast<int32_t>(size), nullptr,
                   session_send_flag::kGuaranteed);
  });
}
