// The demo mission's script in the newer language: it asks the engine's
// resource manager for the smoke effect of the engine pack and gives it
// back, then waits a second of game time and says so in the engine log.
void main()
{
	vobject smoke = GetObject("particles/smoke.ptc");
	if (smoke)
	{
		Print("Demo mission: init.c got particles/smoke.ptc");
		ReleaseObject(smoke, false);
	}
	else
	{
		Print("Demo mission: init.c found no particles/smoke.ptc");
	}
	Sleep(1000);
	Print("Demo mission: init.c waited one second");
}
