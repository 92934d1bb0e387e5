// The engine's entities, debug shapes, resources, particle effects, lights,
// cameras, traces, queries, decals and materials. Every native here is
// bound in the internal form, which takes argument addresses. On a server
// without a world they answer their neutral values: no object, 0, false,
// the zero vector.

// Engine objects scripts hold only as references.
class vobject
{
};

class BaseWorld
{
};

class HLight
{
};

class HDecal
{
};

// The event methods come first, one per EntityEvent bit in bit order: an
// event runs the method at its bit's place.
class IEntity
{
	// The order decides which event reaches which method. Counted from bit 0, EOnTouch answers to
	// 1, EOnInit to 2 and EOnFrame, the fifth, to 16. A method put in among them would shift all
	// those after it to the wrong event.
	event int EOnTouch(IEntity other, int extra);
	event int EOnInit(IEntity other, int extra);
	event int EOnExtra(IEntity other, int extra);
	event int EOnNotVisible(IEntity other, int extra);
	event int EOnFrame(IEntity other, int extra);
	event int EOnVisible(IEntity other, int extra);
	event int EOnPostFrame(IEntity other, int extra);
	// Holds the place of its bit, so that EOnAnimEvent and the methods after it stay at theirs.
	event int EOnReserved(IEntity other, int extra);
	event int EOnAnimEvent(IEntity other, int extra);
	event int EOnSoundEvent(IEntity other, int extra);
	event int EOnSimulate(IEntity other, int extra);
	event int EOnPostSimulate(IEntity other, int extra);
	event int EOnJointBreak(IEntity other, int extra);
	event int EOnPhysicsMove(IEntity other, int extra);
	// The only event here whose extra is an object and not an int; an override has to declare it
	// as Contact.
	event int EOnContact(IEntity other, Contact extra);
	event int EOnPhysicsSteady(IEntity other, int extra);
	event int EOnUser(IEntity other, int extra);

	proto bool AddChild(IEntity child, int pivot);
	proto bool RemoveChild(IEntity child);
	proto int Animate(float amount, int flags);
	proto int AnimateEx(float amount, int flags, out vector move, out vector turn);
	proto vector VectorToParent(vector vec);
	proto vector VectorToLocal(vector vec);
	// For points, which are turned and also moved by the entity's position; VectorToParent only
	// turns a direction. For an unturned entity at (10, 0, 0), (1, 0, 0) becomes (11, 0, 0) here
	// and stays (1, 0, 0) there.
	proto vector CoordToParent(vector coord);
	proto vector CoordToLocal(vector coord);
	proto void GetTransform(out vector mat[4]);
	proto vector GetTransformAxis(int axis);
	proto bool SetTransform(vector mat[4]);
	proto vector GetOrigin();
	proto vector GetAngles();
	proto vector GetLocalAngles();
	proto void SetOrigin(vector origin);
	proto void SetAngles(vector angles);
	proto void GetBounds(out vector mins, out vector maxs);
	proto void GetWorldBounds(out vector mins, out vector maxs);
	proto int GetID();
	proto IEntity GetParent();
	// Returns a single entity, the first child. The others are reached by calling GetSibling on
	// each child in turn until it gives null.
	proto IEntity GetChildren();
	proto IEntity GetSibling();
	proto vobject SetObject(vobject object, int parameters);
	proto vobject GetVObject();
	proto void Update();
	proto int SetFlags(int flags, bool recursively);
	proto int GetFlags();
	proto int ClearFlags(int flags, bool recursively);
	proto int SetEventMask(int mask);
	proto int GetEventMask();
	proto int ClearEventMask(int mask);
	proto int SetCameraMask(int mask);
	proto int SendEvent(IEntity other, int eventBit, int extra);
};

class Shape
{
	static proto Shape Create(ShapeType type, int color, ShapeFlags flags, vector p1, vector p2);
	static proto Shape CreateCylinder(int color, ShapeFlags flags, vector origin, float radius, float height);
	static proto Shape CreateSphere(int color, ShapeFlags flags, vector origin, float radius);
	// The array has a fixed size, so count says how many of its points to use and must not exceed
	// the number filled in.
	static proto Shape CreateLines(int color, ShapeFlags flags, vector points[8], int count);
	static proto Shape CreateTris(int color, ShapeFlags flags, vector points[8], int count);
	proto void Destroy();
	proto void SetColor(int color);
	proto bool SetMatrix(vector mat[4]);
	proto int SetFlags(int flags);
};

