#pragma once
// The colour reader of the weather's tables: [r, g, b], [r, g, b, a], or
// [colour, ev] (the colour scaled to the luminance 2^ev). Any other shape
// reads white.

#include "core/math/color.h"

class IParamArrayValue;
class ParamEntry;

// A number item; an array item reads 0.
float WeatherItemFloat(const IParamArrayValue& item);
// An item of an array.
Color WeatherItemColor(const IParamArrayValue& item);
// An array entry such as `ambient[] = {...}`; an entry that is no array
// reads white.
Color WeatherEntryColor(const ParamEntry& entry);
