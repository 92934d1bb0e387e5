#pragma once
// What the client fuzz targets stand a remote client on: an owner without
// a server, a session that hands over the given packets one per frame and
// drops what the client sends, and a display that shows nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "network/manager/client_session.h"
#include "network/manager/network_client.h"

namespace vorn::fuzz {

inline constexpr int32_t kFuzzClientId = 6;

class ServerlessOwner final : public NetworkClientOwner {
 public:
  NetworkServerHalf* LocalServer() const override { return nullptr; }
  int32_t VoiceCodecQuality() const override { return 0; }
};

class PacketRunSession final : public ClientSession {
 public:
  explicit PacketRunSession(std::vector<std::vector<uint8_t>> packets)
      : packets_(std::move(packets)) {}
  bool Send(std::span<const uint8_t>, int32_t&, int32_t) override { return true; }
  void ProcessUserMessages(const UserMessageHandler& handler) override {
    if (next_ < packets_.size()) handler(packets_[next_++]);
  }
  void DropSystemMessages() override {}
  bool IsSessionLost() override { return false; }
  int32_t EndReason() const override { return 0; }
  std::string EndText() const override { return {}; }
  void Disconnect() override {}
  int32_t PlayerId() const override { return kFuzzClientId; }
  bool Done() const { return next_ >= packets_.size(); }

 private:
  std::vector<std::vector<uint8_t>> packets_;
  size_t next_ = 0;
};

class SilentDisplay final : public ClientMessageDisplay {
 public:
  void ChatLine(int32_t, const std::string&, const std::string&) override {}
  void Warning(const std::string&) override {}
};

}  // namespace vorn::fuzz
