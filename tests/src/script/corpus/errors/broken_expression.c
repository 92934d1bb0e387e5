// "Broken expression (missing ';'?)": two operands without an operator.
void F(int a, int b)
{
	a = b b;
}
