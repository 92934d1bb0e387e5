// ReadFrame on arbitrary bytes with every registered format.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/formats/framing.h"
#include "network/formats/network_message_catalogue.h"

namespace frame_fuzz {

namespace {

class DiscardingSink final : public FrameMessageSink {
 public:
  // A container of 256 messages is accepted and one of 257 refused, which bounds the work a single
  // input can ask for.
  bool OnContainer(int32_t count) override { return count <= 256; }
  const NetworkMessageFormat* FormatFor(int32_t type) override {
    return GetNetworkMessageFormat(type);
  }
  bool OnFrameMessage(int32_t, NetworkMessage&, int32_t size) override { return size > 0; }
  void OnDecodeFailure(int32_t, NetworkDecodeFailure) override {}
};

class QuietFrameFunctions final : public AppFrameFunctions {};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(frame_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // The initialiser runs once per process, on the first input. The functions object is static as
  // well, because the installed pointer must outlive this call.
  static const bool registered = [] {
    static QuietFrameFunctions quiet;
    InstallFrameFunctions(&quiet);
    RegisterNetworkFormats();
    return true;
  }();
  (void)registered;
  static FrameTimeList times;
  // The first byte toggles the time field of one type, so both layouts run.
  if (size > 0) {
    // The list is static, so a type switched by the previous input would otherwise carry over.
    times = FrameTimeList();
    // The low bit decides whether to switch and the other seven give the type: 0x0B switches type
    // 5, 0x0A switches none.
    if ((data[0] & 1) != 0) times.SetWithoutTime(data[0] >> 1, true);
    ++data;
    --size;
  }
  DiscardingSink sink;
  FramingReader(times).ReadFrame(std::span(data, size), sink);
  return 0;
}

}  // namespace frame_fuzz
