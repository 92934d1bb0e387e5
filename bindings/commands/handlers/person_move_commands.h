#pragma once
// The commands that play a person's moves and actions: "playMove",
// "playMoveNow", "playAction" and "playActionNow" on a person (a name, or
// [name, code] for the forms that run code when the action is done), and
// "playerAction" for the person the player controls. The character lives
// above the commands and installs what plays them; until it does nothing
// is played, said once.

#include "core/strings/rstring.h"
#include "exprscript/game_value.h"

class GameDataCode;
class GameState;
class Object;

class ScriptPersonMoves {
 public:
  virtual ~ScriptPersonMoves() = default;
  // `code` is null for the plain form; `now` for the "Now" commands.
  virtual void PlayAction(Object& person, const RString& name, const GameDataCode* code, bool now);
  virtual void PlayMove(Object& person, const RString& name, const GameDataCode* code, bool now);
  // The person the player controls, when there is one.
  virtual void PlayerAction(const RString& name, const GameDataCode* code);
  // The person's face takes the grimace of that name.
  virtual void SetMimic(Object& person, const RString& name);
  // The person's move switches at once.
  virtual void SwitchMove(Object& person, const RString& move);
  // The projectiles stuck in the person are pulled out (the server's
  // command); how many went.
  virtual int32_t PullOutProjectiles(Object& person);
  // The person's legs are broken (the server's command).
  virtual void BreakLegs(Object& person);
};

// The installed one; never null.
ScriptPersonMoves& TheScriptPersonMoves();
// Null goes back to the stand-in; the previous is returned.
ScriptPersonMoves* InstallScriptPersonMoves(ScriptPersonMoves* moves);

GameValue PlayActionCommand(GameState* state, const GameValue& person, const GameValue& action);
GameValue PlayActionNowCommand(GameState* state, const GameValue& person, const GameValue& action);
GameValue PlayMoveCommand(GameState* state, const GameValue& person, const GameValue& move);
GameValue PlayMoveNowCommand(GameState* state, const GameValue& person, const GameValue& move);
// person "setMimic" name.
GameValue SetMimicCommand(GameState* state, const GameValue& person, const GameValue& name);
GameValue SwitchMoveCommand(GameState* state, const GameValue& person, const GameValue& move);
// Only on the server; elsewhere the role's error names the command and 0 is
// the answer.
GameValue PullOutProjectilesCommand(GameState* state, const GameValue& person);
// Only on the server; elsewhere the role's error names the command.
GameValue BreakLegsCommand(GameState* state, const GameValue& person);
// The null object, as the command's row answers.
GameValue PlayerActionCommand(GameState* state, const GameValue& action);
