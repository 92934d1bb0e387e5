#pragma once
// A dynamic sound effect, a class of "CfgSFX": several sounds with their
// chances and random pauses, one chosen anew each time the last is over;
// and its playing at a source's place. Every source playing the same
// effect shares one definition while any holds it.
//
// Where sound is not simulated (the dedicated server) no wave is opened,
// but the pauses still run, so that a source keeps its own rhythm.

#include <functional>
#include <memory>
#include <vector>

#include "config/readers/sound_pars.h"
#include "core/links/llink.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/dyn_sound_source.h"
#include "sound/definitions/abstract_wave.h"

class DynSound final : public RemoveLLinks {
 public:
  struct Entry {
    SoundPars pars;
    float probability = 0.0f;
    float minDelay = 0.0f;
    float midDelay = 0.0f;
    float maxDelay = 0.0f;
    // Of the sound file; 0 without one.
    float duration = 0.0f;
  };

  // The definition of the effect in use (the name's case ignored), else one
  // read from "CfgSFX" (a leading "@" dropped); an unknown effect has no
  // entries and stays silent.
  static Ref<DynSound> Get(const RString& name);

  // The first entry whose running probability takes up random (0 to 1);
  // the empty entry (silence) when none does.
  const Entry& SelectEntry(float random) const;
  // One sound without pauses: played as one looping wave.
  bool IsContinuous() const;

  const RString& Name() const { return name_; }
  const Entry& Empty() const { return empty_; }
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  explicit DynSound(RString name);

  RString name_;
  Entry empty_;
  std::vector<Entry> entries_;
};

class WorldDynSoundObject final : public DynSoundObject {
 public:
  // simulated: whether this process plays sound at all.
  WorldDynSoundObject(Ref<DynSound> sound, std::function<bool()> simulated);
  // The wave playing plays to its end.
  ~WorldDynSoundObject() override;
  WorldDynSoundObject(const WorldDynSoundObject&) = delete;
  WorldDynSoundObject& operator=(const WorldDynSoundObject&) = delete;

  void Simulate(Entity& source, float deltaT, int32_t importance) override;

  const DynSound& Sound() const { return *sound_; }
  AbstractWave* Wave() const { return wave_.Get(); }
  // Seconds until the next sound is chosen.
  float TimeToNext() const { return timer_; }

 private:
  AbstractWave* Open(const DynSound::Entry& entry, Entity& source) const;

  Ref<DynSound> sound_;
  std::function<bool()> simulated_;
  LLink<AbstractWave> wave_;
  float timer_ = 0.0f;
};

class WorldDynSoundObjects final : public DynSoundObjects {
 public:
  explicit WorldDynSoundObjects(std::function<bool()> simulated);
  std::unique_ptr<DynSoundObject> Make(const RString& soundName) override;

 private:
  std::function<bool()> simulated_;
};
