// expect: 1
// Every method of the built-in value types, called on variables.
int main()
{
	int code = 72;
	if (code.AsciiToString() != "H")
		return 0;
	// Character code 0 gives the empty string, not a string of one character.
	int none = 0;
	if (none.AsciiToString() != "")
		return 0;
	if (code.ToString() != "72")
		return 0;
	float half = 0.5;
	if (half.ToString() != "0.5")
		return 0;
	// Reading stops at the first character that is no digit, so the x is ignored.
	string digits = "-42x";
	if (digits.ToInt() != -42)
		return 0;
	string real = "2.25";
	if (real.ToFloat() != 2.25)
		return 0;
	string triple = "1 2 3";
	vector v = triple.ToVector();
	if (v[2] != 3)
		return 0;
	string letter = "a";
	if (letter.ToAscii() != 97)
		return 0;
	string word = "corpus";
	if (word.Substring(1, 3) != "orp")
		return 0;
	if (word.Length() != 6)
		return 0;
	if (word.IndexOf("pus") != 3)
		return 0;
	// The only p stands at index 3, before the start of the search at 4.
	if (word.IndexOfFrom(4, "p") != -1)
		return 0;
	string path = "a/b/c";
	if (path.Replace("/", "::") != 2 || path != "a::b::c")
		return 0;
	string shout = "MiXed";
	// The answer is the length 5, not the two letters that change.
	if (shout.ToLower() != 5 || shout != "mixed")
		return 0;
	if (shout.ToUpper() != 5 || shout != "MIXED")
		return 0;
	string padded = "  in  ";
	// Trim answers a trimmed copy and leaves the receiver alone, while TrimInPlace changes it.
	if (padded.Trim() != "in" || padded != "  in  ")
		return 0;
	if (padded.TrimInPlace() != 2 || padded != "in")
		return 0;
	typename nothing;
	// An unset typename does not even inherit from itself.
	if (nothing.IsInherited(nothing))
		return 0;
	return 1;
}
