// "Expression Operator parse error": a sum whose "+" ends its line.
void F(int a, int b)
{
	a = b +
		1;
}
