// Decodes the rest of the input as the body of the type that the first two
// bytes pick, through the factory; the record is then cloned, diffed
// against a record of defaults, encoded, decoded and completed from that
// record again, which must give back the clone's content.
//
// Besides the registered types, a reserved number carries a small update
// class whose every item takes part in differences, so that the mask paths
// see strings, arrays and vectors.

#include <cstddef>
#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"

namespace record_decode_fuzz {

namespace {

constexpr int32_t kProbeType = 115;

class NetworkMessageProbeUpdate final : public NetworkMessageObjectUpdate {
 public:
  const char* GetClassName() const override { return "NetworkMessageProbeUpdate"; }
  int32_t GetNMType() const override { return -1; }
  int32_t FormatType() const override { return kProbeType; }
  void* Field(int32_t index) override {
    switch (index) {
      case 0:
        return &objectCreator;
      case 1:
        return &objectId;
      case 2:
        return &count;
      case 3:
        return &label;
      case 4:
        return &values;
      case 5:
        return &position;
      case 6:
        return &names;
      default:
        return nullptr;
    }
  }
  int32_t count = 0;
  RString label;
  AutoArray<float> values;
  Vector3 position;
  AutoArray<RString> names;
};

void RegisterProbe() {
  using T = NetworkDataType;
  using M = NetworkCompression;
  NetworkMessageFormat& format = *NetworkFormatObject(kProbeType);
  CreateFormatObjectId(format);
  const auto add = [&](const char* name, T type, M method) {
    format.Item(format.AddItem(name, type, method, "", 1, 1.0f)).value.Allocate();
  };
  add("count", T::Integer, M::Compact);
  add("label", T::String, M::Compact);
  add("values", T::FloatArray, M::None);
  add("position", T::Vector, M::None);
  add("names", T::StringArray, M::None);
  const char* const names[] = {"objectCreator", "objectId", "count", "label",
                               "values",        "position", "names"};
  for (int32_t i = 0; i < 7; ++i) format.SetItemOffset(names[i], i);
  RegisterNetworkMessageCreator(kProbeType,
                                []() -> NetworkMessage* { return new NetworkMessageProbeUpdate; });
}

void Discard(void*, const char*) {}

bool SameBytes(const NetworkMessageWriter& a, const NetworkMessageWriter& b) {
  // An empty writer may hold no buffer at all, and memcmp must not see null.
  return a.Size() == b.Size() &&
         (a.Size() == 0 ||
          __builtin_memcmp(a.Data(), b.Data(), static_cast<size_t>(a.Size())) == 0);
}

bool Decode(NetworkMessage& message, const uint8_t* data, int size,
            const NetworkMessageFormat& format, int32_t type) {
  NetworkMessageReader reader(data, size);
  NetworkDecodeOptions options;
  options.report = &Discard;
  return DecodeItems(message, reader, format, type, options);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(record_decode_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterNetworkFormats(), RegisterProbe(), true);
  (void)registered;
  if (size < 2) return 0;
  const int selector = data[0] | data[1] << 8;
  // A quarter of the inputs go to the probe class.
  const int32_t type = selector < 0x4000 ? kProbeType : selector % kNetworkMessageTypeCount;
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  if (format == nullptr) return 0;
  const NetworkMessageRef message = CreateNetworkMessage(type);
  if (message == nullptr) return 0;
  if (!Decode(*message, data + 2, static_cast<int>(size - 2), *format, type)) return 0;

  const NetworkMessageRef clone = message->Clone();
  if (clone == nullptr) __builtin_trap();
  // The clone is complete: a difference must not ride along.
  clone->ClearDiffMask();
  const NetworkMessageRef base = CreateNetworkMessage(type);
  const NetworkMessageRef difference = clone->Clone();
  NetworkDiffMask mask;
  difference->CalculateDiff(*base, mask);
  difference->SetDiffMask(mask);

  NetworkMessageWriter writer;
  if (!EncodeMessage(writer, *difference, *format)) return 0;
  const NetworkMessageRef received = CreateNetworkMessage(type);
  if (!Decode(*received, writer.Data(), writer.Size(), *format, type)) return 0;
  NetworkDiffMask receivedMask;
  received->GetDiffMask(receivedMask);
  if (received->ApplyDiff(base.Get(), receivedMask) != NetworkApplyDiffResult::Applied)
    __builtin_trap();
  received->ClearDiffMask();
  if (received->ApplyDiff(nullptr, receivedMask) != NetworkApplyDiffResult::MissingBase)
    __builtin_trap();

  // The completed record encodes like the clone it came from. Some values
  // settle only after a second trip through the codec (a quantized float
  // read back lands on a neighbouring step); those inputs test nothing here.
  NetworkMessageWriter expected;
  if (!EncodeMessage(expected, *clone, *format)) return 0;
  const NetworkMessageRef whole = CreateNetworkMessage(type);
  if (!Decode(*whole, expected.Data(), expected.Size(), *format, type)) return 0;
  NetworkMessageWriter settled;
  if (!EncodeMessage(settled, *whole, *format) || !SameBytes(settled, expected)) return 0;
  NetworkMessageWriter completed;
  if (!EncodeMessage(completed, *received, *format) || !SameBytes(completed, expected))
    __builtin_trap();
  return 0;
}

}  // namespace record_decode_fuzz
