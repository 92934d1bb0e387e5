#include "voice/streams/radio_wave_opener.h"

#include <atomic>

namespace {

std::atomic<RadioWaveOpener*> gOpener{nullptr};

}  // namespace

void InstallRadioWaveOpener(RadioWaveOpener* opener) {
  gOpener.store(opener, std::memory_order_release);
}

RadioWaveOpener* GetRadioWaveOpener() {
  return gOpener.load(std::memory_order_acquire);
}

bool IsRadioName(std::string_view path) {
  return path.starts_with("http://") || path.starts_with("https://");
}
