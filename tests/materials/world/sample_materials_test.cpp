// The sample's world and particle materials read as the server reads them:
// each file finds its class, sets its keys with no report, and the crate's
// and sign's values and modifier and the glow's frame sheet arrive; one
// material of each world class reads without a repair warning.

#include <gtest/gtest.h>

#include <string>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "materials/world/mat_object_classes.h"
#include "src/system/streams.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/src/system/support/engine_log_capture.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

TEST(SampleWorldMaterials, EachFileFindsItsClassAndSetsItsKeysWithoutAReport) {
  // Declaration order matters for these locals: they are destroyed in reverse, so the system goes
  // before the renderer it points to, and the log capture goes last.
  test::EngineLogCapture log;
  test::FakeMaterialRenderer renderer;
  IMaterialSystem system(&renderer, nullptr, false);
  // The classes must be registered before the first parse, because each file names its class and
  // the lookup needs to find it.
  RegisterBuiltInMaterialClasses(system);
  // Each row pairs a file with the class it must resolve to. Paths are relative to the engine
  // pack's source folder, which is put in front when the file is read.
  const struct {
    const char* file;
    const char* className;
  } cases[] = {
      {"graphics/materials/sample/crate.emat", "MatBasic"},
      {"graphics/materials/sample/sign.emat", "MatCommon"},
      {"meshes/crate_wood.emat", "MatCommon"},
      {"meshes/crate_metal.emat", "MatCommon"},
      {"meshes/figure_skin.emat", "MatCommonSkinned"},
      {"particles/smoke.emat", "ParticleSprite"},
      {"particles/spark.emat", "ParticleStreak"},
      {"particles/glow.emat", "ParticleSprite"},
      {"graphics/materials/sample/super_metal.emat", "MatSuper"},
      {"graphics/materials/sample/super_strap.emat", "MatSuperSkinned"},
      {"graphics/materials/sample/skin_face.emat", "MatSkin"},
      {"graphics/materials/sample/skin_body.emat", "MatSkinSkinned"},
      {"graphics/materials/sample/multi_wall.emat", "MatMulti"},
      {"graphics/materials/sample/multi_door.emat", "MatMultiSkinned"},
      {"graphics/materials/sample/pbr_barrel.emat", "MatSimplePBR"},
      {"graphics/materials/sample/grass_field.emat", "MatGrass"},
      {"graphics/materials/sample/grass_bush.emat", "MatGrassSkinned"},
      {"graphics/materials/sample/road_asphalt.emat", "MatRoad"},
      {"graphics/materials/sample/shore_foam.emat", "MatOceanOldShore"},
      {"graphics/materials/sample/sprite_lamp.emat", "MatOldSprite"},
      {"graphics/materials/sample/tree_trunk.emat", "MatTreeTrunk"},
      {"graphics/materials/sample/tree_crown.emat", "MatTreeCrown"},
      {"graphics/materials/sample/water_pool.emat", "MatWaterPool"},
      {"graphics/materials/sample/ocean_old.emat", "MatOceanOld"},
      {"graphics/materials/sample/sky_dome.emat", "MatSkyOld"},
      {"terrain/default_material.emat", "TerrainMaterial"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text =
        vorn::test::ReadSourceFile(std::string("data/sample/source/engine_pack/") + c.file);
    // An unreadable or empty file ends the whole test here, not just this round of the loop, so
    // the files after it are not tried.
    ASSERT_FALSE(text.empty());
    CBufferInputStream stream(text.data(), text.size());
    // Read under a name of its own: the terrain class already holds a
    // material by the default layer's name.
    const std::string name = std::string("sample/") + c.file;
    // The parser reads from the stream over text, so both stay alive until it returns. The
    // reference it hands back is released at the end of the round.
    Material* const material =
        ParseMaterialFile(system, ResourceName::FromName(name.c_str()), stream);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(ClassNameOf(material->GetClass()), c.className);
    // The crate is the one MatBasic row in the table. The fallback passed to the getter is 0, so a
    // reading of 32 must come from the material.
    if (std::string(c.className) == "MatBasic") {
      EXPECT_FLOAT_EQ(material->GetParamFloat(MatGeneric::GenericRows().specularPow, 0), 32.0f);
    }
    // The file is picked by a part of its path; of the listed paths only sign.emat contains this
    // word, and the same holds for glow below.
    if (std::string(c.file).find("sign") != std::string::npos) {
      EXPECT_EQ(material->ModifierCount(), 1u) << "the shift";
    }
    if (std::string(c.file).find("glow") != std::string::npos) {
      // Both counts start at 0, so a class that leaves them untouched gives a product of 0 and
      // fails the check.
      int32_t columns = 0, rows = 0;
      material->GetClass()->GetSpriteFrames(*material, columns, rows);
      EXPECT_EQ(columns * rows, 4) << "a sheet of 2 x 2 frames";
    }
    // Releasing inside the loop gives each reference back while the system still exists.
    material->Release();
  }
  // One check after the loop covers the whole run, so a report from any file fails it. The message
  // reads the first line only when the check fails, and by then the list is known not to be empty.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

}  // namespace
}  // namespace zrn
