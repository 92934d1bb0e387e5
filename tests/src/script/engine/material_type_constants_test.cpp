// Material type names as the physics reads them from a script context's
// constants.

#include "src/script/engine/material_type_constants.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "src/physics/bullet_manager.h"
#include "src/script/host/quillon_script_context.h"
#include "tests/src/script/support/host_fixture.h"

namespace zrn {
namespace {

// Current is handed over by address and so has no fixture object to read from. The context it
// answers therefore sits in a static, which outlasts a single test and has to be set back to null
// at the end.
class MaterialTypeConstantsTest : public test::HostFixture {
 protected:
  static QuillonScriptContext* Current() { return current_; }
  static inline QuillonScriptContext* current_ = nullptr;
};

TEST_F(MaterialTypeConstantsTest, OnlyIntegerConstantsOfTheContextAreTypes) {
  Write("types/types.c",
        "const int MATERIAL_GRASS = 2;\n"
        "const int MATERIAL_IRON = 4;\n"
        "const float MATERIAL_HALF = 0.5;\n"
        "int MATERIAL_LOOSE = 7;\n");
  ASSERT_TRUE(CompileRoot({"types"}));
  // The object holds the function and not a context. That is why the same names finds nothing now
  // and finds constants once current_ is set.
  const ScriptMaterialTypeNames names(&Current);
  int32_t value = -1;
  EXPECT_FALSE(names.Find("MATERIAL_GRASS", value)) << "no context, no names";
  current_ = context_;
  struct Case {
    const char* name;
    bool found;
    int32_t value;
  };
  for (const Case c : {Case{"MATERIAL_GRASS", true, 2}, Case{"MATERIAL_IRON", true, 4},
                       Case{"MATERIAL_HALF", false, 0}, Case{"MATERIAL_LOOSE", false, 0},
                       Case{"MATERIAL_grass", false, 0}}) {
    // Reset for each case, so a miss must leave 0 behind and cannot pass on the value of the case
    // before.
    value = 0;
    EXPECT_EQ(names.Find(c.name, value), c.found) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  std::map<std::string, int32_t> listed;
  names.ForEachConstant([&listed](const std::string& name, int32_t constant) {
    // rfind with position 0 matches only at the start of the name, which makes it a prefix test.
    // Other constants the context lists are left out of the comparison.
    if (name.rfind("MATERIAL_", 0) == 0) listed[name] = constant;
  });
  EXPECT_EQ(listed, (std::map<std::string, int32_t>{{"MATERIAL_GRASS", 2}, {"MATERIAL_IRON", 4}}));

  // The material file's types come from these constants.
  InstallMaterialTypeNames(&names);
  BulletManager manager;
  ASSERT_TRUE(manager.LoadMaterialsFromText(
      "materials.xml", "<meq>\n<rbmaterial name=\"material/GRASS\" type=\"grass\" />\n</meq>\n"));
  PhysicsMaterial* const grass = manager.FindMaterial("material/GRASS");
  ASSERT_NE(grass, nullptr);
  // The type number sits in the top byte: 2 becomes 0x02000000, while MaterialOfType takes the
  // plain 2. The lower-case "grass" of the XML reaches MATERIAL_GRASS, although Find itself tells
  // case apart.
  EXPECT_EQ(grass->type, 2u << 24);
  EXPECT_EQ(manager.MaterialOfType(2), grass);
  grass->Release();
  // names is a local of this test, so the installed pointer must not outlive this scope.
  InstallMaterialTypeNames(nullptr);
  current_ = nullptr;
}

}  // namespace
}  // namespace zrn
