#pragma once
// Mission scripts start scripted state machines (execFSM) and talk to them
// through the handle it returns: the World's state-machine counter, which
// starts at 1; 0 names no machine and is execFSM's failure. A handle is a
// number rounded to the nearest integer. Handles that name no machine are
// ignored: completedFSM answers true for them.

#include "exprscript/game_state.h"

class FSMScriptedMission;

// The World's running mission machine of the handle, or null.
FSMScriptedMission* FindMissionFSM(const GameValue& handle);

// execFSM file and argument execFSM file: the new machine's handle, 0 when
// the name resolves to nothing. The two-operand form declares the machine's
// _this.
GameValue ExecFSM(GameState* state, const GameValue& file);
GameValue ExecFSMWithArgument(GameState* state, const GameValue& argument, const GameValue& file);
// handle getFSMVariable name: the variable's value, or nothing.
GameValue GetFSMVariable(GameState* state, const GameValue& handle, const GameValue& name);
// handle setFSMVariable [name, value].
GameValue SetFSMVariable(GameState* state, const GameValue& handle, const GameValue& pair);
// completedFSM handle: true once no machine has the handle.
GameValue CompletedFSM(GameState* state, const GameValue& handle);
// handle debugFSM on.
GameValue DebugFSM(GameState* state, const GameValue& handle, const GameValue& on);
