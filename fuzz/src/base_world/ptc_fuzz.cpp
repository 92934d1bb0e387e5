// Reads arbitrary bytes as a .ptc particle effect file (both forms, chosen
// by the first nine bytes as the reader does) and builds the effect from
// what was read, with a material source that finds every material.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_system.h"
#include "src/base_world/particles/ptc_reader.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"

namespace ptc_fuzz {

namespace {

class SilentErrors final : public zrn::CParseErrorHandler {
 public:
  void OnError(int, const char*, int, const char*) override {}
};

void Discard(uint32_t, uint32_t, const char*) {}

// Tiles of 4 x 4, so that the frame flags take their animated paths.
class AnyMaterial final : public zrn::ParticleMaterial {
 public:
  uint32_t TilesAcross() const override { return 4; }
  uint32_t TilesDown() const override { return 4; }
  void Acquire() override {}
  void Release() override {}
};

class AnyMaterials final : public zrn::ParticleMaterialSource {
 public:
  std::shared_ptr<zrn::ParticleMaterial> GetMaterial(const char*, uint32_t) override {
    return material_;
  }

 private:
  std::shared_ptr<zrn::ParticleMaterial> material_ = std::make_shared<AnyMaterial>();
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(ptc_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool silenced = (zrn::SetEngineLogSink(&Discard), true);
  (void)silenced;
  zrn::ParticleSystem system;
  AnyMaterials materials;
  if (size > 0 && (data[0] & 1) != 0) system.SetMaterialSource(&materials);
  SilentErrors errors;
  zrn::CBufferInputStream stream(data, size);
  const zrn::ContainerPtr container =
      zrn::ReadParticleEffectFile(system, stream, "fuzz.ptc", &errors);
  if (container == nullptr) return 0;
  zrn::ParticleEffect effect(system, "fuzz.ptc");
  effect.Build(*container);
  zrn::ParticleParameter value;
  for (int32_t code = 0; code < 30; ++code) effect.GetOriginalParameter(0, code, value);
  effect.GetMemorySize();
  return 0;
}

}  // namespace ptc_fuzz
