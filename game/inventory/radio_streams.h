#pragma once
// What a switched-on, audible radio asks of the sound engine: the stream of
// its station's address, played through a voice at the radio. The stand-in
// is the dedicated server's answer: no internet radio system, so there is no
// stream and a radio never plays.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"

class ItemRadio;

enum class RadioStreamStep : uint8_t {
  // Nothing to play (no radio system, no stream yet, or no wave yet).
  NoStream,
  Playing,
  // The station's wave reported an error: the radio tunes on.
  DeadStation,
};

class RadioStreams {
 public:
  virtual ~RadioStreams() = default;
  // One step of the radio's playback of the address at the position and
  // volume: opens the stream and its voice when needed, and moves the voice.
  virtual RadioStreamStep Step(ItemRadio& radio, const RString& url, const Vector3& position, float volume) {
    return RadioStreamStep::NoStream;
  }
  // Drops the radio's voice and leaves its stream.
  virtual void Stop(ItemRadio& radio) {}
};

// Never null.
RadioStreams& TheRadioStreams();
// Installs one (null: the stand-in) and returns the previous.
RadioStreams* InstallRadioStreams(RadioStreams* streams);
