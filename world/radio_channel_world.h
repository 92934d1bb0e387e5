#pragma once
// What the radio channels read of the World on a dedicated server: the
// mission's "enableSentences", and that the game is networked. The server
// has no chat of its own and no client of its own in the game, so chat
// lines and radio chat keep the base's answer: nothing shown, nothing sent.
// The walls between the listener and a speaking person are the World's,
// and so are the global channel and the custom channels a unit may be
// saying something on.

#include "unitai/radio/radio_channel.h"

class World;

class WorldRadioChannelWorld final : public RadioChannelWorld {
 public:
  // Reads the World the server runs; before it exists no sentence is spoken.
  WorldRadioChannelWorld();
  // Reads the given World (tests).
  explicit WorldRadioChannelWorld(World& world);

  bool SentencesEnabled() const override;
  bool NetworkGame() const override { return true; }
  void GetSoundObstruction(const Person& person, float& obstruction, float& occlusion) const override;
  RadioChannel* WorldGlobalChannel() override;
  RadioChannel* WorldCustomChannelInUse(int32_t index) override;
  bool IsCustomChannelMember(int32_t index, const Person& person) const override;

 private:
  World* TheWorld() const;

  World* world_ = nullptr;
};
