// The vector, Math3D and DbgUI natives run from script; each check returns
// its own number when it fails, 0 when all hold.

bool Close(float a, float b)
{
	float d = a - b;
	if (d < 0)
		d = -d;
	return d < 0.001;
}

// Compares component by component, so angles that mean the same direction but differ in number,
// such as 0 and 360, are not close.
bool CloseVector(vector a, vector b)
{
	return Close(a[0], b[0]) && Close(a[1], b[1]) && Close(a[2], b[2]);
}

int CheckVectors()
{
	vector v = Vector(3, 0, 4);
	if (!Close(v.Length(), 5) || !Close(v.LengthSq(), 25))
		return 1;
	// Normalize changes the vector in place and answers its old length: 3 0 4 has length 5 and
	// becomes 0.6 0 0.8.
	if (!Close(v.Normalize(), 5) || !CloseVector(v, Vector(0.6, 0, 0.8)))
		return 2;
	// A zero vector has no direction; Normalize must answer 0 for it and leave its length at 0.
	vector zero = Vector(0, 0, 0);
	if (zero.Normalize() != 0 || zero.Length() != 0)
		return 3;
	if (!CloseVector(Vector(0, 2, 0).Normalized(), Vector(0, 1, 0)))
		return 4;
	if (!Close(vector.Distance(Vector(1, 1, 1), Vector(1, 4, 5)), 5))
		return 5;
	if (!Close(vector.DistanceSq(Vector(1, 1, 1), Vector(1, 4, 5)), 25))
		return 6;
	// Straight up gives 360 in the last component; an answer of 0 would fail here.
	if (!CloseVector(Vector(0, 0, 1).VectorToAngles(), Vector(0, 0, 360)))
		return 7;
	// Yaw is given as a positive angle: the direction 0 -1 0 is 270, not -90.
	if (!Close(Vector(0, -1, 0).VectorToYaw(), 270))
		return 8;
	if (!CloseVector(vector.YawToVector(90), Vector(0, 1, 0)))
		return 9;
	if (Vector(1, 2, 3).ToString(true) != "<1.000000, 2.000000, 3.000000>")
		return 10;
	if (Vector(1, 2, 3).ToString(false) != "1.000000 2.000000 3.000000")
		return 11;
	vector mat[4];
	mat[0] = Vector(0, 1, 0);
	mat[1] = Vector(-1, 0, 0);
	mat[2] = Vector(0, 0, 1);
	mat[3] = Vector(10, 20, 30);
	// The rows are axes, weighted by the components and added to row 3: 1*(0 1 0) + 2*(-1 0 0) +
	// 3*(0 0 1) is -2 1 3, and adding 10 20 30 gives 8 21 33.
	vector moved = Vector(1, 2, 3).Multiply4(mat);
	if (!CloseVector(moved, Vector(8, 21, 33)))
		return 12;
	if (!CloseVector(moved.InvMultiply4(mat), Vector(1, 2, 3)))
		return 13;
	vector turn[3];
	turn[0] = Vector(0, 1, 0);
	turn[1] = Vector(-1, 0, 0);
	turn[2] = Vector(0, 0, 1);
	// The same turn without an origin stops at -2 1 3, and the inverse brings it back.
	if (!CloseVector(Vector(1, 2, 3).Multiply3(turn), Vector(-2, 1, 3)))
		return 14;
	if (!CloseVector(Vector(-2, 1, 3).InvMultiply3(turn), Vector(1, 2, 3)))
		return 15;
	return 0;
}

