// An entity's script class keeps data of its own in the stored records:
// "OnStoreSave" writes through the context it is handed, "OnStoreLoad"
// reads it back, in both record forms; a class without the methods writes
// no script data, and a method that says it could not read leaves the
// stored block to be kept.

#include "bindings/scripting/entity_store_scripts.h"

#include <gtest/gtest.h>

#include <string>

#include "config/param_file.h"
#include "core/value_pack.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/native_objects.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test::entity_store_scripts_test {

using ::testing::PrintToString;

constexpr const char* kClasses =
    "class EntityAI extends Object {}\n"
    "class InventoryItem extends EntityAI {}\n"
    "class Canteen extends InventoryItem\n"
    "{\n"
    "\tint m_Sips = 0;\n"
    "\tstring m_Label = \"\";\n"
    "\tvoid OnStoreSave(Serializer ctx) { ctx.Write(m_Sips); ctx.Write(m_Label); }\n"
    "\tbool OnStoreLoad(Serializer ctx)\n"
    "\t{\n"
    "\t\tif (!ctx.Read(m_Sips)) return false;\n"
    "\t\treturn ctx.Read(m_Label);\n"
    "\t}\n"
    "}\n"
    "class Stone extends InventoryItem {}\n"
    "Canteen g_Canteen;\n"
    "Canteen g_Other;\n"
    "Stone g_Stone;\n"
    "void Make() { g_Canteen = new Canteen(); g_Other = new Canteen(); g_Stone = new Stone(); }\n"
    "void Fill(int sips, string label) { g_Canteen.m_Sips = sips; g_Canteen.m_Label = label; }\n"
    "int OtherSips() { return g_Other.m_Sips; }\n"
    "string OtherLabel() { return g_Other.m_Label; }\n"
    "void Forget() { delete g_Canteen; delete g_Other; delete g_Stone; }\n";

constexpr const char* kObjectClass = "class Object : Managed {}\n";

class ItemConfiguration {
 protected:
  ~ItemConfiguration() { GVehicleTypeBank().ReleaseCache(); }
  ParamFile config_;
};

class EntityStoreScriptsTest : private ItemConfiguration, public GameScriptsTest {
 protected:
  EntityStoreScriptsTest() {
    entities_test::ParseConfig(config_, "class Item { storeVariables[] = {}; };\n");
    type_ = new EntityAIType(config_.FindEntry("Item"));
    type_->Load(config_.FindEntry("Item"), nullptr);
    InstallScriptEntityStoreMethods();
  }
  ~EntityStoreScriptsTest() override {
    InstallEntityStoreScripts(nullptr);
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
  }
  void SetUp() override {
    WriteSources(kCoreWithSerializer, kGameLibSource, kObjectClass + GameWith("", kClasses), kWorldSource,
                 kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    const ScriptConstructScope scope(params);
    Game().CallFunction("Make");
    canteen_ = Native("g_Canteen");
    other_ = Native("g_Other");
    stone_ = Native("g_Stone");
    ASSERT_TRUE(canteen_ != nullptr && other_ != nullptr && stone_ != nullptr) << PrintToString(Errors());
    Game().CallFunction("Fill", {int32_t{3}, "mint"});
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static int32_t OtherSips() { return Game().CallFunction("OtherSips")->value.i; }
  static std::string OtherLabel() {
    const zrn::Variable* const result = Game().CallFunction("OtherLabel");
    return result != nullptr && result->value.text != nullptr ? result->value.text : "";
  }
  EntityAI* Native(const char* global) const {
    const zrn::Variable* const variable = GameGlobal(global);
    if (variable == nullptr || variable->value.p == nullptr) return nullptr;
    zrn::WeakPtrBase* const target = static_cast<zrn::WeakPtrTracker*>(variable->value.p)->Target();
    return dynamic_cast<EntityAI*>(target);
  }

  Ref<EntityAIType> type_;
  EntityAI* canteen_ = nullptr;
  EntityAI* other_ = nullptr;
  EntityAI* stone_ = nullptr;
};

TEST_F(EntityStoreScriptsTest, TheCharacterStoreBlockCarriesTheScriptsValuesAndTheirCount) {
  ValuePackWriter out;
  canteen_->CallOnStoreSave(out);
  // present, the count of two values, the int 3, the text "mint", then an
  // empty variable list.
  ASSERT_GE(out.Size(), 5u);
  EXPECT_EQ(out.Data()[0], 0xC3);
  int32_t count = 0;
  ValuePackReader head(out.Data() + 1, 4);
  ASSERT_TRUE(head.ReadRawInt32(count));
  EXPECT_EQ(count, 2);

  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(other_->CallOnStoreLoad(in));
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(OtherSips(), 3);
  EXPECT_EQ(OtherLabel(), "mint");
}

TEST_F(EntityStoreScriptsTest, AClassWithoutTheMethodsWritesTheBareBlockAndCannotStepOverScriptData) {
  ValuePackWriter bare;
  stone_->CallOnStoreSave(bare);
  EXPECT_EQ(std::vector<uint8_t>(bare.Data(), bare.Data() + bare.Size()),
            (std::vector<uint8_t>{0xC3, 0x00, 0x00, 0x00, 0x00, 0x80}));
  // The canteen's block read by a class that has no OnStoreLoad: refused,
  // so its reader keeps the block rather than misreading the values.
  ValuePackWriter canteen;
  canteen_->CallOnStoreSave(canteen);
  ValuePackReader in(canteen.Data(), canteen.Size());
  EXPECT_FALSE(stone_->CallOnStoreLoad(in));
}

TEST_F(EntityStoreScriptsTest, AMethodThatCannotReadItsDataRefusesTheBlock) {
  // A block whose one script value is a text where the method reads an
  // int first.
  ValuePackWriter out;
  out.WriteBool(true);
  out.WriteRawInt32(1);
  out.WriteString("not a number");
  out.WriteContainerHeader(0);
  ValuePackReader in(out.Data(), out.Size());
  EXPECT_FALSE(other_->CallOnStoreLoad(in));
}

TEST_F(EntityStoreScriptsTest, TheStorageRecordCarriesTheScriptsDataBetweenItsMarkers) {
  struct NoChildren final : StorageRecordChildren {
    void WriteChild(ValuePackWriter&, EntityAI&, EntityAI&) override {}
    bool RestoreInCargo(ValuePackReader&, EntityAI&, int32_t, int32_t) override { return false; }
    bool RestoreInSlot(ValuePackReader&, EntityAI&, int32_t) override { return false; }
    size_t FileOffset(const ValuePackReader& in) const override { return in.Position(); }
    bool SkipChild(ValuePackReader&) override { return false; }
  } children;
  ValuePackWriter out;
  canteen_->SaveStoreVariables(out);
  // end offset, variable count 0, 0xFEED, the int 3, the text's length
  // and bytes, 0x3333.
  EXPECT_EQ(out.Size(), 4u + 4u + 4u + 4u + 4u + 4u + 4u);
  ValuePackReader in(out.Data(), out.Size());
  EXPECT_TRUE(other_->LoadStoreVariables(in, children));
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(OtherSips(), 3);
  EXPECT_EQ(OtherLabel(), "mint");
}

}  // namespace game::test::entity_store_scripts_test
