// expect: 0
// Each group of physics natives called on a server without physics: no
// manager, no landscape world and no entity with physics. Every native
// answers its failure value. The host sets g_Plain to an entity without
// physics and leaves g_Null null; main answers 0, or the number of the
// first check that failed.

IEntity g_Plain;
IEntity g_Null;

// All three components have to be exactly 0, as a refused native answers plain zeros.
bool IsZero(vector v)
{
	return v[0] == 0 && v[1] == 0 && v[2] == 0;
}

// Numbers its checks 1 to 8. Setters run before the getters that must still answer zero, so a
// value stored for an entity without a body would be noticed: mass 4, for example, has to read
// back as 0.
int CheckBodies(IEntity body)
{
	vector v = "1 2 3";
	vector m[4];
	SetVelocity(body, v);
	if (!IsZero(GetVelocity(body)))
		return 1;
	if (!IsZero(dBodyGetVelocityAt(body, v)))
		return 2;
	dBodySetSleepingTreshold(body, 1, 1);
	dBodySetLinearFactor(body, v);
	dBodySetDamping(body, 0.5, 0.5);
	if (dBodyActive(body, 1) || dBodyIsActive(body))
		return 3;
	if (dBodyDynamic(body, true) || dBodyIsDynamic(body))
		return 4;
	if (dBodyEnableGravity(body, true) || dBodyIsSet(body))
		return 5;
	dBodySetMass(body, 4);
	if (dBodyGetMass(body) != 0)
		return 6;
	dBodySetInertiaTensorV(body, v);
	dBodySetInertiaTensorM(body, m);
	if (!IsZero(dBodyGetCenterOfMass(body)))
		return 7;
	dBodySetInteractionLayer(body, 3);
	if (dBodyGetInteractionLayer(body) != 0 || dBodyGetKineticEnergy(body) != 0)
		return 8;
	// These calls answer nothing, so what is tested is that each one returns to the script.
	dBodyApplyForce(body, v);
	dBodyApplyForceAt(body, v, v);
	dBodyApplyTorque(body, v);
	dBodyApplyImpulse(body, v);
	dBodyApplyImpulseAt(body, v, v);
	dBodySetAngularVelocity(body, v);
	vector kept = dBodyGetAngularVelocity(body);
	return 0;
}

// Numbers its checks 11 to 15. None of the five ways to create a body may succeed, and
// dBodyDestroy is then called for a body that was never made.
int CheckWorld(IEntity body)
{
	dGeomDef geoms[8];
	vector v = "0 -9.8 0";
	if (dBodyCreateStatic(body, 1) || dBodyCreateDynamic(body, 1, 1))
		return 11;
	if (dBodyCreateStaticEx(body, geoms) || dBodyCreateDynamicEx(body, v, 1, geoms))
		return 12;
	if (dBodyCreateVehicle(body, 1, 1))
		return 13;
	dBodyDestroy(body);
	// A refused block comes back null, and that same null is then handed to dBodyRemoveBlock.
	dBlock block = dBodyCollisionBlock(body, body);
	if (block)
		return 14;
	dBodyRemoveBlock(body, block);
	if (dGetNumDynamicBodies(body) != 0 || dGetDynamicBody(body, 0))
		return 15;
	dSetGravity(body, v);
	dSetInteractionLayer(body, 1, 2, false);
	return 0;
}

int CheckGeometries()
{
	vector v = "1 1 1";
	if (dGeomCreateBox(v) || dGeomCreateSphere(1) || dGeomCreateCapsule(1, v))
		return 21;
	// No geometry could be made above, so the destroy call is tried with NULL.
	dGeomDestroy(NULL);
	return 0;
}

