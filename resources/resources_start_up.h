#pragma once
// Start-up of the resources: the engine's resource manager module, which
// InitDevice creates first among the standard modules.

namespace zrn {

// The engine creates an IResourceManager in its resource manager slot and
// makes it the current one.
void InstallResourceManager();
// Where the resource manager's textures reach the graphics device: the
// source's answer when it gives one (the renderer, set by the composition
// root), else the server's device-less texture device.
class TextureDevice;
void SetTextureDeviceSource(TextureDevice* (*source)());
// Where the particle system finds its materials: the source given (the
// material system's, set by the composition root; not owned), else the
// server's file check.
class ParticleMaterialSource;
void SetParticleMaterialSource(ParticleMaterialSource* source);
// What the particle system needs of the renderer (its buffers, the
// material system's frame stamp): the one given (not owned), else none.
class ParticleRenderer;
void SetParticleRenderer(ParticleRenderer* renderer);

}  // namespace zrn
