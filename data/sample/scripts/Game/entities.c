// The world's objects as the game's scripts read them: where an object
// is, which way it faces, its type's configuration by entry name, and who
// holds an item. Compiled before the game object, whose natives name them;
// managed, as the engine's entities are, so references to them are tracked.

class Object : Managed
{
	proto native vector GetPosition();
	proto native vector GetDirection();
	proto native string ConfigGetString(string entry);
};

// The grid of cells an inventory entity keeps its cargo in.
class Cargo
{
	proto native int GetWidth();
	proto native int GetHeight();
	proto native int GetItemCount();
};

class EntityAI extends Object
{
	// The entity holding this one; null for one on the ground.
	proto native EntityAI GetOwner();
	// Null when the entity's type has no cargo.
	proto native Cargo GetCargo();
	// A new item of the class in the cargo's first free place; null when
	// none takes it.
	proto native EntityAI CreateEntityInCargo(string typeName);
	// A new item of the class in the first free slot it fits; null when
	// none takes it.
	proto native EntityAI CreateAttachment(string typeName);
	// How many entities the walk of the inventory tree lists in the mode
	// (0 pre-order, 1 post-order, 2 bottom-up, 3 breadth-first), this one
	// included.
	proto native int EnumerateInventory(int mode);
	// The entity's named variables, in any case of the name: read into a
	// variable of any kind (false when the entity has none of that name)
	// and set from a value of any kind.
	proto bool GetVariable(string name, out void value);
	proto void SetVariable(string name, void value);
	// Asks for the class's "OnSynchronize" bytes to go with the entity's
	// next update.
	proto native void SetSynchDirty();
};

class Man extends EntityAI
{
};

// A character on the animation graph; its bones are the graph's, by the
// animation system's bone index.
class Human extends Man
{
	proto native int GetBoneIndexByName(string name);
	proto native vector GetBonePositionLS(int bone);
	proto native vector GetBonePositionMS(int bone);
	proto native vector GetBonePositionWS(int bone);
	proto native void GetBoneRotationLS(int bone, out float q[4]);
	proto native void GetBoneRotationMS(int bone, out float q[4]);
	proto native void GetBoneRotationWS(int bone, out float q[4]);
	proto native void GetBoneTransformLS(int bone, out vector m[4]);
	proto native void GetBoneTransformMS(int bone, out vector m[4]);
	proto native void GetBoneTransformWS(int bone, out vector m[4]);
};

// What a player's cameras read of the player's input.
class HumanInputController : Managed
{
	// The frame's yaw and pitch change (radians), and 0.
	proto native vector GetAimChange();
	proto native bool CameraIsFreeLook();
	proto native bool Camera3rdIsRightShoulder();
};

// The configuration type of the player characters; managed, as the
// engine keeps the type and a reference to it reads null once it is gone.
class VornPlayerType : Managed
{
	// The camera class a CameraHandler's id makes (0 to 63).
	proto native void RegisterCameraCreator(int index, typename cameraClass);
	proto native void ResetCameraCreators();
};

// What a player's cameras give its view: the transform in the
// character's space and the field of view.
class VornPlayerCameraResult
{
	vector m_CameraTM[4];
	float m_fFov;
};

// A player's camera; the engine's own first- and third-person cameras
// take their limits from the type's camera profiles.
class VornPlayerCamera : Managed
{
};

class VornPlayerCamera_Cam1st extends VornPlayerCamera
{
};

class VornPlayerCamera_Cam3rd extends VornPlayerCamera
{
};

// Every player's character: a human whose commands and cameras its script
// class chooses.
class VornPlayer extends Human
{
};

// A portable thing with a switch; a powered one goes off when nothing
// pays its power.
class InventoryItem extends EntityAI
{
	proto native void SwitchOn(bool on);
	proto native bool IsOn();
};

// The entity of the configuration's "scripted" classes: the sample's
// survivor is one.
class ScriptedEntity extends EntityAI
{
};

// What an entity learns of one hit, in the order of the event's values:
// the ammunition's damage values and name, and the hit itself.
class HitAmmunition : Managed
{
	float hit;
	float indirectHit;
	float indirectHitRange;
	float explosive;
	string name;
};

class HitDescription : Managed
{
	EntityAI entity;
	EntityAI shooter;
	Object other;
	vector position;
	vector velocity;
	array<string> selections;
	HitAmmunition ammunition;
	vector direction;
	float radius;
	string surface;
	bool direct;
};

// The outpost's pump: it says which of its parts an explosion or a shot
// hit, and with what (the first two hits of one blast).
class OutpostPump extends ScriptedEntity
{
	string Told(HitDescription hit)
	{
		if (!hit)
			return "";
		string told = "";
		foreach (string name : hit.selections)
			told += " " + name;
		if (hit.ammunition)
			told += " by " + hit.ammunition.name;
		return told;
	}

	void EEHitPart(HitDescription first, HitDescription second)
	{
		Print("Sample game: a pump's parts were hit:" + Told(first) + Told(second));
	}
};

// The crewed vehicles, the land vehicles among them with their engine's
// range, gear, fluids and charge, and the cars.
class Transport extends EntityAI
{
};

class TankOrCar extends Transport
{
	proto native int GetEngagedGear();
	proto native float GetMinRPM();
	proto native float GetMaxRPM();
	proto native float GetBrakeFluidFraction();
	proto native float GetOilFraction();
	proto native float GetCoolantFraction();
	proto native float GetElectricPowerFraction();
};

class Car extends TankOrCar
{
};

class Weapon extends EntityAI
{
};

// A magazine or a pile of rounds: its count, set only by the server and
// held to the type's capacity.
class Magazine extends EntityAI
{
	proto native int GetAmmoCount();
	proto native void SetAmmoCount(int count);
};

// The inventory actions; on the server each is done at once.
proto native bool TryDropEntity(EntityAI dropper, EntityAI item);
proto native bool TryMoveItemFromHandsToInventory(EntityAI person, EntityAI item);
proto native bool TryReloadWeapon(Man person, Weapon weapon, Magazine magazine);
proto native bool TryRemoveItemFromHands(EntityAI person, EntityAI item);
proto native bool TrySetEntityToQuickBar(Man person, EntityAI item, int index);
proto native bool TrySwapEntities(EntityAI actor, EntityAI item1, EntityAI item2);
proto native bool TryTakeEntityAsOwned(EntityAI owner, EntityAI item);
proto native bool TryTakeEntityAsAttachment(EntityAI parent, EntityAI item, int slot);
proto native bool TryTakeEntityToCargo(EntityAI parent, EntityAI item);
proto native bool TryTakeEntityToCargoEx(EntityAI parent, EntityAI item, int row, int col);
proto native bool TryTakeEntityToHands(EntityAI person, EntityAI item);
proto native bool TryTakeEntityToProxyCargoEx(EntityAI parent, EntityAI item, int proxyIndex, int row, int col);
// Whether two items may trade places.
proto native bool CanSwapEntities(EntityAI item1, EntityAI item2);
