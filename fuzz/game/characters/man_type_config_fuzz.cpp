// Arbitrary configuration text through the real parser into the global
// configuration; every class of "CfgVehicles" of a character simulation
// becomes a character type through the type bank, with its moves classes
// (both layers) and "CfgTalkTopics" topics from the same text. A type whose
// model is the sample survivor ("structures\survivor_sample") binds it and
// lets it go again. The bindings must stay within the model and the
// moves' skeleton, the tables within their caps, and the release must give
// back the moves and the skeleton use.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "core/strings/c_string.h"
#include "entities/entity_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/character_fuzz_stand_ins.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/characters/character_types.h"
#include "game/characters/man/man_type.h"
#include "game/characters/moves/collision_capsule_bank.h"
#include "game/characters/moves/moves_type_man.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "modelanim/skeleton_link.h"
#include "tools/model_builder/model_builder.h"

namespace man_type_config_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr const char* kSurvivorName = "structures\\survivor_sample.p3d";

// The bone and parent pairs of the sample human's skeleton, given for every
// skeleton name.
constexpr const char* kHumanBones =
    "\"pelvis\", \"\", \"spine\", \"pelvis\", "
    "\"spine1\", \"spine\", \"spine2\", \"spine1\", \"spine3\", \"spine2\", \"neck\", \"spine3\", \"head\", "
    "\"neck\", \"leftshoulder\", \"spine3\", \"leftarm\", \"leftshoulder\", \"leftforearm\", \"leftarm\", "
    "\"lefthand\", \"leftforearm\", \"rightshoulder\", \"spine3\", \"rightarm\", \"rightshoulder\", "
    "\"rightforearm\", \"rightarm\", \"righthand\", \"rightforearm\", \"weapon\", \"righthand\", "
    "\"leftupleg\", \"pelvis\", \"leftleg\", \"leftupleg\", \"leftfoot\", \"leftleg\", \"lefttoebase\", "
    "\"leftfoot\", \"rightupleg\", \"pelvis\", \"rightleg\", \"rightupleg\", \"rightfoot\", \"rightleg\", "
    "\"righttoebase\", \"rightfoot\"";

// What every input shares: the stand-ins, installed once.
struct Fixture {
  character_fuzz::CharacterStandIns standIns{kHumanBones};
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// The survivor model of one input, entered in the shape bank while it lives.
class SurvivorModel {
 public:
  SurvivorModel() {
    std::string error;
    model_ = model_builder::BuildModelFromFile(VORN_SAMPLE_MODEL_DIR "/survivor_sample.json", kSurvivorName, error);
    Require(model_.Get() != nullptr);
    model_->bankName = InternedString(kSurvivorName);
    model_->bankFlags = 2;
    GShapeBank().Names().Add(model_.Get());
  }
  ~SurvivorModel() {
    GShapeBank().Names().Remove(model_->bankName, model_->bankFlags, model_.Get());
    model_.Free();
    GShapeBank().ClearCaches();
  }
  SurvivorModel(const SurvivorModel&) = delete;
  SurvivorModel& operator=(const SurvivorModel&) = delete;
  LODShape* Get() const { return model_.Get(); }

