/*
 * Builds a head's grimaces, eye points and texture sections from its "CfgHeads" class and its
 * model, and shares the head types by name. Load only notes the names; the first AddUse fetches
 * the model and registers the type as its load handler. The model's callbacks then do the work:
 * ShapeLoaded binds sections, reads the grimaces against the bone names and loads their clips, and
 * LevelLoaded resolves sections level by level. The last ReleaseUse takes the handler out and
 * empties it all again. Grimaces refer to each other by index, so their reading order matters.
 */
#include "game/characters/heads/head_type.h"

#include <algorithm>
#include <cctype>

#include "banks/search_paths.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "config/readers/selection_names.h"
#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "modelanim/skeletal/skeleton.h"

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Expects lower-case text. An unknown type makes ReadGrimace drop the grimace.
std::optional<GrimaceKind> KindNamed(const std::string& type) {
  if (type == "rtm") return GrimaceKind::Animation;
  if (type == "lipsync") return GrimaceKind::Lipsync;
  if (type == "eyes") return GrimaceKind::Eyes;
  if (type == "compound") return GrimaceKind::Compound;
  return std::nullopt;
}

// Indexed by GrimaceState, so the order must follow that enum; the assertion below catches only a
// wrong count.
constexpr const char* kStateNames[] = {"hurt", "neutral", "dead", "danger", "aware", "safe", "combat"};
static_assert(std::size(kStateNames) == static_cast<size_t>(GrimaceState::Count));

// A selection key's names; none when the class lacks the key.
SelectionNames SelectionNamesOf(const ParamEntry& headClass, const char* key) {
  const ParamEntryPtr entry = headClass.FindEntry(key);
  return entry ? SelectionNamesFromConfig(*entry) : SelectionNames();
}

// The entry found may be something other than a class, so callers check IsClass as well as null.
ParamEntryPtr HeadClassNamed(const RString& name) {
  const ParamEntryPtr heads = GlobalConfig().FindEntry("CfgHeads");
  return heads && heads->IsClass() ? heads->FindEntry(name.CStr()) : ParamEntryPtr();
}

// Mask weights up to this are not stored, and the bone then reads as weight 0.
constexpr float kLeastMaskWeight = 0.001f;
// Asks LevelByResolution for the level whose named points give the eye and pupil centres.
constexpr float kMemoryLevelResolution = 1e15f;

}  // namespace

// Looks up in two steps: the bone's slot in boneToWeight, then the weight there. A slot of -1, or
// a bone outside the table, means the item doesn't touch the bone.
float CompoundGrimaceItem::WeightOf(int32_t bone) const {
  if (bone < 0 || bone >= static_cast<int32_t>(boneToWeight.size())) return 0.0f;
  const int32_t index = boneToWeight[static_cast<size_t>(bone)];
  return index < 0 ? 0.0f : weights[static_cast<size_t>(index)].weight;
}

void HeadType::Load(const RString& name, const ParamEntry& headClass) {
  name_ = name;
  model_ = headClass.GetEntry("model")->GetValueString();
}

void HeadType::OnShapeLoaded(const HeadSkeletonBones* skeleton) {
  const ParamEntryPtr head = HeadClassNamed(name_);
  if (head && head->IsClass()) {
    OnShapeLoaded(skeleton, *head);
  } else {
    OnShapeUnloaded();
  }
}

// The old tables go first, so a null skeleton leaves a head without grimaces. State names are
// resolved last, since FindGrimace needs the finished list; a state with no grimace of its name
// gets -1.
void HeadType::OnShapeLoaded(const HeadSkeletonBones* skeleton, const ParamEntry& headClass) {
  grimaces_.clear();
  stateGrimaces_.fill(-1);
  if (skeleton == nullptr) return;
  const ParamEntryPtr grimaces = headClass.FindEntry("Grimaces");
  if (grimaces && grimaces->IsClass()) ReadGrimaces(*grimaces, *skeleton);
  for (size_t state = 0; state < stateGrimaces_.size(); ++state) stateGrimaces_[state] = FindGrimace(kStateNames[state]);
}

// The model holds a pointer to this object as its handler, so it must be unregistered before the
// memory goes.
HeadType::~HeadType() { ReleaseModel(); }

void HeadType::AddUse() {
  if (useCount_++ > 0) return;
  // Without a model no load callback will come, so the tables are put in their empty state here.
  // The use is counted all the same.
  if (model_.IsEmpty()) {
    OnShapeLoaded(nullptr);
    return;
  }
  headModel_ = GShapeBank().New(NormalizeModelName(model_.CStr()).CStr(), shape_bank_flags::kShadow);
  // Registering reports the loaded model and each loaded level at once.
  if (headModel_) headModel_->AddLoadHandler(this);
}

