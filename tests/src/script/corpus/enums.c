// Enums with and without values, with a base, and closed on the line of the
// last enumerator.
enum Colour
{
	RED,
	GREEN = 4,
	BLUE
};

enum Shade : Colour
{
	DARK = 10,
	LIGHT
};

enum Flags { NONE = 0, ONE = 1, TWO = 1 << 1 };

enum Empty {};
