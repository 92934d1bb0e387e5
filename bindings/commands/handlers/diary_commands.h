#pragma once
// The diary commands of mission scripts: subjects and records in a
// person's diary, and diary links.

#include "exprscript/game_state.h"

GameValue CreateDiaryLink(GameState* state, const GameValue& operand);
GameValue ProcessDiaryLink(GameState* state, const GameValue& link);

GameValue CreateDiarySubject(GameState* state, const GameValue& person, const GameValue& operand);
GameValue CreateDiaryRecord(GameState* state, const GameValue& person, const GameValue& operand);
GameValue SelectDiarySubject(GameState* state, const GameValue& person, const GameValue& subject);
GameValue DiarySubjectExists(GameState* state, const GameValue& person, const GameValue& subject);
