#pragma once
// A skeletal animation read for one skeleton: its phases (one compressed,
// parent-relative transform per animated bone at a normalised time), the
// map from skeleton bones to animation bones and the step one cycle moves
// the model. Read from the source form ("RTM_0101", "RTM_0100") or the
// binarized form ("BMTR" 2 and 3).
//
// The header, times and first phase stay; the further phases of a long
// animation load when it is first used and go when the cache evicts it.
// Lock and Unlock count the references to the loaded phases; a streamed
// binarized animation holds a window of at most 512 KiB of them.

#include <array>
#include <cstdint>
#include <memory>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "modelanim/skeletal/animation_blend.h"
#include "modelanim/skeletal/animation_cache.h"
#include "modelanim/skeletal/animation_pending_list.h"
#include "modelanim/skeletal/animation_phase_store.h"
#include "modelanim/skeletal/bone_transform.h"
#include "modelanim/skeletal/skeleton.h"

class AnimatedModelView;
class AnimationFileOpener;
class SkinTarget;
class QIStream;
class SerializeBinStream;

class AnimationRT : public RefCount {
 public:
  static constexpr int32_t kMaxPhases = 1048576;
  static constexpr int32_t kMaxBones = 65535;
  static constexpr int32_t kSourceNameBytes = 32;
  static constexpr int32_t kSourceMatrixBytes = 48;
  static constexpr uint32_t kBinarizedMagic = 0x52544D42;
  // Source files of more phases than this read only their first at once.
  static constexpr int32_t kDeferredPhaseCount = 3;
  // The further phases a streamed animation keeps.
  static constexpr int32_t kStreamedBytes = 524288;
  // The start of the file a load waits for.
  static constexpr uint64_t kLoadPreloadBytes = 542400;

  enum class FileKind : int8_t { None, SourceOld, Source, Binarized2, Binarized3 };

  // Reads nothing yet: LoadFile or Load follows. Without a cache the
  // further phases load and stay without one; without an opener the
  // files come from the banks.
  AnimationRT(Ref<Skeleton> skeleton, RString path, bool reversed, bool streamed = false,
              AnimationRTCache* cache = nullptr, const AnimationFileOpener* files = nullptr);
  ~AnimationRT() override;
  AnimationRT(const AnimationRT&) = delete;
  AnimationRT& operator=(const AnimationRT&) = delete;

  // Opens the file and reads it; a missing, empty or unreadable file, or
  // a name that is no relative path, becomes the one-phase identity
  // animation.
  void LoadFile();
  // The same over an opened stream.
  void LoadOrFallBack(QIStream& in);
  // False when the data is no animation (the caller falls back).
  bool Load(QIStream& in);
  // The binarized form, both ways; false with the stream's error set.
  // Written in version 3 (LZO blocks) or 2 (LZSS blocks).
  bool SerializeBin(SerializeBinStream& stream, int32_t saveVersion = 3);
  // What a writer stores as the resident count: above 0 a reader loads
  // every phase at once.
  void SetFullLoadLocks(int32_t locks) { fullLoadLocks_ = locks; }
  static void SkipSourcePhase(QIStream& in, int32_t boneCount);

  // One more reference to the loaded further phases; the first loads them
  // and enters the animation in its cache. Unless forced, a file whose
  // start is not ready yet is not waited for: the count stays 0 and the
  // next use tries again. Returns the count.
  int32_t Lock(bool force);
  // One reference less; the last drops the further phases.
  void Unlock();
  // A user that keeps every phase resident (animations of more than 3
  // phases; shorter ones always are).
  void AddFullLoadUser();
  void ReleaseFullLoadUser();
  // Moves the caller's window of a streamed animation towards the end
  // time; phases not ready yet are asked for and wait for a later call.
  void PreloadPhases(AnimationRTBufferCopyOnWrite& buffer, float startTime, float endTime);

