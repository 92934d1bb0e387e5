#pragma once
// The two messages that describe formats: type 0 carries one item (its name
// and its type, method and default), type 1 a whole format (a type number and its
// items). A format goes into such a record and back through its
// TransferMsg.

#include <cstdint>

#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"

class NetworkMessageMsgFormatItem : public NetworkMessage {
 public:
  static constexpr int32_t kType = 0;
  enum Field : int32_t { kName, kSpecs };

  const char* GetClassName() const override { return "NetworkMessageMsgFormatItem"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;

  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);

  RString name;
  // Data type -1 and no storage until set.
  NetworkFormatValue specs;
};

class NetworkMessageMsgFormat : public NetworkMessage {
 public:
  static constexpr int32_t kType = 1;
  enum Field : int32_t { kIndex, kItems };

  const char* GetClassName() const override { return "NetworkMessageMsgFormat"; }
  int32_t GetNMType() const override { return kType; }
  void* Field(int32_t index) override;

  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);

  int32_t index = -1;
  AutoArray<NetworkMessageRef> items;
};
