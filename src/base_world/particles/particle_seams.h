#pragma once
// What particle effects need of the layers above them, the material system
// and the renderer's textures. Each stand-in answers "not present" and says
// so once in the report log: no material is found (effects are simulated
// and never drawn) and no device texture is made (parameter pages keep
// their images).

#include <cstdint>
#include <memory>
#include <span>

namespace zrn {

// The channel of the particle code's log lines.
inline constexpr uint32_t kParticleLogChannel = 0x8000;

// A particle material: its frame tiling and its use count.
class ParticleMaterial {
 public:
  virtual ~ParticleMaterial() = default;
  virtual uint32_t TilesAcross() const = 0;
  virtual uint32_t TilesDown() const = 0;
  // A use starts when an emitter takes the material and ends when it goes.
  virtual void Acquire() = 0;
  virtual void Release() = 0;
};

// Material creation flags of the particle material classes.
inline constexpr uint32_t kParticleSpriteMaterial = 16;
inline constexpr uint32_t kParticleStreakMaterial = 32;

class ParticleMaterialSource {
 public:
  virtual ~ParticleMaterialSource() = default;
  // The material of an "emat" resource for the creation flags; null when
  // there is none.
  virtual std::shared_ptr<ParticleMaterial> GetMaterial(const char* name, uint32_t creationFlags);
};

// A device texture of a parameter page.
class ParamsTexture {
 public:
  virtual ~ParamsTexture() = default;
};

class ParamsTextureDevice {
 public:
  virtual ~ParamsTextureDevice() = default;
  // A 256 x 256 texture of four-byte texels named "EmitorParams"; null when
  // there is no device.
  virtual std::shared_ptr<ParamsTexture> CreateTexture();
  // Copies the page's image (256 rows of 1024 bytes) into the texture.
  virtual void UploadImage(ParamsTexture& texture, std::span<const uint8_t> image);
};

// A renderer buffer of particle instances for one frame.
class ParticleInstanceBuffer {
 public:
  virtual ~ParticleInstanceBuffer() = default;
  // The next frame writes from the start again.
  virtual void Rewind() {}
};

// What the particle system needs of the renderer: its buffers and the
// material system's frame stamp. The stand-in makes no buffer (there is
// no device) and its stamp stays 0.
class ParticleRenderer {
 public:
  virtual ~ParticleRenderer() = default;
  // The renderer's generic buffer creation; null without a device.
  virtual std::shared_ptr<ParticleInstanceBuffer> CreateBuffer(int32_t kind, uint32_t first,
                                                                uint32_t second, const char* name);
  virtual uint32_t MaterialStamp() const { return 0; }
};


}  // namespace zrn
