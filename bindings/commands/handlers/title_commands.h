#pragma once
// Title and cut effects: full-screen texts, models and resources of a
// cutscene put into the World's title or one of its cut layers, faded out,
// or made only to ask whether their data is ready. The server keeps the
// effects (and tells the engine's event handlers of each one made) but
// draws none.
//
// Every command but the fade-outs takes a description [text or class,
// type name (, speed (, show in map))]. A type name outside the title
// types changes nothing and reports nothing. Resource titles name classes
// of the mission's or the game's configuration only; nothing here opens a
// file.

#include "exprscript/game_state.h"

GameValue TitleText(GameState* state, const GameValue& description);
GameValue TitleObj(GameState* state, const GameValue& description);
GameValue TitleRsc(GameState* state, const GameValue& description);
// titleCut and the one-operand cutText: a text into layer 0.
GameValue TitleCut(GameState* state, const GameValue& description);
GameValue CutObjLayer0(GameState* state, const GameValue& description);
GameValue CutRscLayer0(GameState* state, const GameValue& description);
GameValue CutText(GameState* state, const GameValue& layer, const GameValue& description);
GameValue CutObj(GameState* state, const GameValue& layer, const GameValue& description);
GameValue CutRsc(GameState* state, const GameValue& layer, const GameValue& description);
GameValue TitleFadeOut(GameState* state, const GameValue& duration);
GameValue CutFadeOut(GameState* state, const GameValue& layer, const GameValue& duration);
GameValue PreloadTitleObj(GameState* state, const GameValue& description);
GameValue PreloadTitleRsc(GameState* state, const GameValue& description);
