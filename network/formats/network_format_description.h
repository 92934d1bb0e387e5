#pragma once
// The two messages that describe formats: type 0 carries one item (its name
// and its specification), type 1 a whole format (a type number and its
// items), and the transfer of a format into such a record and back.
//
// A format received from a remote peer must never replace the server's own
// formats: the transfer into a format refuses one that the registration
// filled unless the caller explicitly asks to replace it, and nothing in the
// codec asks.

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

// Writes the format's items into the record (the index is left alone).
void TransferFormatToRecord(const NetworkMessageFormatBase& format,
                            NetworkMessageMsgFormat& record);

enum class ReplaceRegisteredFormat { kNo, kYes };

// Replaces the format's items with the record's; the diff count is
// recounted. Refuses (false, with a report) a format that the registration
// filled unless told to replace it, and a record with a missing element.
bool TransferRecordToFormat(const NetworkMessageMsgFormat& record, NetworkMessageFormat& format,
                            ReplaceRegisteredFormat replace = ReplaceRegisteredFormat::kNo);
