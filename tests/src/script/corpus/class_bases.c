// Bases written with ":" and with "extends", members, a constructor and a
// destructor.
class Shape
{
	int m_Sides;

	void Shape()
	{
		m_Sides = 0;
	}

	void ~Shape()
	{
	}

	int Sides() { return m_Sides; }
};

class Square : Shape
{
};

class Cube extends Square
{
	float m_Edge = 1.5;
};
