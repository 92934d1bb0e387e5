// The AI world's links in the running process: local sounds through the
// installed scene, held while they play and never more than the cap; no
// players and no sends without a network server.

#include "ai/agent/ai_network_links.h"

#include <gtest/gtest.h>

#include "objects/sound_scene.h"

namespace {

class CountingSound final : public PlayingSound {
 public:
  explicit CountingSound(int& alive) : alive_(alive) { ++alive_; }
  ~CountingSound() override { --alive_; }
  bool IsFinished() const override { return finished; }
  void SetMode(int32_t) override {}
  void MoveTo(const Vector3&, const Vector3&) override {}
  void Stop() override { finished = true; }
  bool finished = false;

 private:
  int& alive_;
};

class CountingScene final : public SoundScene {
 public:
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    names.emplace_back(start.name);
    frequencies.push_back(start.frequency);
    auto sound = std::make_unique<CountingSound>(alive);
    last = sound.get();
    return sound;
  }
  std::vector<std::string> names;
  std::vector<float> frequencies;
  int alive = 0;
  CountingSound* last = nullptr;
};

TEST(AINetworkSoundOutputTest, LocalSoundsAreHeldWhilePlayingUpToTheCap) {
  CountingScene scene;
  InstallSoundScene(&scene);
  {
    zrn::AINetworkSoundOutput output;
    zrn::AISoundRequest request;
    request.name = "growl.wav";
    request.volume = 0.5f;
    EXPECT_TRUE(output.PlayLocal(request));
    EXPECT_EQ(scene.names, std::vector<std::string>{"growl.wav"});
    EXPECT_FLOAT_EQ(scene.frequencies[0], 1.0f);
    EXPECT_EQ(scene.alive, 1);
    // A finished sound is let go at the next play.
    scene.last->finished = true;
    EXPECT_TRUE(output.PlayLocal(request));
    EXPECT_EQ(scene.alive, 1);
    for (size_t i = 0; i < zrn::AINetworkSoundOutput::kMaxPlayingSounds + 10; ++i) output.PlayLocal(request);
    EXPECT_EQ(scene.alive, static_cast<int>(zrn::AINetworkSoundOutput::kMaxPlayingSounds));
  }
  EXPECT_EQ(scene.alive, 0);
  InstallSoundScene(nullptr);
}

TEST(AINetworkLinksTest, WithoutANetworkServerNoPlayerIsNearAndNothingIsSent) {
  zrn::AINetworkPlayerFinder players;
  EXPECT_FALSE(players.IsPlayerNear({}, 1.0e6f));
  zrn::AINetworkSoundOutput sounds;
  EXPECT_FALSE(sounds.IsServer());
  zrn::AISoundRequest request;
  request.name = "growl.wav";
  sounds.SendToClients(request);
}

}  // namespace
