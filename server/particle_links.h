#pragma once
// What the particles need of the layers above them on the server: object
// values and scheduled scripts of the game's language, particle models
// through the sprite loader, the particle source entities in the entity
// factory, and the script class test of sources.

class Object;
class ScriptParticleSource;

void InstallServerParticleLinks();
// The attach and detach face of a particle source entity; null for any
// other object.
ScriptParticleSource* ParticleSourceFaceOf(Object& object);
