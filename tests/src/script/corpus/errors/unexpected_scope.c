// "Unexpected scope": a brace at the top level.
{
	int a;
}
