// The rigid-body physics as scripts reach it. A body is an entity with
// physics; shapes, joints and collision blocks are handles that only these
// natives make and destroy. "proto native" declares the marshalled form,
// "proto" the internal one that takes argument addresses.

class dGeom {};
// Having no members, these classes serve only to keep the handles apart: the compiler refuses a
// joint where a shape or a collision block is expected.
class dJoint {};
class dBlock {};

// One collision shape of a body made from several. The natives read the
// members by their places, so their order and kinds stay as they are.
class dGeomDef
{
	// A handle from one of the dGeomCreate natives, made before the definition is passed to
	// dBodyCreateStaticEx or dBodyCreateDynamicEx.
	dGeom Geometry;
	Class UserData;
	// Places the shape within the body: three axes, then the position. All four rows need values,
	// since a frame of zeros has no axes and is not the same as an unmoved shape.
	vector Frame[4];
	int Flags;
	string Material;
	// Set for each shape, because the creators that take these definitions have no layer argument
	// of their own, unlike dBodyCreateStatic and dBodyCreateDynamic.
	int LayerMask;
};

// What a wheel's ray cast found under it, filled by dVehicleGetWheelContact.
class WheelContact
{
	int State;
	int Unused1;
	int Unused2;
	int Unused3;
	float SuspensionLength;
	float RayValue;
	int Unused4;
	int Unused5;
	string Material;
	IEntity GroundOwner;
	// The point and the normal come as separate floats; Vector(PointX, PointY, PointZ) joins them
	// for natives that take a vector.
	float PointX;
	float PointY;
	float PointZ;
	float NormalX;
	float NormalY;
	float NormalZ;
};

// Suspension and friction of one wheel.
class WheelTuning
{
	float SuspensionStiffness;
	float SuspensionCompression;
	float SuspensionDamping;
	// In centimetres, as the name says: a travel of 0.3 metres is written as 30.
	float MaxSuspensionTravelCm;
	float FrictionSlip;
	float MaxSuspensionForce;
};

// One contact between two bodies, as the engine reports it.
class Contact
{
	// Both bodies are typed as Class, so they need a cast to IEntity before the body natives can
	// take them.
	Class Body1;
	Class Body2;
	Class Extra;
	float Impulse;
	float RelativeNormalVelocityAfter;
	float RelativeNormalVelocityBefore;
	vector Normal;
	vector Position;
	// The two vectors stand in the order before, after, while the two floats above stand as after,
	// before.
	vector RelativeVelocityBefore;
	vector RelativeVelocityAfter;

	proto native vector GetNormalImpulse();
	proto native float GetRelativeVelocityBefore(out vector velocity);
	proto native float GetRelativeVelocityAfter(out vector velocity);
};