void HeadType::ReleaseUse() {
  if (useCount_ == 0) return;
  if (--useCount_ > 0) return;
  ReleaseModel();
  // Needed for a head without a model: ReleaseModel returns early there and no unload callback
  // clears the tables.
  OnShapeUnloaded();
}

// The handler comes out while the reference still keeps the model alive; freeing first would leave
// nothing to call.
void HeadType::ReleaseModel() {
  if (!headModel_) return;
  // Taking the handler out reports the model's unloading to it.
  headModel_->RemoveLoadHandler(this);
  headModel_.Free();
}

RString HeadType::HeadSkeletonName() const { return headModel_ ? headModel_->GetSkeletonName() : RString(); }

void HeadType::ShapeLoaded(LODShape* model) {
  if (model == nullptr) return;
  // Done before the skeleton is looked at, so a head without bones still gets its wound and
  // personality sections.
  BindSections(*model);
  Skeleton* skeleton = model->skeleton.Get();
  // The flag pairs one AddRefSkeleton with one ReleaseSkeletonRef in ShapeUnloaded, even if
  // loading is reported again in between.
  if (!holdsSkeleton_) {
    skeleton = model->AddRefSkeleton();
    holdsSkeleton_ = skeleton != nullptr;
  }
  if (skeleton == nullptr || skeleton->BoneCount() == 0) {
    OnShapeLoaded(nullptr);
    return;
  }
  HeadSkeletonBones bones;
  bones.reserve(static_cast<size_t>(skeleton->BoneCount()));
  // A name's place in this list is the bone's index, which the compound masks rely on. Lower case
  // matches the way mask names are read.
  for (int32_t bone = 0; bone < skeleton->BoneCount(); ++bone) bones.push_back(Lower(skeleton->GetBoneName(bone).CStr()));
  OnShapeLoaded(&bones);
  // Must follow OnShapeLoaded, which creates the grimaces whose files are read here.
  ReadClips(Ref<Skeleton>(skeleton));
}

void HeadType::ReadClips(const Ref<Skeleton>& skeleton) {
  const auto read = [&skeleton](const std::string& file) {
    Ref<AnimationRT> clip(new AnimationRT(skeleton, RString(file.c_str()), false));
    clip->LoadFile();
    return clip;
  };
  for (Grimace& grimace : grimaces_) {
    if (grimace.kind == GrimaceKind::Animation) grimace.clip = read(grimace.animation);
    if (grimace.kind == GrimaceKind::Lipsync) {
      // Pushed in configuration order, so a viseme number indexes its clip directly.
      for (const std::string& viseme : grimace.visemes) grimace.visemeClips.push_back(read(viseme));
    }
  }
}

// Starts by releasing, so binding again never stacks on earlier sections. Only names and wound
// data are set here; LevelLoaded finds the actual sections.
void HeadType::BindSections(LODShape& model) {
  ReleaseSections();
  const ParamEntryPtr head = HeadClassNamed(name_);
  if (!head || !head->IsClass()) return;
  Ref<WoundInfo> wounds(new WoundInfo());
  if (const ParamEntryPtr list = head->FindEntry("wounds")) wounds->Load(&model, *list);
  const SelectionNames wound = SelectionNamesOf(*head, "selectionHeadWound");
  woundSections_.Init(model, std::move(wounds), wound.name.CStr(), wound.alternative.CStr());
  const SelectionNames personality = SelectionNamesOf(*head, "selectionPersonality");
  personalitySection_.SetSelectionNames(personality.name.CStr(), personality.alternative.CStr());
}

void HeadType::ReleaseSections() {
  woundSections_.ResetAll();
  for (int32_t level = 0; level < kSectionLevels; ++level) personalitySection_.ResetLevel(level);
  personalitySection_.ClearConfigured();
  modelFaceTexture_.Free();
}

// Grimaces and their clips are dropped before the skeleton reference is given back.
void HeadType::ShapeUnloaded(LODShape* model) {
  OnShapeUnloaded();
  ReleaseSections();
  if (holdsSkeleton_ && model != nullptr) model->ReleaseSkeletonRef();
  holdsSkeleton_ = false;
}

void HeadType::LevelLoaded(LODShape* model, int32_t level) {
  if (model == nullptr || level < 0 || level >= model->levelCount) return;
  if (personalitySection_.IsConfigured()) {
    personalitySection_.FindSelection(*model, level, personalitySection_.Name(), personalitySection_.Alternative());
    // The first loaded level that yields a texture supplies it; later levels leave it as it is
    // until ReleaseSections.
    if (!modelFaceTexture_) modelFaceTexture_ = personalitySection_.GetFirstTexture(*model);
  }
  if (woundSections_.IsInitialised()) woundSections_.InitLevel(*model, level);
  if (level != model->LevelByResolution(kMemoryLevelResolution)) return;
  OnMemoryLevelLoaded([model, level](const char* name) -> std::optional<Vector3> {
    Vector3 at;
    if (model->FindNamedPoint(level, name, nullptr, at)) return at;
    return std::nullopt;
  });
}

