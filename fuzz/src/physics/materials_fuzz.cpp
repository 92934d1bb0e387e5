// Runs arbitrary text as the material file. Nothing may crash, memory stays
// bounded by the input, and every material made has finite, non-negative
// numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/support/fuzz_entry.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_material.h"
#include "src/system/engine_log.h"

namespace materials_fuzz {

namespace {

// Loads the input into a fresh BulletManager as material text, then walks the materials it holds
// and aborts on a number that is not usable. The log sink is replaced before loading, so what the
// loader reports about bad text is dropped.
void Quiet(uint32_t, uint32_t, const char*) {}

// NaN and infinity fail isfinite; minus zero passes, as it compares equal to zero.
bool Usable(float value) { return std::isfinite(value) && value >= 0.0f; }

void Check(const zrn::BulletPhysicsMaterial& material) {
  const zrn::ContactMaterial& contact = material.Contact();
  const bool usable = Usable(material.friction) && Usable(material.restitution) &&
                      Usable(material.lateralStiffness) && Usable(material.longitudinalStiffness) &&
                      Usable(contact.friction) && Usable(contact.restitution) && Usable(contact.stiffness[0]) &&
                      Usable(contact.stiffness[1]);
  if (!usable) std::abort();
}

}  // namespace

}  // namespace materials_fuzz

extern "C" int VORN_FUZZ_ENTRY(materials_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::SetEngineLogSink(materials_fuzz::Quiet);
  zrn::BulletManager manager;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  manager.LoadMaterialsFromText("physics/materials.xml", text);
  // At most one material per input byte, with 8 on top: an empty input may leave up to 8.
  if (manager.MaterialCount() > size + 8) std::abort();
  manager.ForEachMaterial([](const zrn::PhysicsMaterial& material) {
    // The kind is tested before the downcast; materials of other kinds are counted above but not
    // looked into.
    if (material.IsKindOf(&zrn::BulletPhysicsMaterial::kTypeInfo)) {
      materials_fuzz::Check(static_cast<const zrn::BulletPhysicsMaterial&>(material));
    }
  });
  return 0;
}
