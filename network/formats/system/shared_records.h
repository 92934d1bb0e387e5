#pragma once
// Records whose item list several subjects' types share.

#include <cstdint>

#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "network/formats/network_value_types.h"

// One list of texts: 93 MuteList, 108 AdditionalSignedFiles, 129
// DeleteCustomFiles.
class NetworkTextListRecord : public NetworkMessage {
 public:
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  static void ScanOffsets(NetworkMessageFormat& format);
  void* Field(int32_t index) override;

  NetworkStringArray list;
};
