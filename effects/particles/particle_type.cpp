#include "effects/particles/particle_type.h"

namespace {

const EnumName kParticleKindTable[] = {
    {kParticleBillboard, "Billboard"},
    {kParticleSpaceObject, "SpaceObject"},
    // A type configured with no known kind is saved under this name (what
    // the archive writes for a value it cannot name), so that such a saved
    // record loads back as the same unknown kind instead of failing.
    {kParticleNoKind, "ERROR"},
    {0, ""},
};

}  // namespace

const EnumName* ParticleKindNames() { return kParticleKindTable; }

int32_t ParticleKindFromName(const char* name) {
  return EnumNameTable::GetValue(kParticleKindTable, name != nullptr ? name : "");
}

ParticleInit ParticleInit::FromType(const CParticleType& type) {
  ParticleInit init;
  init.lifeTime = type.lifeTime;
  init.position = type.position;
  init.moveVelocity = type.moveVelocity;
  init.rotationVelocity = type.rotationVelocity;
  init.angle = type.angle;
  init.randomDirectionPeriod = type.randomDirectionPeriod;
  init.randomDirectionIntensity = type.randomDirectionIntensity;
  return init;
}
