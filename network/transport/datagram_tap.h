#pragma once
// A hook that sees every datagram a peer sends or accepts, in clear and as
// it travels, for captures and trace checks.

#include <cstddef>
#include <cstdint>

#include "network/transport/net_address.h"

enum class TapDirection { kSent, kReceived };

class DatagramTap {
 public:
  virtual ~DatagramTap() = default;
  // `clear` and `scrambled` are both `size` bytes long.
  virtual void OnDatagram(TapDirection direction, const NetAddress& remote, uint64_t time,
                          const uint8_t* clear, const uint8_t* scrambled, size_t size) = 0;
};
