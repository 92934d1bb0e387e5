// Two of the sample's soldiers through the World's save and load: each
// comes back with its members, its move and the script's play request it
// held, its rotations, and its placed explosive linked to the other
// soldier of the loaded World.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "exprscript/game_state.h"
#include "game/characters/actions/action_context_factory.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/man/man_type.h"
#include "game/characters/moves/move_info_man_common.h"
#include "game/characters/soldier/soldier.h"
#include "objects/object_network.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "world/world.h"
#include "world/world_save.h"

namespace soldier_world_save_test {
namespace {

// Both the type lookup in the fixture and the filter in CreateEntity use this name, so the saved
// class and the recreated one agree.
constexpr const char* kSoldierClass = "SurvivorSoldier_Sample";

// Makes the test act as the server for as long as it lives. It installs itself on construction and
// leaves no network behind on destruction, and it does nothing when a local object is announced.
class SavingServer final : public ObjectNetwork {
 public:
  SavingServer() { InstallObjectNetwork(this); }
  ~SavingServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// A saved soldier is made again of the sample's bound soldier type.
class SoldierSaveServices final : public WorldSaveServices {
 public:
  // Installing returns the services that were there before, and the destructor puts them back. The
  // type is held by reference and must outlive this object.
  explicit SoldierSaveServices(ManType& type) : type_(type), previous_(InstallWorldSaveServices(this)) {}
  ~SoldierSaveServices() override { InstallWorldSaveServices(previous_); }
  // Builds a blank soldier with the same arguments as Place, so whatever the test later finds in
  // it came from the archive. Any other class name gets a null entity.
  Ref<Entity> CreateEntity(World&, const char* type, const char*) override {
    if (std::string(type) != kSoldierClass) return nullptr;
    return Ref<Entity>(new Soldier(type_, true, CreationRecord{}));
  }

 private:
  ManType& type_;
  WorldSaveServices* previous_;
};

// What the test compares of a soldier before and after.
struct SoldierRecord {
  // Kept as a name, not as an index, so the test can state in plain words which move it expects.
  std::string move;
  float tired = 0.0f;
  float walkSpeedWanted = 0.0f;
  int32_t unitPosScripted = 0;
  float headXRotWanted = 0.0f;
  float gunYRotWanted = 0.0f;
  bool walkForced = false;
  float customRecoilCoefficient = 1.0f;
};

// The primary move is an index into the move table of the soldier's own type. A negative index
// means no move and is recorded as an empty name.
SoldierRecord Record(Soldier& soldier) {
  SoldierRecord record;
  const MovesTypeMan& moves = *soldier.Type().moveType;
  const int32_t move = soldier.ManState().movesState.primary.move;
  record.move = move >= 0 ? moves.GetMoveName(move) : "";
  record.tired = soldier.tired;
  record.walkSpeedWanted = soldier.walkSpeedWanted;
  record.unitPosScripted = soldier.unitPosScripted;
  record.headXRotWanted = soldier.headXRotWanted;
  record.gunYRotWanted = soldier.gunYRotWanted;
  record.walkForced = soldier.walkForced;
  record.customRecoilCoefficient = soldier.customRecoilCoefficient;
  return record;
}

// The floats are compared exactly, without a tolerance. Values such as 0.2f have no exact binary
// form, so a save that rounded them would fail here.
void ExpectSame(const SoldierRecord& saved, const SoldierRecord& loaded) {
  EXPECT_EQ(loaded.move, saved.move);
  EXPECT_EQ(loaded.tired, saved.tired);
  EXPECT_EQ(loaded.walkSpeedWanted, saved.walkSpeedWanted);
  EXPECT_EQ(loaded.unitPosScripted, saved.unitPosScripted);
  EXPECT_EQ(loaded.headXRotWanted, saved.headXRotWanted);
  EXPECT_EQ(loaded.gunYRotWanted, saved.gunYRotWanted);
  EXPECT_EQ(loaded.walkForced, saved.walkForced);
  EXPECT_EQ(loaded.customRecoilCoefficient, saved.customRecoilCoefficient);
}

class SoldierWorldSaveTest : public man_type_test::ManTypeTest {
 protected:
  // The order matters: the configuration is parsed before the bank is pointed at it, and the
  // soldier type is bound after both. type_ stays null if the bound type is no ManType, so the
  // test checks it first.
  SoldierWorldSaveTest() {
    const std::string text = vorn::test::ReadSourceFile("data/sample/models/config.cpp");
    entities_test::ParseConfig(global_.Config(), vorn::test::WithoutLineComments(text));
    bank_.SetConfig(&global_.Config());
    EnterSurvivorModel("structures\\survivor_sample");
    type_ = dynamic_cast<ManType*>(BoundType(kSoldierClass));
    InstallCharacterActionContexts();
  }
  // The World lets go of its entities and is destroyed while the network object and the action
  // context factories are still installed. Left to member destruction, it would go only after the
  // factories had been removed below.
  ~SoldierWorldSaveTest() override {
    world_->CleanUp();
    world_.reset();
    // The action contexts installed here are the program's own.
    InstallActionContextFactory(nullptr);
    InstallForceUnarmedContextMaker(nullptr);
  }

