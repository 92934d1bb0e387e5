// Arbitrary bytes as a ".lip" file: the first byte picks the speed and the
// step of the player, the rest is the file, read through the reader and a
// player advanced over it to its end. Nothing may crash, every frame holds
// a viseme of the 8 and a finite time, the frame cap holds, the blend is
// within 0 to 1 with visemes of the 8, and the player ends.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/characters/heads/lip_sync.h"

namespace lip_file_fuzz {
namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// The file, read only from memory.
class OneLipFile final : public LipFileSource {
 public:
  explicit OneLipFile(std::string text) : text_(std::move(text)) {}
  bool InBank(const std::string&) const override { return true; }
  bool Exists(const std::string&) const override { return true; }
  Ref<FutureValue<uint32_t>> RequestExists(const std::string&) override {
    return Ref<FutureValue<uint32_t>>(new FutureValue<uint32_t>(1u));
  }
  bool Read(const std::string&, size_t limit, std::string& bytes) const override {
    bytes = text_.substr(0, limit);
    return true;
  }
  bool Preload(const std::string&) override { return true; }

 private:
  std::string text_;
};

void CheckBlend(const LipSyncInfo& info) {
  int32_t a = -1;
  int32_t b = -1;
  const float blend = info.GetVisemeBlend(a, b);
  Require(blend == -1.0f || (blend >= 0.0f && blend <= 1.0f));
  Require(a >= 0 && a < LipSyncInfo::kVisemeCount && b >= 0 && b < LipSyncInfo::kVisemeCount);
}

}  // namespace
}  // namespace lip_file_fuzz

extern "C" int VORN_FUZZ_ENTRY(lip_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace lip_file_fuzz;
  SetLogsSilenced(true);
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const float speed = 0.25f + static_cast<float>(control & 0x0f) * 0.25f;
  const float step = 0.01f + static_cast<float>(control >> 4) * 0.02f;
  OneLipFile file(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  LipSyncInfo info;
  Require(info.AttachWave("voice\\fuzz.ogg", LipFileState::kExists, speed, file));
  Require(LipSyncInfo::AttachWaveReady("voice\\fuzz.ogg", LipFileState::kExists, file));
  Require(info.Frames().size() <= static_cast<size_t>(LipSyncInfo::kMaxFrames));
  float last = 0.0f;
  for (const LipSyncFrame& frame : info.Frames()) {
    Require(std::isfinite(frame.time));
    Require(frame.viseme >= 0 && frame.viseme < LipSyncInfo::kVisemeCount);
    last = std::max(last, frame.time);
  }
  Require(std::isfinite(info.FrameDuration()) && info.FrameDuration() > 0.0f);
  CheckBlend(info);
  // Steps a bounded number of times: frames far in the future end in one
  // long step.
  bool ended = false;
  for (int32_t i = 0; i < 64 && !ended; ++i) {
    ended = info.Advance(step);
    CheckBlend(info);
  }
  const float rest = last / speed;
  if (!ended && rest < 1e37f) ended = info.Advance(2.0f * rest + 1.0f);
  Require(ended || !(rest < 1e37f));
  CheckBlend(info);
  return 0;
}
