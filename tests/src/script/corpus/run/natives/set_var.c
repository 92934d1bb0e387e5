// expect: 0
// "QnScript.SetVar": a text parsed into a variable by the variable's type.
int Program()
{
	int count = 5;
	if (QnScript.SetVar(count, "12") == false || count != 12)
		return 1;
	// An exponent is no valid int text, and the refused call must leave the 12 from before.
	if (QnScript.SetVar(count, "1e5") || count != 12)
		return 2;
	float ratio = 2;
	if (QnScript.SetVar(ratio, "1e5") || ratio != 2)
		return 3;
	if (QnScript.SetVar(ratio, "-0.25") == false || ratio != -0.25)
		return 4;
	// Neither a hexadecimal prefix nor letters are taken for an int.
	if (QnScript.SetVar(count, "0x10") || QnScript.SetVar(count, "abc"))
		return 5;
	string name = "before";
	if (QnScript.SetVar(name, "after it") == false || name != "after it")
		return 6;
	vector where;
	if (QnScript.SetVar(where, "1 2 3") == false || where[1] != 2)
		return 7;
	// A class reference has no text form to parse, so the call answers false.
	Class nothing;
	if (QnScript.SetVar(nothing, "1"))
		return 8;
	return 0;
}
