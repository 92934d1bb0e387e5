// Arbitrary archive text of a soldier: the real configuration parser reads
// it and both loading passes of the soldier's own Serialize run on its "man"
// class (the entity, the person, the moves layers with their contexts, the
// character's members, its activities). A loaded soldier then steps its
// activities and saves into a fresh archive: nothing may crash, leak or
// read out of bounds, every list read stays within its cap, every loaded
// number within its range and every move within the configuration.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/class_db.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/archive_defaults.h"
#include "entities/entity_activity.h"
#include "fuzz/support/character_fuzz_stand_ins.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/characters/actions/action_context_factory.h"
#include "game/characters/man/character_start_up.h"
#include "game/characters/moves/collision_capsule_bank.h"
#include "game/characters/soldier/soldier.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "modelanim/skeleton_link.h"
#include "objects/object_network.h"
#include "objects/object_world.h"

namespace man_archive_fuzz {
namespace {

constexpr size_t kMaxInput = size_t{1} << 16;

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

class FuzzSide final : public ObjectNetwork {
 public:
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// No object is known by an id: every saved link is dangling.
class NoObjects final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override {}
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
};

struct Fixture {
  Fixture() {
    InstallObjectNetwork(&side);
    InstallObjectWorld(&objects);
    InstallCharacterActionContexts();
    RegisterCharacterActivityClasses(ActivityClasses());
    type = character_fuzz::BindSampleMovesType(
        VORN_SAMPLE_MODEL_DIR "/config.cpp", men,
        "class CfgFuzzMen { class FuzzMan { scope = 2; simulation = \"soldier\"; model = \"\"; }; };", "FuzzMan");
    SetLogsSilenced(true);
  }

  character_fuzz::CharacterStandIns standIns;
  FuzzSide side;
  NoObjects objects;
  ParamFile men{"men.cfg"};
  Ref<ManType> type;
};

Fixture& TheFixture() {
  static Fixture* const fixture = new Fixture();
  return *fixture;
}

void CheckSoldier(Soldier& man) {
  const int32_t moves = man.Type().moveType->MoveCount();
  const int32_t primary = man.ManState().movesState.primary.move;
  Require(primary >= -1 && primary < moves);
  for (const int32_t position : {man.unitPosCommanded, man.unitPosScripted, man.unitPosFSM}) {
    Require(position >= 0 && position <= 3);
  }
  Require(man.pipeBombs.Size() <= Man::kMaxPipeBombs);
  for (const Ref<Entity>& bomb : man.pipeBombs) Require(bomb != nullptr);
  Require(man.ppeHndls.Size() <= kMaxArchiveRecords);
  Require(man.ladderIndex >= -1);
  for (const float value : {man.tired, man.hideBody, man.hideBodyWanted, man.metabolismFactor,
                            man.customRecoilCoefficient, man.headXRotWanted, man.gunYRotWanted, man.gunXRot,
                            man.walkSpeedWanted, man.ladderPosition, man.coverGrassHeight}) {
    Require(std::isfinite(value));
  }
  Require(man.tired >= 0.0f && man.tired <= 1.0f);
  Require(man.ActivityCount() <= kMaxEntityActivities);
}

void Exercise(ParamFile& file) {
  Fixture& fixture = TheFixture();
  Ref<Soldier> man(new Soldier(*fixture.type, true, CreationRecord{}));
  for (const int32_t pass : {1, 2}) {
    auto archive =
        std::make_unique<ParamArchiveLoadEntry>(std::make_unique<ParamClassEntry>(ParamEntryPtr(&file, &file)));
    archive->SetPass(pass);
    ParamArchiveMember member(*archive, "man");
    if (!member.IsOpen()) break;
    if (man->Serialize(member.Child()) != LSOK) break;
  }
  CheckSoldier(*man);
  for (int32_t i = 0; i < man->ActivityCount(); ++i) {
    if (EntityActivity* const activity = man->GetActivity(i)) activity->Simulate(*man, 0.1f, 0);
  }
  ParamArchiveSave save(1);
  ParamArchiveMember saved(save, "man");
  man->Serialize(saved.Child());
  man->ClearActivities();
}

}  // namespace
}  // namespace man_archive_fuzz

extern "C" int VORN_FUZZ_ENTRY(man_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > man_archive_fuzz::kMaxInput) return 0;
  man_archive_fuzz::TheFixture();
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ParamFile file;
  if (file.ParseStream(in) != LSOK) return 0;
  man_archive_fuzz::Exercise(file);
  return 0;
}
