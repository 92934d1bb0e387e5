#pragma once
// A sound scene for the radio's tests that plays every wave it is asked
// for and records how: the file, volume, frequency, distance, owner, loop,
// and what was later done to the wave (volume, radio effect, obstruction,
// whether it still lives). A test finishes a wave by its index; a placed
// wave (one with an owner) and a radio wave answer their own loudness.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "objects/sound_scene.h"

namespace radio_test {

struct StartedWave {
  std::string name;
  float volume = 0.0f;
  float frequency = 0.0f;
  float distance = 0.0f;
  const Object* owner = nullptr;
  bool looped = false;
  float loudness = 0.0f;
  std::shared_ptr<bool> finished = std::make_shared<bool>(false);
  std::shared_ptr<bool> stopped = std::make_shared<bool>(false);
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::shared_ptr<bool> radioEffect = std::make_shared<bool>(false);
  // -1: never changed.
  std::shared_ptr<float> setVolume = std::make_shared<float>(-1.0f);
  std::shared_ptr<float> obstruction = std::make_shared<float>(-1.0f);
  std::shared_ptr<float> occlusion = std::make_shared<float>(-1.0f);
};

class FakeWave final : public PlayingSound {
 public:
  explicit FakeWave(const StartedWave& started) : started_(started) {}
  ~FakeWave() override { *started_.alive = false; }
  bool IsFinished() const override { return *started_.finished; }
  void SetMode(int32_t) override {}
  void MoveTo(const Vector3&, const Vector3&) override {}
  void SetVolume(float volume, float) override { *started_.setVolume = volume; }
  void SetObstruction(float obstruction, float occlusion, float) override {
    *started_.obstruction = obstruction;
    *started_.occlusion = occlusion;
  }
  void SetRadioEffect(bool enabled) override { *started_.radioEffect = enabled; }
  float LoudnessAtListener() const override { return started_.loudness; }
  void Stop() override {
    *started_.stopped = true;
    *started_.finished = true;
  }

 private:
  StartedWave started_;
};

// Installed while it lives.
class FakeSoundScene final : public SoundScene {
 public:
  FakeSoundScene() { InstallSoundScene(this); }
  ~FakeSoundScene() override { InstallSoundScene(nullptr); }
  FakeSoundScene(const FakeSoundScene&) = delete;
  FakeSoundScene& operator=(const FakeSoundScene&) = delete;

  bool IsAudible(const Vector3&, float) const override { return true; }
  bool SingleVoice() const override { return singleVoice; }
  bool IsSpeaking(const Object& person) const override { return speaking.count(&person) > 0; }
  float GetSpeechVolume() const override { return 0.8f; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    StartedWave started;
    started.name = std::string(start.name);
    started.volume = start.volume;
    started.frequency = start.frequency;
    started.distance = start.distance;
    started.owner = start.owner;
    started.looped = start.playback == SoundPlayback::kLooped;
    started.loudness = start.owner != nullptr ? placedLoudness : radioLoudness;
    waves.push_back(started);
    return std::make_unique<FakeWave>(started);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const StartedWave& wave : waves) names.push_back(wave.name);
    return names;
  }
  void Finish(size_t index) { *waves.at(index).finished = true; }

  std::vector<StartedWave> waves;
  bool singleVoice = false;
  // The persons whose own voice plays.
  std::set<const Object*> speaking;
  float radioLoudness = 0.0f;
  float placedLoudness = 0.0f;
};

}  // namespace radio_test