// Body velocities and state.
proto native void SetVelocity(IEntity body, vector velocity);
proto native vector GetVelocity(IEntity body);
// Adds the part of the motion that comes from turning, which GetVelocity leaves out. On a body
// that turns in place at 2 radians per second, a point 3 units from the axis moves at 6 units per
// second.
proto native vector dBodyGetVelocityAt(IEntity body, vector worldPoint);
proto native void dBodySetSleepingTreshold(IEntity body, float linear, float angular);
proto native void dBodySetLinearFactor(IEntity body, vector factor);
proto native void dBodySetDamping(IEntity body, float linear, float angular);
// This and dBodyDynamic take a new state and change the body; dBodyIsActive and dBodyIsDynamic
// only ask.
proto native bool dBodyActive(IEntity body, int mode);
proto native bool dBodyIsActive(IEntity body);
proto native bool dBodyDynamic(IEntity body, bool dynamic);
proto native bool dBodyIsDynamic(IEntity body);
proto native bool dBodyEnableGravity(IEntity body, bool enable);
proto native bool dBodyIsSet(IEntity body);
proto native void dBodySetMass(IEntity body, float mass);
proto native float dBodyGetMass(IEntity body);
// Takes just the three diagonal values, enough when the body's axes are its principal ones;
// otherwise the matrix form is needed. A solid cube of mass 12 and side 1 has 12 * (1 + 1) / 12 =
// 2 on each axis.
proto native void dBodySetInertiaTensorV(IEntity body, vector diagonal);
proto native void dBodySetInertiaTensorM(IEntity body, vector tensor[4]);
proto native vector dBodyGetCenterOfMass(IEntity body);
proto native void dBodySetInteractionLayer(IEntity body, int mask);
proto native int dBodyGetInteractionLayer(IEntity body);
proto native float dBodyGetKineticEnergy(IEntity body);
proto void dBodyApplyForce(IEntity body, vector force);
proto void dBodyApplyForceAt(IEntity body, vector worldPoint, vector force);
proto native void dBodyApplyTorque(IEntity body, vector torque);
// An impulse changes the velocity at once by impulse / mass, so 10 on a mass of 5 adds 2. A force
// works through the time step: 10 on the same mass for 0.02 seconds adds only 0.04, so a lasting
// push has to be applied again.
proto void dBodyApplyImpulse(IEntity body, vector impulse);
// The impulse comes before the point, the reverse of dBodyApplyForceAt. Both are vectors, so a
// swapped pair compiles.
proto void dBodyApplyImpulseAt(IEntity body, vector impulse, vector worldPoint);
proto void dBodySetAngularVelocity(IEntity body, vector velocity);
proto vector dBodyGetAngularVelocity(IEntity body);

// Bodies in the world.
proto native bool dBodyCreateStatic(IEntity body, int layerMask);
proto native bool dBodyCreateDynamic(IEntity body, float mass, int layerMask);
proto bool dBodyCreateStaticEx(IEntity body, dGeomDef geoms[8]);
// Takes a mass and its centre, which the static form has no use for because a static body doesn't
// move.
proto bool dBodyCreateDynamicEx(IEntity body, vector centerOfMass, float mass, dGeomDef geoms[8]);
proto bool dBodyCreateVehicle(IEntity body, float mass, int layerMask);
proto native void dBodyDestroy(IEntity body);
proto native dBlock dBodyCollisionBlock(IEntity a, IEntity b);
// Only the block says what to remove, so the handle from dBodyCollisionBlock must be kept for as
// long as the block is wanted.
proto native void dBodyRemoveBlock(IEntity unused, dBlock block);
proto native int dGetNumDynamicBodies(IEntity body);
// Goes with dGetNumDynamicBodies, which gives the count that bounds the index.
proto native IEntity dGetDynamicBody(IEntity body, int index);
proto native void dSetGravity(IEntity body, vector gravity);
proto native void dSetInteractionLayer(IEntity unused, int layerA, int layerB, bool enable);

// Collision shapes.
proto native dGeom dGeomCreateBox(vector size);
proto native dGeom dGeomCreateSphere(float radius);
proto native dGeom dGeomCreateCapsule(float radius, vector extent);
proto native void dGeomDestroy(dGeom geometry);

