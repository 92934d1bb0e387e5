#pragma once
// The game's text commands: a text built from a format and arguments, texts
// looked up in the loaded string tables, script files read through the
// preprocessor, and lengths, searches and cuts of texts. Lengths and
// positions count bytes. None of them reports an error: they answer the
// empty text, -1, 0 or nothing.

#include <cstddef>

#include "exprscript/game_state.h"

// The most characters format builds; it works in one buffer of one more
// byte.
inline constexpr size_t kFormatCapacity = 4095;

// [format, arguments...]: "%N" is the text of argument N (1 and up; a
// string unchanged), "%%" a percent sign; any other "%" is dropped.
GameValue FormatText(GameState* state, const GameValue& array);

// The text of a string-table name; "@name" looks the rest up first.
GameValue LocalizeText(GameState* state, const GameValue& name);
GameValue IsLocalizedText(GameState* state, const GameValue& name);

// A script file through the preprocessor, found by the installed script
// search (absolute names and ".." are refused); the empty text when the
// file is refused, missing or fails to preprocess. The second form keeps
// the line markers that let compile errors name the file's lines.
GameValue PreprocessScriptFile(GameState* state, const GameValue& name);
GameValue PreprocessScriptFileLineNumbers(GameState* state, const GameValue& name);

GameValue TextLength(GameState* state, const GameValue& text);
// The position of the left text in the right one, or -1.
GameValue TextFind(GameState* state, const GameValue& needle, const GameValue& text);
// text substr [from, length]: numbers truncated toward zero, a start below
// 0 counting as 0, a negative length giving the empty text, both ends
// lowered to the text's length; nothing unless the array holds two numbers.
GameValue TextPart(GameState* state, const GameValue& text, const GameValue& range);
// The same on the array's two elements.
GameValue TextPartOfPair(GameState* state, const GameValue& text, const GameValue& from,
                         const GameValue& length);

// Twice the bounding radius of the named entity type's model; 0 for a type
// that does not exist or has no model.
GameValue TypeSize(GameState* state, const GameValue& typeName);
