#pragma once
// A sound system without a profile for the wave tests, the files they play,
// and the loops that drive a wave as the sound scene and the commit would.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/ref_count.h"
#include "sound/system/output_sound_system.h"
#include "sound/waves/output_wave.h"
#include "tests/sound/support/stream_files.h"
#include "tests/support/temp_dir.h"

namespace sound_test {

// Counts the calls of a wave callback it is the context of.
class CountingContext final : public RefCount {
 public:
  int calls = 0;
};

inline void CountCall(AbstractWave*, RefCount* context) {
  ++static_cast<CountingContext*>(context)->calls;
}

class WaveTest : public testing::Test {
 protected:
  WaveTest() : profile_(dir_.File("player.vorn").string()) {
    Sound::OutputSoundSystemSetup setup;
    setup.profilePath = [this] { return profile_; };
    system_ = new OutputSoundSystem(setup);
  }

  // A wave of the file, as the sound system's factory makes it.
  Ref<Sound::OutputWave> FileWave(const InternedString& file, bool threeD = false) {
    return static_cast<Sound::OutputWave*>(system_->CreateWave(file.CStr(), threeD, false));
  }
  // Mono 16-bit WAV of that many seconds at the rate.
  InternedString MonoWav(const std::string& name, double seconds, uint32_t rate) {
    return files_.Wav(name, static_cast<size_t>(seconds * rate) * 2, 1, rate);
  }
  // Runs the frame's commit until the condition holds (or ten seconds pass).
  template <class Condition>
  bool CommitUntil(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      system_->Commit();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Waits for the wave's header on the audio jobs.
  bool HeaderLoads(Sound::OutputWave& wave) {
    return CommitUntil(
        [&] { return wave.LoadHeader() && wave.Has(Sound::OutputWave::kHeaderLoaded); });
  }

  vorn::test::TempDir dir_;
  std::string profile_;
  StreamFiles files_;
  Ref<OutputSoundSystem> system_;
};

}  // namespace sound_test
