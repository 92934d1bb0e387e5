#pragma once
// A head type ("CfgHeads" >> name): the head model and the grimaces its
// faces can make, shared by every character wearing that head.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "modelanim/parts/lod_shape_load_handler.h"
#include "modelanim/skeletal/animation_rt.h"
#include "models/animation_sections.h"
#include "objects/wound_textures.h"

class HeadState;
class LODShape;
class ParamEntry;
class SkeletalLevelBones;
class Skeleton;

enum class GrimaceKind { Animation, Lipsync, Eyes, Compound };

// One item of a compound grimace: the grimace it takes from and, per bone of
// the head skeleton, the index of that bone's weight (-1: not weighted).
struct CompoundGrimaceItem {
  int32_t grimace = -1;
  struct BoneWeight {
    float weight = 0.0f;
    int32_t bone = -1;
  };
  std::vector<BoneWeight> weights;
  std::vector<int32_t> boneToWeight;

  // The weight the item gives the bone, 0 when none.
  float WeightOf(int32_t bone) const;
};

struct EyeLimits {
  float eyeMaxAngle = 0.0f;
  float eyelidUpStartAngle = 0.0f;
  float eyelidUpMaxAngle = 0.0f;
  float eyelidDownStartAngle = 0.0f;
  float eyelidDownMaxAngle = 0.0f;
};

struct Grimace {
  static constexpr int32_t kVisemeCount = 8;

  std::string name;  // lower-case
  GrimaceKind kind = GrimaceKind::Animation;
  std::string animation;            // Animation: the "anim" file
  std::vector<std::string> visemes;  // Lipsync: exactly 8 files, or none
  EyeLimits eyes;                   // Eyes
  std::vector<CompoundGrimaceItem> items;  // Compound
  // Read on the head model's skeleton once it is loaded; without them an
  // animation grimace holds its bones still and a lip sync moves none.
  Ref<AnimationRT> clip;
  std::vector<Ref<AnimationRT>> visemeClips;
};

// What one pose's grimaces are computed from: the character's head state
// (grimace phase, blink, visemes), its nine head bones (head, left and
// right eye, left and right upper eyelid, left and right lower eyelid, left
// and right pupil; -1 for a missing one), the head bone's transform, where
// the eyes look in model space and the light at the head (0 dark to 1).
struct GrimacePoseInput {
  static constexpr int32_t kBoneCount = 9;
  const HeadState* head = nullptr;
  std::array<int32_t, kBoneCount> bones{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  Matrix4 headFrame = kIdentityMatrix4;
  Vector3 lookDirection{0.0f, 0.0f, 1.0f};
  float light = 1.0f;
};

// The grimace states a character's mood picks a face by, in table order.
enum class GrimaceState { Hurt, Neutral, Dead, Danger, Aware, Safe, Combat, Count };

// The head skeleton's bones, lower-case, in bone-index order.
using HeadSkeletonBones = std::vector<std::string>;

// The four eye points of a head model's memory level, by name; a missing
// one answers nothing.
using HeadMemoryPoints = std::function<std::optional<Vector3>(const char* name)>;

class HeadType : public RefCount, public LODShapeLoadHandler {
 public:
  HeadType() = default;
  HeadType(const HeadType&) = delete;
  HeadType& operator=(const HeadType&) = delete;
  ~HeadType() override;

  // Caps on outside configuration (mods): grimaces per head, bones per mask.
  static constexpr int32_t kMaxGrimaces = 256;
  static constexpr int32_t kMaxMaskBones = 256;

  // Reads "model" of the head's class ("CfgHeads" >> name). The class is
  // not kept: the configuration may be replaced while types live on.
  void Load(const RString& name, const ParamEntry& headClass);

  // The head model is ready. Without a skeleton the head gets no grimaces.
  // Otherwise "Grimaces" of "CfgHeads" >> name (or of the class given) is
  // read in order against the skeleton's bones and the state grimaces are
  // looked up by name.
  void OnShapeLoaded(const HeadSkeletonBones* skeleton);
  void OnShapeLoaded(const HeadSkeletonBones* skeleton, const ParamEntry& headClass);
  void OnShapeUnloaded();
  // The memory level is ready: its eye points are taken.
  void OnMemoryLevelLoaded(const HeadMemoryPoints& points);

