#pragma once
// A behaviour's optional sounds ("SoundsEntering", "SoundsExiting",
// "SoundsDuring"): audible distance, volume, the chance that a play request
// sounds and the file names to pick from.

#include <string>
#include <vector>

#include "ai/agent/ai_sound_output.h"

class ParamEntry;

namespace zrn {

class AISoundSet {
 public:
  void Load(const ParamEntry& soundClass);
  // Draws the chance and the name, completes a name without extension and
  // plays it; on the server it goes to the clients whether or not the
  // local scene made a sound, elsewhere only when it did.
  void Play(AISoundOutput& output, const Vector3& position, ::Entity* owner) const;

  float distance = 20.0f;
  float volume = 1.0f;
  float probability = 1.0f;
  std::vector<std::string> sounds;
};

// The name with the first of ".wav", ".wss" and ".ogg" that exists when it
// has no extension of its own (a dot in a folder before the last "\" or
// after a drive prefix does not count); the bare name when none exists.
std::string CompleteSoundName(const std::string& name, const AISoundOutput& output);

}  // namespace zrn
