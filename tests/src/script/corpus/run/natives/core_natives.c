// expect: 0
// The core natives declared as the engine's own sources declare them ("proto
// native" for the marshalled form, "proto" for the internal one that takes
// argument addresses), each called from script. main answers 0, or the number of the first check that
// failed. The host runs it with its clock fixed at 2026-12-15 12:34:56 UTC
// and with "loaded/answer.c" (a function Answer returning 42) and
// "loaded/broken.c" (a source that does not compile) in its data folder.

proto native void Idle();
proto bool KillThread(Class owner, void name);
proto string ThreadFunction(Class owner, string name);
proto void Sort(void param_array, int num);
proto native void MemoryValidation(bool on);
proto void GetHourMinuteSecond(out int hour, out int minute, out int second);
proto void GetYearMonthDay(out int year, out int month, out int day);
proto void GetHourMinuteSecondUTC(out int hour, out int minute, out int second);
proto void GetYearMonthDayUTC(out int year, out int month, out int day);
proto void reversearray(int param_array[5]);
proto void copyarray(int destination[5], int source[3]);

class Math
{
	static proto native float Pow(float base, float exponent);
	static proto native int RandomInt(int min, int max);
	static proto native float RandomFloat(float min, float max);
	static proto native int Randomize(int seed);
	static proto native float NormalizeAngle(float degrees);
	static proto native float AbsFloat(float value);
	static proto native int AbsInt(int value);
	static proto native float Sqrt(float value);
	static proto native float Sin(float angle);
	static proto native float Cos(float angle);
	static proto native float Tan(float angle);
	static proto native float Asin(float value);
	static proto native float Acos(float value);
	static proto native float Atan2(float y, float x);
	static proto native float Round(float value);
	static proto native float Floor(float value);
	static proto native float Ceil(float value);
	static proto native float Log2(float value);
	static proto float SmoothCD(float current, float target, inout float velocity, float smoothTime, float maxSpeed, float timeStep);
};

class QnScript
{
	static proto bool GetClassVar(Class inst, string varName, int index, out void result);
	static proto bool SetClassVar(Class inst, string varName, int index, void input);
	static proto bool SetVar(out void var, string value);
	static proto void Watch(void var, int flags);
};

class ScriptModule
{
	proto int Call(Class inst, string function, void parm);
	proto int CallFunction(Class inst, string function, out void returnVal, void parm);
	proto int CallFunctionParams(Class inst, string function, out void returnVal, Class parms);
	proto native int Release();
	static proto native ScriptModule LoadScript(ScriptModule parentModule, string scriptFile);
};

class string
{
	static proto string ToString(void var, bool type = false, bool name = false);
};

class Serializer
{
	proto bool Read(void value);
	proto bool Write(void value);
};

// One field of each kind that CheckClassVars reads by name; the initial values are the ones it
// expects, so changing them breaks that check.
class Holder
{
	int m_Plain = 7;
	int m_Four[4];
	float m_Ratio = 0.5;
	string m_Name = "box";
};

// Read by name through GetClassVar with a null instance, which reaches globals.
int g_Counted = 11;
int g_Step;

// Records how far it has run: 1 before the wait, 2 after it. Sleep(0) gives way to the caller, so
// it must run as a thread for both values to be seen.
void Stepper()
{
	g_Step = 1;
	Sleep(0);
	g_Step = 2;
}

// For results that are not exact in a float, such as half of pi; the other math checks compare
// exactly.
bool Near(float a, float b)
{
	return Math.AbsFloat(a - b) < 0.0001;
}

int CheckMath()
{
	// An empty or reversed range answers the lower argument, 5 in both calls.
	if (Math.RandomInt(5, 5) != 5 || Math.RandomInt(5, 3) != 5)
		return 1;
	if (Math.Randomize(7) != 7)
		return 2;
	// Drawn right after the seed was set. Seeding with 7 again must repeat both numbers in the
	// same order, so no other draw may come between.
	int first = Math.RandomInt(0, 1000);
	int second = Math.RandomInt(0, 1000);
	Math.Randomize(7);
	if (Math.RandomInt(0, 1000) != first || Math.RandomInt(0, 1000) != second)
		return 3;
	// Two hundred draws to test the half-open range: 0 may occur, 1 may not.
	for (int n = 0; n < 200; n++)
	{
		float r = Math.RandomFloat(0, 1);
		if (r < 0 || r >= 1)
			return 4;
	}
	// Angles are brought into 0 up to but not including 360: -30 + 360 is 330, and 720 becomes 0,
	// not 360.
	if (Math.NormalizeAngle(-30) != 330 || Math.NormalizeAngle(720) != 0)
		return 5;
	// Negative input tells floor from cutting off the fraction: -2.5 goes down to -3 and up to -2.
	if (Math.Floor(-2.5) != -3 || Math.Ceil(-2.5) != -2 || Math.Floor(3) != 3)
		return 6;
	// Arguments outside -1 to 1 are clamped: 1.5 counts as 1, whose arc cosine is 0, and -7 as -1,
	// whose arc sine is minus half of pi.
	if (Math.Acos(1.5) != 0 || Near(Math.Asin(-7), -1.5707963) == false)
		return 7;
	if (Math.AbsInt(-5) != 5 || Math.AbsFloat(-2.5) != 2.5)
		return 8;
	if (Math.Pow(2, 10) != 1024 || Math.Sqrt(16) != 4 || Math.Log2(8) != 3)
		return 9;
	if (Math.Sin(0) != 0 || Math.Cos(0) != 1 || Math.Tan(0) != 0)
		return 10;
	// Atan2 takes y first, so 1, 0 is a quarter turn in radians. Round takes 2.5 up to 3, not to
	// the even 2.
	if (Near(Math.Atan2(1, 0), 1.5707963) == false || Math.Round(2.5) != 3)
		return 11;
	return 0;
}