proto vobject GetObject(string name);
// Gives back what GetObject returned, once for each successful GetObject. The demo mission's
// init.c shows the pattern: test the object, use it, then release it with unload false.
proto void ReleaseObject(vobject object, bool unload);

proto bool SetParticleParm(IEntity ent, int emitor, EmitorParam param, float value);
proto bool GetParticleParm(IEntity ent, int emitor, EmitorParam param, out float value);
// Gives the effect's own value, whatever SetParticleParm has changed since. Scaling from it
// doesn't build up: half of an original 10 is 5 each time, while halving the current value twice
// gives 2.5.
proto bool GetParticleParmOriginal(IEntity ent, int emitor, EmitorParam param, out float value);
proto int GetParticleEmitors(IEntity ent, out string emitors[64]);
proto void ResetParticlePosition(IEntity ent);
proto int GetParticleCount(IEntity ent);

proto float GetWorldTime();
proto BaseWorld SetCurrentWorld(BaseWorld world);
proto HLight AddLight(IEntity owner, LightType type, LightFlags flags, float radius, vector color);
proto bool RemoveLight(HLight light);
proto bool SetLightFlags(HLight light, LightFlags flags);
proto int ClearLightFlags(HLight light, LightFlags flags);
proto bool SetLightEx(HLight light, float radius, vector color, bool update);
proto bool SetLightCone(HLight light, float angle);
proto int GetNumActiveEntities(BaseWorld world);
// Goes with GetNumActiveEntities. The set of active entities can change, so take the count afresh
// for each walk.
proto IEntity GetActiveEntity(BaseWorld world, int index);
proto IEntity FindEntityByName(BaseWorld world, string name);

proto bool TraceLineToEntity(IEntity ent, vector start, vector end, out vector contact);
proto float TraceLine(IEntity ignore, vector start, inout vector end, out IEntity contact, out float plane[4], int unused, out int surface);
// Sweeps the box from mins to maxs along the line. There is no entity to ignore here, so the
// filter or the layer mask has to keep out the one that traces.
proto float TraceLineEx(vector start, inout vector end, vector mins, vector maxs, out IEntity contact, out float plane[4], int unused, out int surface, int flags, func filter, int layerMask);
// The result is the number of entities found, and only that many places of the array are to be
// read. Keep max within the array's 32 places; the same holds for SphereQuery.
proto int VisEntities(vector origin, vector direction, float angle, float range, out IEntity ents[32], int max, int flags);
proto int SphereQuery(vector origin, float radius, out IEntity ents[32], int max, int flags);

proto void SetCamera(int index, vector origin, vector angles);
proto void SetCameraEx(int index, vector mat[4]);
proto void GetCamera(int index, out vector mat[4]);
proto int SetCameraVerticalFOV(int index, float fov);
proto int SetCameraFarPlane(int index, float distance);
proto int SetCameraNearPlane(int index, float distance);
proto void SetCameraType(int index, CameraType type);
proto void SetGUIWidget(IEntity ent, int unused, Widget widget);

proto HDecal CreateDecal(IEntity ent, vector origin, vector direction, float size, float angle, float lifetime, string material, int first, int second);
proto void RemoveDecal(HDecal decal);
// Starts a track that grows point by point: ask CanAddToLandMarkDecal, add with
// AddPointToLandMarkDecal, and end with FinalizeLandMarkDecal. The handle ties these calls
// together, so keep it until the track is done.
proto HDecal CreateLandMarkDecal(IEntity ent, vector origin, vector normal, float width, float lifetime, string material, HDecal previous);
proto int CanAddToLandMarkDecal(HDecal landmark, IEntity ent, string material, vector point);
proto bool AddPointToLandMarkDecal(HDecal landmark, IEntity ent, string material, vector point);
proto void FinalizeLandMarkDecal(HDecal landmark, bool close);
proto vector GetLastLandMarkPoint(HDecal landmark);
proto bool IsLandMarkFinalized(HDecal landmark);
proto void SetGlobalLandMarkParams(float first, float second, float angle);

class Material
{
	// The value is untyped, so the compiler can't check it against the parameter. Pass the kind
	// the parameter has, such as 1.0 and not 1 for a float.
	static proto bool SetParam(Material material, string name, void value);
	static proto void ResetParam(Material material, string name);
};
