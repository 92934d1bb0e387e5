// Plays arbitrary packet sequences through a speaker's replayer with each
// codec. The first byte picks the codec; then operations follow, each led by
// a byte: 0 queues a packet (a flags byte, a 16-bit length and that many
// bytes; flag 1 moves its start to the next sample plus 40 x (flags >> 1 &
// 7), flag 0x80 makes its body length match), 1 fills (16-bit wanted and
// space), 2 pauses or resumes, 3 starts or stops the output. Every fill
// must stay within the space it was given.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "voice/codecs/codec_factory.h"
#include "voice/von_replayer.h"
#include "voice/von_sound_buffer.h"

namespace replayer_fuzz {

namespace {

class CountingRing final : public VoNSoundBuffer {
 public:
  CountingRing() : VoNSoundBuffer(false) {}
  bool Create(uint32_t) override { return true; }
  void Pause() override {}
  void Resume() override {}
  void Close() override {}
  VoNSampleRegion Lock(uint32_t, uint32_t count) override {
    scratch_.assign(size_t{count} * 2, 0);
    locked_ = count;
    VoNSampleRegion region;
    region.first = {scratch_.data(), count};
    return region;
  }
  void Commit(uint32_t count, const VoNSampleRegion&) override {
    if (count > locked_) __builtin_trap();
    committed += count;
  }
  bool IsPlaying() const override { return playing; }
  void Attach() override {}
  void Detach() override {}
  void Suspend() override {}
  void Unsuspend() override {}

  bool playing = true;
  uint64_t committed = 0;

 private:
  ~CountingRing() override = default;
  std::vector<uint8_t> scratch_;
  uint32_t locked_ = 0;
};

const std::vector<std::vector<uint8_t>>& Descriptors() {
  static const std::vector<std::vector<uint8_t>> descriptors{
      {1, 0x40, 0x1F, 100, 0},           // PCM, 8000 Hz, 100-sample frames
      {4, 0x40, 0x1F},                   // speex, narrowband
      {4, 0x80, 0x3E},                   // speex, wideband
      {4, 0x00, 0x7D},                   // speex, ultra-wideband
      {2, 0x40, 0x1F, 250, 0, 40},       // LPC, 250-sample frames
      {2, 0x40, 0x1F, 160, 0, 80}};
  return descriptors;
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  std::vector<uint8_t> Bytes(size_t count) {
    count = std::min(count, size_ - std::min(at_, size_));
    std::vector<uint8_t> out(data_ + at_, data_ + at_ + count);
    at_ += count;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(replayer_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  Reader reader(data, size);
  const std::vector<uint8_t>& descriptor = Descriptors()[reader.Byte() % Descriptors().size()];
  const Ref<VoNCodec> decoder = CreateDecoder(descriptor.size(), descriptor.data());
  if (!decoder) __builtin_trap();
  Ref<VoNReplayer> replayer(new VoNReplayer(9, decoder));
  Ref<CountingRing> ring(new CountingRing);
  bool paused = false;
  for (int operations = 0; !reader.Empty() && operations < 256; ++operations) {
    switch (reader.Byte() % 4) {
      case 0: {
        const uint8_t flags = reader.Byte();
        std::vector<uint8_t> packet = reader.Bytes(reader.Word());
        if (packet.size() >= 17) {
          if (flags & 1) {
            const uint64_t start = replayer->NextSample() + 40u * ((flags >> 1) & 7);
            std::memcpy(packet.data() + 5, &start, 8);
          }
          if (flags & 0x80) {
            const auto body = static_cast<uint16_t>(packet.size() - 17);
            std::memcpy(packet.data() + 15, &body, 2);
          }
        }
        replayer->AddPacket(packet);
        break;
      }
      case 1: {
        const uint32_t wanted = reader.Word() % 4096;
        const uint32_t space = reader.Word() % 8192;
        const uint64_t before = ring->committed;
        const uint32_t produced = replayer->Fill(*ring, 0, wanted, space);
        if (produced > space || ring->committed - before != produced) __builtin_trap();
        break;
      }
      case 2:
        paused = !paused;
        replayer->SetPaused(paused);
        break;
      default: ring->playing = !ring->playing; break;
    }
    (void)replayer->GetSpeakingLevel();
  }
  return 0;
}

}  // namespace replayer_fuzz