  // Puts a soldier into the World by hand: an id, a kind, an unrotated frame at the given point,
  // and a place in the near list. The list keeps the soldier after the returned Ref is gone, which
  // the test relies on when its block closes before the save.
  Ref<Soldier> Place(const Vector3& at, int64_t id) {
    const Ref<Soldier> soldier(new Soldier(*type_, true, CreationRecord{}));
    // Without a landscape the World numbers no objects.
    soldier->SetId(id);
    soldier->SetKind(ObjectKind::Vehicle);
    Matrix4 frame = kIdentityMatrix4;
    frame.position = at;
    soldier->Move(frame);
    EXPECT_TRUE(world_->Vehicles().AddToList(EntitiesDistributed::kVisibleNear, *soldier));
    return soldier;
  }
  // Gives the soldiers in the order the World walks its entities. The pointers are bare, so they
  // must not be used after the World's next CleanUp.
  std::vector<Soldier*> Soldiers() const {
    std::vector<Soldier*> found;
    world_->ForEachEntity(World::kListedEntities, [&found](Entity& entity) {
      if (auto* const soldier = dynamic_cast<Soldier*>(&entity)) found.push_back(soldier);
    });
    return found;
  }
  // Serializes the World into an archive, then writes the archive under the temporary directory.
  // Both steps are checked with EXPECT, so a failure is reported with its error context and the
  // path is still returned.
  std::string Save(const char* name) {
    ParamArchiveSave archive(kWorldSaveVersion);
    archive.SetParam(&GlobalGameState(), 0);
    EXPECT_EQ(world_->Serialize(archive), LSOK) << ParamArchive::GetErrorContext().CStr();
    const std::string path = dir_.File(name).string();
    EXPECT_TRUE(archive.SaveFile(path.c_str()));
    return path;
  }

