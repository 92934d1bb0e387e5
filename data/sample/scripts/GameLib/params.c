// The parameter objects the game object's "OnEvent" receives: an event's
// values in the members in order.

class Param
{
}

class Param1<Class T1> extends Param
{
	T1 param1;
}

class Param2<Class T1, Class T2> extends Param
{
	T1 param1;
	T2 param2;
}

class Param3<Class T1, Class T2, Class T3> extends Param
{
	T1 param1;
	T2 param2;
	T3 param3;
}

class Param4<Class T1, Class T2, Class T3, Class T4> extends Param
{
	T1 param1;
	T2 param2;
	T3 param3;
	T4 param4;
}

// The generic parameter classes the server's events use.
typedef Param1<string> ScriptLogEventParams;
typedef Param1<int> ChatChannelEventParams;
typedef Param3<int, float, string> ProgressEventParams;
typedef Param4<int, string, string, string> ChatMessageEventParams;
