// An inventory entity through the World's save and load: every key of its
// archive comes back as it was saved, so the World saved again writes the
// entity's class entry for entry as the first save did.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_archive.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "tests/support/temp_dir.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_save.h"

namespace world_entity_ai_save_test {
namespace {

// The class name has to agree with the type compared in CreateEntity and with the "type=Crate"
// line that CrateEntries looks for.
constexpr const char* kCrateClass = R"(class Crate { scope = 2; model = ""; maxSpeed = 36; };)";

// Makes crates of the one test type.
class CrateSaveServices final : public WorldSaveServices {
 public:
  // The type is held as a plain pointer. The fixture owns it and has to end these services before
  // it lets the type go.
  explicit CrateSaveServices(EntityAIType* type) : type_(type), previous_(InstallWorldSaveServices(this)) {}
  ~CrateSaveServices() override { InstallWorldSaveServices(previous_); }
  Ref<Entity> CreateEntity(World&, const char* type, const char*) override {
    // Another type name yields a null entity, so a crate is the one thing a load can create here.
    if (std::string(type) != "Crate") return nullptr;
    return Ref<Entity>(new EntityAI(nullptr, type_, CreationRecord{}));
  }

 private:
  EntityAIType* type_;
  WorldSaveServices* previous_;
};

// The class entries of a saved file, as "path=value" lines in file order.
void Flatten(const ParamClass& cls, const std::string& path, std::vector<std::string>& lines) {
  // Walks depth first and puts the names of the enclosing classes before each entry: x = 1 inside
  // class A gives "A/x=1". An array of 1 and 2 gives "a={1,2,}", with a comma after each item. A
  // class without entries leaves no line at all.
  for (int i = 0; i < cls.GetEntryCount(); ++i) {
    const ParamEntryPtr entry = cls.GetEntryByIndex(i);
    const std::string name = path + entry->GetName().CStr();
    if (entry->IsClass()) {
      Flatten(*entry->GetClassInterface(), name + "/", lines);
    } else if (entry->IsArray()) {
      std::string items;
      for (int item = 0; item < entry->GetSize(); ++item) items += std::string(entry->GetItem(item).GetValueRaw().CStr()) + ",";
      lines.push_back(name + "={" + items + "}");
    } else {
      lines.push_back(name + "=" + entry->GetValueRaw().CStr());
    }
  }
}

// The lines of the saved class whose "type" is the crate's: the entity.
std::vector<std::string> CrateEntries(const std::string& path) {
  // Works in two passes over the flat lines: the first finds the path of the crate's class, the
  // second keeps the lines under that path and cuts the path off. Without it, two saves can be
  // compared even if the class sits elsewhere in the file.
  ParamFile file;
  EXPECT_EQ(file.Parse(path.c_str()), LSOK) << path;
  std::vector<std::string> lines;
  Flatten(file, "", lines);
  // The entity's own lines sit under its item class, which holds type=.
  std::string itemPrefix;
  for (const std::string& line : lines) {
    const std::string typeLine = "/type=Crate";
    // The last occurrence has to end the line, so a longer type name that begins with Crate does
    // not match. For "A/B/type=Crate" the position is 3 and the prefix becomes "A/B/". With
    // several crates the last one found wins.
    const size_t at = line.rfind(typeLine);
    if (at != std::string::npos && at + typeLine.size() == line.size()) {
      itemPrefix = line.substr(0, at + 1);
    }
  }
  std::vector<std::string> crate;
  for (const std::string& line : lines) {
    // An empty prefix would match every line. The guard makes a file without a crate give an empty
    // result, which the test asserts against.
    if (!itemPrefix.empty() && line.compare(0, itemPrefix.size(), itemPrefix) == 0) {
      crate.push_back(line.substr(itemPrefix.size()));
    }
  }
  return crate;
}

// A key counts as present as a value or array ("key=") or as a class with content ("key/"). The
// extra character compared keeps "limitSpeedForced=" from passing for "limitSpeed".
bool HasKey(const std::vector<std::string>& entries, const std::string& key) {
  for (const std::string& entry : entries) {
    if (entry.compare(0, key.size() + 1, key + "=") == 0 || entry.compare(0, key.size() + 1, key + "/") == 0) {
      return true;
    }
  }
  return false;
}

class WorldEntityAISaveTest : public ::testing::Test {
 protected:
  WorldEntityAISaveTest() : world_(nullptr, false, &seams_.clock) {
    const std::string text = kCrateClass;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    // The type is read from the parsed config, so the parse has to come first, and the services
    // come last because they take the finished type.
    type_ = new EntityAIType(config_.FindEntry("Crate"));
    type_->Load(config_.FindEntry("Crate"), nullptr);
    services_ = std::make_unique<CrateSaveServices>(type_.Get());
  }
  ~WorldEntityAISaveTest() override {
    // The order matters: the World gives up its entities first, then the services drop their plain
    // pointer, then the type loses the fixture's reference, and the bank's cache is released last.
    world_.CleanUp();
    services_.reset();
    type_ = nullptr;
    GVehicleTypeBank().ReleaseCache();
  }
  std::string Save(const std::string& name) {
    // Failures here are recorded without stopping, so a path is returned even if writing failed.
    // The test then notices through the missing crate entries.
    ParamArchiveSave archive(kWorldSaveVersion);
    archive.SetParam(&GlobalGameState(), 0);
    EXPECT_EQ(world_.Serialize(archive), LSOK) << ParamArchive::GetErrorContext().CStr();
    const std::string path = dir_.File(name).string();
    EXPECT_TRUE(archive.SaveFile(path.c_str()));
    return path;
  }

