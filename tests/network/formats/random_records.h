#pragma once
// Message records of registered types with every bound field random, in
// the range its item's method is made for; nested messages down to a fixed
// depth.

#include <cstdint>

#include "network/formats/network_message.h"
#include "network/formats/network_message_format.h"
#include "tests/network/formats/random_values.h"

namespace vorn::test {

// Nested messages are filled down to this depth; deeper arrays stay empty.
inline constexpr int kNestingToFill = 2;

// The nested type number of a Message, MessageArray or OptionalMessage item.
int32_t NestedType(const NetworkMessageFormatItem& item);

// Whether ValueMaker makes values of the type.
bool HasMaker(NetworkDataType type);

class RecordFiller {
 public:
  explicit RecordFiller(uint32_t seed) : maker_(seed) {}

  // A new record of the type with random fields and, for a differential
  // message, a random change mask; null for an unregistered type.
  NetworkMessageRef Make(int32_t type, int depth);

 private:
  void Fill(const NetworkMessageFormatItem& item, void* field, int depth);

  ValueMaker maker_;
};

}  // namespace vorn::test
