/*
 * Default bodies for the virtual calls of the material, texture and renderer seams, which hand
 * back null or do nothing until a derived class overrides them, two of them logging their first
 * call.
 */
#include "src/base_world/particles/particle_seams.h"

#include <atomic>

#include "src/system/engine_log.h"
#include "src/system/log_print.h"

namespace zrn {
namespace particle_seams {

// The exchange sets the flag and returns its old value in one atomic step, so when several threads
// call at once just one sees false and logs.
void NoteOnce(std::atomic<bool>& noted, const char* text) {
  if (!noted.exchange(true)) EngineLog(kLogInformation, kParticleLogChannel, "%s", text);
}

// One flag per message, so logging the first does not silence the second; both are shared by every
// source and device object.
std::atomic<bool> gMaterialsNoted{false};
std::atomic<bool> gTexturesNoted{false};

}  // namespace particle_seams

std::shared_ptr<ParticleMaterial> ParticleMaterialSource::GetMaterial(const char*, uint32_t) {
  particle_seams::NoteOnce(particle_seams::gMaterialsNoted,
                           "Particle materials are not present: particle effects are simulated "
                           "and not drawn");
  return nullptr;
}

std::shared_ptr<ParamsTexture> ParamsTextureDevice::CreateTexture() {
  particle_seams::NoteOnce(particle_seams::gTexturesNoted,
                           "Particle parameter textures are not present: the pages keep their "
                           "images only");
  return nullptr;
}

void ParamsTextureDevice::UploadImage(ParamsTexture&, std::span<const uint8_t>) {}

// Null without a log line; BeginFrame tests each buffer for null before rewinding it.
std::shared_ptr<ParticleInstanceBuffer> ParticleRenderer::CreateBuffer(int32_t, uint32_t, uint32_t,
                                                                       const char*) {
  return nullptr;
}

}  // namespace zrn
