// if and else with and without braces, bodies on the next line, else on the
// next line, and else if.
void Decide(int a)
{
	if (a > 1) a = 1;
	if (a < 0)
		a = 0;
	if (a == 5)
	{
		a = 4;
	}
	else
	{
		a = 3;
	}
	if (a) a = 2; else a = 1;
	if (a == 1)
		a = 7;
	else if (a == 2)
		a = 8;
	else
		a = 9;
}
