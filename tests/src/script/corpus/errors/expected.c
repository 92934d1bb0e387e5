// "Expected '%s', not a '%s'": an if without its parenthesis.
void F(int a)
{
	if a > 1) a = 0;
	a = 2;
}
