// Reads arbitrary bytes as a particle effect instance's record into an
// instance of a two-emitter effect (rings of 40 and 10), then steps the
// instance and writes it again: whatever the record held, the rings are
// never left with a count or an index outside them.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_effect_instance.h"
#include "src/base_world/particles/particle_system.h"
#include "src/base_world/particles/ptc_reader.h"
#include "src/base_world/entity.h"
#include "src/system/byte_buffer.h"
#include "src/system/engine_log.h"
#include "src/system/serialize_adapters.h"
#include "src/system/streams.h"

namespace particle_instance_fuzz {

namespace {

constexpr char kEffect[] =
    "EmitorDef \"smoke\"\nShapeType \"1\"\nShapeSize \"2 2 2\"\nVelocity \"3\"\nAirResistance \"0.5\"\n"
    "Wind \"1\"\nRotMultiplier \"20\"\nRandomAngle \"1\"\nMaxNum \"40\"\nBirthRate \"8\"\nLifeTime \"2\"\n"
    "RotationSpeed 2\n0 1\n1 0.25\n"
    "EmitorDef \"sparks\"\nRepeat \"0\"\nEffectTime \"1\"\nVelocity \"6\"\nBirthRate \"20\"\n";

void Discard(uint32_t, uint32_t, const char*) {}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(particle_instance_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool silenced = (zrn::SetEngineLogSink(&Discard), true);
  (void)silenced;
  zrn::ParticleSystem system;
  zrn::CBufferInputStream text(kEffect, sizeof kEffect - 1);
  const zrn::ContainerPtr container = zrn::ReadParticleEffectFile(system, text, "fuzz.ptc", nullptr);
  if (container == nullptr) return 0;
  auto effect = std::make_shared<zrn::ParticleEffect>(system, "fuzz.ptc");
  effect->Build(*container);
  const zrn::Entity entity;
  zrn::ParticleEffectInstance instance(effect, entity, 1);

  zrn::CBufferInputStream stream(data, size);
  zrn::SerializeInputAdapter in(stream);
  instance.Deserialize(in);

  for (int step = 0; step < 3; ++step) {
    for (uint32_t i = 0; i < instance.StateCount(); ++i) {
      zrn::ParticleStepInput input;
      input.dt = 0.25f;
      zrn::Bounds box{};
      instance.State(i).Simulate(effect->Emitor(i), input, box);
    }
  }
  zrn::ByteBuffer buffer;
  zrn::CMemoryOutputStream out(&buffer);
  zrn::SerializeOutputAdapter adapter(out, nullptr);
  instance.Serialize(adapter);
  return 0;
}

}  // namespace particle_instance_fuzz
