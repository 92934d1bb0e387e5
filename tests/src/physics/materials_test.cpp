/*
 * Loads materials from XML text, from the sample file and from the built-in fallback, then checks
 * the resulting table, the contact records and the logged messages. The fixture routes engine log
 * lines into a list and installs a list of script constants, which the manager consults when it
 * resolves material types. Text goes through LoadMaterialsFromText into named materials; combiners
 * are entered in the contact records of the pair they join, and the type table is filled after a
 * successful parse. The last tests work on contact records directly, without a manager.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/physics/bullet_manager.h"
#include "src/physics/material_type_names.h"
#include "src/physics/physics_material.h"
#include "src/system/engine_log.h"
#include "tests/src/system/support/fake_file.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

// The log sink is a plain function without a user pointer, so it finds the current fixture's list
// through this global. Null means lines are dropped.
std::vector<std::string>* gLines = nullptr;

void CaptureLine(uint32_t, uint32_t, const char* text) {
  if (gLines != nullptr) gLines->emplace_back(text);
}

class TypeNames final : public MaterialTypeNames {
 public:
  // The first entry with exactly this name wins; on a miss `value` is left untouched.
  bool Find(std::string_view name, int32_t& value) const override {
    for (const auto& [constant, number] : constants) {
      if (constant == name) {
        value = number;
        return true;
      }
    }
    return false;
  }
  void ForEachConstant(const std::function<void(const std::string&, int32_t)>& visit) const override {
    for (const auto& [constant, number] : constants) visit(constant, number);
  }
  std::vector<std::pair<std::string, int32_t>> constants;
};

class MaterialsTest : public testing::Test {
 protected:
  MaterialsTest() {
    // The list is set before the sink that writes to it, so the first captured line already has a
    // place to go.
    gLines = &lines;
    previousSink = SetEngineLogSink(CaptureLine);
    InstallMaterialTypeNames(&names);
  }
  ~MaterialsTest() override {
    // Runs before the members are destroyed, so neither the lookup nor the sink is left pointing
    // at a dead object. What the manager logs while it is destroyed goes to the previous sink.
    InstallMaterialTypeNames(nullptr);
    SetEngineLogSink(previousSink);
    gLines = nullptr;
  }

  bool Load(const std::string& text) { return manager.LoadMaterialsFromText("materials.xml", text); }

  BulletPhysicsMaterial* Find(const std::string& name) {
    PhysicsMaterial* const found = manager.FindMaterial(name);
    if (found == nullptr) return nullptr;
    // FindMaterial hands out a reference. It is given back at once, and the returned pointer stays
    // usable because the manager's table still holds its own reference; callers must not release
    // it.
    found->Release();
    return static_cast<BulletPhysicsMaterial*>(found);
  }

  bool Logged(const std::string& part) const {
    for (const std::string& line : lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> lines;
  // Put back at the end so that later tests log as before.
  EngineLogSink previousSink = nullptr;
  TypeNames names;
  BulletManager manager;
};

TEST_F(MaterialsTest, EmptyFileSucceedsWithoutDefault) {
  EXPECT_TRUE(Load(""));
  EXPECT_EQ(manager.MaterialCount(), 0u);
  EXPECT_EQ(manager.GetDefaultMaterial(), nullptr);
}

TEST_F(MaterialsTest, NameOnlyTakesTheElementStartValues) {
  // An element starts with friction 1.5, restitution 0 and neutral stiffness. These differ from
  // the 0.8 that GetOrCreateMaterial gives and from the built-in rows, so the three sources can be
  // told apart.
  ASSERT_TRUE(Load("<meq>\n<rbmaterial name=\"material/default\" />\n</meq>\n"));
  PhysicsMaterial* const fallback = manager.GetDefaultMaterial();
  ASSERT_NE(fallback, nullptr);
  auto* const material = static_cast<BulletPhysicsMaterial*>(fallback);
  EXPECT_FLOAT_EQ(material->friction, 1.5f);
  EXPECT_FLOAT_EQ(material->restitution, 0.0f);
  EXPECT_FLOAT_EQ(material->Contact().friction, 1.5f);
  EXPECT_FLOAT_EQ(material->Contact().stiffness[0], 1.0f);
  EXPECT_FLOAT_EQ(material->Contact().stiffness[1], 1.0f);
  EXPECT_FALSE(material->Contact().hasStiffness);
  EXPECT_EQ(material->Contact().combineMode, ContactMaterial::kMultiply);
  // GetDefaultMaterial gives a reference of its own, which the caller has to release.
  fallback->Release();
}

TEST_F(MaterialsTest, AttributesReachMaterialAndRecord) {
  ASSERT_TRUE(Load("<rbmaterial name=\"material/ice\" friction=\"0.05\" restitution=\"0.2\" "
                   "lateralstiffness=\"0.9\" longitudalstiffness=\"1\" operation=\"replace\" "
                   "singlesided=\"1\" />\n"));
  BulletPhysicsMaterial* const ice = Find("material/ice");
  ASSERT_NE(ice, nullptr);
  EXPECT_FLOAT_EQ(ice->friction, 0.05f);
  EXPECT_FLOAT_EQ(ice->Contact().restitution, 0.2f);
  // Index 1 of the stiffness pair is the lateral value. Being 0.9 and not 1, it also sets
  // hasStiffness, although the other value is neutral.
  EXPECT_FLOAT_EQ(ice->Contact().stiffness[1], 0.9f);
  EXPECT_TRUE(ice->Contact().hasStiffness);
  EXPECT_EQ(ice->Contact().combineMode, ContactMaterial::kReplace);
  EXPECT_TRUE(ice->Contact().singleSided);
  EXPECT_EQ(Find("Material/Ice"), nullptr) << "names are case-sensitive";
}

TEST_F(MaterialsTest, ElementEdgeCases) {
  struct Case {
    const char* what;
    const char* text;
    bool result;
    size_t materials;
  };
  // The count includes combiners: the one-line file makes a, b and their combiner, which is 3. An
  // element cut off by the line end after an attribute is dropped without an error, while a slash
  // with nothing after it on the line fails the load.
  const Case cases[] = {
      {"unnamed material stays in the table", "<rbmaterial friction=\"1\" />\n", true, 1},
      {"a name twice is updated in place",
       "<rbmaterial name=\"a\" friction=\"1\" />\n<rbmaterial name=\"a\" friction=\"2\" />\n", true, 1},
      {"a line ending before the close drops the element", "<rbmaterial name=\"a\"\n", true, 0},
      {"a slash at the line end is a parse error", "<rbmaterial name=\"a\" /\n", false, 0},
      {"an element name is required", "<\n", false, 0},
      {"the root's closing tag ends the file", "</meq>\n<rbmaterial name=\"a\" />\n", true, 0},
      {"other elements are ignored", "<surface name=\"a\" />\n<rbmaterial name=\"b\" />\n", true, 1},
      {"lines not starting with < are ignored", "rbmaterial name=\"a\" />\n", true, 0},
      {"a file on one line reads every element",
       "<?xml version=\"1.0\"?><meq><rbmaterial name=\"a\" /><rbmaterial name=\"b\" "
       "friction=\"1\" /><materialcombiner name=\"a\" other=\"b\" friction=\"0.5\" /></meq>\n",
       true, 3},
      {"the root's closing tag ends a one-line file too",
       "<meq><rbmaterial name=\"a\" /></meq><rbmaterial name=\"b\" />\n", true, 1},
      {"a comment hides the rest of its line",
       "<rbmaterial name=\"a\" /><!-- <rbmaterial name=\"b\" /> -->\n", true, 1},
  };
  for (const Case& c : cases) {
    // A new manager for each case, or the materials of earlier cases would add to the count.
    BulletManager fresh;
    EXPECT_EQ(fresh.LoadMaterialsFromText("m.xml", c.text), c.result) << c.what;
    EXPECT_EQ(fresh.MaterialCount(), c.materials) << c.what;
  }
  // A count of 1 does not tell whether the second element was ignored or applied; the friction of
  // 2 shows that it was applied.
  BulletManager twice;
  ASSERT_TRUE(twice.LoadMaterialsFromText(
      "m.xml", "<rbmaterial name=\"a\" friction=\"1\" />\n<rbmaterial name=\"a\" friction=\"2\" />\n"));
  PhysicsMaterial* const a = twice.FindMaterial("a");
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(static_cast<BulletPhysicsMaterial*>(a)->friction, 2.0f);
  a->Release();
}

TEST_F(MaterialsTest, StiffnessPairMarksItselfOnlyWhenNotNeutral) {
  // The first material writes both values as 1 and still counts as having no stiffness: the values
  // decide, not whether the attributes are present.
  ASSERT_TRUE(Load("<rbmaterial name=\"one\" lateralstiffness=\"1\" longitudalstiffness=\"1\" />\n"
                   "<rbmaterial name=\"soft\" lateralstiffness=\"0.9\" />\n"));
  EXPECT_FALSE(Find("one")->Contact().hasStiffness);
  EXPECT_TRUE(Find("soft")->Contact().hasStiffness);
}

TEST_F(MaterialsTest, BadNumbersKeepTheDefaultAndNameFileAndMaterial) {
  // A negative friction, a NaN and an infinity are all refused, and each field keeps its start
  // value of 1.5, 0 or 1.
  ASSERT_TRUE(Load("<rbmaterial name=\"mud\" friction=\"-2\" restitution=\"nan\" lateralstiffness=\"inf\" />\n"));
  BulletPhysicsMaterial* const mud = Find("mud");
  ASSERT_NE(mud, nullptr);
  EXPECT_FLOAT_EQ(mud->friction, 1.5f);
  EXPECT_FLOAT_EQ(mud->restitution, 0.0f);
  EXPECT_FLOAT_EQ(mud->lateralStiffness, 1.0f);
  int reports = 0;
  for (const std::string& line : lines) {
    if (line.find("materials.xml") != std::string::npos && line.find("'mud'") != std::string::npos) ++reports;
  }
  // Three bad values, but exactly one line that names both the file and the material.
  EXPECT_EQ(reports, 1);
}

TEST_F(MaterialsTest, CombinerTakesItsBaseAndIsFoundFirstForThePair) {
  // Attributes take effect in the order they are written. Friction 3 is set first, then `name`
  // copies the values of tyre over it, giving 1.2 and stiffness 0.5, and the later restitution of
  // 0.3 stays. The second combiner names the same pair and must not replace the first one.
  ASSERT_TRUE(Load("<rbmaterial name=\"tyre\" friction=\"1.2\" lateralstiffness=\"0.5\" />\n"
                   "<rbmaterial name=\"ice\" friction=\"0.1\" />\n"
                   "<materialcombiner friction=\"3\" name=\"tyre\" other=\"ice\" restitution=\"0.3\" />\n"
                   "<materialcombiner name=\"tyre\" other=\"ice\" friction=\"7\" />\n"));
  BulletPhysicsMaterial* const tyre = Find("tyre");
  BulletPhysicsMaterial* const ice = Find("ice");
  ASSERT_NE(tyre, nullptr);
  ASSERT_NE(ice, nullptr);
  // The partner is looked up by the address of its contact record, so the record inside the
  // material itself has to be passed.
  const ContactMaterial* const combined = tyre->Contact().FindCombination(&ice->Contact());
  ASSERT_NE(combined, nullptr);
  EXPECT_FLOAT_EQ(combined->friction, 1.2f) << "the base written after friction overwrites it";
  EXPECT_FLOAT_EQ(combined->restitution, 0.3f);
  EXPECT_FLOAT_EQ(combined->stiffness[1], 0.5f);
  EXPECT_EQ(ice->Contact().FindCombination(&tyre->Contact()), combined) << "entered both ways";
  EXPECT_EQ(manager.MaterialCount(), 4u) << "both combiners stay in the table";
  // The first combiner is also in the table under the name 'aa', and that entry is the very record
  // the pair lookup returns.
  BulletPhysicsMaterial* const named = Find("aa");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(&named->Contact(), combined);
}

TEST_F(MaterialsTest, CombinerWithMissingMaterialIsDroppedWithMessage) {
  // One combiner lacks its partner, the other its base. In both cases the material that does exist
  // must be left without a half-made entry.
  ASSERT_TRUE(Load("<rbmaterial name=\"tyre\" />\n"
                   "<materialcombiner name=\"tyre\" other=\"sand\" />\n"
                   "<materialcombiner name=\"mud\" other=\"tyre\" />\n"));
  EXPECT_TRUE(Logged("Other material 'sand' for combiner do not exist"));
  EXPECT_TRUE(Logged("Material 'mud' for combiner do not exist"));
  EXPECT_EQ(manager.MaterialCount(), 1u);
  EXPECT_EQ(Find("tyre")->Contact().CombinationCount(), 0u);
}

TEST_F(MaterialsTest, TypesResolveThroughScriptConstants) {
  // Only names starting with MATERIAL_ count, so 'rock' is not found through OTHER_ROCK. The value
  // 300 does not fit the eight bits a type has in the top byte, and the load must succeed with it
  // in the list.
  names.constants = {{"MATERIAL_GRASS", 2}, {"MATERIAL_wood", 3}, {"OTHER_ROCK", 4}, {"MATERIAL_BIG", 300}};
  ASSERT_TRUE(Load("<rbmaterial name=\"material/GRASS\" type=\"grass\" />\n"
                   "<rbmaterial name=\"material/wood\" />\n"
                   "<rbmaterial name=\"material/rock\" type=\"rock\" />\n"));
  // The constant's number goes into the top byte: 2 becomes 0x02000000. The type attribute is
  // written in lower case and still finds MATERIAL_GRASS.
  EXPECT_EQ(Find("material/GRASS")->type, 2u << 24);
  EXPECT_TRUE(Logged("Material 'material/rock' has bad type reference 'rock'"));
  EXPECT_EQ(Find("material/rock")->type, 0u);
  // This table is filled by material name, not by the type attribute: material/wood has no such
  // attribute and is still found under 3.
  EXPECT_EQ(manager.MaterialOfType(2), Find("material/GRASS"));
  EXPECT_EQ(manager.MaterialOfType(3), Find("material/wood")) << "the name after MATERIAL_ is kept as written";
  EXPECT_EQ(manager.MaterialOfType(4), nullptr);
}

TEST_F(MaterialsTest, ParseErrorKeepsWhatWasMadeAndSkipsTypeTable) {
  names.constants = {{"MATERIAL_DEFAULT", 0}};
  // The second line ends right after the element name, which is an error, unlike a line that ends
  // after an attribute. The first material stays, but type 0 is not filled in even though the
  // constant and the name match.
  EXPECT_FALSE(Load("<rbmaterial name=\"material/DEFAULT\" />\n<rbmaterial\n"));
  EXPECT_NE(Find("material/DEFAULT"), nullptr);
  EXPECT_EQ(manager.MaterialOfType(0), nullptr);
}

TEST_F(MaterialsTest, MissingFileGivesTheBuiltInRows) {
  const char* const expected[] = {"material/default", "material/ragdollflesh", "material/grass",
                                  "material/wood",    "material/iron",         "material/beton",
                                  "material/metal",   "material/plastic"};
  // A missing file is not a failure: the load returns true and fills the table with eight built-in
  // rows.
  EXPECT_TRUE(manager.LoadMaterials("/nonexistent/physics/materials.xml"));
  ASSERT_EQ(manager.MaterialCount(), 8u);
  for (uint32_t row = 0; row < 8; ++row) {
    PhysicsMaterial* const material = manager.MaterialOfType(row);
    ASSERT_NE(material, nullptr) << row;
    EXPECT_EQ(material->Name(), expected[row]);
    // Built-in rows store the plain row number as their type, not shifted into the top byte as for
    // materials read from a file.
    EXPECT_EQ(material->type, row);
  }
  PhysicsMaterial* const fallback = manager.GetDefaultMaterial();
  ASSERT_NE(fallback, nullptr);
  EXPECT_FLOAT_EQ(static_cast<BulletPhysicsMaterial*>(fallback)->Contact().friction, 0.8f);
  EXPECT_FLOAT_EQ(static_cast<BulletPhysicsMaterial*>(fallback)->restitution, 0.1f);
  fallback->Release();
}

TEST_F(MaterialsTest, SampleMaterialFileLoads) {
  const std::filesystem::path sample = vorn::test::SourceTree() / "data/sample/physics/materials.xml";
  ASSERT_TRUE(std::filesystem::exists(sample));
  // Opened as binary so that the parser gets the bytes, line ends included, exactly as they are on
  // disk.
  std::ifstream in(sample, std::ios::binary);
  test::FakeFileSystem files;
  files.files["physics/materials.xml"] =
      test::FakeFile(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  EXPECT_TRUE(manager.LoadMaterials("physics/materials.xml"));
  // The count also proves that the file was read, since a file that is not found would leave the
  // eight built-in rows and still return true.
  EXPECT_EQ(manager.MaterialCount(), 11u) << "ten materials and one combiner";
  PhysicsMaterial* const tyre = manager.FindMaterial("material/tyre");
  PhysicsMaterial* const grass = manager.FindMaterial("material/grass");
  ASSERT_NE(tyre, nullptr);
  ASSERT_NE(grass, nullptr);
  EXPECT_NE(static_cast<BulletPhysicsMaterial*>(tyre)->Contact().FindCombination(
                &static_cast<BulletPhysicsMaterial*>(grass)->Contact()),
            nullptr);
  tyre->Release();
  grass->Release();
  PhysicsMaterial* const fallback = manager.GetDefaultMaterial();
  ASSERT_NE(fallback, nullptr);
  fallback->Release();
  // Any captured message fails the test, so the sample has to load without a single complaint.
  for (const std::string& line : lines) ADD_FAILURE() << "unexpected message: " << line;
}

TEST_F(MaterialsTest, GetOrCreateMakesOneMaterialWithItsDefaults) {
  PhysicsMaterial* const made = manager.GetOrCreateMaterial("material/new");
  // The second call finds the material made by the first and only adds a reference.
  PhysicsMaterial* const again = manager.GetOrCreateMaterial("material/new");
  EXPECT_EQ(made, again);
  EXPECT_EQ(manager.MaterialCount(), 1u);
  auto* const material = static_cast<BulletPhysicsMaterial*>(made);
  EXPECT_FLOAT_EQ(material->friction, 0.8f);
  EXPECT_FLOAT_EQ(material->lateralStiffness, 0.8f);
  EXPECT_FLOAT_EQ(material->Contact().restitution, 0.8f);
  EXPECT_EQ(made->RefCount(), 3) << "the table's reference and the two callers'";
  made->Release();
  again->Release();
}

TEST(ContactCombineTest, ReplaceAndMultiply) {
  ContactMaterial first(nullptr);
  ContactMaterial second(nullptr);
  struct Case {
    float f1;
    int32_t m1;
    float f2;
    int32_t m2;
    float friction;
  };
  // A replacing material gives its own friction and the first one wins if both replace; that value
  // is not limited, as 12 shows. Otherwise the product is limited to the range -10 to 10: 5 * 4 =
  // 20 becomes 10, and -20 becomes -10.
  const Case cases[] = {
      {12.0f, ContactMaterial::kReplace, 0.5f, ContactMaterial::kMultiply, 12.0f},
      {0.5f, ContactMaterial::kMultiply, 0.3f, ContactMaterial::kReplace, 0.3f},
      {0.4f, ContactMaterial::kReplace, 0.3f, ContactMaterial::kReplace, 0.4f},
      {5.0f, ContactMaterial::kMultiply, 4.0f, ContactMaterial::kMultiply, 10.0f},
      {-5.0f, ContactMaterial::kMultiply, 4.0f, ContactMaterial::kMultiply, -10.0f},
      {0.5f, ContactMaterial::kMultiply, 0.8f, ContactMaterial::kMultiply, 0.4f},
  };
  for (const Case& c : cases) {
    first.friction = c.f1;
    first.combineMode = c.m1;
    second.friction = c.f2;
    second.combineMode = c.m2;
    first.restitution = 0.5f;
    second.restitution = 0.2f;
    const ContactCoefficients result = CombineContactMaterials(first, second);
    EXPECT_FLOAT_EQ(result.friction, c.friction) << c.f1 << " " << c.f2;
    // Restitution is the product 0.5 * 0.2 in every case, whatever the combine mode.
    EXPECT_FLOAT_EQ(result.restitution, 0.1f);
  }
}

TEST(ContactCombineTest, FirstCombinationForAPartnerStays) {
  ContactMaterial base(nullptr);
  ContactMaterial partners[3] = {ContactMaterial(nullptr), ContactMaterial(nullptr), ContactMaterial(nullptr)};
  ContactMaterial first(nullptr);
  ContactMaterial second(nullptr);
  // Partners are entered out of array order and one of them twice, so the lookup may depend
  // neither on the order of entry nor on the last entry. It returns the address that was passed
  // in, which means the record must outlive `base`.
  base.AddCombination(&partners[2], &first);
  base.AddCombination(&partners[0], &second);
  base.AddCombination(&partners[2], &second);
  EXPECT_EQ(base.FindCombination(&partners[2]), &first);
  EXPECT_EQ(base.FindCombination(&partners[0]), &second);
  EXPECT_EQ(base.FindCombination(&partners[1]), nullptr);
}

}  // namespace
}  // namespace zrn
