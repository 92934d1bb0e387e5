#pragma once
// What the script commands reach of houses and fires: the class tests of
// fireplaces and of buildings' doors, the building query of the near
// object commands, and the navigation mesh's door call, which goes on to
// the doors' own navigation seam.

class Object;
class ScriptDoors;
class ScriptFireplace;
class ScriptFlagCarrier;

// Null for an object of another class. Each answer stays valid until the
// next call.
ScriptFireplace* FireplaceFaceOf(Object& object);
ScriptDoors* DoorsFaceOf(Object& object);
ScriptFlagCarrier* FlagCarrierFaceOf(Object& object);

// Installs the building query, the navigation mesh's door call and the
// mission's lookup of flag textures.
void InstallStaticObjectScriptFaces();
