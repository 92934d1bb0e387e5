#pragma once
// A sound system without a profile for the wave tests, the files they play,
// and the loops that drive a wave as the sound scene and the commit would.

#include <gtest/gtest.h>

#include <string>

#include "core/clock.h"
#include "core/ref_count.h"
#include "sound/jobs/audio_job_manager.h"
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
    setup.nowMs = [this] {
      return manualClock_ ? clockMs_ : static_cast<uint32_t>(GetPerformanceTime(1000.0));
    };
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
  // Runs frames until the condition holds (false after 10,000 frames): each
  // frame's commit, then the audio jobs it started, so that the next look
  // sees what they did however slow the machine.
  template <class Condition>
  bool CommitUntil(Condition condition) {
    for (int frame = 0; frame < 10000; ++frame) {
      if (condition()) return true;
      system_->Commit();
      Sound::Internal::Threading::GetAudioJobManager().WaitUntilIdle();
    }
    return condition();
  }
  // Waits for the wave's header on the audio jobs.
  bool HeaderLoads(Sound::OutputWave& wave) {
    return CommitUntil(
        [&] { return wave.LoadHeader() && wave.Has(Sound::OutputWave::kHeaderLoaded); });
  }

  // A test that orders waves by when they were made steps this clock itself.
  bool manualClock_ = false;
  uint32_t clockMs_ = 1000;
  vorn::test::TempDir dir_;
  std::string profile_;
  StreamFiles files_;
  Ref<OutputSoundSystem> system_;
};

}  // namespace sound_test
