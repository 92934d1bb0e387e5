// Configuration text for the character's faces, wounded faces, glasses and
// heads ("CfgFaces", "CfgFaceWounds", "CfgGlasses", "CfgHeads"; text that
// defines any other root class is left out), applied to a character of
// the sample's moves: every face class of its face type, an unknown name,
// an empty one and "custom" for a player without a folder, then every
// glasses class and an empty name; then every head class read against a
// small head skeleton, with a mimic asked of it, and then bound to the
// sample head model, whose every level is drawn with a face on the head's
// personality section and each wound on its wound sections. Nothing may
// crash, the face's names stay what the texture bank made, the glasses keep
// one wearer, and a head's grimaces keep within their caps and refer only
// to grimaces before them and bones of the skeleton.

#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "fuzz/support/character_fuzz_stand_ins.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/characters/man/man.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "modelanim/skeletal/skeleton.h"
#include "tools/model_builder/model_builder.h"
#include "src/system/engine_log.h"

namespace face_config_fuzz {
namespace {

const char* const kFaceRoots[] = {"CfgFaces", "CfgFaceWounds", "CfgGlasses", "CfgHeads"};

void Require(bool holds) {
  if (!holds) std::abort();
}

void QuietLog(uint32_t, uint32_t, const char*) {}

bool IsFaceRoot(const RString& name) {
  for (const char* const root : kFaceRoots) {
    if (strcasecmp(name.CStr(), root) == 0) return true;
  }
  return false;
}

class FuzzMan final : public Man {
 public:
  explicit FuzzMan(ManType& type) : Man(type, true, CreationRecord{}) {}
};

struct Fixture {
  Fixture() {
    type = character_fuzz::BindSampleMovesType(
        VORN_SAMPLE_MODEL_DIR "/config.cpp", men,
        "class CfgFuzzMen { class FuzzMan { scope = 2; simulation = \"soldier\"; model = \"\"; faceType = "
        "\"FuzzFaces\"; }; };",
        "FuzzMan");
    std::string error;
    headModel = model_builder::BuildModelFromFile(VORN_SAMPLE_MODEL_DIR "/head_sample.json", "fuzz\\head.p3d", error);
    Require(headModel.Get() != nullptr);
    SetLogsSilenced(true);
  }

  character_fuzz::CharacterStandIns standIns;
  ParamFile men{"men.cfg"};
  Ref<ManType> type;
  Ref<LODShape> headModel;
};

Fixture& TheFixture() {
  static Fixture* const fixture = new Fixture();
  return *fixture;
}

void CheckFace(const Man& man) {
  if (man.face) Require(man.FaceTextureName() == man.face->GetName());
  if (man.woundedFaceA) Require(man.woundedFaceA.Get() == man.woundedFaceB.Get());
  // The head type is the bank's of the name, or none.
  Require(man.headType.Get() == TheHeadTypeBank().Get(man.headTypeName).Get());
}

const HeadSkeletonBones kHeadBones = {"head", "l_eye", "r_eye", "jaw", "l_eyelid_up", "r_pupila"};

void CheckGrimaces(const HeadType& type, size_t boneCount) {
  const std::vector<Grimace>& grimaces = type.Grimaces();
  Require(grimaces.size() <= static_cast<size_t>(HeadType::kMaxGrimaces));
  for (int32_t state = 0; state < static_cast<int32_t>(GrimaceState::Count); ++state) {
    const int32_t index = type.StateGrimace(static_cast<GrimaceState>(state));
    Require(index >= -1 && index < static_cast<int32_t>(grimaces.size()));
  }
  for (size_t i = 0; i < grimaces.size(); ++i) {
    const Grimace& grimace = grimaces[i];
    Require(grimace.visemes.empty() || grimace.visemes.size() == static_cast<size_t>(Grimace::kVisemeCount));
    for (const CompoundGrimaceItem& item : grimace.items) {
      Require(item.grimace >= 0 && static_cast<size_t>(item.grimace) < i);
      Require(item.boneToWeight.size() == boneCount);
      Require(item.weights.size() <= static_cast<size_t>(HeadType::kMaxMaskBones));
      for (const int32_t weight : item.boneToWeight) {
        Require(weight >= -1 && weight < static_cast<int32_t>(item.weights.size()));
      }
    }
  }
}

}  // namespace
}  // namespace face_config_fuzz

