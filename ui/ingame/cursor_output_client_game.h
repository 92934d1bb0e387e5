#pragma once
// The client's part for the server's action lists of its player (12): both
// lists are rebuilt as menu entries and given to the game module's action
// manager and then to the World's in-game UI, which filter them at their
// next gathering. Every other message goes to the next part.
//
// The lists are the server's answer and are only shown: whatever the player
// then chooses is performed through the server's own check of its offers.

#include <cstdint>
#include <functional>

#include "network/manager/client_game.h"

class AbstractUI;

class CursorOutputClientGame final : public IClientGame {
 public:
  // The UI the lists go to; an empty finder asks the World.
  using UIFinder = std::function<AbstractUI*()>;
  explicit CursorOutputClientGame(IClientGame& next, UIFinder findUI = {});

  bool Apply(ClientGamePart part, int32_t type, NetworkMessage& message) override;
  // Records whose lists could not be read.
  int32_t Refused() const { return refused_; }

 private:
  IClientGame& next_;
  UIFinder findUI_;
  int32_t refused_ = 0;
};