 private:
  Ref<LODShape> model_;
};

int32_t VertexCountOf(const LODShape& model, int32_t level) {
  const Shape* const shape = level >= 0 ? model.LevelShape(level) : nullptr;
  return shape != nullptr ? shape->VertexCount() : 0;
}

void CheckPoint(int32_t point, int32_t vertices) { Require(point >= -1 && point < vertices); }

void CheckBinding(const ManType& type) {
  const LODShape& model = *type.GetShape();
  const int32_t memory = VertexCountOf(model, model.memoryLevel);
  for (const int32_t point : {type.pilotPointIndex, type.stepLPointIndex, type.stepRPointIndex, type.aimPointIndex,
                              type.cameraTargetPointIndex, type.aimingAxisPointIndex, type.leaningAxisPointIndex,
                              type.headAxisPointIndex, type.handGrenadePointIndex, type.leftHandPointIndex,
                              type.rightHandPointIndex, type.commonDamagePointIndex}) {
    CheckPoint(point, memory);
  }
  Require(type.pilotLevel >= 0 && type.pilotLevel < model.levelCount);
  Require(type.moveType.Get() != nullptr);
  const Skeleton* const skeleton = type.moveType->GetSkeleton().Get();
  const int32_t bones = skeleton != nullptr ? skeleton->BoneCount() : 0;
  for (const int32_t bone : {type.boneHeadIndex, type.boneLEyeIndex, type.boneRPupilIndex, type.weaponBoneIndex}) {
    Require(bone >= -1 && bone < bones);
  }
  if (skeleton != nullptr && model.geometryLevel >= 0) {
    Require(type.collisionVertexIndex.Size() == skeleton->collisionVertexPattern.Size());
    Require(type.collisionComponentIndex.Size() == skeleton->collisionGeomCompPattern.Size());
    const int32_t geometry = VertexCountOf(model, model.geometryLevel);
    for (const int32_t vertex : type.collisionVertexIndex) CheckPoint(vertex, geometry);
  }
  Require(type.mainComponentIndex.Size() <= 1);
  const MovesTypeMan& moves = *type.moveType;
  for (int32_t move = -1; move < moves.MoveCount() && move < 64; ++move) {
    for (int32_t subclass = -1; subclass <= 2; ++subclass) type.GetActionMap(move, subclass);
    if (const MoveInfoMan* const info = moves.GetManMoveInfo(move)) {
      Require(info->variantsPlayer.Size() <= MoveInfoMan::kMaxVariantItems);
      Require(info->rightHandIKCurve.Size() <= MoveInfoManCommon::kMaxCurveItems);
      for (const float phase : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) {
        info->RightHandIKWeight(phase);
        info->LeftLegIKWeight(phase);
        info->GetLeaningFactor(phase);
      }
      info->GetVariantAfter(7);
      info->GetSpeedRangeZ();
      info->ChooseVariantAI();
    }
  }
}

void CheckType(const ManType& type) {
  Require(type.meshBoneCount >= 0 && type.meshBoneCount <= kMaxMeshSlots);
  Require(!type.talkTopics || type.talkTopics->TopicCount() <= ManType::kMaxTalkTopics);
  Require(type.breathSounds.Size() <= ManType::kMaxSoundItems);
  for (int32_t row = -1; row <= type.breathSounds.Size(); ++row) {
    for (const float x : {-1.0f, 0.0f, 0.5f, 1.0f, 3.0f}) type.ChooseBreathSound(row, x, 0.5f);
  }
  for (const int32_t flags : {0, 0x12, 0x3fff, -1}) type.GetBaseCost(flags, true, true);
}

extern "C" int VORN_FUZZ_ENTRY(man_type_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  TheFixture();
  ParamFile& config = GlobalConfig();
  config.Clear();
  if (!ParseInput(config, data, size)) {
    config.Clear();
    return 0;
  }
  RegisterCharacterTypes();
  {
    const SurvivorModel survivor;
    VehicleTypeBank bank;
    bank.SetConfig(&config);
    bank.CacheConfigClasses();
    for (const std::string& name : ClassNames(config, {"CfgVehicles"})) {
      const Ref<EntityType> made(bank.New(name.c_str()));
      Check(bank);
      auto* const type = dynamic_cast<ManType*>(made.Get());
      if (type == nullptr) continue;
      CheckType(*type);
      if (StrICmp(type->GetModelName().CStr(), kSurvivorName) != 0) continue;
      type->AddShapeUse();
      if (type->GetShape() == survivor.Get()) {
        CheckBinding(*type);
        // The fixture keeps the model loaded, so its release is asked for.
        const int32_t usesBefore = survivor.Get()->skeletonUses;
        type->DeinitShape();
        Require(!type->moveType);
        // The character binding gives its skeleton use back; the entity
        // type keeps its own while it holds the model.
        Require(survivor.Get()->skeletonUses == usesBefore - 1);
      }
      type->ReleaseShapeUse();
    }
    bank.ReleaseCache();
    bank.Clear();
    Check(bank);
  }
  for (const char* simulation : {"soldierold", "soldier"}) VehicleTypeClasses().Register(simulation, nullptr);
  config.Clear();
  return 0;
}

}  // namespace man_type_config_fuzz
