// expect: 0
// "ThreadFunction": the empty text, whatever it is asked.
int Program()
{
	Class nobody;
	if (ThreadFunction(nobody, "Anything") != "")
		return 1;
	return 0;
}
