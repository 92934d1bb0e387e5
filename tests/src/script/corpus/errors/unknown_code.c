// "Unknown code": a lone name on its line.
void F()
{
	Dangling
}
