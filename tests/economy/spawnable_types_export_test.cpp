// cfgSpawnableTypes.xml written from the classes, and read back by the
// spawnable types reader.

#include <tinyxml.h>

#include "economy/economy_class.h"
#include "economy/name_table.h"
#include "economy/spawnable_types_xml.h"
#include "economy/xml_readers.h"
#include "tests/economy/storage_folder_fixture.h"

namespace {

class SpawnableTypesExportTest : public StorageFolderFixture {
 protected:
  // Overwrites the flags AddPublicClass gave the record, so a test can also have a class that is
  // not public, such as Hidden with its flags of 0.
  WRClass& Class(const std::string& name, int32_t flags = WRClass::kPublic) {
    WRClass& record = AddPublicClass(name);
    record.flags = flags;
    return record;
  }
  // Fills the plain list alone and leaves the group's chance and weighted entries as constructed,
  // so the chances written have to come from counting the names.
  static std::unique_ptr<WRClass_ItemGroup> Plain(std::vector<std::string> names) {
    auto group = std::make_unique<WRClass_ItemGroup>();
    group->plain = std::move(names);
    return group;
  }
  std::string Written() { return Read("MPMissions\\M.W\\cfgSpawnableTypes.xml"); }
};

TEST_F(SpawnableTypesExportTest, GroupChancesComeFromTheEntriesCounts) {
  WRClass& kit = Class("Kit");
  kit.category = Economy().CategoryNames().FindOrAddIndex("tools");
  kit.tags = {Economy().TagNames().FindOrAddIndex("floor"), 7};
  // Three entries, none empty: the group's chance is 3/3 = 1.00. The repeated name is written
  // once, with a chance of 3/3 as well.
  kit.attachmentGroups.push_back(Plain({"knife", "knife", "knife"}));
  // An empty name is a slot that yields nothing. Two of four slots are filled, so the group gets
  // 2/4 = 0.50, and rag and nail each get 1/2 = 0.50 of the filled ones.
  kit.attachmentGroups.push_back(Plain({"", "rag", "", "nail"}));
  kit.cargoItems = {"apple"};
  // Flags of 0 keep a class out of the file, while kCrafted alone is enough to get one in, here as
  // an element without children.
  Class("Hidden", 0);
  Class("Crafted", WRClass::kCrafted);
  ASSERT_TRUE(Economy().ExportSpawnableTypes());
  const std::string text = Written();
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u);
  EXPECT_NE(text.find("<category name=\"tools\" />"), std::string::npos);
  // Tag 7 is not in the table.
  EXPECT_NE(text.find("<tags>\n            <tag name=\"floor\" />\n        </tags>"),
            std::string::npos);
  EXPECT_NE(text.find("<attgroup chance=\"1.00\">\n                <type name=\"knife\" chance=\"1.00\" />\n            </attgroup>"),
            std::string::npos);
  EXPECT_NE(text.find("<attgroup chance=\"0.50\">"), std::string::npos);
  EXPECT_NE(text.find("<type name=\"rag\" chance=\"0.50\" />"), std::string::npos);
  EXPECT_NE(text.find("<type name=\"nail\" chance=\"0.50\" />"), std::string::npos);
  // A cargo item is written without a chance of its own, in a group whose chance is a bare 1 and
  // not 1.00.
  EXPECT_NE(text.find("<cgroup chance=\"1\">\n                <type name=\"apple\" />"),
            std::string::npos);
  EXPECT_EQ(text.find("Hidden"), std::string::npos);
  EXPECT_NE(text.find("<type name=\"Crafted\" />"), std::string::npos);
}

TEST_F(SpawnableTypesExportTest, TheReaderGetsBackWhatWasWritten) {
  WRClass& kit = Class("Kit");
  kit.category = Economy().CategoryNames().FindOrAddIndex("tools");
  kit.tags = {Economy().TagNames().FindOrAddIndex("floor"), Economy().TagNames().FindOrAddIndex("shelves")};
  // Three of four slots are filled, giving 3/4 = 0.75. Of those three, knife has 1/3 and rag 2/3,
  // which the two decimals in the file turn into 0.33 and 0.67.
  kit.attachmentGroups.push_back(Plain({"knife", "", "rag", "rag"}));
  kit.cargoGroups.push_back(Plain({"nail"}));
  ASSERT_TRUE(Economy().ExportSpawnableTypes());

  WRClass copy;
  // Tables of their own, so the names checked below come from the text and not from the economy's
  // tables.
  WRNameTable categories;
  WRNameTable tags;
  TiXmlDocument document;
  const std::string text = Written();
  const TiXmlElement* const root = ParseXmlRoot(document, text);
  ASSERT_NE(root, nullptr);
  ReadSpawnableTypes(*root, SpawnableTypesTarget{[&](std::string_view name) {
                                                   return name == "Kit" ? &copy : nullptr;
                                                 },
                                                 categories, tags});
  EXPECT_EQ(categories.Name(copy.category), "tools");
  ASSERT_EQ(copy.tags.size(), 2u);
  EXPECT_EQ(tags.Name(copy.tags[0]), "floor");
  EXPECT_EQ(tags.Name(copy.tags[1]), "shelves");
  ASSERT_EQ(copy.attachmentGroups.size(), 1u);
  const WRClass_ItemGroup& group = *copy.attachmentGroups[0];
  EXPECT_FLOAT_EQ(group.chance, 0.75f);
  ASSERT_EQ(group.weighted.size(), 2u);
  float knife = 0.0f;
  float rag = 0.0f;
  // The conditional chooses the variable to assign, so the check does not depend on the order of
  // the two entries.
  for (const auto& entry : group.weighted) (entry.name == "knife" ? knife : rag) = entry.chance;
  EXPECT_FLOAT_EQ(knife, 0.33f);
  EXPECT_FLOAT_EQ(rag, 0.67f);
  ASSERT_EQ(copy.cargoGroups.size(), 1u);
  EXPECT_EQ(copy.cargoGroups[0]->weighted[0].name, "nail");

  // Exported again, the read groups keep their own chances.
  WRClass& again = Class("Again");
  again.attachmentGroups = std::move(copy.attachmentGroups);
  ASSERT_TRUE(Economy().ExportSpawnableTypes());
  EXPECT_NE(Written().find("<attgroup chance=\"0.75\">"), std::string::npos);
}

}  // namespace
