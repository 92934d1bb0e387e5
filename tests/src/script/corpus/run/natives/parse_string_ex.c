// expect: 0
// "ParseStringEx": one token per call taken off the front of the receiver,
// with its type: 1 symbol, 2 quoted string, 3 word, 4 number, 5 line feed,
// 0 at the end.
int Program()
{
	string text = "\"abc\" 12";
	string token;
	if (text.ParseStringEx(token) != 2 || token != "abc" || text != " 12")
		return 1;
	if (text.ParseStringEx(token) != 4 || token != "12" || text != "")
		return 2;
	if (text.ParseStringEx(token) != 0 || token != "12")
		return 3;
	string block = "/* skipped */ word";
	if (block.ParseStringEx(token) != 3 || token != "word")
		return 4;
	string line = "// note; after";
	if (line.ParseStringEx(token) != 3 || token != "after")
		return 5;
	string feed = "// note\nnext";
	if (feed.ParseStringEx(token) != 5 || token != "\n" || feed != "next")
		return 6;
	string symbols = "<= x";
	if (symbols.ParseStringEx(token) != 1 || token != "<=" || symbols != " x")
		return 7;
	string open = "\"open";
	if (open.ParseStringEx(token) != 3 || token != "\"open")
		return 8;
	// Tokenizing a text whole: every call shortens it until nothing is left.
	string rest = "Sort(a, 3);";
	int count = 0;
	while (rest.ParseStringEx(token) != 0)
		count++;
	if (count != 7 || rest != "")
		return 9;
	return 0;
}
