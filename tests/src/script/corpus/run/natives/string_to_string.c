// expect: 0
// The static string "ToString": any value as the value printer gives it,
// led by its type name and its name when asked.
class Shown
{
};

int Program()
{
	int count = 5;
	if (string.ToString(count) != "5")
		return 1;
	string named = string.ToString(count, false, true);
	if (named != "count = 5")
		return 2;
	string typed = string.ToString(count, true, true);
	if (typed.IndexOf("int count = ") != 0 || typed.IndexOf("5") < 12)
		return 3;
	float half = 0.5;
	if (string.ToString(half) != "0.5")
		return 4;
	string text = "abc";
	if (string.ToString(text).IndexOf("abc") < 0)
		return 5;
	Shown nothing;
	if (string.ToString(nothing) != "NULL")
		return 6;
	return 0;
}
