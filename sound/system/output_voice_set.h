#pragma once
// The voices waves are sent to: the mastering voice, the submix voices, an
// output slot per voice kind, and the five output gains that move towards
// their targets once a frame. Without a device the set stays empty and
// uninitialised.

#include <array>
#include <cstdint>
#include <memory>

#include "sound/definitions/sound_enums.h"
#include "sound/system/output_device.h"

namespace Sound {

struct OutputVoiceDetails {
  uint32_t creationFlags = 0;
  uint32_t inputChannels = 0;
  uint32_t inputSampleRate = 0;
};

struct OutputGain {
  float current = 1.0f;
  float target = 0.0f;
};

struct OutputVoiceSet {
  static constexpr int kSubmixes = 14;
  static constexpr int kGains = 5;

  std::unique_ptr<OutputVoice> mastering;
  std::array<std::unique_ptr<OutputVoice>, kSubmixes> submixes;
  // The voice each kind's waves are sent to (one of the above, or null).
  std::array<OutputVoice*, VoiceCount> slots{};
  // A wave whose slot is empty takes its channel count from here.
  OutputVoiceDetails masteringDetails;
  // Gains 1 to 4 drive submixes 0 to 3; gain 5 is only kept.
  std::array<OutputGain, kGains> gains{};
  bool initialised = false;

  // Gain n of 1 .. 5.
  OutputGain& Gain(int n) { return gains[static_cast<size_t>(n - 1)]; }
  OutputVoice* GainVoice(int n) const {
    return n <= 4 ? submixes[static_cast<size_t>(n - 1)].get() : nullptr;
  }
  // Every submix, then the mastering voice: effects cleared, then destroyed.
  void Destroy();
};

}  // namespace Sound
