#pragma once
// A sound configuration parsed from text into the program's configuration,
// the sound banks emptied around each test, and a recorder of the report
// lines, for the sound definition tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_curve.h"
#include "sound/definitions/sound_params.h"
#include "sound/definitions/sound_processors.h"
#include "tests/support/recording_frame_functions.h"

namespace sound_test {

inline InternedString Interned(const std::string& text) {
  InternedString name;
  InternString(name, text.c_str());
  return name;
}

inline void ClearSoundBanks() {
  Sound::SoundParamsBank::GetInstance().Clear();
  Sound::TheSoundCurveBank().Clear();
  Sound::SoundEmitterBank::GetInstance().Clear();
  Sound::SoundPannerBank::GetInstance().Clear();
  Sound::SoundDistanceLPFBank::GetInstance().Clear();
}

class SoundConfigTest : public testing::Test {
 protected:
  SoundConfigTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(false);
    GlobalConfig().Clear();
    ClearSoundBanks();
  }
  ~SoundConfigTest() override {
    ClearSoundBanks();
    GlobalConfig().Clear();
    SetLogsSilenced(silenced_);
  }

  // A new configuration: the banks hold nothing read from the old one.
  void UseConfig(const std::string& text) {
    ClearSoundBanks();
    GlobalConfig().Clear();
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    ASSERT_EQ(GlobalConfig().ParseStream(in), LSOK) << text;
  }
  // The class at the path "A/B" of the configuration.
  ParamEntryPtr ClassAt(const char* root, const char* name) const {
    const ParamEntryPtr rootClass = GlobalConfig().FindEntry(root);
    return rootClass ? rootClass->FindEntry(name) : ParamEntryPtr();
  }
  int SoundErrorLines() const {
    int lines = 0;
    for (const std::string& text : log_.Texts(vorn::test::Slot::LstF)) {
      if (text.rfind("Sound: Error: ", 0) == 0) ++lines;
    }
    return lines;
  }

  vorn::test::RecordingFrameFunctions log_;

 private:
  bool silenced_;
};

}  // namespace sound_test
