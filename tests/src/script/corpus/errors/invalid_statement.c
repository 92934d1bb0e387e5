// "Invalid statement '%s'": a statement that yields no expression.
void F()
{
	) a = 1;
}
