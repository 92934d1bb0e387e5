// expect: 0
// The entity and world natives on a server without a world: compiled with
// the sample Engine project's declarations (data/sample/scripts/Core/
// world_natives.c), no world, visual object, physics, renderer, resource
// manager or material system present. The host gives two entities in
// g_Entity and g_Other, which keep their transforms (entities belong to the
// world, which makes and frees them). The entity methods act on the
// entities; every other group answers its neutral values; main answers 0,
// or the number of the first check that failed.

IEntity g_Entity;
// CheckEntities links this under g_Entity as its child and unlinks it again, so both globals must
// be set before main runs.
IEntity g_Other;

// Compares exactly, with no tolerance: 0.0001 in one component already makes it false. That suits
// neutral answers, which are exact zeros.
bool IsZero(vector v)
{
	return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

int CheckEntities()
{
	IEntity ent = g_Entity;
	IEntity other = g_Other;
	// The operands must run left to right: the first AddChild makes the link, GetParent then sees
	// it, and adding the same child again must be refused.
	if (!ent.AddChild(other, 0) || other.GetParent() != ent || ent.AddChild(other, 0))
		return 1;
	// Undoes the link. The later test that ent has no parent, children or sibling depends on this
	// having worked.
	if (!ent.RemoveChild(other) || other.GetParent() || ent.RemoveChild(other))
		return 1;
	if (ent.Animate(0.5, 0) != 0)
		return 2;
	// Both vectors start at ones, so zeros afterwards prove that AnimateEx wrote them and did not
	// merely leave them alone.
	vector move = "1 1 1";
	vector turn = "1 1 1";
	if (ent.AnimateEx(0.5, 0, move, turn) != 0 || !IsZero(move) || !IsZero(turn))
		return 3;
	if (!IsZero(ent.GetOrigin()) || !IsZero(ent.GetAngles()) || !IsZero(ent.GetLocalAngles()))
		return 4;
	// Rows 0 to 2 hold the rotation axes and row 3 the origin, so an entity that has not moved
	// reads as the identity with a zero last row.
	vector mat[4];
	ent.GetTransform(mat);
	if (mat[0][0] != 1 || mat[1][1] != 1 || mat[2][2] != 1 || !IsZero(mat[3]))
		return 5;
	// Writes back the very matrix just read, and false is the expected answer.
	if (ent.SetTransform(mat))
		return 6;
	// Must come after the zero-origin test above. With no rotation, CoordToParent only adds the
	// origin: 1 0 0 plus 1 2 3 gives 2 2 3. The entity keeps this origin, so a second run of main
	// on it would answer 4.
	ent.SetOrigin("1 2 3");
	if (ent.GetOrigin() != "1 2 3" || ent.CoordToParent("1 0 0") != "2 2 3")
		return 7;
	vector mins = "1 1 1";
	vector maxs = "1 1 1";
	ent.GetBounds(mins, maxs);
	if (!IsZero(mins) || !IsZero(maxs))
		return 8;
	if (ent.GetParent() || ent.GetChildren() || ent.GetSibling() || ent.GetVObject())
		return 9;
	if (ent.SetObject(NULL, 0) || ent.SetCameraMask(4) != 0)
		return 10;
	ent.Update();
	// SetFlags answers 0 although the flag is set by the time GetFlags reads it, so its result is
	// not the new mask. SetEventMask below does answer the new mask.
	if (ent.SetFlags(EntityFlags.VISIBLE, false) != 0 || ent.GetFlags() != EntityFlags.VISIBLE)
		return 11;
	if (ent.SetEventMask(EntityEvent.TOUCH) != EntityEvent.TOUCH || ent.ClearEventMask(EntityEvent.INIT) != 0)
		return 12;
	if (ent.SendEvent(other, EntityEvent.INIT, 0) != 0)
		return 13;
	return 0;
}

// A creation succeeds here by answering null, so a shape that comes back makes the check fail.
int CheckShapes()
{
	vector points[8];
	if (Shape.Create(ShapeType.BBOX, 0xFFFFFFFF, 0, "0 0 0", "1 1 1"))
		return 20;
	if (Shape.CreateSphere(0, 0, "0 0 0", 1) || Shape.CreateCylinder(0, 0, "0 0 0", 1, 2))
		return 21;
	if (Shape.CreateLines(0, 0, points, 8) || Shape.CreateTris(0, 0, points, 3))
		return 22;
	return 0;
}

int CheckObjects()
{
	// An empty name and a plausible path must both give null, and ReleaseObject must then accept a
	// null object.
	if (GetObject("") || GetObject("objects/crate.xob"))
		return 30;
	ReleaseObject(NULL, false);
	return 0;
}

int CheckParticles()
{
	IEntity ent = g_Entity;
	// Starts at 3 as a marker: both parameter getters must answer false and leave it alone, which
	// is tested once after the second call.
	float value = 3;
	string names[64];
	if (SetParticleParm(ent, 0, EmitorParam.SIZE, 1) || GetParticleParm(ent, 0, EmitorParam.SIZE, value))
		return 40;
	if (GetParticleParmOriginal(ent, 0, EmitorParam.SIZE, value) || value != 3)
		return 41;
	if (GetParticleEmitors(ent, names) != 0 || GetParticleCount(ent) != 0)
		return 42;
	ResetParticlePosition(ent);
	return 0;
}

int CheckWorld()
{
	IEntity ent = g_Entity;
	if (GetWorldTime() != 0 || SetCurrentWorld(NULL))
		return 50;
	// The light is expected to be null, and it is tested first, so the light calls that follow
	// show how each answers a null handle.
	HLight light = AddLight(ent, LightType.POINT, LightFlags.CHEAP, 10, "1 1 1");
	if (light || RemoveLight(light) || SetLightFlags(light, 1) || ClearLightFlags(light, 1) != 0)
		return 51;
	if (SetLightEx(light, 5, "255 255 255", false) || SetLightCone(light, 45))
		return 52;
	if (GetNumActiveEntities(NULL) != 0 || GetActiveEntity(NULL, 0) || FindEntityByName(NULL, "a"))
		return 53;
	return 0;
}

int CheckTraces()
{
	IEntity ent = g_Entity;
	vector end = "0 0 10";
	vector contact;
	IEntity hit;
	float plane[4];
	// The marker 5 must survive TraceLine. A trace that meets nothing answers 1, and the end point
	// also stays as it was passed.
	int surface = 5;
	if (TraceLineToEntity(ent, "0 0 0", end, contact))
		return 60;
	if (TraceLine(ent, "0 0 0", end, hit, plane, 0, surface) != 1 || end != "0 0 10" || surface != 5)
		return 61;
	if (TraceLineEx("0 0 0", end, "0 0 0", "0 0 0", hit, plane, 0, surface, TraceFlags.WORLD, NULL, 0xFFFF) != 1)
		return 62;
	IEntity ents[32];
	if (VisEntities("0 0 0", "0 0 1", 90, 100, ents, 32, 0) != 0 || SphereQuery("0 0 0", 10, ents, 32, 0) != 0)
		return 63;
	return 0;
}

int CheckCameras()
{
	vector mat[4];
	// This row must come out of GetCamera as it went in. A native that filled in an identity
	// matrix would leave 1 0 0 there and give 70.
	mat[0] = "5 5 5";
	SetCamera(0, "1 2 3", "0 90 0");
	SetCameraEx(0, mat);
	GetCamera(0, mat);
	if (mat[0] != "5 5 5")
		return 70;
	// These setters answer the camera index they were given, not the value set: 2, 3 and 1.
	if (SetCameraVerticalFOV(2, 60) != 2 || SetCameraFarPlane(3, 100) != 3 || SetCameraNearPlane(1, 0.1) != 1)
		return 71;
	SetCameraType(0, CameraType.PERSPECTIVE);
	SetGUIWidget(g_Entity, 0, NULL);
	return 0;
}

int CheckDecals()
{
	IEntity ent = g_Entity;
	if (CreateDecal(ent, "0 0 0", "0 0 -1", 1, 0, 10, "decals/mud.emat", 0, 0))
		return 80;
	// The mark is null, so the calls below test a null handle: points cannot be added (-1 and
	// false), yet it counts as finalized.
	HDecal mark = CreateLandMarkDecal(ent, "0 0 0", "0 1 0", 1, 10, "decals/track.emat", NULL);
	if (mark || CanAddToLandMarkDecal(mark, ent, "decals/track.emat", "0 0 1") != -1)
		return 81;
	if (AddPointToLandMarkDecal(mark, ent, "decals/track.emat", "0 0 1") || !IsLandMarkFinalized(mark))
		return 82;
	// The neutral answer is this far-off point and not zeros, which could be a real position.
	if (GetLastLandMarkPoint(mark) != "-65535 -65535 -65535")
		return 83;
	FinalizeLandMarkDecal(mark, true);
	RemoveDecal(mark);
	SetGlobalLandMarkParams(1, 2, 30);
	return 0;
}

int CheckMaterials()
{
	// Left unassigned on purpose of the call: the static methods receive a null material.
	Material material;
	if (Material.SetParam(material, "Emissive", 1.5))
		return 90;
	Material.ResetParam(material, "Emissive");
	return 0;
}

// Runs the groups in order and stops at the first failure. Their numbers do not overlap (1 to 13,
// then 20, 30 and so on up to 90), so the result names both the group and the step.
int main()
{
	int failed = CheckEntities();
	if (failed == 0)
		failed = CheckShapes();
	if (failed == 0)
		failed = CheckObjects();
	if (failed == 0)
		failed = CheckParticles();
	if (failed == 0)
		failed = CheckWorld();
	if (failed == 0)
		failed = CheckTraces();
	if (failed == 0)
		failed = CheckCameras();
	if (failed == 0)
		failed = CheckDecals();
	if (failed == 0)
		failed = CheckMaterials();
	return failed;
}