  // world_ takes the clock out of seams_ in its constructor, so seams_ has to be declared before
  // it.
  vorn::test::WorldSeams seams_;
  ReportLinesWhileSilenced reportLines_;
  ParamFile config_;
  Ref<EntityAIType> type_;
  World world_;
  std::unique_ptr<CrateSaveServices> services_;
  vorn::test::TempDir dir_;
};

TEST_F(WorldEntityAISaveTest, AnInventoryEntityComesBackKeyForKey) {
  GlobalGameTime = Time(50000);
  {
    // The enclosing block ends this reference, after which the entity depends on the World's list
    // to stay alive.
    const Ref<EntityAI> crate(new EntityAI(nullptr, type_.Get(), CreationRecord{4, 5}));
    crate->SetKind(ObjectKind::Vehicle);
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(120.0f, 0.0f, 240.0f);
    crate->Move(at);
    // Every key the entity can be given a value other than its default.
    crate->SetDead(true);
    crate->SetAllowDamage(false);
    crate->SetLandContact(true);
    crate->Stop();
    crate->SetUpsideDown(true);
    crate->SetPilotLight(true);
    crate->SetCollisionLight(true);
    crate->SetLimitSpeedForced(3.5f);
    crate->LockInventory(0x5);
    crate->AddUserAction("Open", "open.sqs", GameValue(5.0f), 1.5f, false, true, 7, "true");
    crate->AddEventHandler(EntityEventTypeFromName("Killed"), "hint 'gone'");
    crate->SetVariable("fuel", GameValue(0.25f));
    ASSERT_TRUE(world_.Vehicles().AddToList(EntitiesDistributed::kVisibleNear, *crate));
  }
  const std::string first = Save("first.sav");
  const std::vector<std::string> saved = CrateEntries(first);
  // Stops here if no crate was found. Otherwise two empty lists could agree at the end and prove
  // nothing.
  ASSERT_FALSE(saved.empty());
  for (const char* key : {"type", "limitSpeed", "limitSpeedForced", "isDead", "allowDamage", "landContact",
                          "objectContact", "isStopped", "upsideDown", "nextUserActionId", "UserActions",
                          "EventHandlersKilled", "Variables", "InventoryLock",
                          "pilotLight", "collisionLight"}) {
    EXPECT_TRUE(HasKey(saved, key)) << key;
  }

  // The World is emptied before the load, so the single entity found afterwards can only come from
  // the file.
  world_.CleanUp();
  GlobalGameTime = Time(80000);
  ASSERT_EQ(world_.LoadGame(first.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  ASSERT_EQ(world_.Vehicles()[EntitiesDistributed::kVisibleNear].Size(), 1);
  auto* const loaded = dynamic_cast<EntityAI*>(world_.Vehicles()[EntitiesDistributed::kVisibleNear][0]);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsDead());
  EXPECT_FALSE(loaded->AllowDamage());
  EXPECT_TRUE(loaded->IsUpsideDown());
  EXPECT_TRUE(loaded->IsCollisionLight());
  // 3.5 and 0.25 are exact in binary, so they can be compared without a tolerance after the trip
  // through the file.
  EXPECT_EQ(loaded->LimitSpeedForced(), 3.5f);
  EXPECT_EQ(loaded->InventoryLockWord(), 0x5u);
  EXPECT_EQ(loaded->UserActionCount(), 1);
  EXPECT_EQ(loaded->Handlers(EntityEventTypeFromName("Killed")).Count(), 1);
  GameValue fuel;
  ASSERT_TRUE(loaded->Variables().VarGet("fuel", fuel));
  EXPECT_EQ(fuel.GetScalar(), 0.25f);

  // Saved again at the same game time, the entity writes what it read.
  GlobalGameTime = Time(50000);
  // Whole lists are compared, so a changed name, value, order or number of entries fails the test.
  EXPECT_EQ(CrateEntries(Save("second.sav")), saved);
}

}  // namespace
}  // namespace world_entity_ai_save_test
