// A character type's bindings to its model: memory points, wound sets,
// sections, the moves with their skeleton, bone and hit-point indices, the
// collision mapping, the limb chains, the weapon bone and the trigger
// animation; per level the hands proxy, the sections and the wound sets.

#include <cctype>
#include <climits>
#include <string>

#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/readers/selection_names.h"
#include "core/diagnostics.h"
#include "entities/proxy_types.h"
#include "entities/type_config_reads.h"
#include "game/characters/man/man_type.h"
#include "models/convex_components.h"
#include "models/lod_shape.h"
#include "models/lod_shape_animated_view.h"
#include "models/shape.h"

namespace man_type_model {
namespace {

// PilotLevelOf takes the first level that LevelMatches accepts for this value.
constexpr float kPilotResolution = 1100.0f;

// A selection key's names; an error entry (a missing key) gives none.
SelectionNames SelectionNamesOf(const ParamEntryPtr& cls, const char* key) {
  return SelectionNamesFromConfig(*cls.GetEntry(key));
}

// The first point of the memory level's selection the key names; -1
// without a memory level or such a selection.
int32_t PointOf(const Shape* memory, const ParamEntryPtr& cls, const char* key) {
  if (memory == nullptr) return -1;
  const SelectionNames names = SelectionNamesOf(cls, key);
  int32_t point = names.name.IsEmpty() ? -1 : memory->PointIndex(names.name.CStr());
  // The alternative is tried when the first name is empty as well as when the memory level lacks
  // it, so either name alone is enough.
  if (point < 0 && !names.alternative.IsEmpty()) point = memory->PointIndex(names.alternative.CStr());
  return point;
}

// Null stands for a missing model as well as a missing memory level. PointOf turns that null into
// -1, so callers pass the result on without a test of their own.
const Shape* MemoryLevelOf(const LODShape* model) {
  if (model == nullptr || model->memoryLevel < 0) return nullptr;
  return model->LevelShape(model->memoryLevel);
}

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which bytes above 127 become where char is signed.
std::string Lowered(const RString& text) {
  std::string lowered(text.CStr());
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// The first match in level order wins. Without a match the last level stands in, so a model with 4
// levels and no match gives 3; -1 comes back just for a model with no levels.
int32_t PilotLevelOf(const LODShape& model) {
  for (int32_t level = 0; level < model.levelCount; ++level) {
    if (model.LevelMatches(level, kPilotResolution)) return level;
  }
  return model.levelCount > 0 ? model.levelCount - 1 : -1;
}

}  // namespace
}  // namespace man_type_model

// The order of the steps matters: the base class goes first, and moveType must be set before
// ResolveBones, MapCollisionGeometry and the weapon bone lookup, which all read its skeleton.
// Without a model or a config class the method returns early and leaves the bindings below as they
// were.
void ManType::InitShape() {
  using namespace man_type_model;
  EntityAIType::InitShape();
  LODShape* const model = GetShape();
  const ParamEntryPtr& entry = GetConfigClass();
  if (model == nullptr || !entry || !entry->IsClass()) return;
  const Shape* const memory = MemoryLevelOf(model);
  pilotPointIndex = PointOf(memory, entry, "memoryPointPilot");

  {
    // One WoundInfo is loaded for the model and passed to each of the sets, so the textures are
    // read from the config once.
    Ref<WoundInfo> wounds = new WoundInfo;
    wounds->Load(model, *entry.GetEntry("wounds"));
    // A key's place here is its index in woundSets: 0 head, 1 body, 2 and 3 the left and right
    // arm, 4 and 5 the left and right leg. kWoundSetCount must match the number of keys, since a
    // larger count would leave null keys at the end.
    static const char* const kWoundKeys[kWoundSetCount] = {"selectionHeadWound", "selectionBodyWound",
                                                           "selectionLArmWound", "selectionRArmWound",
                                                           "selectionLLegWound", "selectionRLegWound"};
    for (int32_t i = 0; i < kWoundSetCount; ++i) {
      const SelectionNames names = SelectionNamesOf(entry, kWoundKeys[i]);
      woundSets[i].Init(*model, wounds, names.name.CStr(), names.alternative.CStr());
    }
  }
  const SelectionNames personality = SelectionNamesOf(entry, "selectionPersonality");
  // Just the names are stored here. InitLevel reads them back from the section and looks the
  // selection up in each level it is given.
  personalitySection.SetSelectionNames(personality.name.CStr(), personality.alternative.CStr());
  const SelectionNames headHide = SelectionNamesOf(entry, "selectionHeadHide");
  headHideSection.SetSelectionNames(headHide.name.CStr(), headHide.alternative.CStr());

  stepLPointIndex = PointOf(memory, entry, "memoryPointLStep");
  stepRPointIndex = PointOf(memory, entry, "memoryPointRStep");
  ResolveMemoryPoints();
  pilotLevel = PilotLevelOf(*model);

  moveType = TheMovesTypeManBank().Get(RequiredText(entry, "moves").CStr());
  gestureType = moveType->Gestures();
  // Remembers whether a skeleton reference was really obtained, so that DeinitShape gives back
  // only what was taken here.
  bindsSkeleton_ = model->AddRefSkeleton() != nullptr;
  ResolveBones();
  // Stays -1 until InitLevel runs for the memory level and finds a hands proxy there.
  handsProxyIndex = -1;
  hitHeadIndex = FindHitPointQuiet("HitHead");
  hitBodyIndex = FindHitPointQuiet("HitBody");
  hitHandsIndex = FindHitPointQuiet("HitHands");
  hitLegsIndex = FindHitPointQuiet("HitLegs");
  commonDamagePointIndex = PointOf(memory, entry, "memoryPointCommonDamage");
  MapCollisionGeometry();

  const Skeleton* const skeleton = moveType->GetSkeleton().Get();
  const std::string weaponBone = Lowered(RequiredText(entry, "weaponBone"));
  weaponBoneIndex = skeleton != nullptr ? skeleton->FindBoneNoCase(weaponBone.c_str()) : -1;
  const LODShapeAnimatedView view(*model);
  ikHandLeft.Load(view, false, entry);
  ikHandRight.Load(view, true, entry);
  ikLegsLeft.Load(view, false, entry);
  ikLegsRight.Load(view, true, entry);
  // The weapon bone is kept only when both hand chains have a rest pose, so this test has to
  // follow the loads above. The leg chains have no say in it.
  if (!ikHandLeft.HasRestPose() || !ikHandRight.HasRestPose()) weaponBoneIndex = -1;

  const RString trigger = RequiredText(entry, "triggerAnim");
  if (!trigger.IsEmpty()) {
    triggerAnim = moveType->Animations().New(NormalizeAnimationName(trigger.CStr()), moveType->GetSkeleton(), true,
                                             false);
  }
}

// Every index is set to -1 first, so a model without a memory level leaves no index that pointed
// into an earlier model.
void ManType::ResolveMemoryPoints() {
  using namespace man_type_model;
  const Shape* const memory = MemoryLevelOf(GetShape());
  const ParamEntryPtr& entry = GetConfigClass();
  aimPointIndex = cameraTargetPointIndex = aimingAxisPointIndex = leaningAxisPointIndex = -1;
  headAxisPointIndex = handGrenadePointIndex = leftHandPointIndex = rightHandPointIndex = -1;
  if (memory == nullptr) return;
  aimPointIndex = PointOf(memory, entry, "memoryPointAim");
  cameraTargetPointIndex = PointOf(memory, entry, "memoryPointCameraTarget");
  // The aim point must be resolved before this line. With the aim point at 12 and no camera
  // target, both indices become 12; with neither, both stay -1.
  if (cameraTargetPointIndex < 0) cameraTargetPointIndex = aimPointIndex;
  aimingAxisPointIndex = PointOf(memory, entry, "memoryPointAimingAxis");
  leaningAxisPointIndex = PointOf(memory, entry, "memoryPointLeaningAxis");
  headAxisPointIndex = PointOf(memory, entry, "memoryPointHeadAxis");
  handGrenadePointIndex = PointOf(memory, entry, "memoryPointHandGrenade");
  // The head turns about the aiming axis when the model has no head axis of its own, which relies
  // on aimingAxisPointIndex being set above.
  if (headAxisPointIndex < 0) headAxisPointIndex = aimingAxisPointIndex;
  // The hand points use fixed names, unlike the others, whose names come from the config.
  leftHandPointIndex = memory->PointIndex("lefthand");
  rightHandPointIndex = memory->PointIndex("righthand");
}

// Looks up the bone names held by the type in the skeleton of its moves. An index is -1 when there
// are no moves, no skeleton or an empty name, so users must test it before reading a bone.
void ManType::ResolveBones() {
  const Skeleton* const skeleton = moveType ? moveType->GetSkeleton().Get() : nullptr;
  const auto boneOf = [skeleton](const RString& name) {
    return skeleton != nullptr && !name.IsEmpty() ? skeleton->FindBoneNoCase(name.CStr()) : -1;
  };
  boneLEyeIndex = boneOf(boneLEye);
  boneREyeIndex = boneOf(boneREye);
  boneLEyelidUpIndex = boneOf(boneLEyelidUp);
  boneREyelidUpIndex = boneOf(boneREyelidUp);
  boneLEyelidDownIndex = boneOf(boneLEyelidDown);
  boneREyelidDownIndex = boneOf(boneREyelidDown);
  boneLPupilIndex = boneOf(boneLPupil);
  boneRPupilIndex = boneOf(boneRPupil);
  boneHeadIndex = boneOf(boneHead);
  boneHeadCutSceneIndex = boneOf(boneHeadCutScene);
}

// Builds two tables that run parallel to the skeleton's patterns: entry i answers pattern entry i.
// Without a model, geometry level or skeleton it returns before clearing, and the tables keep
// their contents.
void ManType::MapCollisionGeometry() {
  LODShape* const model = GetShape();
  if (model == nullptr || model->geometryLevel < 0 || !moveType || !moveType->GetSkeleton()) return;
  const Shape* const geometry = model->LevelShape(model->geometryLevel);
  if (geometry == nullptr) return;
  const Skeleton& skeleton = *moveType->GetSkeleton();
  collisionVertexIndex.Clear();
  collisionVertexIndex.Reserve(skeleton.collisionVertexPattern.Size(), skeleton.collisionVertexPattern.Size());
  for (const InternedString& name : skeleton.collisionVertexPattern) {
    const int32_t selection = geometry->FindNamedSel(name.CStr());
    const int32_t point = selection >= 0 ? geometry->PointIndex(name.CStr()) : -1;
    if (selection < 0) {
      LstF("Wrong vertex mapping for person collision geometry found in %s. Selection %s not found",
           model->name.CStr(), name.CStr());
    }
    // A missing name still takes its place as -1. For three names with the second missing the
    // table is {p0, -1, p2}; skipping it would shift p2 onto the wrong pattern entry.
    collisionVertexIndex.Add(point);
  }
  const ConvexComponents* const components = model->GetConvexComponents(model->geometryLevel);
  collisionComponentIndex.Clear();
  collisionComponentIndex.Reserve(skeleton.collisionGeomCompPattern.Size(), skeleton.collisionGeomCompPattern.Size());
  for (const int32_t id : skeleton.collisionGeomCompPattern) {
    // A model without convex components gives -1 for every id, each with its own log line.
    const int32_t index = components != nullptr ? components->FindComponent(id) : -1;
    if (index < 0) {
      LstF("Wrong geometry convex component mapping  for person collision geometry found in %s. Convex component "
           "number %d. not found",
           model->name.CStr(), id);
    }
    collisionComponentIndex.Add(index);
  }
  mainComponentIndex.Clear();
  // Component number 1 is taken as the main one. The table holds one entry or none, so a reader
  // has to check its size first.
  const int32_t main = components != nullptr ? components->FindComponent(1) : -1;
  if (main >= 0) mainComponentIndex.Add(main);
}

void ManType::InitLevel(int32_t level) {
  using namespace man_type_model;
  EntityAIType::InitLevel(level);
  LODShape* const model = GetShape();
  if (model == nullptr || level < 0 || level >= model->levelCount) return;
  if (level == model->memoryLevel) {
    for (int32_t i = 0; i < GetProxyCount(level); ++i) {
      // The cast gives null for a null proxy or one that is not an EntityType, and the test below
      // skips both.
      const auto* const proxyType = dynamic_cast<const EntityType*>(GetProxy(level, i));
      // Only slot 0 is compared, and the count is checked first so that a type without slots is
      // never asked for it. The first match ends the search, and its index counts among the memory
      // level's proxies.
      if (proxyType != nullptr && proxyType->GetInventorySlotCount() > 0 &&
          proxyType->GetInventorySlot(0) == kHandsSlot) {
        handsProxyIndex = i;
        break;
      }
    }
  }
  personalitySection.FindSelection(*model, level, personalitySection.Name(), personalitySection.Alternative());
  // The first level that yields a texture decides; levels set up later do not replace it.
  if (!personalityTexture) personalityTexture = personalitySection.GetFirstTexture(*model);
  headHideSection.FindSelection(*model, level, headHideSection.Name(), headHideSection.Alternative());
  for (WoundTextureSet& set : woundSets) {
    if (set.IsInitialised()) set.InitLevel(*model, level);
  }
}

void ManType::DeinitLevel(int32_t level) {
  personalitySection.ResetLevel(level);
  headHideSection.ResetLevel(level);
  for (WoundTextureSet& set : woundSets) {
    // The level is checked against the set's own count, which bounds ResetLevel here, before the
    // base class takes the level down.
    if (set.IsInitialised() && level >= 0 && level < set.LevelCount()) set.ResetLevel(level);
  }
  EntityAIType::DeinitLevel(level);
}

// Undoes InitShape: the trigger animation, which came from the moves' animations, goes before
// moveType. The model is fetched again after the base class has run, hence the null test.
void ManType::DeinitShape() {
  triggerAnim.Free();
  for (WoundTextureSet& set : woundSets) {
    if (set.IsInitialised()) set.ResetAll();
  }
  EntityAIType::DeinitShape();
  if (LODShape* const model = GetShape(); model != nullptr && bindsSkeleton_) model->ReleaseSkeletonRef();
  // Cleared so that a second call cannot release the skeleton reference twice.
  bindsSkeleton_ = false;
  moveType.Free();
}
