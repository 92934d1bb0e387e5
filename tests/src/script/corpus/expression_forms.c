// Casts, brace lists, new with arguments, and a call broken across lines.
void Forms(Object o)
{
	Shape s = (Shape) o;
	int values[3] = {1, 2, 3};
	Shape made = new Shape(4, "four");
	Shape direct(5, "five");
	int sum = Add(1,
		2,
		3);
	string text = "quoted";
	int mask = 0xFF;
}
