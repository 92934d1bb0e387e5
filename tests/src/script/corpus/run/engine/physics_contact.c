// expect: 0
// Two boxes meet in the engine's real physics. Build gives g_Left and
// g_Right, placed side by side by the host, dynamic box bodies closing at
// 4 m/s and has both listen for contacts; their EOnContact reads the
// contact it is handed. A bumper told to destroys its own body from inside
// the event. Each function answers 0, or the number of the first check
// that failed.

class Bumper;
Bumper g_Left;
Bumper g_Right;

class Bumper : IEntity
{
	int m_Heard;
	int m_WithoutContact;
	bool m_DestroyOnContact; // only g_Left is ever told to
	vector m_Impulse;
	float m_NormalBefore;
	vector m_Before;
	IEntity m_Other;

	override int EOnContact(IEntity other, Contact extra)
	{
		if (!extra)
		{
			m_WithoutContact = m_WithoutContact + 1;
			return 0;
		}
		m_Heard = m_Heard + 1;
		m_Other = other;
		m_Impulse = extra.GetNormalImpulse();
		vector before;
		m_NormalBefore = extra.GetRelativeVelocityBefore(before);
		m_Before = before;
		if (m_DestroyOnContact)
			dBodyDestroy(g_Left);
		return 1;
	}
};

dGeom g_Box;

int BuildOne(Bumper bumper, vector velocity)
{
	dGeomDef geoms[8];
	dGeomDef box = new dGeomDef();
	box.Geometry = g_Box;
	box.Frame[0] = "1 0 0";
	box.Frame[1] = "0 1 0";
	box.Frame[2] = "0 0 1";
	box.Material = "material/default";
	box.LayerMask = -1;
	geoms[0] = box;
	bool made = dBodyCreateDynamicEx(bumper, "0 0 0", 1, geoms);
	delete box;
	if (!made)
		return 2;
	SetVelocity(bumper, velocity);
	bumper.SetEventMask(0x4000);
	if (!(bumper.GetEventMask() & 0x4000))
		return 3;
	return 0;
}

int Build()
{
	g_Box = dGeomCreateBox("1 1 1");
	if (!g_Box)
		return 1;
	int failed = BuildOne(g_Left, "2 0 0");
	if (failed == 0)
		failed = BuildOne(g_Right, "-2 0 0");
	return failed;
}

// What a bumper heard, once the step is over.
int Heard(Bumper bumper, IEntity other)
{
	if (bumper.m_Heard < 1)
		return 11;
	if (bumper.m_WithoutContact != 0)
		return 12;
	if (bumper.m_Other != other)
		return 13;
	// The boxes close along x at 4 m/s: the relative velocity before the
	// solver pushed them apart is that, all of it along the normal.
	float across = bumper.m_Before[0];
	if (across < 0)
		across = -across;
	if (across < 3.5 || across > 4.5 || bumper.m_Before[1] != 0 || bumper.m_Before[2] != 0)
		return 14;
	float along = bumper.m_NormalBefore;
	if (along < 0)
		along = -along;
	if (along < 3.5 || along > 4.5)
		return 15;
	// The solver pushed along the normal, the x axis.
	if (bumper.m_Impulse[0] == 0 || bumper.m_Impulse[1] != 0 || bumper.m_Impulse[2] != 0)
		return 16;
	return 0;
}

int LeftHeard()
{
	return Heard(g_Left, g_Right);
}

int RightHeard()
{
	return Heard(g_Right, g_Left);
}

void LeftDestroysOnContact()
{
	g_Left.m_DestroyOnContact = true;
}

void Done()
{
	if (g_Box)
		dGeomDestroy(g_Box);
	g_Box = NULL;
}
