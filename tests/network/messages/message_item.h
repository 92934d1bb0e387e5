#pragma once
// A message record's field by its format item's name, for tests that fill
// and read object messages without their object classes.

#include <gtest/gtest.h>

#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"

template <class Value>
Value& MessageItem(NetworkMessage& message, const char* name) {
  const NetworkMessageFormat& format = *GetNetworkMessageFormat(message.FormatType());
  for (int i = 0; i < format.NItems(); ++i) {
    if (format.Item(i).name == name)
      return *static_cast<Value*>(message.Field(format.Item(i).offset));
  }
  ADD_FAILURE() << "no item " << name;
  static Value none{};
  return none;
}
