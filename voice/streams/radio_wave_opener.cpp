#include "voice/streams/radio_wave_opener.h"

#include <mutex>
#include <shared_mutex>

namespace {

// Held shared while a stream is opened, so that once a new opener is
// installed no thread still calls the one it replaced.
std::shared_mutex& OpenerLock() {
  static std::shared_mutex lock;
  return lock;
}

RadioWaveOpener* gOpener = nullptr;

}  // namespace

void InstallRadioWaveOpener(RadioWaveOpener* opener) {
  const std::unique_lock lock(OpenerLock());
  gOpener = opener;
}

RadioWaveOpener* GetRadioWaveOpener() {
  const std::shared_lock lock(OpenerLock());
  return gOpener;
}

bool OpenRadioWaveStream(std::string_view url, Ref<WaveStream>& stream) {
  stream = {};
  const std::shared_lock lock(OpenerLock());
  return gOpener != nullptr && gOpener->OpenWaveStream(url, stream);
}

bool IsRadioName(std::string_view path) {
  return path.starts_with("http://") || path.starts_with("https://");
}
