#pragma once
// Helpers of the message tests: reading back what an archive saved (its
// root class, and a loading archive over that same tree), arrays from
// lists, and a record's encoded items as hex text.

#include <initializer_list>
#include <memory>
#include <string>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "core/containers/auto_array.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "tests/network/formats/codec_test_support.h"

namespace vorn::test {

inline const ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

inline std::unique_ptr<ParamArchiveLoadEntry> LoadFrom(const ParamArchive& saved) {
  auto& root = const_cast<ParamClass&>(SavedRoot(saved));
  auto load = std::make_unique<ParamArchiveLoadEntry>(
      std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  load->SetPass(1);
  return load;
}

template <class T>
AutoArray<T> ArrayOf(std::initializer_list<T> values) {
  AutoArray<T> array;
  for (const T& value : values) array.Add(value);
  return array;
}

// The record's items as its format encodes them; "" when it cannot.
inline std::string EncodedHex(NetworkMessage& message) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(message.FormatType());
  NetworkMessageWriter writer;
  if (format == nullptr || !EncodeMessage(writer, message, *format)) return "";
  return Hex(Written(writer));
}

}  // namespace vorn::test
