#pragma once
// One of the body's sound sources (steps, breath, equipment, weapon, pain,
// vegetation): the sound the scene plays and the name it was started with,
// so that a step that asks for the same sound lets it play on.

#include <memory>
#include <string_view>

#include "core/strings/rstring.h"
#include "objects/sound_scene.h"

class ManSoundSource {
 public:
  bool IsPresent() const { return sound_ != nullptr; }
  // Present and not yet played out.
  bool IsPlaying() const { return sound_ != nullptr && !sound_->IsFinished(); }
  const RString& Name() const { return name_; }
  PlayingSound* Sound() const { return sound_.get(); }

  void Take(std::unique_ptr<PlayingSound> sound, const RString& name) {
    Release();
    sound_ = std::move(sound);
    name_ = sound_ != nullptr ? name : RString();
  }
  // Stopped before it is let go.
  void Release() {
    if (sound_ != nullptr) sound_->Stop();
    sound_.reset();
    name_ = RString();
  }

 private:
  std::unique_ptr<PlayingSound> sound_;
  RString name_;
};