int CheckMath3D()
{
	// The ray starts 5 from the centre of a sphere of radius 1, so the distance to the surface is
	// 4.
	if (!Close(Math3D.IntersectRaySphere(Vector(-5, 0, 0), Vector(1, 0, 0), Vector(0, 0, 0), 1), 4))
		return 20;
	// A start inside the sphere may give any negative number, while the miss tested next must give
	// exactly -1.
	if (Math3D.IntersectRaySphere(Vector(0, 0, 0), Vector(1, 0, 0), Vector(0, 0, 0), 1) >= 0)
		return 21;
	if (Math3D.IntersectRaySphere(Vector(-5, 3, 0), Vector(1, 0, 0), Vector(0, 0, 0), 1) != -1)
		return 22;
	vector low = Vector(-1, -1, -1);
	vector high = Vector(1, 1, 1);
	if (Math3D.IntersectRayBox(Vector(0, 0, 0), Vector(5, 0, 0), low, high) != 0)
		return 23;
	// The second argument is the end point here, not a direction, and the result is a fraction of
	// the way: from x -3 to 1 the box face at -1 is 2 of 4 along, so 0.5. A start inside gives 0.
	if (!Close(Math3D.IntersectRayBox(Vector(-3, 0, 0), Vector(1, 0, 0), low, high), 0.5))
		return 24;
	if (Math3D.IntersectRayBox(Vector(-3, 5, 0), Vector(3, 5, 0), low, high) != -1)
		return 25;
	float a[4] = {1, 2, 3, 4};
	float b[4] = {2, 2, 2, 2};
	float q[4];
	// The native multiplies component by component; the usual quaternion product of these two
	// would not give 2 4 6 8.
	Math3D.QuatMultiply(q, a, b);
	if (q[0] != 2 || q[1] != 4 || q[2] != 6 || q[3] != 8)
		return 26;
	vector m0[4];
	m0[0] = Vector(0, 1, 0);
	m0[1] = Vector(-1, 0, 0);
	m0[2] = Vector(0, 0, 1);
	m0[3] = Vector(1, 2, 3);
	vector m1[4];
	m1[0] = Vector(1, 0, 0);
	m1[1] = Vector(0, 1, 0);
	m1[2] = Vector(0, 0, 1);
	m1[3] = Vector(5, 0, 0);
	vector product[4];
	Math3D.MatrixMultiply4(m0, m1, product);
	// The second matrix is applied first: its origin 5 0 0 turned by m0 is 0 5 0, and adding 1 2 3
	// gives 1 7 3.
	if (!CloseVector(product[0], Vector(0, 1, 0)) || !CloseVector(product[3], Vector(1, 7, 3)))
		return 27;
	vector back[4];
	// Taking m0 back out of the product must return m1.
	Math3D.MatrixInvMultiply4(m0, product, back);
	if (!CloseVector(back[3], Vector(5, 0, 0)) || !CloseVector(back[1], Vector(0, 1, 0)))
		return 28;
	vector rotation[3];
	Math3D.YawPitchRollMatrix(Vector(90, 0, 0), rotation);
	// The w part comes last, so this is the quaternion of no rotation.
	float identity[4] = {0, 0, 0, 1};
	vector fromQuat[3];
	Math3D.QuatToMatrix(identity, fromQuat);
	if (!CloseVector(fromQuat[0], Vector(1, 0, 0)) || !CloseVector(fromQuat[2], Vector(0, 0, 1)))
		return 29;
	vector angles;
	// Takes the matrix built from yaw 90 back to angles, so the two conversions must agree on the
	// order of the angles.
	Math3D.MatrixToAngles(rotation, angles);
	if (!CloseVector(angles, Vector(90, 0, 0)))
		return 30;
	float half[4];
	Math3D.QuatLerp(half, identity, identity, 0.5);
	if (!Close(half[3], 1))
		return 31;
	return 0;
}

int CheckDebugUI()
{
	string typed = "typed";
	DbgUI.InputText("name", typed);
	// Without a debug UI the text argument is emptied, whereas Check below leaves its bool as it
	// was.
	if (typed != "")
		return 40;
	bool ticked = true;
	DbgUI.Check("ticked", ticked);
	if (!ticked)
		return 41;
	if (DbgUI.Button("press"))
		return 42;
	DbgUI.Begin("panel");
	DbgUI.Text("line");
	DbgUI.SameLine();
	DbgUI.End();
	return 0;
}
