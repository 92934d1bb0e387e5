#pragma once
// The handlers scripts register with the "on..." commands. The mission's
// own (per frame, preload, command mode, briefing texts) are the World's
// slots (`world/world_frame_handler.h`); the player-connection handlers
// are kept here, beside the list of connecting handlers, and run by the
// network server through `ScriptPlayerStatements`: each in a fresh local
// scope holding the variables the server passes, with the mission
// namespace; the connecting handlers in list order in one shared scope.
// A code value stays compiled, a text stays text; a new registration
// replaces the old one.

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "exprscript/game_state.h"
#include "network/server/player_interfaces.h"

enum class PlayerHandler : int {
  kClientNew,
  kClientReady,
  kClientRespawn,
  kPlayerConnected,
  kPlayerDisconnected,
  kCount,
};

class PlayerHandlerSlots {
 public:
  static constexpr size_t kMaxConnectingHandlers = 1024;

  void Set(PlayerHandler slot, const GameValue& handler) { slots_[Index(slot)] = handler; }
  const GameValue& Get(PlayerHandler slot) const { return slots_[Index(slot)]; }
  // False, with one report line, when the list is full.
  bool AddConnecting(const GameValue& code);
  const std::vector<GameValue>& Connecting() const { return connecting_; }
  // Every slot and the connecting list, as when the network server resets
  // its script handlers.
  void Clear();

 private:
  static size_t Index(PlayerHandler slot) { return static_cast<size_t>(slot); }

  std::array<GameValue, static_cast<size_t>(PlayerHandler::kCount)> slots_;
  std::vector<GameValue> connecting_;
};

PlayerHandlerSlots& ThePlayerHandlerSlots();

// The statements the network server runs for its players.
class ScriptPlayerStatements final : public IPlayerScripts {
 public:
  // The handler of that command name ("onClientReady", ...), or the
  // connecting list for "onPlayerConnecting"; false when nothing ran.
  bool Run(std::string_view statement, const std::vector<PlayerScriptVariable>& variables) override;
  // The text as statements; false for an empty text.
  bool RunCode(std::string_view code, const std::vector<PlayerScriptVariable>& variables) override;
  // Every player-connection slot and the connecting list are emptied.
  void Reset() override;
};

// The "on..." commands: each stores its operand in its slot.
GameValue OnEachFrame(GameState* state, const GameValue& handler);
GameValue OnPreloadStarted(GameState* state, const GameValue& handler);
GameValue OnPreloadFinished(GameState* state, const GameValue& handler);
GameValue OnCommandModeChanged(GameState* state, const GameValue& handler);
GameValue OnBriefingGroup(GameState* state, const GameValue& text);
GameValue OnBriefingNotes(GameState* state, const GameValue& text);
GameValue OnBriefingPlan(GameState* state, const GameValue& text);
GameValue OnClientNew(GameState* state, const GameValue& handler);
GameValue OnClientReady(GameState* state, const GameValue& handler);
GameValue OnClientRespawn(GameState* state, const GameValue& handler);
GameValue OnPlayerConnected(GameState* state, const GameValue& handler);
GameValue OnPlayerDisconnected(GameState* state, const GameValue& handler);
// Appends the code to the connecting list and runs it at once: outside the
// network game with _id 0 and empty _uid and _name, in it through the
// network server for every player already connected.
GameValue OnPlayerConnecting(GameState* state, const GameValue& code);
