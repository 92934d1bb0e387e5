// The file and parsing natives run from script over the test's data folder
// and profile; each check returns its own number when it fails.

int CheckWriteAndRead()
{
	if (!MakeDirectory("$profile:notes"))
		return 1;
	FileHandle file = OpenFile("$profile:notes/out.txt", FileMode.WRITE);
	if (file == 0)
		return 1;
	// FPrint adds no line end, so these pieces build one line, which the empty FPrintln closes.
	// True prints as 1, giving "42 2.5 1".
	FPrint(file, 42);
	FPrint(file, " ");
	FPrint(file, 2.5);
	FPrint(file, " ");
	FPrint(file, true);
	FPrintln(file, "");
	FPrintln(file, Vector(1, 0.5, -2));
	CloseFile(file);

	file = OpenFile("$profile:notes/out.txt", FileMode.READ);
	if (file == 0)
		return 2;
	string line;
	// FGets answers the length of the line without its line end, 8 characters for both lines, and
	// -1 once nothing is left.
	if (FGets(file, line) != 8 || line != "42 2.5 1")
		return 3;
	if (FGets(file, line) != 8 || line != "1 0.5 -2")
		return 4;
	if (FGets(file, line) != -1)
		return 5;
	CloseFile(file);
	// A closed handle must answer like the end of the file.
	if (FGets(file, line) != -1)
		return 6;
	return 0;
}

int CheckRefusedPaths()
{
	// A path without the $profile: prefix can be read but not written, and a prefixed path may not
	// climb out with "..".
	if (OpenFile("notes.txt", FileMode.WRITE) != 0)
		return 10;
	if (OpenFile("$profile:../escape.txt", FileMode.WRITE) != 0)
		return 11;
	if (MakeDirectory("made") || DeleteFile("lines.txt"))
		return 12;
	// Also proves that the refused DeleteFile above left lines.txt in place.
	if (!FileExist("lines.txt") || FileExist("/etc/passwd") || FileExist("missing.txt"))
		return 13;
	if (CopyFile("lines.txt", "copy.txt"))
		return 14;
	return 0;
}

int CheckCopyAndFind()
{
	if (!MakeDirectory("$profile:found"))
		return 20;
	if (!CopyFile("lines.txt", "$profile:found/a.txt") || !CopyFile("lines.txt", "$profile:found/b.txt"))
		return 21;
	if (CopyFile("missing.txt", "$profile:found/c.txt"))
		return 22;
	string name;
	FileAttr attributes;
	FindFileHandle search = FindFile("$profile:found/*.txt", name, attributes, 0);
	if (search == 0)
		return 23;
	// FindFile has already delivered the first match, so counting starts at 1. The two copies give
	// 2; a stray c.txt from the failed copy would give 3.
	int count = 1;
	while (FindNextFile(search, name, attributes))
		count++;
	CloseFindFile(search);
	if (count != 2)
		return 24;
	if (FindNextFile(search, name, attributes))
		return 25;
	if (!DeleteFile("$profile:found/a.txt") || FileExist("$profile:found/a.txt"))
		return 26;
	return 0;
}

int CheckParse()
{
	ParseHandle parser = BeginParse("tokens.txt");
	if (parser == 0)
		return 30;
	string tokens[2];
	// The answer counts the tokens on the line, not those stored: 3 are found, and the two-element
	// array receives the first two.
	if (ParseLine(parser, 0, tokens) != 3 || tokens[0] != "alpha" || tokens[1] != "beta")
		return 31;
	// A marker: a line without tokens answers 0 and must leave the array untouched.
	tokens[0] = "kept";
	if (ParseLine(parser, 2, tokens) != 0 || tokens[0] != "kept")
		return 32;
	if (ParseLine(parser, -1, tokens) != 0)
		return 33;
	EndParse(parser);
	if (ParseLine(parser, 0, tokens) != 0)
		return 34;
	if (BeginParse("includes_up.txt") != 0 || BeginParse("../tokens.txt") != 0)
		return 35;
	return 0;
}

int CheckReadFile()
{
	FileHandle file = OpenFile("bytes.bin", FileMode.READ);
	int small[2];
	small[0] = 0;
	small[1] = 0;
	// The read is capped by the variable, not by the 100 asked for: two ints take 8 bytes, and the
	// single int below takes 4 more. So bytes.bin needs at least 12 bytes.
	if (ReadFile(file, small, 100) != 8)
		return 40;
	int one;
	if (ReadFile(file, one, 100) != 4)
		return 41;
	CloseFile(file);
	if (ReadFile(file, one, 4) != 0)
		return 42;
	return 0;
}
