#pragma once
// Scheduled scripts started, stopped and asked about from scripts: spawn
// from a code value, execVM from a file, terminate and scriptDone on a
// script value. A new script never runs inside the command: it joins the
// World's scheduled scripts and first runs on the scheduler's next turn.
// spawnForClient and spawnForPlayer start code on one client: only the
// server sends, and the code runs here in a local game or when the client
// is the server's own.

#include "exprscript/game_state.h"

// argument spawn code: a script value for the new script.
GameValue SpawnScript(GameState* state, const GameValue& argument, const GameValue& code);
// argument execVM file: nothing, and no script, when the script search
// refuses or finds no such name.
GameValue ExecVMScript(GameState* state, const GameValue& argument, const GameValue& file);
// Empties the script's call stack: it ends on its next turn without
// running on; a script that has ended is ignored.
GameValue TerminateScript(GameState* state, const GameValue& script);
// True once no scheduled script is behind the value.
GameValue ScriptDone(GameState* state, const GameValue& script);
// target spawnForClient code: the target is a client id, or an array whose
// first element is one; the whole left operand is the script's _this.
GameValue SpawnForClient(GameState* state, const GameValue& target, const GameValue& code);
// The same for the client that owns an object; nothing for an object
// without a network id.
GameValue SpawnForPlayer(GameState* state, const GameValue& target, const GameValue& code);