void HeadType::LevelUnloaded(LODShape*, int32_t level) {
  personalitySection_.ResetLevel(level);
  woundSections_.ResetLevel(level);
}

void HeadType::OnShapeUnloaded() {
  grimaces_.clear();
  stateGrimaces_.fill(-1);
}

// A point the model lacks falls back to a default Vector3 and is not reported.
void HeadType::OnMemoryLevelLoaded(const HeadMemoryPoints& points) {
  const auto point = [&](const char* name) { return points(name).value_or(Vector3()); };
  leftEyeCenter = point("l_eye_center");
  rightEyeCenter = point("r_eye_center");
  leftPupilCenter = point("l_pupila_center");
  rightPupilCenter = point("r_pupila_center");
}

// Ignores letter case, as stored names are already lower-cased. With duplicate names the first one
// wins.
int32_t HeadType::FindGrimace(std::string_view name) const {
  const std::string lower = Lower(name);
  for (size_t i = 0; i < grimaces_.size(); ++i) {
    if (grimaces_[i].name == lower) return static_cast<int32_t>(i);
  }
  return -1;
}

void HeadType::ReadGrimaces(const ParamEntry& grimaces, const HeadSkeletonBones& skeleton) {
  const int32_t count = grimaces.GetEntryCount();
  for (int32_t i = 0; i < count; ++i) {
    const ParamEntryPtr entry = grimaces.GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    std::optional<Grimace> grimace = ReadGrimace(*entry, skeleton);
    if (!grimace) continue;
    // Only grimaces that were read successfully count towards the limit. The first one over it
    // ends the reading, so the indices handed out before stay valid.
    if (static_cast<int32_t>(grimaces_.size()) >= kMaxGrimaces) {
      LstF("Error: Head %s has more than %d grimaces, grimace %s and later ones are ignored", name_.CStr(),
           kMaxGrimaces, grimace->name.c_str());
      return;
    }
    grimaces_.push_back(std::move(*grimace));
  }
}

// No result means the entry is skipped and takes no index: that happens with a missing or unknown
// type, or an animation without its file.
std::optional<Grimace> HeadType::ReadGrimace(const ParamEntry& entry, const HeadSkeletonBones& skeleton) const {
  const ParamEntryPtr type = entry.FindEntry("type");
  if (!type) return std::nullopt;
  const std::optional<GrimaceKind> kind = KindNamed(Lower(type->GetValueString().CStr()));
  if (!kind) return std::nullopt;
  Grimace grimace;
  grimace.name = Lower(entry.GetName().CStr());
  grimace.kind = *kind;
  switch (*kind) {
    case GrimaceKind::Animation: {
      // A grimace without its animation could never move a bone.
      const ParamEntryPtr anim = entry.FindEntry("anim");
      if (!anim) return std::nullopt;
      grimace.animation = anim->GetValueString().CStr();
      break;
    }
    case GrimaceKind::Lipsync: {
      const ParamEntryPtr vizem = entry.FindEntry("vizem");
      // A lipsync grimace without a usable list is kept: it holds its index and can be named by
      // compounds, but moves no bone.
      if (!vizem || !vizem->IsArray()) break;
      if (vizem->GetSize() != Grimace::kVisemeCount) {
        LstF("Error: Grimace %s doesn't have %d vizems defined", grimace.name.c_str(), Grimace::kVisemeCount);
        ErrF("Error: Some grimace doesn't have specified number of vizems defined");
        break;
      }
      for (int32_t i = 0; i < Grimace::kVisemeCount; ++i) grimace.visemes.emplace_back(vizem->GetItem(i).GetValue().CStr());
      break;
    }
    case GrimaceKind::Eyes:
      // Angles are in radians: the eye code compares them with acos and asin results and passes
      // them to cos and sin.
      grimace.eyes.eyeMaxAngle = entry.GetEntry("eyeMaxAngle")->GetFloat();
      grimace.eyes.eyelidUpStartAngle = entry.GetEntry("eyelidUpStartAngle")->GetFloat();
      grimace.eyes.eyelidUpMaxAngle = entry.GetEntry("eyelidUpMaxAngle")->GetFloat();
      grimace.eyes.eyelidDownStartAngle = entry.GetEntry("eyelidDownStartAngle")->GetFloat();
      grimace.eyes.eyelidDownMaxAngle = entry.GetEntry("eyelidDownMaxAngle")->GetFloat();
      break;
    case GrimaceKind::Compound:
      ReadCompound(entry, skeleton, grimace);
      break;
  }
  return grimace;
}

