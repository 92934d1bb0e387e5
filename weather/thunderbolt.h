#pragma once
// A thunderbolt: a short-lived entity of the built-in type "#thunderbolt"
// with its kind's model, a bluish flash that flickers three times and
// fades, and one thunder sound. It lives a third of a second of simulated
// time in the World's effects list, which it leaves by deleting itself.
// Every process strikes its own bolts; they are never sent.

#include <memory>
#include <vector>

#include "config/readers/sound_pars.h"
#include "core/ref_count.h"
#include "entities/entity.h"
#include "objects/sound_scene.h"
#include "weather/thunderbolt_light.h"

class LODShape;

// Thunder that is still rolling when its bolt is gone: the started sounds,
// kept until they end (letting go of one would stop it).
class RollingThunder : public RefCount {
 public:
  void Keep(std::unique_ptr<PlayingSound> sound);
  void DropFinished();
  size_t Count() const { return sounds_.size(); }

 private:
  std::vector<std::unique_ptr<PlayingSound>> sounds_;
};

class ThunderBolt final : public Entity {
 public:
  // The flash's colours at full strength and its brightness.
  static constexpr Color kDiffuse{1, 1, 2, 1};
  static constexpr Color kAmbient{0.5f, 0.5f, 1, 1};
  static constexpr float kBrightness = 1000;

  // No object id; the sound is the one the strike chose; the thunder
  // rolls on in `thunder` after the bolt.
  ThunderBolt(LODShape* model, float scale, const SoundPars& sound, Ref<RollingThunder> thunder);
  ~ThunderBolt() override;

  // The flash (made once floor(4 age) is odd), the thunder (started in the
  // first step) and the age (3 a second; at 1 the bolt deletes itself).
  void Simulate(float deltaT, int32_t listIndex) override;

  float Age() const { return age_; }
  float Scale() const { return scale_; }
  const SoundPars& Sound() const { return sound_; }
  bool SoundStarted() const { return soundStarted_; }
  // Null until the first flash.
  const ThunderboltLightPoint* Light() const { return light_.get(); }

 private:
  std::unique_ptr<ThunderboltLightPoint> light_;
  SoundPars sound_;
  float scale_ = 1;
  float age_ = 0;
  bool soundStarted_ = false;
  Ref<RollingThunder> thunder_;
};
