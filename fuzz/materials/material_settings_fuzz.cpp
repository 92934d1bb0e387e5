// Reads arbitrary text as a settings document and applies it to a material
// system with every built-in class that exists, then checks what the
// settings may give: a texture filter of 0 to 2, an anisotropy of 1 to the
// device's maximum, one of the five detail scales, and filter keys whose
// anisotropy bits stay within range, the grass class's alpha to coverage
// switch follows the "atoc" entry's lowest bit and the tree crown's its
// second and third, the water's "waterdetail" entry is always stored, and
// the terrain classes' levels are their entries clamped to 0..3.

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/outside_xml.h"
#include "fuzz/support/fuzz_entry.h"
#include "materials/material_settings.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "materials/terrain/mat_terrain_old.h"
#include "materials/terrain/terrain_gen_material.h"
#include "materials/world/mat_grass.h"
#include "materials/world/mat_tree.h"
#include "src/postprocess/post_process_manager.h"
#include "src/system/engine_log.h"

namespace material_settings_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(material_settings_fuzz, TestOneInput)(const uint8_t* data,
                                                                     size_t size) {
  static const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&DropLine);
  (void)previous;
  TiXmlDocument document;
  if (outside_xml::Parse(document, std::string(reinterpret_cast<const char*>(data), size)))
    return 0;
  // The post-process classes join the built-in rows once.
  static const bool postProcess = (zrn::InstallPostProcessManager(), true);
  (void)postProcess;
  zrn::IMaterialSystem system(nullptr, nullptr, false);
  zrn::RegisterBuiltInMaterialClasses(system);
  // Twice: the second pass reads the defaults the first one stored.
  for (int pass = 0; pass < 2; ++pass) {
    if (!system.ApplySettings(document.RootElement())) std::abort();
    if (system.TextureFilter() > 2 || system.Anisotropy() < 1 || system.Anisotropy() > 16)
      std::abort();
    const float scale = system.VariableFloat(zrn::kMvObjectLodScale);
    if (scale != 0.4f && scale != 0.7f && scale != 1.0f && scale != 1.5f && scale != 2.0f)
      std::abort();
    for (uint32_t key = 0; key < zrn::IMaterialSystem::kFilterKeys; ++key)
      if ((system.FilterKey(key) >> 16) != 1) std::abort();
    // The grass switch is the lowest bit of the stored "atoc" entry.
    const auto* const grass = static_cast<const zrn::MatGrass*>(system.FindClass("MatGrass"));
    const char* const atoc = zrn::MaterialSettingText(document.RootElement(), "video", "atoc", "0");
    if (grass == nullptr ||
        grass->AlphaToCoverageSwitch() != ((std::strtol(atoc, nullptr, 10) & 1) != 0))
      std::abort();
    const auto* const crown =
        static_cast<const zrn::MatTreeCrown*>(system.FindClass("MatTreeCrown"));
    if (crown == nullptr ||
        crown->AlphaToCoverageSwitch() != ((std::strtol(atoc, nullptr, 10) & 6) != 0))
      std::abort();
    const TiXmlElement* const root = document.RootElement();
    const TiXmlElement* const render =
        root != nullptr ? root->FirstChildElement("render") : nullptr;
    if (root != nullptr && (render == nullptr || render->Attribute("waterdetail") == nullptr))
      std::abort();
    const auto clamped = [&](const char* element, const char* entry, const char* fallback) {
      const long value = std::strtol(
          zrn::MaterialSettingText(document.RootElement(), element, entry, fallback), nullptr, 10);
      return value < 0 ? 0 : (value > 3 ? 3 : static_cast<int32_t>(value));
    };
    if (zrn::TerrainGenMaterial::DetailLevel() != clamped("render", "terraindetail", "1"))
      std::abort();
    const auto* const old =
        static_cast<const zrn::MatTerrainOld*>(system.FindClass("MatTerrainOld"));
    if (old == nullptr || old->QualityLevel() != clamped("video", "qwterrainshaders", "0"))
      std::abort();
  }
  // The post-process manager reads its quality from the same document and
  // passes it to its effects.
  zrn::PostProcessManager manager;
  const zrn::EffectRef effect = manager.GetEffect("ColorsEffect");
  manager.ApplySettings(document.RootElement());
  if (effect == nullptr || manager.EffectCount() != 1) std::abort();
  return 0;
}

}  // namespace material_settings_fuzz
