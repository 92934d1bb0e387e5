// expect: 0
// "ScriptModule.Release": a script gives back only the reference
// "LoadScript" handed it; the context's own count is answered untouched.
// The host provides "loaded/answer.c" and "loaded/holder.c" (a class
// Kept).
int Program()
{
	ScriptModule loaded = ScriptModule.LoadScript(NULL, "loaded/holder.c");
	if (loaded == NULL)
		return 1;
	string name = "Kept";
	typename kept = name.ToType();
	typename none;
	if (kept == none)
		return 2;
	Class held = kept.Spawn();
	// The instance holds the module too.
	if (loaded.Release() != 1)
		return 3;
	if (loaded.Release() != 1)
		return 4;
	if (g_Script.Release() < 1 || g_Script.Release() != g_Script.Release())
		return 5;
	delete held;
	return 0;
}