  // The first user takes the head model from the shape bank and follows
  // its loading (the grimaces come with its skeleton, the eye points with
  // its memory level); without a model there are no grimaces. The last
  // user lets the model and the grimaces go.
  void AddUse();
  void ReleaseUse();

  // The head model while the type has users and a model; null otherwise.
  LODShape* HeadModel() const { return headModel_.Get(); }
  // The name of the head model's skeleton source; empty without one.
  RString HeadSkeletonName() const;

  // The head model's loading, told by the model.
  void ShapeLoaded(LODShape* model) override;
  void ShapeUnloaded(LODShape* model) override;
  void LevelLoaded(LODShape* model, int32_t level) override;
  void LevelUnloaded(LODShape* model, int32_t level) override;

  // What a head object of this type draws its face on: the personality
  // section takes the face's texture and material, the wound sections the
  // wounded textures. Bound with the model, per level as levels load.
  const AnimationSection& PersonalitySection() const { return personalitySection_; }
  const WoundTextureSet& WoundSections() const { return woundSections_; }
  // The texture the personality section shows in the model itself; null
  // before a level with that section loaded.
  Texture* ModelFaceTexture() const { return modelFaceTexture_.Get(); }

  int32_t FindGrimace(std::string_view name) const;

  // The grimace's matrix for a bone of the head skeleton; false when the
  // grimace does not move that bone (or there is no such grimace).
  bool GetBoneMatrix(int32_t grimace, int32_t bone, const GrimacePoseInput& input, Matrix4& out) const;
  // Multiplies each bone of the level's pose by the face's grimace: the
  // current one, or while a change blends (blend 0.001 to 0.999) the
  // current and the target mixed by the blend.
  void PrepareGrimaceMatrices(AutoArray<Matrix4>& matrices, const SkeletalLevelBones& bones,
                              const GrimacePoseInput& input, int32_t target, int32_t current, float blend) const;
  int32_t StateGrimace(GrimaceState state) const { return stateGrimaces_[static_cast<size_t>(state)]; }

  const RString& Name() const { return name_; }
  const RString& Model() const { return model_; }
  int32_t UseCount() const { return useCount_; }
  const std::vector<Grimace>& Grimaces() const { return grimaces_; }

  Vector3 leftEyeCenter;
  Vector3 rightEyeCenter;
  Vector3 leftPupilCenter;
  Vector3 rightPupilCenter;

 private:
  void ReadGrimaces(const ParamEntry& grimaces, const HeadSkeletonBones& skeleton);
  std::optional<Grimace> ReadGrimace(const ParamEntry& entry, const HeadSkeletonBones& skeleton) const;
  void ReadCompound(const ParamEntry& entry, const HeadSkeletonBones& skeleton, Grimace& grimace) const;

  void ReleaseModel();
  void ReadClips(const Ref<Skeleton>& skeleton);
  void BindSections(LODShape& model);
  void ReleaseSections();
  friend class GrimaceBoneEvaluation;

  RString name_;
  RString model_;
  int32_t useCount_ = 0;
  Ref<LODShape> headModel_;
  bool holdsSkeleton_ = false;
  std::vector<Grimace> grimaces_;
  AnimationSection personalitySection_;
  WoundTextureSet woundSections_;
  Ref<Texture> modelFaceTexture_;
  std::array<int32_t, static_cast<size_t>(GrimaceState::Count)> stateGrimaces_{-1, -1, -1, -1, -1, -1, -1};
};

// Logs "Error: Skeleton of the head %s doesn't match the skeleton of the
// corresponding body %s" (and a line without the names in the error log)
// and answers false when the head's skeleton is not the body's.
bool HeadSkeletonMatchesBody(const RString& headModel, const std::string& headSkeleton,
                             const RString& bodyModel, const std::string& bodySkeleton);

// The head types by name (letter case aside); a name asked first is loaded
// then. An empty name, or one "CfgHeads" has no class for, has no type.
class HeadTypeBank {
 public:
  Ref<HeadType> Get(const RString& name);
  void Clear() { types_.clear(); }

 private:
  std::map<std::string, Ref<HeadType>> types_;
};
HeadTypeBank& TheHeadTypeBank();