// Each item is a class named after its source grimace, with a mask of bone and weight pairs. A
// mask {"jaw", 0.5, "neck", 1} on bones 7 and 3 stores weights 0.5 and 1, with boneToWeight[7] = 0
// and boneToWeight[3] = 1.
void HeadType::ReadCompound(const ParamEntry& entry, const HeadSkeletonBones& skeleton, Grimace& grimace) const {
  const ParamEntryPtr items = entry.FindEntry("Items");
  if (!items || !items->IsClass()) return;
  const int32_t boneCount = static_cast<int32_t>(skeleton.size());
  for (int32_t i = 0; i < items->GetEntryCount(); ++i) {
    const ParamEntryPtr itemEntry = items->GetEntryByIndex(i);
    if (!itemEntry || !itemEntry->IsClass()) continue;
    // Only grimaces built before this one can be named.
    const int32_t source = FindGrimace(itemEntry->GetName().CStr());
    const ParamEntryPtr mask = itemEntry->FindEntry("mask");
    // The grimace being read is not in the list yet, so it cannot name itself either; this is what
    // keeps evaluation free of cycles.
    if (source < 0 || !mask || !mask->IsArray()) continue;
    CompoundGrimaceItem item;
    item.grimace = source;
    item.boneToWeight.assign(static_cast<size_t>(boneCount), -1);
    // An odd last element has no partner and is ignored: 5 elements make 2 pairs.
    const int32_t pairs = mask->GetSize() / 2;
    // The star covers the whole skeleton only as the sole pair; among others it is looked up as a
    // bone name. Every bone then shares weight slot 0.
    if (pairs == 1 && std::string_view(mask->GetItem(0).GetValue().CStr()) == "*") {
      item.weights.push_back({mask->GetItem(1).GetFloat(), -1});
      std::fill(item.boneToWeight.begin(), item.boneToWeight.end(), 0);
    } else {
      if (pairs > kMaxMaskBones) {
        LstF("Error: Grimace %s of head %s masks more than %d bones, the rest are ignored", grimace.name.c_str(),
             name_.CStr(), kMaxMaskBones);
      }
      // The limit counts pairs as written, including those skipped for an unknown bone or a tiny
      // weight.
      for (int32_t pair = 0; pair < std::min(pairs, kMaxMaskBones); ++pair) {
        const std::string bone = Lower(mask->GetItem(2 * pair).GetValue().CStr());
        const float weight = mask->GetItem(2 * pair + 1).GetFloat();
        const auto found = std::find(skeleton.begin(), skeleton.end(), bone);
        if (found == skeleton.end() || !(weight > kLeastMaskWeight)) continue;
        const auto boneIndex = static_cast<int32_t>(found - skeleton.begin());
        // Must come before the push, while the size is still the new weight's index. A bone listed
        // twice uses its later weight.
        item.boneToWeight[static_cast<size_t>(boneIndex)] = static_cast<int32_t>(item.weights.size());
        item.weights.push_back({weight, boneIndex});
      }
    }
    grimace.items.push_back(std::move(item));
  }
}

// Only compares names, without regard to case, and reports a mismatch; what to do about it is left
// to the caller.
bool HeadSkeletonMatchesBody(const RString& headModel, const std::string& headSkeleton, const RString& bodyModel,
                             const std::string& bodySkeleton) {
  if (Lower(headSkeleton) == Lower(bodySkeleton)) return true;
  LstF("Error: Skeleton of the head %s doesn't match the skeleton of the corresponding body %s", headModel.CStr(),
       bodyModel.CStr());
  ErrF("Error: Skeleton of some head doesn't match the skeleton of the corresponding body");
  return false;
}

Ref<HeadType> HeadTypeBank::Get(const RString& name) {
  if (name.IsEmpty()) return Ref<HeadType>();
  // Configuration names ignore letter case, so the bank does too.
  const std::string key = Lower(name.CStr());
  const auto known = types_.find(key);
  if (known != types_.end()) return known->second;
  // A face may name a head the configuration has no class for: that face
  // simply has no head type, and the configuration is asked again next time.
  const ParamEntryPtr heads = GlobalConfig().FindEntry("CfgHeads");
  const ParamEntryPtr head = heads && heads->IsClass() ? heads->FindEntry(name.CStr()) : ParamEntryPtr();
  if (!head || !head->IsClass()) return Ref<HeadType>();
  Ref<HeadType> type(new HeadType());
  type->Load(name, *head);
  // Stored only after Load, so a type found in the bank already has its name and model path. Its
  // model is still loaded later, by AddUse.
  types_.emplace(key, type);
  return type;
}

HeadTypeBank& TheHeadTypeBank() {
  static HeadTypeBank bank;
  return bank;
}