  // The phases around the time: next is the first whose time is above it.
  void FindPhases(float time, int32_t& next, int32_t& previous) const;
  // The nearer of the two; a tie picks the previous.
  int32_t NearestPhase(float time) const;
  // Appends the items of the time at that weight: to the masked list with
  // a mask, else to the plain one. A streamed animation reads the
  // caller's window when it has one.
  void AddBlend(AnimationBlendLists& lists, float time, float weight,
                const BlendAnimSelections* mask, float maskWeight,
                const AnimationRTBufferCopyOnWrite* buffer, void* user) const;
  void AddBlend(AnimationBlendLists& lists, float time, float weight,
                const BlendAnimSelections* mask, float maskWeight, void* user) const {
    AddBlend(lists, time, weight, mask, maskWeight, nullptr, user);
  }
  // The model-space matrix of one bone at the time, at weight 1.
  Matrix4 GetBoneMatrix(float time, int32_t bone) const;
  // Fills a level's matrix set at the time and weight; below a weight of
  // 0.01 an empty set gets zero matrices and a filled one is left alone.
  void PrepareMatrices(AutoArray<Matrix4>& matrices, float time, float weight,
                       const SkeletalLevelBones& level, const Skeleton& skeleton) const;
  // The inverse model-space matrix of the bone in fixed poses of the
  // item's animation: kind 2 blends the first phase's (at 1 - factor) with
  // the last one's (the first again when looped), kind 3 is the mean of
  // every phase; any other kind is the identity. Computed once for the
  // bone of the first request; the first pose stands in while the further
  // phases are not all in memory.
  Matrix4 GetPhaseMatrix(int32_t kind, float factor, const AnimationBlendItem& item,
                         const Skeleton& skeleton, int32_t bone) const;
  // Evaluates the animation at the time at weight 1 and skins the level
  // of the model in the target with it (a short set padded with identity
  // matrices, reported).
  void ApplySkinning(SkinTarget& context, const AnimatedModelView& shape, int32_t level, float time) const;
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
  // The reversed flag of the key, and as read (a binarized file's own).
  bool IsReversed() const { return reversed_; }
  bool ReversedRead() const { return reversedRead_; }
  bool IsStreamed() const { return streamed_; }
  const Vector3& Step() const { return step_; }
  // -1 until known.
  int32_t Looped() const { return looped_; }
  // One per skeleton bone: its animation bone, -1 when not animated.
  const AutoArray<int32_t>& BoneMap() const { return boneMap_; }
  const AutoArray<RString>& BoneNames() const { return boneNames_; }
  const AutoArray<float>& Times() const { return times_; }
  // Phase 0, then the further phases the store's window holds (null for
  // one it does not hold).
  const AnimationRTPhase* Phase(int32_t index) const;
  // All phases the store stands for (the first included).
  int32_t StoredPhases() const { return store_.count; }
  // The further phases in memory.
  int32_t HeldFurtherPhases() const { return store_.ring.Size(); }
  // Not every further phase fits: they stream through a window.
  bool IsLimited() const { return store_.limited; }
  const AnimationPhaseRing& StoreRing() const { return store_.ring; }
  // The read position of phase 1 in a binarized file.
  int64_t SecondPhaseOffset() const { return store_.offsets.Empty() ? 0 : store_.offsets[0]; }
  // The bytes of its further phases, as the cache counts them.
  int64_t CachedBytes() const;

  AnimationCacheLink& CacheLink() { return cacheLink_; }
  const AnimationCacheLink& CacheLink() const { return cacheLink_; }
  AnimationRTLoadRequested& PendingEntry() const { return pending_; }

 private:
  void Reset();
  void MakeIdentity();
  const AnimationFileOpener& Files() const;
  bool LoadSourceHeader(QIStream& in, bool old);
  void ReadSourcePhases(QIStream& in, int32_t end, int32_t skip);
  bool TransferPhase(SerializeBinStream& stream, AnimationRTPhase& phase);
  void MapBinarizedBones();
  // Reads the further phases of a binarized file up to the phases to
  // hold, at most a streamed window of them.
  bool ReadBinarizedFurther(SerializeBinStream& stream, int32_t hold);
  // The file's further phases into the store; false when the file's start
  // is not ready yet.
  bool LoadFurtherPhases(bool force);
  bool LoadFurtherSource(QIStream& in);
  bool LoadFurtherBinarized(QIStream& in);
  // A streamed window keeps its file open.
  void OpenStreamIfLimited();
  // Cuts the times at the first phase after the first above 0.999.
  void TrimLoop();
  int32_t PhasesToHold() const;
  // Reads phase k of a streamed file into the ring slot at its start.
  bool StreamPhase(AnimationPhaseRing& ring, int32_t k);
  void NoteUse() const;
  // Pose k of GetPhaseMatrix, computed on first use.
  const Matrix4& PhaseMatrix(int32_t k, const AnimationRT& source, const Skeleton& skeleton,
                             int32_t bone) const;

  AnimationCacheLink cacheLink_{*this};
  mutable AnimationRTLoadRequested pending_{*this};
  AnimationRTCache* const cache_;
  const AnimationFileOpener* const files_;
  Ref<Skeleton> skeleton_;
  RString name_;
  bool reversed_ = false;
  bool streamed_ = false;
  bool reversedRead_ = false;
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
  AnimationPhaseStore store_;
  // The open file of a streamed animation.
  std::unique_ptr<QIStream> stream_;
  // The poses of GetPhaseMatrix; made on first use.
  mutable std::unique_ptr<std::array<Matrix4, 3>> phaseMatrices_;
};