  ReportLinesWhileSilenced reportLines_;
  // Declared before world_, so the server is already installed when the World is constructed.
  SavingServer server_;
  ManType* type_ = nullptr;
  std::unique_ptr<World> world_ = std::make_unique<World>(nullptr, false);
  vorn::test::TempDir dir_;
};

TEST_F(SoldierWorldSaveTest, TwoSoldiersComeBackWithTheirMembersMovesRequestsAndLinks) {
  ASSERT_NE(type_, nullptr);
  // Has to stay alive until the load is done, because LoadGame asks it for each saved soldier.
  const SoldierSaveServices services(*type_);
  std::vector<SoldierRecord> saved;
  int64_t walkerId = 0;
  {
    // The Refs end with this block, so they do not keep the old soldiers alive past the CleanUp
    // that follows the save.
    const Ref<Soldier> walker = Place(Vector3(410.0f, 0.0f, 165.0f), 101);
    const Ref<Soldier> crouched = Place(Vector3(420.0f, 0.0f, 165.0f), 102);
    // Switching by name is the script's way in and leaves a play request as the context of the
    // move. The crouched soldier is switched with an empty context instead, so only the walker has
    // a request to save.
    walker->SwitchMoveByName(RString("Walk"));
    walker->tired = 0.25f;
    walker->walkSpeedWanted = 1.5f;
    // Only the wanted rotations are set here. The current ones are checked after the load.
    walker->headXRotWanted = 0.2f;
    walker->gunYRotWanted = -0.3f;
    walker->walkForced = true;
    crouched->SwitchMove(crouched->MoveEntryByName(RString("Crouch")), Ref<ActionContextBase>(), true);
    crouched->unitPosScripted = 1;
    crouched->customRecoilCoefficient = 0.5f;
    crouched->headXRotWanted = -0.1f;
    // The crouched soldier's explosive is the walker: a link into the
    // loaded World.
    crouched->pipeBombs.Add(Ref<EntityAI>(walker.Get()));
    walkerId = walker->GetObjectIdValue();
    ASSERT_NE(walkerId, crouched->GetObjectIdValue());
    ASSERT_NE(dynamic_cast<const PlayActionContext*>(walker->ManState().movesState.primary.context.Get()), nullptr);
    // Recorded while the originals exist; from here on the test compares against these plain
    // copies. The move was asked for as "Walk" and is read back as "walk".
    saved = {Record(*walker), Record(*crouched)};
    ASSERT_EQ(saved[0].move, "walk");
    ASSERT_EQ(saved[1].move, "crouch");
  }
  const std::string path = Save("soldiers.sav");

  // Emptying the World first ensures that the soldiers found afterwards are loaded ones and not
  // the originals.
  world_->CleanUp();
  ASSERT_TRUE(Soldiers().empty());
  ASSERT_EQ(world_->LoadGame(path.c_str(), false), LSOK) << ParamArchive::GetErrorContext().CStr();
  const std::vector<Soldier*> loaded = Soldiers();
  ASSERT_EQ(loaded.size(), 2u);
  Soldier* walker = loaded[0];
  Soldier* crouched = loaded[1];
  // The order after a load is not assumed. The two are told apart by their move, so if the first
  // is not walking, the pair is swapped.
  if (Record(*walker).move != "walk") std::swap(walker, crouched);
  {
    SCOPED_TRACE("walker");
    ExpectSame(saved[0], Record(*walker));
  }
  {
    SCOPED_TRACE("crouched");
    ExpectSame(saved[1], Record(*crouched));
  }
  // The current rotations follow the wanted ones.
  EXPECT_EQ(walker->headXRot, 0.2f);
  EXPECT_EQ(walker->gunYRot, -0.3f);
  EXPECT_EQ(crouched->headXRot, -0.1f);

  // The request must name the loaded walker and its present move. A request still pointing to the
  // original soldier would fail the comparison of man.
  const auto* const request =
      dynamic_cast<const PlayActionContext*>(walker->ManState().movesState.primary.context.Get());
  ASSERT_NE(request, nullptr) << "the script's switch is saved with the move";
  EXPECT_EQ(request->man.Get(), walker);
  EXPECT_EQ(request->GetMoveId(), walker->ManState().movesState.primary.move);

  EXPECT_EQ(walker->GetObjectIdValue(), walkerId);
  // Exactly one entry shows that the link was neither lost nor added twice. Comparing addresses
  // then shows that it leads to the walker in the World, not to a separate copy.
  ASSERT_EQ(crouched->pipeBombs.Size(), 1);
  EXPECT_EQ(crouched->pipeBombs[0].Get(), walker) << "the link reaches the loaded walker";
}

}  // namespace
}  // namespace soldier_world_save_test
