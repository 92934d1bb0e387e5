#pragma once
// A skeletal animation read for one skeleton: its phases (one compressed,
// parent-relative transform per animated bone at a normalised time), the
// map from skeleton bones to animation bones and the step one cycle moves
// the model. Read from the source form ("RTM_0101", "RTM_0100") or the
// binarized form ("BMTR" 2 and 3).

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "modelanim/skeletal/animation_blend.h"
#include "modelanim/skeletal/bone_transform.h"
#include "modelanim/skeletal/skeleton.h"

class QIStream;
class SerializeBinStream;

class AnimationRTPhase : public RefCount {
 public:
  // Reads one source phase of boneCount entries and returns its time;
  // time 0 and no transforms ("Broken animation file") when the data ends.
  float LoadSource(QIStream& in, const Skeleton& skeleton, int32_t boneCount,
                   const AutoArray<int32_t>& boneMap, bool reversed);
  // Moves each animated bone's translation to its pivot's animated place.
  void ApplyPivots(const Skeleton& skeleton, const AutoArray<int32_t>& boneMap);

  // Indexed by animation bone.
  AutoArray<BoneTransform> transforms;
};

class AnimationRT : public RefCount {
 public:
  static constexpr int32_t kMaxPhases = 1048576;
  static constexpr int32_t kMaxBones = 65535;
  static constexpr int32_t kSourceNameBytes = 32;
  static constexpr int32_t kSourceMatrixBytes = 48;
  static constexpr uint32_t kBinarizedMagic = 0x52544D42;
  // Source files of more phases than this read only their first at once.
  static constexpr int32_t kDeferredPhaseCount = 3;

  enum class FileKind : int8_t { None, SourceOld, Source, Binarized2, Binarized3 };

  // Reads nothing yet: LoadFile or Load follows.
  AnimationRT(Ref<Skeleton> skeleton, RString path, bool reversed);

  // Opens the file through the banks and reads it; a missing, empty or
  // unreadable file, or a name that is no relative path, becomes the
  // one-phase identity animation.
  void LoadFile();
  // The same over an opened stream.
  void LoadOrFallBack(QIStream& in);
  // False when the data is no animation (the caller falls back).
  bool Load(QIStream& in);
  // The binarized form, both ways; false with the stream's error set.
  bool SerializeBin(SerializeBinStream& stream);
  static void SkipSourcePhase(QIStream& in, int32_t boneCount);

  // The phases around the time: next is the first whose time is above it.
  void FindPhases(float time, int32_t& next, int32_t& previous) const;
  // The nearer of the two; a tie picks the previous.
  int32_t NearestPhase(float time) const;
  // Appends the items of the time at that weight: to the masked list with
  // a mask, else to the plain one.
  void AddBlend(AnimationBlendLists& lists, float time, float weight,
                const BlendAnimSelections* mask, float maskWeight, void* user) const;
  // The model-space matrix of one bone at the time, at weight 1.
  Matrix4 GetBoneMatrix(float time, int32_t bone) const;
  // Fills a level's matrix set at the time and weight; below a weight of
  // 0.01 an empty set gets zero matrices and a filled one is left alone.
  void PrepareMatrices(AutoArray<Matrix4>& matrices, float time, float weight,
                       const SkeletalLevelBones& level, const Skeleton& skeleton) const;
  // Once known, a looped animation drops the trailing phase that repeats
  // its first (time above 0.999).
  void SetLooped(bool looped);
  // The transforms of the first phase.
  int32_t GetBoneCount() const;
  // Whether every phase in memory holds the first phase's transforms.
  bool IsStatic() const;
  // The bone's transform in the phase; the identity for a bone the
  // animation lacks.
  const BoneTransform& PhaseBone(const AnimationRTPhase& phase, int32_t bone) const {
    static const BoneTransform kIdentity;
    if (bone < 0 || bone >= boneMap_.Size()) return kIdentity;
    const int32_t k = boneMap_[bone];
    return k >= 0 && k < phase.transforms.Size() ? phase.transforms[k] : kIdentity;
  }

  const RString& GetName() const { return name_; }
  const Ref<Skeleton>& GetSkeleton() const { return skeleton_; }
  int32_t PhaseCount() const { return phaseCount_; }
  int32_t LoadCount() const { return loadCount_; }
  int32_t FullLoadLocks() const { return fullLoadLocks_; }
  FileKind Kind() const { return kind_; }
  bool IsReversed() const { return reversed_; }
  const Vector3& Step() const { return step_; }
  // -1 until known.
  int32_t Looped() const { return looped_; }
  // One per skeleton bone: its animation bone, -1 when not animated.
  const AutoArray<int32_t>& BoneMap() const { return boneMap_; }
  const AutoArray<RString>& BoneNames() const { return boneNames_; }
  const AutoArray<float>& Times() const { return times_; }
  // Phase 0, then the further phases read so far (null when not read).
  const AnimationRTPhase* Phase(int32_t index) const;
  // How many phases the store holds (the first included).
  int32_t StoredPhases() const { return storeCount_; }
  // The read position of phase 1 in a binarized file.
  int64_t SecondPhaseOffset() const { return secondPhaseOffset_; }

 private:
  void Reset();
  void MakeIdentity();
  bool LoadSourceHeader(QIStream& in, bool old);
  void ReadSourcePhases(QIStream& in, int32_t end, int32_t skip);
  bool TransferPhase(SerializeBinStream& stream, AnimationRTPhase& phase);
  void MapBinarizedBones();

  Ref<Skeleton> skeleton_;
  RString name_;
  bool reversed_ = false;
  Vector3 step_;
  int32_t looped_ = -1;
  int32_t phaseCount_ = 0;
  // Entries of each source phase, matched or not.
  int32_t sourceBones_ = 0;
  int32_t loadCount_ = 0;
  int32_t fullLoadLocks_ = 0;
  FileKind kind_ = FileKind::None;
  AutoArray<int32_t> boneMap_;
  AutoArray<RString> boneNames_;
  AutoArray<float> times_;
  Ref<AnimationRTPhase> firstPhase_;
  AutoArray<Ref<AnimationRTPhase>> furtherPhases_;
  int32_t storeCount_ = 0;
  int32_t ringStart_ = 0;
  int64_t secondPhaseOffset_ = 0;
};
