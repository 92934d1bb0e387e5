// expect: 0
// A body in the engine's real physics: Build makes a box geometry and a
// dynamic body of mass 2 for g_Crate from one geometry definition; the
// host then steps the physics world; Check reads the body back while it
// falls, then destroys the body and the geometry. Each answers 0, or the
// number of the first check that failed.

IEntity g_Crate;
dGeom g_Box;

int Build()
{
	vector size = "1 1 1";
	g_Box = dGeomCreateBox(size);
	if (!g_Box)
		return 1;
	dGeomDef geoms[8];
	dGeomDef box = new dGeomDef();
	box.Geometry = g_Box;
	box.Frame[0] = "1 0 0";
	box.Frame[1] = "0 1 0";
	box.Frame[2] = "0 0 1";
	box.Material = "material/default";
	box.LayerMask = -1;
	geoms[0] = box;
	vector centre = "0 0 0";
	bool made = dBodyCreateDynamicEx(g_Crate, centre, 2, geoms);
	delete box;
	if (!made)
		return 2;
	if (!dBodyIsSet(g_Crate) || !dBodyIsDynamic(g_Crate))
		return 3;
	if (dBodyGetMass(g_Crate) != 2)
		return 4;
	if (dGetNumDynamicBodies(g_Crate) != 1 || dGetDynamicBody(g_Crate, 0) != g_Crate)
		return 5;
	// A second body for the same entity is refused.
	if (dBodyCreateDynamicEx(g_Crate, centre, 2, geoms))
		return 6;
	return 0;
}

int Check()
{
	vector velocity = GetVelocity(g_Crate);
	if (velocity[1] >= 0)
		return 11;
	if (velocity[0] != 0 || velocity[2] != 0)
		return 12;
	// An impulse along x gives the body 1 m/s more along x: impulse over mass.
	vector push = "2 0 0";
	dBodyApplyImpulse(g_Crate, push);
	velocity = GetVelocity(g_Crate);
	if (velocity[0] < 0.99 || velocity[0] > 1.01)
		return 13;
	dBodyDestroy(g_Crate);
	if (dBodyIsSet(g_Crate) || dGetNumDynamicBodies(g_Crate) != 0)
		return 14;
	dGeomDestroy(g_Box);
	g_Box = NULL;
	return 0;
}
