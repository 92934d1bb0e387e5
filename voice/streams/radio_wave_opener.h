#pragma once
// How a sound named by a remote address reaches the internet radio: the
// sound engine installs its radio system here. Without one (the default) a
// remote name gives no stream and nothing is fetched.

#include <string_view>

#include "core/ref_count.h"
#include "voice/streams/wave_stream.h"

class RadioWaveOpener {
 public:
  // A stream of a station already downloading and buffered far enough;
  // false otherwise (the caller tries again later).
  virtual bool OpenWaveStream(std::string_view url, Ref<WaveStream>& stream) = 0;

 protected:
  ~RadioWaveOpener() = default;
};

// Null removes it. Once it returns, no thread calls the opener replaced.
void InstallRadioWaveOpener(RadioWaveOpener* opener);
RadioWaveOpener* GetRadioWaveOpener();
// Through the installed opener; false (no stream) without one.
bool OpenRadioWaveStream(std::string_view url, Ref<WaveStream>& stream);
// Names of internet radio: "http://" and "https://".
bool IsRadioName(std::string_view path);