int CheckJoints(IEntity body)
{
	vector v = "0 1 0";
	vector m[4];
	if (dJointCreateHinge(body, body, v, v, v, v, true) || dJointCreateHinge2(body, body, m, m, true))
		return 31;
	if (dJointCreateSlider(body, body, m, m, true) || dJointCreateBallSocket(body, body, v, v, true))
		return 32;
	if (dJointCreateFixed(body, body, v, v, false) || dJointCreateConeTwist(body, body, m, m, false))
		return 33;
	if (dJointCreate6DOF(body, body, m, m, true) || dJointCreate6DOFSpring(body, body, m, m, true))
		return 34;
	// joint is declared but given no value, because every create call above is refused; the
	// setters and getters below therefore run without a joint.
	dJoint joint;
	dJointDestroy(joint);
	dJointHingeSetLimits(joint, -1, 1, 0.9, 0.3, 1);
	dJointHingeSetMotorTargetAngle(joint, 1, 0.1, 5);
	dJointHingeSetAxis(joint, v);
	dJointConeTwistSetAngularOnly(joint, true);
	dJointConeTwistSetLimit(joint, 3, 0.5);
	dJointConeTwistSetLimits(joint, 1, 1, 1, 1, 0.3, 1);
	dJoint6DOFSetLinearLimits(joint, v, v);
	dJoint6DOFSetAngularLimits(joint, v, v);
	dJoint6DOFSetLimit(joint, 0, -1, 1);
	dJoint6DOFSpringSetSpring(joint, 0, 10, 1);
	dJointSliderSetLinearLimits(joint, -1, 1);
	dJointSliderSetAngularLimits(joint, -1, 1);
	dJointSliderSetDirLinear(joint, 1, 0.7, 0);
	dJointSliderSetDirAngular(joint, 1, 0.7, 0);
	dJointSliderSetLimLinear(joint, 1, 0.7, 1);
	dJointSliderSetLimAngular(joint, 1, 0.7, 1);
	dJointSliderSetOrthoLinear(joint, 1, 0.7, 1);
	dJointSliderSetOrthoAngular(joint, 1, 0.7, 1);
	dJointSliderSetLinearMotor(joint, 1, 10);
	dJointSliderSetAngularMotor(joint, 1, 10);
	if (dJointSliderGetLinearPos(joint) != 0 || dJointSliderGetAngularPos(joint) != 0)
		return 35;
	return 0;
}

// Numbers its checks 41 to 45. A failure is noted in failed rather than returned at once, so that
// contact is deleted on every path.
int CheckVehicles(IEntity car)
{
	vector v = "0 -1 0";
	WheelContact contact = new WheelContact();
	int failed = 0;
	if (dVehicleAddWheel(car, v, v, v, 0.4, NULL, "rubber"))
		failed = 41;
	dVehicleApplyEngineForce(car, 0, 100);
	dVehicleSetBrake(car, 0, 1);
	dVehicleSetSteering(car, 0, 0.2);
	if (dVehicleGetSteering(car, 0) != 0 || dVehicleGetWheelAngle(car, 0) != 0)
		failed = 42;
	if (dVehicleGetWheelAngularVelocity(car, 0) != 0 || dVehicleGetWheelSuspensionLength(car, 0) != 0)
		failed = 43;
	if (!IsZero(dVehicleGetWheelEndPosition(car, 0)) || dVehicleHasWheelContact(car, 0))
		failed = 44;
	if (dVehicleGetWheelContact(car, 0, contact))
		failed = 45;
	delete contact;
	return failed;
}

// Numbers its checks 51 and 52. The script makes this Contact itself, so no collision stands
// behind it and its impulse and velocities must read as zero.
int CheckContact()
{
	Contact contact = new Contact();
	vector velocity;
	int failed = 0;
	if (!IsZero(contact.GetNormalImpulse()))
		failed = 51;
	if (contact.GetRelativeVelocityBefore(velocity) != 0 || contact.GetRelativeVelocityAfter(velocity) != 0)
		failed = 52;
	delete contact;
	return failed;
}

int main()
{
	// Each group runs only while failed is 0, so a later group cannot replace an earlier number.
	// The groups use separate ranges, so 33 points to the joints, but the number does not tell
	// whether g_Plain or g_Null was passed.
	int failed = CheckBodies(g_Plain);
	if (failed == 0)
		failed = CheckBodies(g_Null);
	if (failed == 0)
		failed = CheckWorld(g_Plain);
	if (failed == 0)
		failed = CheckWorld(g_Null);
	if (failed == 0)
		failed = CheckGeometries();
	if (failed == 0)
		failed = CheckJoints(g_Plain);
	if (failed == 0)
		failed = CheckVehicles(g_Plain);
	if (failed == 0)
		failed = CheckVehicles(g_Null);
	if (failed == 0)
		failed = CheckContact();
	return failed;
}
