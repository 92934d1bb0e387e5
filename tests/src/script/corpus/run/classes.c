// expect: 1
// Construction with arguments and defaults, members, virtual and super
// calls, static methods and member initialisers.
class Shape
{
	int m_Sides = 1;
	float m_Size;
	void Shape(float size, int sides = 3)
	{
		m_Size = size;
		m_Sides = sides;
	}
	float Area()
	{
		return 0;
	}
	static int Count(int a, int b)
	{
		return a + b;
	}
};

class Square : Shape
{
	override float Area()
	{
		return m_Size * m_Size;
	}
};

class Doubled : Square
{
	override float Area()
	{
		return super.Area() * 2;
	}
};

class Plain
{
	int m_Value = 42;
};

int main()
{
	Shape s = new Square(3, 4);
	Shape d = new Doubled(2);
	Plain p = new Plain();
	int ok = 1;
	if (s.Area() != 9)
		ok = 0;
	if (d.Area() != 8)
		ok = 0;
	if (s.m_Sides != 4 || d.m_Sides != 3)
		ok = 0;
	if (Shape.Count(2, 3) != 5)
		ok = 0;
	if (p.m_Value != 42)
		ok = 0;
	delete s;
	delete d;
	delete p;
	return ok;
}
