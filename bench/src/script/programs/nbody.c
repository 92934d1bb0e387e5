// Five bodies with vector members under their mutual gravity, 1,000,000
// steps of 0.01: a heavy centre and four lighter bodies on near-circular
// paths. The checksum is the energy before (scaled to an int) and after.
int g_Int;
float g_Float;

proto native float Sqrt(float x);

class Body
{
	vector m_Pos;
	vector m_Vel;
	float m_Mass;
	void Body(vector pos, vector vel, float mass)
	{
		m_Pos = pos;
		m_Vel = vel;
		m_Mass = mass;
	}
};

Body g_Bodies[5];

float Energy()
{
	float e = 0;
	for (int i = 0; i < 5; i++)
	{
		Body a = g_Bodies[i];
		float v2 = a.m_Vel * a.m_Vel;
		e = e + 0.5 * a.m_Mass * v2;
		for (int j = i + 1; j < 5; j++)
		{
			Body b = g_Bodies[j];
			vector d = a.m_Pos - b.m_Pos;
			float d2 = d * d;
			e = e - a.m_Mass * b.m_Mass / Sqrt(d2);
		}
	}
	return e;
}

void Advance(float dt)
{
	for (int i = 0; i < 5; i++)
	{
		Body a = g_Bodies[i];
		for (int j = i + 1; j < 5; j++)
		{
			Body b = g_Bodies[j];
			vector d = a.m_Pos - b.m_Pos;
			float d2 = d * d;
			float mag = dt / (d2 * Sqrt(d2));
			float am = b.m_Mass * mag;
			float bm = a.m_Mass * mag;
			a.m_Vel = a.m_Vel - d * am;
			b.m_Vel = b.m_Vel + d * bm;
		}
	}
	for (int k = 0; k < 5; k++)
	{
		Body c = g_Bodies[k];
		c.m_Pos = c.m_Pos + c.m_Vel * dt;
	}
}

void main()
{
	g_Bodies[0] = new Body("0 0 0", "0 0 0", 40);
	g_Bodies[1] = new Body("4 0 0.5", "0 3.16227766 0", 0.01);
	g_Bodies[2] = new Body("0 6 -0.5", "-2.58198890 0 0", 0.02);
	g_Bodies[3] = new Body("-8 0 0.25", "0 -2.23606798 0", 0.005);
	g_Bodies[4] = new Body("0 -10 0", "2 0 0.1", 0.03);
	float before = Energy();
	for (int n = 0; n < 1000000; n++)
		Advance(0.01);
	// An int destination would make the product int before it is taken.
	float scaled = -before * 1000;
	g_Int = scaled;
	g_Float = Energy();
	for (int m = 0; m < 5; m++)
		delete g_Bodies[m];
}
