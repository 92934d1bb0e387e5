#pragma once
// The script-side handles of the network packet streams. The context owns one
// of each; while a script reads or writes a packet, the game points the
// handle at the packet's stream and clears it afterwards.

#include "src/script/vm/script_types.h"

namespace zrn {

class PacketOutputAdapter : public Instance {
 public:
  PacketOutputAdapter() : Instance(InstanceNoClass) {}
  // The packet being written; null outside a write.
  void* stream = nullptr;
};

class PacketInputAdapter : public Instance {
 public:
  PacketInputAdapter() : Instance(InstanceNoClass) {}
  // The packet being read; null outside a read.
  void* stream = nullptr;
};

}  // namespace zrn
