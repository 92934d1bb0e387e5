// The demo mission's script in the newer language: it waits a second of
// game time and then says so in the engine log.
void main()
{
	Sleep(1000);
	Print("Demo mission: init.c waited one second");
}
