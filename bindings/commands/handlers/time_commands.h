#pragma once
// The game's time and date: the game time in seconds, the date clock's
// time of day and date, setting the date (which also stops the rain and
// calms the wind), skipping time on the server, the fixed time
// acceleration, and conversions between a date and the fraction of a
// 365-day year the clocks count in.

#include "exprscript/game_state.h"

// "time": the game time in seconds (the millisecond count saturated to 32
// bits).
GameValue GameTimeSeconds(GameState* state);
// "dayTime": hours since midnight of the date clock.
GameValue DayTime(GameState* state);
// "date": [year, month, day, hour, minute] of the date clock.
GameValue GameDate(GameState* state);
// "accTime": always 1.
GameValue AccTime(GameState* state);
// "setAccTime": takes the number and changes nothing.
GameValue SetAccTime(GameState* state, const GameValue& factor);

// "setDate" [year, month, day, hour, minute]: both clocks to that date
// (DIM or TYPE for a wrong array, GEN for a number that is not finite;
// either changes nothing), then the weather's rain and wind are reset.
GameValue SetDate(GameState* state, const GameValue& date);
// "skipTime" hours (negative: back), server only: both clocks advance, the
// sun and moon and the lighting follow, the weather catches up, the
// street lamps look at the new time and the World is told. A number that
// is not finite changes nothing (GEN).
GameValue SkipTime(GameState* state, const GameValue& hours);

// "DateToNumber" [year, month, day, hour, minute]: the year fraction with
// half a second added; -1 for any other shape. No errors.
GameValue DateToNumber(GameState* state, const GameValue& date);
// "NumberToDate" [year, fraction]: the date, month 13 past the year's end,
// the year element as given; [] for any other shape. No errors.
GameValue NumberToDate(GameState* state, const GameValue& yearAndFraction);
