#pragma once
// The expression commands' moves and actions played by the character: a
// name through its global play requests, [name, code] through the forms
// with a handler, and "playerAction" on the person the player controls,
// told to the server as that person's requested action. Anything that is
// no character plays nothing.

#include "bindings/commands/handlers/person_move_commands.h"

namespace game {

class CharacterScriptMoves final : public ScriptPersonMoves {
 public:
  void PlayAction(Object& person, const RString& name, const GameDataCode* code, bool now) override;
  void PlayMove(Object& person, const RString& name, const GameDataCode* code, bool now) override;
  void PlayerAction(const RString& name, const GameDataCode* code) override;
  void SetMimic(Object& person, const RString& name) override;
  void SwitchMove(Object& person, const RString& move) override;
  // The clients are told to drop the person's projectile decals first.
  int32_t PullOutProjectiles(Object& person) override;
  void BreakLegs(Object& person) override;
};

void InstallCharacterScriptMoves();

}  // namespace game