// Joints. The last argument of each creator keeps the two bodies from
// colliding with each other.
proto native dJoint dJointCreateHinge(IEntity a, IEntity b, vector pivotA, vector axisA, vector pivotB, vector axisB, bool noCollision);
proto native dJoint dJointCreateHinge2(IEntity a, IEntity b, vector frameA[4], vector frameB[4], bool noCollision);
proto native dJoint dJointCreateSlider(IEntity a, IEntity b, vector frameA[4], vector frameB[4], bool noCollision);
// Each pivot is in its own body's space. For unturned bodies at x = 0 and x = 4 joined at x = 2,
// pivotA has x = 2 and pivotB has x = -2.
proto native dJoint dJointCreateBallSocket(IEntity a, IEntity b, vector pivotA, vector pivotB, bool noCollision);
proto native dJoint dJointCreateFixed(IEntity a, IEntity b, vector pivotA, vector pivotB, bool noCollision);
proto native dJoint dJointCreateConeTwist(IEntity a, IEntity b, vector frameA[4], vector frameB[4], bool noCollision);
proto native dJoint dJointCreate6DOF(IEntity a, IEntity b, vector frameA[4], vector frameB[4], bool noCollision);
proto native dJoint dJointCreate6DOFSpring(IEntity a, IEntity b, vector frameA[4], vector frameB[4], bool noCollision);
proto native void dJointDestroy(dJoint joint);
// Every creator returns the same dJoint type, so the compiler can't tell a hinge from a slider.
// Pass each of these setters a joint of the kind in its name.
proto native void dJointHingeSetLimits(dJoint joint, float low, float high, float softness, float biasFactor, float relaxationFactor);
proto native void dJointHingeSetMotorTargetAngle(dJoint joint, float targetAngle, float timeStep, float maxImpulse);
proto native void dJointHingeSetAxis(dJoint joint, vector axis);
proto native void dJointConeTwistSetAngularOnly(dJoint joint, bool angularOnly);
proto native void dJointConeTwistSetLimit(dJoint joint, int index, float value);
proto native void dJointConeTwistSetLimits(dJoint joint, float swingSpan1, float swingSpan2, float twistSpan, float softness, float biasFactor, float relaxationFactor);
proto native void dJoint6DOFSetLinearLimits(dJoint joint, vector lower, vector upper);
proto native void dJoint6DOFSetAngularLimits(dJoint joint, vector lower, vector upper);
// Changes one axis. The vector forms above set three at once, so they need the values of the
// unchanged axes repeated.
proto native void dJoint6DOFSetLimit(dJoint joint, int axis, float low, float high);
proto native void dJoint6DOFSpringSetSpring(dJoint joint, int axis, float stiffness, float damping);
proto native void dJointSliderSetLinearLimits(dJoint joint, float lower, float upper);
proto native void dJointSliderSetAngularLimits(dJoint joint, float lower, float upper);
// In the names of these six setters, Dir is motion along or about the slider's axis within its
// limits, Lim is the behaviour at the limits, and Ortho is motion across the axis.
proto native void dJointSliderSetDirLinear(dJoint joint, float softness, float restitution, float damping);
proto native void dJointSliderSetDirAngular(dJoint joint, float softness, float restitution, float damping);
proto native void dJointSliderSetLimLinear(dJoint joint, float softness, float restitution, float damping);
proto native void dJointSliderSetLimAngular(dJoint joint, float softness, float restitution, float damping);
proto native void dJointSliderSetOrthoLinear(dJoint joint, float softness, float restitution, float damping);
proto native void dJointSliderSetOrthoAngular(dJoint joint, float softness, float restitution, float damping);
proto native void dJointSliderSetLinearMotor(dJoint joint, float targetVelocity, float maxForce);
proto native void dJointSliderSetAngularMotor(dJoint joint, float targetVelocity, float maxForce);
proto native float dJointSliderGetLinearPos(dJoint joint);
proto native float dJointSliderGetAngularPos(dJoint joint);

// Ray-cast vehicles: the entity's physics must be a vehicle.
proto native bool dVehicleAddWheel(IEntity vehicle, vector connectionPoint, vector direction, vector axle, float radius, WheelTuning tuning, string material);
proto native void dVehicleApplyEngineForce(IEntity vehicle, int wheel, float force);
proto native void dVehicleSetBrake(IEntity vehicle, int wheel, float brake);
// Acts on one wheel, so an axle with two steered wheels needs two calls.
proto native void dVehicleSetSteering(IEntity vehicle, int wheel, float angle);
proto native float dVehicleGetSteering(IEntity vehicle, int wheel);
proto native float dVehicleGetWheelAngle(IEntity vehicle, int wheel);
proto native float dVehicleGetWheelAngularVelocity(IEntity vehicle, int wheel);
proto native float dVehicleGetWheelSuspensionLength(IEntity vehicle, int wheel);
proto native vector dVehicleGetWheelEndPosition(IEntity vehicle, int wheel);
proto native bool dVehicleHasWheelContact(IEntity vehicle, int wheel);
// The contact is not an out argument: the caller creates the WheelContact first and the native
// fills it. Read its members only after a true result.
proto native bool dVehicleGetWheelContact(IEntity vehicle, int wheel, WheelContact contact);