int CheckGlobals()
{
	int year;
	int month;
	int day;
	GetYearMonthDayUTC(year, month, day);
	if (year != 2026 || month != 12 || day != 15)
		return 20;
	int hour;
	int minute;
	int second;
	GetHourMinuteSecondUTC(hour, minute, second);
	if (hour != 12 || minute != 34 || second != 56)
		return 21;
	GetYearMonthDay(year, month, day);
	GetHourMinuteSecond(hour, minute, second);
	// The local time depends on the host's time zone, so the day is not tested: at UTC+12 it is
	// already the 16th, 00:34. No zone can move a mid-December date out of its month.
	if (year != 2026 || month != 12 || hour < 0 || hour > 23)
		return 22;

	int five[5] = {1, 2, 3, 4, 5};
	reversearray(five);
	if (five[0] != 5 || five[2] != 3 || five[4] != 1)
		return 23;
	int three[3] = {7, 8, 9};
	// The three source elements replace the first three of the reversed 5 4 3 2 1, giving 7 8 9 2
	// 1; the tail must survive.
	copyarray(five, three);
	if (five[0] != 7 || five[2] != 9 || five[3] != 2 || five[4] != 1)
		return 24;

	MemoryValidation(true);
	MemoryValidation(false);

	// The new thread runs at once up to its Sleep, so 1 is visible here before Idle has been
	// called.
	thread Stepper();
	if (g_Step != 1)
		return 25;
	// Lets the waiting thread go on, which then sets 2 and ends.
	Idle();
	if (g_Step != 2)
		return 26;

	Holder h = new Holder();
	// The holder owns no thread of that name and Stepper has already finished, so false is
	// expected. The answer is kept so that the holder is deleted before the check returns.
	bool killed = KillThread(h, "Stepper");
	delete h;
	if (killed)
		return 27;
	return 0;
}

int CheckClassVars()
{
	Holder h = new Holder();
	h.m_Four[1] = 41;
	int value = -1;
	// Failures are stored and not returned at once, so that the holder is deleted on every path.
	int failed = 0;
	// In turn: a plain field accepts index 0 alone, an array of four accepts 1 but not 4, and a
	// float field is refused when the receiving variable is an int.
	if (QnScript.GetClassVar(h, "m_Plain", 0, value) == false || value != 7)
		failed = 30;
	else if (QnScript.GetClassVar(h, "m_Plain", 1, value))
		failed = 31;
	else if (QnScript.GetClassVar(h, "m_Four", 1, value) == false || value != 41)
		failed = 32;
	else if (QnScript.GetClassVar(h, "m_Four", 4, value))
		failed = 33;
	else if (QnScript.GetClassVar(h, "m_Ratio", 0, value))
		failed = 34;
	// The receiving variable's type must match the field's, hence one variable for the string and
	// one for the float.
	string name;
	float ratio;
	if (failed == 0)
	{
		if (QnScript.GetClassVar(h, "m_Name", 0, name) == false || name != "box")
			failed = 35;
		else if (QnScript.GetClassVar(h, "m_Ratio", 0, ratio) == false || ratio != 0.5)
			failed = 36;
		else if (QnScript.GetClassVar(NULL, "g_Counted", 0, value) == false || value != 11)
			failed = 37;
		else if (QnScript.GetClassVar(h, "m_Missing", 0, value))
			failed = 38;
	}
	delete h;
	return failed;
}

int CheckModules()
{
	ScriptModule loaded = ScriptModule.LoadScript(NULL, "loaded/answer.c");
	if (loaded == NULL)
		return 40;
	int answer = 0;
	// Answer belongs to no class, so the instance is null. The call reports success by its own
	// result and hands the 42 back through the out argument.
	if (loaded.CallFunction(NULL, "Answer", answer, NULL) == false || answer != 42)
		return 41;
	// Both a source that does not compile and a path leading out of the data folder must give
	// null, without ending the calling script.
	if (ScriptModule.LoadScript(NULL, "loaded/broken.c"))
		return 42;
	if (ScriptModule.LoadScript(NULL, "../outside.c"))
		return 43;
	return 0;
}

// Stops at the first group that fails. The numbers 1 to 11, 20 to 27, 30 to 38 and 40 to 43 tell
// the groups apart.
int main()
{
	int failed = CheckMath();
	if (failed == 0)
		failed = CheckGlobals();
	if (failed == 0)
		failed = CheckClassVars();
	if (failed == 0)
		failed = CheckModules();
	return failed;
}

// Writes the values through the serializer the host gives and reads them
// back into fresh variables; 0 when they all came back.
int RoundTrip(Serializer s, bool reading)
{
	// Both directions share these values: one call with reading false writes them, a later one
	// with reading true expects the same, so the literals compared at the end must match them.
	int number = 5;
	string text = "abc";
	float scale = 2.5;
	if (reading == false)
	{
		if (s.Write(number) == false || s.Write(text) == false || s.Write(scale) == false)
			return 1;
		return 0;
	}
	int numberBack;
	string textBack;
	float scaleBack;
	// The reads must follow the order of the writes, int, string, float, as no names are passed
	// along with the values.
	if (s.Read(numberBack) == false || s.Read(textBack) == false || s.Read(scaleBack) == false)
		return 2;
	// An exact comparison works for the float because 2.5 has an exact binary form.
	if (numberBack != 5 || textBack != "abc" || scaleBack != 2.5)
		return 3;
	return 0;
}
