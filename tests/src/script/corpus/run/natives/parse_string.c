// expect: 0
// "ParseString": the tokens of the first line into a fixed-size array, at
// most as many as the array holds. Program answers 0, or the number of the
// first check that failed.
int Program()
{
	string assignment = "a = 10;";
	string eight[8];
	if (assignment.ParseString(eight) != 4)
		return 1;
	if (eight[0] != "a" || eight[1] != "=" || eight[2] != "10" || eight[3] != ";")
		return 2;
	string two[2];
	if (assignment.ParseString(two) != 2 || two[0] != "a" || two[1] != "=")
		return 3;
	string lines = "first line\nsecond";
	if (lines.ParseString(eight) != 2 || eight[0] != "first" || eight[1] != "line")
		return 4;
	// Elements after the last token keep what they held.
	if (eight[2] != "10")
		return 5;
	string commented = "x += 2 // y";
	if (commented.ParseString(eight) != 3 || eight[1] != "+=")
		return 6;
	string quoted = "say \"hi there\" -1.5";
	if (quoted.ParseString(eight) != 3 || eight[1] != "\"hi there\"" || eight[2] != "-1.5")
		return 7;
	string block = "a /* b c */ d";
	if (block.ParseString(eight) != 2 || eight[1] != "d")
		return 8;
	string empty;
	if (empty.ParseString(eight) != 0)
		return 9;
	return 0;
}
