#pragma once
// Colours and vectors written as configuration arrays. A reader given an
// entry of the wrong shape stores the documented default and returns false,
// without a message.

#include "core/math/color.h"
#include "core/math/vector3.h"

class IParamArrayValue;
class ParamEntry;
class ParamEntryPtr;

// [r, g, b, a] or [r, g, b] (alpha 1); anything else gives white.
bool ColorFromConfig(const ParamEntry& entry, Color& color);
bool ColorFromConfig(const IParamArrayValue& item, Color& color);
// Reads the entry and releases the pair's lock on its class.
bool ColorFromConfig(ParamEntryPtr entry, Color& color);

// [colour, brightness] gives the colour scaled so that its luminance is
// 2^brightness (black, alpha 1, when the colour has no luminance); any other
// value is read as a plain colour.
bool ColorFromConfigWithBrightness(const ParamEntry& entry, Color& color);
bool ColorFromConfigWithBrightness(const IParamArrayValue& item, Color& color);

// [r, g, b, a] or [r, g, b] as 0..1 floats, packed as 0xAARRGGBB (alpha 255
// for three items); anything else gives 0xFFFFFFFF.
bool PackedColorFromConfig(const ParamEntry& entry, PackedColor& color);
bool PackedColorFromConfig(const IParamArrayValue& item, PackedColor& color);

// [x, y, z]; anything else gives the zero vector.
bool Vector3FromConfig(const ParamEntry& entry, Vector3& vector);