extern "C" int VORN_FUZZ_ENTRY(face_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace face_config_fuzz;
  zrn::SetEngineLogSink(&QuietLog);
  Fixture& fixture = TheFixture();
  // Only the face classes are taken: the rest of the configuration holds
  // the moves the character stands on.
  ParamFile scratch{"faces.cfg"};
  if (!entity_types_fuzz::ParseInput(scratch, data, size)) return 0;
  for (int32_t i = 0; i < scratch.GetEntryCount(); ++i) {
    if (!IsFaceRoot(scratch.GetEntryByIndex(i)->GetName())) return 0;
  }
  ParamFile& config = GlobalConfig();
  for (const char* const root : kFaceRoots) config.DeleteMember(root);
  if (!entity_types_fuzz::ParseInput(config, data, size)) return 0;

  TheGlassesTypeBank().Clear();
  TheHeadTypeBank().Clear();
  Ref<FuzzMan> man(new FuzzMan(*fixture.type));
  const ParamEntryPtr faces = config.FindEntry("CfgFaces");
  const ParamEntryPtr faceType = faces && faces->IsClass() ? faces->FindEntry("FuzzFaces") : ParamEntryPtr();
  if (faceType && faceType->IsClass()) {
    for (int32_t i = 0; i < faceType->GetEntryCount() && i < 64; ++i) {
      man->SetFace(faceType->GetEntryByIndex(i)->GetName(), RString());
      CheckFace(*man);
    }
  }
  for (const char* const name : {"NoSuchFace", "", "custom"}) {
    man->SetFace(RString(name), RString());
    CheckFace(*man);
  }
  const ParamEntryPtr glasses = config.FindEntry("CfgGlasses");
  if (glasses && glasses->IsClass()) {
    for (int32_t i = 0; i < glasses->GetEntryCount() && i < 64; ++i) {
      man->SetGlasses(glasses->GetEntryByIndex(i)->GetName());
      Require(man->glassesType && man->glassesType->UseCount() == 1);
    }
  }
  man->SetGlasses(RString());
  Require(man->glassesType && man->glassesType->UseCount() == 1);
  man->ReleaseGlassesType();

  const ParamEntryPtr heads = config.FindEntry("CfgHeads");
  if (heads && heads->IsClass()) {
    for (int32_t i = 0; i < heads->GetEntryCount() && i < 64; ++i) {
      const Ref<HeadType> type = TheHeadTypeBank().Get(heads->GetEntryByIndex(i)->GetName());
      if (!type) continue;
      type->OnShapeLoaded(&kHeadBones);
      CheckGrimaces(*type, kHeadBones.size());
      man->headType = type;
      for (const char* const mimic : {"neutral", "dead", "NoSuchGrimace"}) {
        man->SetMimic(RString(mimic));
        Require(man->grimace.wantedGrimace >= -1 &&
                man->grimace.wantedGrimace < static_cast<int32_t>(type->Grimaces().size()));
      }
      type->OnShapeUnloaded();
      Require(type->Grimaces().empty());

      LODShape& model = *fixture.headModel;
      type->ShapeLoaded(&model);
      for (int32_t level = 0; level < model.levelCount; ++level) type->LevelLoaded(&model, level);
      CheckGrimaces(*type, model.skeleton ? static_cast<size_t>(model.skeleton->BoneCount()) : 0);
      const Ref<Texture> face = LoadTexture("faces\\fuzz_face.paa");
      for (int32_t level = 0; level < model.levelCount; ++level) {
        for (int32_t wound = 0; wound <= 2; ++wound) {
          AnimationContext context;
          type->PersonalitySection().SetTextureLevel(context, model, level, face.Get());
          type->WoundSections().ApplyLevelReplacing(context, model, level, wound, type->ModelFaceTexture(),
                                                    face.Get(), -1.0f);
        }
      }
      for (int32_t level = 0; level < model.levelCount; ++level) type->LevelUnloaded(&model, level);
      type->ShapeUnloaded(&model);
      Require(type->Grimaces().empty() && type->ModelFaceTexture() == nullptr);
    }
  }
  man->ReleaseHeadType();
  TheHeadTypeBank().Clear();
  return 0;
}
