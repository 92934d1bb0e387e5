// The engine-independent natives every script context binds: thread
// control, memory validation, the clock, fixed-size array utilities, the
// "Math" class, reflective reads and writes of variables, the watch list,
// sorting, module loading, calls and release, printing any value as text,
// and the serializer's "Read" and "Write". "proto native" declares the
// marshalled form, "proto" the internal one that takes argument addresses.

proto native void Idle();
proto bool KillThread(Class owner, void name);
proto string ThreadFunction(Class owner, string name);
proto void Sort(void param_array, int num);
proto native void MemoryValidation(bool on);
proto void GetHourMinuteSecond(out int hour, out int minute, out int second);
proto void GetYearMonthDay(out int year, out int month, out int day);
proto void GetHourMinuteSecondUTC(out int hour, out int minute, out int second);
proto void GetYearMonthDayUTC(out int year, out int month, out int day);
proto void reversearray(void param_array);
proto void copyarray(void destination, void source);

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

// The contexts native code hands to a script that reads or writes its data.
typedef Serializer ParamsReadContext;
typedef Serializer ParamsWriteContext;
