// expect: 1
// Appending to a string in place keeps value semantics: copies taken before
// or between appends, by assignment or as a by-value parameter, never see
// later appends, and texts changed in place keep appending correctly.
string AppendInside(string text)
{
	text += "-inner";
	return text;
}

int main()
{
	string grown = "";
	string snapshot = "";
	for (int i = 0; i < 1000; i++)
	{
		grown += "ab";
		if (i == 10)
			snapshot = grown;
	}
	if (grown.Length() != 2000 || snapshot.Length() != 22)
		return 0;
	if (grown.Substring(1996, 4) != "abab")
		return 0;

	string copy = grown;
	grown += "!";
	if (copy.Length() != 2000 || grown.Length() != 2001 || grown.Substring(1998, 3) != "ab!")
		return 0;

	string self = "xy";
	self += self;
	self += self;
	if (self != "xyxyxyxy")
		return 0;

	string outer = "base";
	for (int k = 0; k < 40; k++)
		outer += "+";
	string returned = AppendInside(outer);
	if (outer.Length() != 44 || returned.Length() != 50)
		return 0;

	string path = "a/b";
	for (int n = 0; n < 30; n++)
		path += "/c";
	path.Replace("/", "");
	path += "z";
	if (path.Length() != 33 || path.Substring(29, 4) != "cccz")
		return 0;
	path.ToUpper();
	path += "q";
	if (path.Substring(30, 4) != "CCZq")
		return 0;

	// Shortened in place: the next append goes right after the new end.
	string padded = "  ";
	for (int t = 0; t < 20; t++)
		padded += "x";
	padded += "   ";
	padded.TrimInPlace();
	padded += "!";
	if (padded.Length() != 21 || padded.Substring(18, 3) != "xx!")
		return 0;
	return 1;
}
