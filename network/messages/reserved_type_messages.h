#pragma once
// Classes of the two reserved type numbers. They are made directly by the
// code that needs them: the factory has no class for either number and
// neither dispatcher handles them.

#include <cstdint>

#include "core/strings/rstring.h"
#include "network/formats/network_message.h"

class NetworkMessageReportCheat final : public NetworkMessage {
 public:
  static constexpr int32_t kType = 112;
  const char* GetClassName() const override { return "NetworkMessageReportCheat"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t) override { return nullptr; }
  NetworkMessage* CreateSameClass() const override { return new NetworkMessageReportCheat; }
};

// The anti-cheat component's message: one text.
class NetworkMessageAntiCheat final : public NetworkMessage {
 public:
  static constexpr int32_t kType = 125;
  const char* GetClassName() const override { return "NetworkMessageAntiCheat"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override { return index == 0 ? &text : nullptr; }
  NetworkMessage* CreateSameClass() const override { return new NetworkMessageAntiCheat; }
  void CopyUnboundFrom(const NetworkMessage& source) override;

  RString text;
};
