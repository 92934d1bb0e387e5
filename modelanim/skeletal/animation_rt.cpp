/*
 * Reads an animation from its source or binarized form and hands blends the two phases around a
 * time. Loading has two steps: Load reads the header and the first phase, and the rest too when
 * the file is short or marked resident; otherwise Lock brings in the further phases with the first
 * load reference and Unlock drops them with the last. Evaluation works in either state, because
 * the store puts the first phase in for what is not held. A file that cannot be read becomes an
 * identity pose, so the object stays usable.
 */
#include "modelanim/skeletal/animation_rt.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "modelanim/skeletal/animation_files.h"

namespace {

// Decoding straight into the transforms needs all three: the file's byte order, no padding, and a
// type that may be written as raw bytes. Otherwise TransferPhase goes through a byte buffer.
constexpr bool kTransformsAreFileBytes = std::endian::native == std::endian::little &&
                                         sizeof(BoneTransform) == BoneTransform::kBytes &&
                                         std::is_trivially_copyable_v<BoneTransform>;

std::string ReadSourceName(QIStream& in) {
  char name[AnimationRT::kSourceNameBytes];
  in.Read(name, sizeof(name));
  // A name that fills the whole field has no terminator; it loses its last character here so that
  // the loop below ends inside the array.
  name[sizeof(name) - 1] = 0;
  for (char* c = name; *c != 0; ++c) {
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  }
  return name;
}

float ReadFloat(QIStream& in) {
  float value = 0.0f;
  in.Read(&value, sizeof(value));
  return value;
}

// Twelve floats: aside, up, direction, position.
Matrix4 ReadSourceMatrix(QIStream& in, bool reversed) {
  float values[12];
  in.Read(values, sizeof(values));
  if (reversed) {
    // Conjugated by a half turn about the vertical axis.
    for (int i = 1; i < 12; i += 2) values[i] = -values[i];
  }
  Matrix4 matrix;
  for (int c = 0; c < 3; ++c)
    matrix.orientation.SetColumn(c, {values[3 * c], values[3 * c + 1], values[3 * c + 2]});
  matrix.position = {values[9], values[10], values[11]};
  return matrix;
}

Matrix4 InverseOf(const Matrix4& matrix) {
  Matrix4 inverse;
  inverse.SetInvertScaled(matrix);
  return inverse;
}

}  // namespace

float AnimationRTPhase::LoadSource(QIStream& in, const Skeleton& skeleton, int32_t boneCount,
                                   const AutoArray<int32_t>& boneMap, bool reversed) {
  transforms.Clear();
  const float time = ReadFloat(in);
  if (in.IsFail()) {
    LstF("Broken animation file");
    return 0.0f;
  }
  std::vector<Matrix4> kept;
  for (int32_t entry = 0; entry < boneCount && !in.IsFail(); ++entry) {
    const std::string name = ReadSourceName(in);
    const Matrix4 matrix = ReadSourceMatrix(in, reversed);
    InternedString interned;
    InternString(interned, name.c_str());
    // Entries the skeleton lacks take no place in kept. An index from boneMap, which counts the
    // header's names in the same way, finds its matrix only if the phase lists its bones in the
    // header's order.
    if (skeleton.FindBone(interned) < 0) continue;
    kept.push_back(matrix);
  }
  transforms.Resize(static_cast<int32_t>(kept.size()));
  for (BoneTransform& transform : transforms) transform = BoneTransform::Identity();

  // Absolute matrices become parent-relative along the pre-order of the
  // hierarchy; a bone the animation lacks passes its parent's on.
  const SkeletonSource* const source = skeleton.GetSource().Get();
  if (source == nullptr) return time;
  const std::vector<uint8_t>& hierarchy = source->Hierarchy();
  struct Open {
    Matrix4 parentAbsolute;
    int32_t childrenLeft;
  };
  // A stack of the nodes whose children are still being read. Each hierarchy entry is a number of
  // children, and node 0 is the root above all bones, so node n is bone n - 1. With {1, 2, 0, 0},
  // bone 0 hangs from the root and bones 1 and 2 hang from bone 0.
  std::vector<Open> open;
  Matrix4 identity;
  identity.SetIdentity();
  if (hierarchy.empty()) return time;
  open.push_back({identity, hierarchy[0]});
  for (size_t node = 1; node < hierarchy.size() && !open.empty(); ++node) {
    while (!open.empty() && open.back().childrenLeft == 0) open.pop_back();
    if (open.empty()) break;
    --open.back().childrenLeft;
    // Taken by value, since the push_back below may move the stack's storage.
    const Matrix4 parentAbsolute = open.back().parentAbsolute;
    const int32_t bone = static_cast<int32_t>(node) - 1;
    const int32_t k = bone < boneMap.Size() ? boneMap[bone] : -1;
    Matrix4 absolute = parentAbsolute;
    if (k >= 0 && static_cast<size_t>(k) < kept.size()) {
      absolute = kept[static_cast<size_t>(k)];
      // Both matrices are in model space, so the parent's inverse leaves the bone's own movement.
      transforms[k] = BoneTransform::FromMatrix(InverseOf(parentAbsolute) * absolute);
    }
    open.push_back({absolute, hierarchy[node]});
  }
  ApplyPivots(skeleton, boneMap);
  return time;
}

// Runs once for each phase that is read: the new translation is the matrix applied to the pivot,
// so a second run would add the rotated pivot again. The weapon bone keeps its translation as
// read.
void AnimationRTPhase::ApplyPivots(const Skeleton& skeleton, const AutoArray<int32_t>& boneMap) {
  const AutoArray<Vector3>& pivots = skeleton.Pivots();
  if (pivots.Empty()) return;
  for (int32_t bone = 0; bone < pivots.Size() && bone < boneMap.Size(); ++bone) {
    if (bone == skeleton.WeaponBoneIndex()) continue;
    const int32_t k = boneMap[bone];
    if (k < 0 || k >= transforms.Size()) continue;
    const Matrix4 matrix = transforms[k].ToMatrix();
    transforms[k].SetTranslation(matrix.TransformPoint(pivots[bone]));
  }
}

AnimationRT::AnimationRT(Ref<Skeleton> skeleton, RString path, bool reversed, bool streamed,
                         AnimationRTCache* cache, const AnimationFileOpener* files)
    : cache_(cache),
      files_(files),
      skeleton_(std::move(skeleton)),
      name_(std::move(path)),
      reversed_(reversed),
      streamed_(streamed) {}

// The cache may still list this animation or hold a note of its use, and both refer to it by
// address.
AnimationRT::~AnimationRT() {
  if (cache_ != nullptr) cache_->Forget(*this);
}

const AnimationFileOpener& AnimationRT::Files() const {
  return files_ != nullptr ? *files_ : BankAnimationFiles();
}

// The looped state goes back to -1, which differs from both 0 and 1, so the next SetLooped takes
// effect whichever way it is called. fullLoadLocks_ is not touched, and LoadSourceHeader reads it
// to decide whether the phases may wait.
void AnimationRT::Reset() {
  looped_ = -1;
  step_ = Vector3();
  phaseCount_ = 0;
  loadCount_ = 0;
  kind_ = FileKind::None;
  reversedRead_ = reversed_;
  boneMap_.Clear();
  boneNames_.Clear();
  times_.Clear();
  store_ = AnimationPhaseStore();
  stream_.reset();
}

// One phase at time 0, with kind_ left at None so that LoadFurtherPhases has nothing to fetch.
// boneMap_ stays empty, which makes AddBlend return before it adds an item.
void AnimationRT::MakeIdentity() {
  Reset();
  store_.first = new AnimationRTPhase;
  const int32_t bones = skeleton_ ? skeleton_->BoneCount() : 0;
  store_.first->transforms.Resize(bones);
  for (BoneTransform& transform : store_.first->transforms) transform = BoneTransform::Identity();
  times_.Add(0.0f);
  phaseCount_ = 1;
  store_.count = 1;
  looped_ = 0;
}

void AnimationRT::LoadFile() {
  // The name comes from the configuration: only a path below the data root
  // is opened.
  if (!IsSafeBankPrefix(name_.CStr())) {
    LstF("Animation %s refused: not a relative path", name_.CStr());
    MakeIdentity();
    return;
  }
  const std::unique_ptr<QIStream> in = Files().Open(name_.CStr());
  LoadOrFallBack(*in);
}

void AnimationRT::LoadOrFallBack(QIStream& in) {
  if (in.IsFail() || in.GetDataSize() == 0) {
    LstF("Animation %s not found or empty", name_.CStr());
    MakeIdentity();
    return;
  }
  if (!Load(in)) {
    // One damaged file must not end a running server.
    LstF("Bad animation file format in file '%s'.", name_.CStr());
    MakeIdentity();
    return;
  }
  OpenStreamIfLimited();
}

// The stream is kept open only for a limited store. If it does not open, stream_ is null and
// PreloadPhases leaves the window where it is.
void AnimationRT::OpenStreamIfLimited() {
  if (!store_.limited) return;
  stream_ = Files().Open(name_.CStr());
  if (stream_->IsFail() || stream_->GetDataSize() == 0) stream_.reset();
}

bool AnimationRT::Load(QIStream& in) {
  Reset();
  if (!skeleton_) return false;
  char magic[8] = {};
  in.Read(magic, sizeof(magic));
  const bool old = std::memcmp(magic, "RTM_0100", 8) == 0;
  if (old || std::memcmp(magic, "RTM_0101", 8) == 0) return LoadSourceHeader(in, old);
  // The eight bytes were neither source magic, so the binarized reader starts over and checks its
  // own.
  in.Seek(0);
  SerializeBinStream stream(in);
  if (!SerializeBin(stream)) {
    Reset();
    return false;
  }
  return true;
}

// Checks both counts against the data left before anything is sized by them. A phase takes 4 bytes
// of time and 80 for each bone, so 50 bones make 4,004 bytes. The products are 64-bit and cannot
// wrap, and the names are compared with left before they are subtracted from it.
bool AnimationRT::LoadSourceHeader(QIStream& in, bool old) {
  if (old) {
    step_.z = ReadFloat(in);
    LstF("Old format used in animation %s", name_.CStr());
    kind_ = FileKind::SourceOld;
  } else {
    step_.x = ReadFloat(in);
    step_.y = ReadFloat(in);
    step_.z = ReadFloat(in);
    kind_ = FileKind::Source;
  }
  const int32_t phases = in.ReadInt32();
  const int32_t bones = in.ReadInt32();
  const uint64_t left = in.GetDataSize() - std::min(in.GetDataSize(), in.Tell());
  const uint64_t phaseBytes = 4 + 80 * static_cast<uint64_t>(bones < 0 ? 0 : bones);
  if (in.IsFail() || phases < 0 || phases > kMaxPhases || bones < 0 || bones > kMaxBones ||
      static_cast<uint64_t>(bones) * kSourceNameBytes > left ||
      static_cast<uint64_t>(phases) * phaseBytes >
          left - static_cast<uint64_t>(bones) * kSourceNameBytes) {
    return false;
  }
  phaseCount_ = phases;
  sourceBones_ = bones;
  const int32_t skeletonBones = skeleton_ ? skeleton_->BoneCount() : 0;
  boneMap_.Resize(skeletonBones);
  for (int32_t& entry : boneMap_) entry = -1;
  for (int32_t i = 0; i < bones; ++i) {
    const std::string name = ReadSourceName(in);
    const int32_t bone = skeleton_ ? skeleton_->FindBoneNoCase(name.c_str()) : -1;
    // Names the skeleton lacks get no animation bone, and of a repeated name the first entry
    // counts.
    if (bone < 0 || boneMap_[bone] >= 0) continue;
    boneMap_[bone] = boneNames_.Size();
    boneNames_.Add(RString(name.c_str()));
  }
  // A long animation stops at its first phase with loadCount_ at 0, and the first Lock reads the
  // rest. The old form is read whole whatever its length.
  if (kind_ == FileKind::Source && phaseCount_ > kDeferredPhaseCount && fullLoadLocks_ == 0) {
    ReadSourcePhases(in, 1, 0);
    return true;
  }
  ReadSourcePhases(in, phaseCount_, 0);
  // This reference belongs to no caller, so balanced Lock and Unlock pairs never bring the count
  // to 0 and the phases stay.
  loadCount_ = 1;
  if (fullLoadLocks_ < 1) fullLoadLocks_ = 1;
  return true;
}

// Reads the phases from skip up to end, with in standing at phase 0. Phase i goes to slot i - 1,
// because the first phase is kept outside the ring: with end 4 and skip 1, one phase is jumped and
// phases 1 to 3 fill slots 0 to 2.
void AnimationRT::ReadSourcePhases(QIStream& in, int32_t end, int32_t skip) {
  if (end <= 0) return;
  store_.count = end;
  times_.Resize(end);
  store_.ring = AnimationPhaseRing();
  store_.ring.phases.Resize(end - 1);
  for (int32_t i = 0; i < skip; ++i) SkipSourcePhase(in, sourceBones_);
  if (skip == 0) {
    store_.first = new AnimationRTPhase;
    times_[0] = store_.first->LoadSource(in, *skeleton_, sourceBones_, boneMap_, reversed_);
  }
  for (int32_t i = std::max(skip, 1); i < end; ++i) {
    Ref<AnimationRTPhase> phase = new AnimationRTPhase;
    times_[i] = phase->LoadSource(in, *skeleton_, sourceBones_, boneMap_, reversed_);
    store_.ring.phases[i - 1] = phase;
  }
}

void AnimationRT::SkipSourcePhase(QIStream& in, int32_t boneCount) {
  in.Seek(in.Tell() + 4 +
          static_cast<uint64_t>(boneCount) * (kSourceNameBytes + kSourceMatrixBytes));
}

const AnimationRTPhase* AnimationRT::Phase(int32_t index) const {
  return store_.At(store_.ring, index);
}

// Turns the list of names round, from animation bone to name into skeleton bone to animation bone,
// with -1 for bones that are not animated.
void AnimationRT::MapBinarizedBones() {
  boneMap_.Resize(skeleton_->BoneCount());
  for (int32_t& entry : boneMap_) entry = -1;
  for (int32_t j = 0; j < boneNames_.Size(); ++j) {
    const int32_t bone = skeleton_->FindBoneNoCase(boneNames_[j].CStr());
    if (bone >= 0 && boneMap_[bone] < 0) boneMap_[bone] = j;
  }
}

// Loads or saves one phase as its bone count followed by the block of transforms. When loading
// fails, the stream's error is set and false is returned, so callers must not put the phase in the
// ring.
bool AnimationRT::TransferPhase(SerializeBinStream& stream, AnimationRTPhase& phase) {
  int32_t count = phase.transforms.Size();
  stream.Transfer(count);
  if (stream.IsLoading()) {
    if (stream.GetError() != LSOK || count < 0 || count > kMaxBones) {
      stream.SetError(LSUnsupportedFormat);
      return false;
    }
    // A raw block must fit the data left; a compressed one is capped by
    // the bone limit above.
    if (count * BoneTransform::kBytes < SerializeBinStream::kMinCompressedSize &&
        !stream.CountFits(count, BoneTransform::kBytes)) {
      stream.SetError(LSUnsupportedFormat);
      return false;
    }
  }
  const int32_t size = count * BoneTransform::kBytes;
  if (stream.IsLoading()) phase.transforms.Resize(count);
  if constexpr (kTransformsAreFileBytes) {
    // The transforms' memory is the file's layout: the block decodes in place.
    stream.TransferBuffer(phase.transforms.Data(), size, true);
  } else {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (stream.IsSaving()) {
      for (int32_t i = 0; i < count; ++i)
        phase.transforms[i].Write(bytes.data() + i * BoneTransform::kBytes);
    }
    stream.TransferBuffer(bytes.data(), size, true);
    if (stream.IsLoading()) {
      for (int32_t i = 0; i < count; ++i)
        phase.transforms[i] = BoneTransform::Read(bytes.data() + i * BoneTransform::kBytes);
    }
  }
  if (stream.IsLoading()) {
    if (stream.GetError() != LSOK || stream.GetLoadStream()->IsFail()) {
      if (stream.GetError() == LSOK) stream.SetError(LSUnsupportedFormat);
      // A block that broke off may be half written, so none of it is kept.
      phase.transforms.Clear();
      return false;
    }
    phase.ApplyPivots(*skeleton_, boneMap_);
  }
  return true;
}

// Loads and saves with the same sequence of transfers, so their order is the file's layout and
// both directions change together. When loading, counts are checked before they size an array. A
// failed load leaves members partly filled; Load resets them.
bool AnimationRT::SerializeBin(SerializeBinStream& stream, int32_t saveVersion) {
  const bool loading = stream.IsLoading();
  // Only an animation whose every phase is in memory can be written.
  if (!loading &&
      (store_.limited || store_.count < phaseCount_ || (phaseCount_ > 0 && !store_.first) ||
       std::min(phaseCount_, times_.Size()) - 1 > store_.ring.Size())) {
    stream.SetError(LSVersionTooOld);
    return false;
  }
  int32_t magic = static_cast<int32_t>(kBinarizedMagic);
  stream.Transfer(magic);
  if (loading && static_cast<uint32_t>(magic) != kBinarizedMagic) {
    stream.SetError(LSUnsupportedFormat);
    return false;
  }
  int32_t version = saveVersion;
  stream.Transfer(version);
  if (version < 2 || version > 3) {
    stream.SetError(LSStructure);
    return false;
  }
  // Has to come before the first TransferBuffer. LoadFurtherBinarized and StreamPhase open streams
  // of their own that skip this header, so they set it again from kind_.
  stream.SetUseLzo(version >= 3);
  uint8_t reversed = reversedRead_ ? 1 : 0;
  stream.Transfer(reversed);
  stream.Transfer(step_.x);
  stream.Transfer(step_.y);
  stream.Transfer(step_.z);
  // A looped animation that dropped its repeated last phase is written
  // without it, so that the times and the phases stay in step.
  int32_t phases = loading ? 0 : std::min(phaseCount_, times_.Size());
  stream.Transfer(phases);
  int32_t resident = fullLoadLocks_;
  stream.Transfer(resident);
  // When loading, this is only read past to keep the position right, as each phase carries its own
  // count.
  int32_t firstPhaseBones = store_.first ? store_.first->transforms.Size() : 0;
  stream.Transfer(firstPhaseBones);
  int32_t names = boneNames_.Size();
  stream.Transfer(names);
  if (loading) {
    // Each phase takes at least its count; each name its terminator.
    if (stream.GetError() != LSOK || phases < 0 || phases > kMaxPhases || names < 0 ||
        names > kMaxBones || !stream.CountFits(names, 1)) {
      stream.SetError(LSUnsupportedFormat);
      return false;
    }
    reversedRead_ = reversed != 0;
    phaseCount_ = phases;
    fullLoadLocks_ = resident;
    kind_ = version >= 3 ? FileKind::Binarized3 : FileKind::Binarized2;
    boneNames_.Resize(names);
  }
  for (RString& name : boneNames_) {
    InternedString text;
    if (!loading) InternString(text, name.CStr());
    stream.TransferInternedString(text);
    if (stream.GetError() != LSOK) return false;
    if (loading) name = text.GetRString();
  }
  // Must come before the first phase, because TransferPhase applies the pivots through boneMap_.
  if (loading) MapBinarizedBones();

  int32_t timeCount = loading ? 0 : phases;
  stream.Transfer(timeCount);
  if (loading) {
    if (stream.GetError() != LSOK || timeCount < 0 || timeCount > kMaxPhases ||
        (timeCount * 4 < SerializeBinStream::kMinCompressedSize &&
         !stream.CountFits(timeCount, 4))) {
      stream.SetError(LSUnsupportedFormat);
      return false;
    }
    times_.Resize(timeCount);
  }
  stream.TransferBuffer(times_.Data(), timeCount * 4, true);
  if (stream.GetError() != LSOK || (loading && stream.GetLoadStream()->IsFail())) {
    if (stream.GetError() == LSOK) stream.SetError(LSUnsupportedFormat);
    return false;
  }
  // Phase numbers come from searching times_, so each phase needs exactly one time.
  if (loading && timeCount != phaseCount_) {
    stream.SetError(LSUnsupportedFormat);
    return false;
  }
  if ((loading ? phaseCount_ : phases) <= 0) return true;

  if (loading) store_.first = new AnimationRTPhase;
  if (!TransferPhase(stream, *store_.first)) return false;
  if (!loading) {
    for (int32_t i = 0; i < phases - 1; ++i) {
      const Ref<AnimationRTPhase>& phase = store_.ring.phases[i];
      if (!phase || !TransferPhase(stream, *phase)) {
        if (stream.GetError() == LSOK) stream.SetError(LSUnsupportedFormat);
        return false;
      }
    }
    return true;
  }
  store_.offsets.Resize(1);
  // The stream now stands behind phase 0, which is where phase 1 begins. Every later load of
  // further phases starts from this position.
  store_.offsets[0] = static_cast<int64_t>(stream.GetLoadStream()->Tell());
  store_.count = 1;
  // The stored number of full-load users decides: above 0, all further phases are read now and
  // held by a reference of the animation's own.
  if (resident <= 0) {
    loadCount_ = 0;
    return true;
  }
  if (!ReadBinarizedFurther(stream, phaseCount_)) return false;
  loadCount_ = 1;
  return true;
}

// Reads the further phases from offsets[0]; hold counts the first phase as well, so 10 means nine
// more. A streamed animation may stop earlier, at a window.
bool AnimationRT::ReadBinarizedFurther(SerializeBinStream& stream, int32_t hold) {
  store_.count = hold;
  store_.ring = AnimationPhaseRing();
  store_.limited = false;
  // Every further phase takes at least its count.
  if (hold > 1 && !stream.CountFits(hold - 1, 4)) {
    stream.SetError(LSUnsupportedFormat);
    return false;
  }
  // Positions learned by an earlier load stay valid and are kept; only new entries start as
  // unknown.
  const int32_t known = store_.offsets.Size();
  store_.offsets.Resize(std::max(hold, 1));
  for (int32_t i = known; i < store_.offsets.Size(); ++i) store_.offsets[i] = -1;
  if (hold <= 1) return true;
  QIStream& in = *stream.GetLoadStream();
  in.Seek(static_cast<uint64_t>(store_.offsets[0]));
  int32_t read = hold - 1;
  const int32_t phaseBytes = BoneTransform::kBytes * GetBoneCount() + 4;
  if (streamed_) {
    // If kStreamedBytes has room for 20 phases and 100 are wanted, the first 20 are read and the
    // store becomes limited. At least one is read even when a single phase is larger than the
    // budget.
    const int32_t window = std::max(kStreamedBytes / phaseBytes, 1);
    if (window < read) {
      read = window;
      store_.limited = true;
    }
  }
  store_.ring.phases.Resize(read);
  for (int32_t i = 0; i < read; ++i) {
    Ref<AnimationRTPhase> phase = new AnimationRTPhase;
    if (!TransferPhase(stream, *phase)) {
      if (stream.GetError() == LSOK) stream.SetError(LSUnsupportedFormat);
      return false;
    }
    store_.ring.phases[i] = phase;
    // The end of phase i + 1 is the start of phase i + 2. Beyond a limited window the positions
    // are learned later, by StreamPhase.
    if (i + 1 < store_.offsets.Size()) store_.offsets[i + 1] = static_cast<int64_t>(in.Tell());
  }
  return true;
}

// In a loop, the phase at about time 1 stands for the same moment as phase 0 and is left out:
// times 0, 0.5 and 1 give 2. The times may still list it, and Resolve then turns that next phase
// into 0.
int32_t AnimationRT::PhasesToHold() const {
  if (looped_ != 1) return phaseCount_;
  // The times may have been cut by an earlier load already.
  for (int32_t i = 1; i < times_.Size(); ++i) {
    if (times_[i] > 0.999f) return i;
  }
  return std::min(phaseCount_, times_.Size());
}

// Takes a load reference, and only the first one loads. When the data is not ready the reference
// is given back, so a result of 0 means that the caller holds nothing and may try again.
int32_t AnimationRT::Lock(bool force) {
  if (loadCount_++ > 0) return loadCount_;
  if (!LoadFurtherPhases(force)) {
    --loadCount_;
    return loadCount_;
  }
  // Entered after the load, since CachedBytes is 0 until there are phases in the ring.
  if (cache_ != nullptr) cache_->Add(*this);
  return loadCount_;
}

void AnimationRT::Unlock() {
  if (loadCount_ <= 0) return;
  if (--loadCount_ > 0) return;
  // Source files hold each time beside its phase, so both are read again together. Binarized times
  // come from the header, which a later load does not read, and must stay.
  if ((kind_ == FileKind::Source || kind_ == FileKind::SourceOld) && times_.Size() > 1)
    times_.Resize(1);
  store_.DropFurther();
  stream_.reset();
}

// Must be paired with ReleaseFullLoadUser. Both make the same test on phaseCount_, which TrimLoop
// leaves alone, so a pair is either counted twice or skipped twice.
void AnimationRT::AddFullLoadUser() {
  if (phaseCount_ <= kDeferredPhaseCount) return;
  ++fullLoadLocks_;
  Lock(true);
}

void AnimationRT::ReleaseFullLoadUser() {
  if (phaseCount_ <= kDeferredPhaseCount) return;
  --fullLoadLocks_;
  Unlock();
}

// False only means that the data is not ready and the load was not forced. A missing or damaged
// file returns true: the reference then stands, the animation plays its first phase, and the file
// is not tried again while the reference is held.
bool AnimationRT::LoadFurtherPhases(bool force) {
  // The identity stand-in of a file that did not read has nothing more.
  if (kind_ == FileKind::None) return true;
  const std::unique_ptr<QIStream> in = Files().Open(name_.CStr());
  if (in->IsFail() || in->GetDataSize() == 0) {
    LstF("Animation %s not found or empty", name_.CStr());
    return true;
  }
  if (!force && !in->PreloadBuffer(nullptr, nullptr, 10, 0,
                                   std::min(kLoadPreloadBytes, in->GetDataSize()))) {
    return false;
  }
  const bool read = kind_ == FileKind::Source || kind_ == FileKind::SourceOld
                        ? LoadFurtherSource(*in)
                        : LoadFurtherBinarized(*in);
  if (!read) {
    // Loaded as far as nothing: the animation goes on as its first phase.
    LstF("Bad animation file format in file '%s'.", name_.CStr());
    if ((kind_ == FileKind::Source || kind_ == FileKind::SourceOld) && times_.Size() > 1)
      times_.Resize(1);
    store_.DropFurther();
    stream_.reset();
  }
  return true;
}

bool AnimationRT::LoadFurtherSource(QIStream& in) {
  // Past the magic and the step (three floats, or one in the old form).
  const uint64_t headerBytes = kind_ == FileKind::SourceOld ? 12 : 20;
  in.Seek(headerBytes);
  const int32_t phases = in.ReadInt32();
  const int32_t bones = in.ReadInt32();
  // The file must still be the one the header was read from.
  const uint64_t phaseBytes =
      4 + static_cast<uint64_t>(sourceBones_) * (kSourceNameBytes + kSourceMatrixBytes);
  const uint64_t needed =
      headerBytes + 8 + static_cast<uint64_t>(sourceBones_) * kSourceNameBytes +
      static_cast<uint64_t>(phaseCount_) * phaseBytes;
  if (in.IsFail() || phases != phaseCount_ || bones != sourceBones_ || in.GetDataSize() < needed)
    return false;
  in.Seek(in.Tell() + static_cast<uint64_t>(bones) * kSourceNameBytes);
  // The first phase stays as read at construction.
  const float firstTime = times_.Empty() ? 0.0f : times_[0];
  // Jumps the first phase, so its time is not read again and is carried over the resize in
  // firstTime.
  ReadSourcePhases(in, phaseCount_, 1);
  times_[0] = firstTime;
  if (in.IsFail()) return false;
  // The file still holds the repeated last phase, so each load has to cut its time again.
  if (looped_ == 1) TrimLoop();
  return true;
}

bool AnimationRT::LoadFurtherBinarized(QIStream& in) {
  if (store_.offsets.Empty()) return false;
  SerializeBinStream stream(in);
  stream.SetUseLzo(kind_ == FileKind::Binarized3);
  if (!ReadBinarizedFurther(stream, PhasesToHold())) return false;
  OpenStreamIfLimited();
  return true;
}

// Puts phase k in the oldest slot of the ring. The offset of k must be known, and the caller moves
// ringStart and firstHeld only after success, so a failed read leaves the window as it was.
bool AnimationRT::StreamPhase(AnimationPhaseRing& ring, int32_t k) {
  const int64_t offset = store_.offsets[k - 1];
  stream_->Seek(static_cast<uint64_t>(offset));
  SerializeBinStream stream(*stream_);
  stream.SetUseLzo(kind_ == FileKind::Binarized3);
  Ref<AnimationRTPhase> phase = new AnimationRTPhase;
  if (!TransferPhase(stream, *phase)) return false;
  ring.phases[ring.ringStart] = phase;
  // Recording where phase k + 1 begins is what lets the window take its next step.
  if (k < store_.offsets.Size()) store_.offsets[k] = static_cast<int64_t>(stream_->Tell());
  return true;
}

// Moves the caller's window towards endTime as far as the data is ready, one phase at a time, and
// goes on from there at the next call.
void AnimationRT::PreloadPhases(AnimationRTBufferCopyOnWrite& buffer, float startTime,
                                float endTime) {
  (void)startTime;
  if (!store_.limited || !stream_) return;
  // Other users may share this window, so it is copied before anything in it changes. A caller
  // without one starts from the store's own.
  AnimationPhaseRing& ring = buffer.CopyForWriting();
  if (ring.Empty()) ring = store_.ring;
  const int32_t count = store_.count;
  if (ring.Empty() || count < 2) return;
  const int32_t size = ring.Size();
  // The window is to begin one phase before the nearest, so that the phase before the time is held
  // too: nearest phase 7 gives 6, and 0 or 1 gives 1.
  const int32_t target = std::clamp(NearestPhase(endTime) - 1, 1, count - 1);
  if (ring.firstHeld == target) return;
  const uint64_t phaseBytes = 4 + static_cast<uint64_t>(BoneTransform::kBytes) * GetBoneCount();
  // Each step moves the window one phase on; at most once round the file.
  for (int32_t step = 0; step < count; ++step) {
    const int32_t next = ring.firstHeld + 1 < count ? ring.firstHeld + 1 : 0;
    // The phase that comes in at the far end. With count 10, four slots and firstHeld 6, phases 6
    // to 9 are held; the step to 7 gives (4 + 7 - 1) % 10 = 0, so the first phase enters, and the
    // step after it brings in phase 1.
    const int32_t entering = (size + next - 1) % count;
    if (entering == 0) {
      ring.phases[ring.ringStart] = store_.first;
    } else {
      const int64_t offset = store_.offsets[entering - 1];
      if (offset < 0) {
        ErrF("Bad animation offset");
        return;
      }
      if (!stream_->PreloadBuffer(nullptr, nullptr, 10, static_cast<uint64_t>(offset),
                                  phaseBytes)) {
        // Not ready: ask for the phases ahead and go on next time.
        int32_t remaining = 0;
        for (int32_t at = ring.firstHeld; at != target; at = at + 1 < count ? at + 1 : 0)
          ++remaining;
        // Asks for at least five phases but not past the end of the file: with two steps remaining
        // and phase 8 of 10 entering, it asks for two.
        const int32_t wanted = std::min(std::max(remaining, 5), count - entering);
        stream_->PreloadBuffer(nullptr, nullptr, 20, static_cast<uint64_t>(offset),
                               phaseBytes * static_cast<uint64_t>(std::max(wanted, 1)));
        return;
      }
      if (!StreamPhase(ring, entering)) return;
    }
    ring.ringStart = ring.ringStart + 1 < size ? ring.ringStart + 1 : 0;
    ring.firstHeld = next;
    if (next == target) return;
  }
}

// Finds the first phase later than time and the one before it. A time equal to a phase's makes
// that phase the previous one. With times 0, 0.25, 0.5 and 0.75, time 0.8 lies between phases 3
// and 0 in a loop, and gives phase 3 twice without one.
void AnimationRT::FindPhases(float time, int32_t& next, int32_t& previous) const {
  const int32_t count = times_.Size();
  int32_t low = 0;
  int32_t high = count;
  while (low < high) {
    const int32_t middle = (low + high) / 2;
    if (times_[middle] > time) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  next = low;
  previous = next - 1;
  const int32_t last = count > 0 ? count - 1 : 0;
  if (previous < 0) previous = looped_ == 1 ? last : 0;
  if (next >= count) next = looped_ == 1 ? 0 : last;
}

int32_t AnimationRT::NearestPhase(float time) const {
  int32_t next = 0;
  int32_t previous = 0;
  FindPhases(time, next, previous);
  if (times_.Empty()) return 0;
  // At equal distance the previous phase is taken.
  return std::fabs(times_[next] - time) < std::fabs(time - times_[previous]) ? next : previous;
}

void AnimationRT::NoteUse() const {
  if (cache_ != nullptr) cache_->NoteUse(*this);
}

void AnimationRT::AddBlend(AnimationBlendLists& lists, float time, float weight,
                           const BlendAnimSelections* mask, float maskWeight,
                           const AnimationRTBufferCopyOnWrite* buffer, void* user) const {
  if (phaseCount_ <= 0) return;
  // Noted before the weight is tested, so even an animation that adds nothing yet gets its further
  // phases loaded.
  NoteUse();
  if (!store_.first) {
    ErrF("_phases.Size()==0, name=%s", name_.CStr());
    return;
  }
  if (boneMap_.Empty() || times_.Empty()) return;
  int32_t next = 0;
  int32_t previous = 0;
  FindPhases(time, next, previous);
  const AnimationRTPhase* a = nullptr;
  const AnimationRTPhase* b = nullptr;
  store_.Resolve(store_.RingFor(buffer), looped_ == 1, previous, next, a, b);
  // Written as a negated comparison so that a NaN weight is turned away as well.
  if (!(weight > 1e-6f)) return;
  AnimationBlendItem item;
  item.animation = this;
  item.weight = weight;
  item.mask = mask;
  item.maskWeight = maskWeight;
  item.user = user;
  if (previous == next) {
    item.phaseA = a;
    item.time = times_[previous];
  } else {
    const float e = times_[previous];
    const float f = times_[next];
    // Around the end of a loop, the next time is moved up by 1 or the previous one down by 1. For
    // time 0.8 between 0.75 and 0, g is 1 and h is 0.75, so l = 0.05 / 0.25 = 0.2.
    const float g = time < f ? f : f + 1.0f;
    const float h = time < e ? e - 1.0f : e;
    const float l = g > h ? (time - h) / (g - h) : 1.0f;
    // Closer than a millionth to either phase, the item carries that phase alone.
    if (l >= 1e-6f && 1.0f - l >= 1e-6f) {
      item.phaseA = a;
      item.phaseB = b;
      item.factor = l;
      item.time = time;
    } else if (l >= 1e-6f) {
      item.phaseA = b;
      item.factor = 1.0f - l;
      item.time = f;
    } else {
      item.phaseA = a;
      item.factor = l;
      item.time = e;
    }
  }
  (mask != nullptr ? lists.masked : lists.plain).Add(item);
}

Matrix4 AnimationRT::GetBoneMatrix(float time, int32_t bone) const {
  Matrix4 identity;
  identity.SetIdentity();
  if (phaseCount_ <= 0 || !skeleton_) return identity;
  AnimationBlendLists lists;
  AddBlend(lists, time, 1.0f, nullptr, 1.0f, nullptr);
  return lists.BoneMatrixInModel(bone, *skeleton_);
}

void AnimationRT::PrepareMatrices(AutoArray<Matrix4>& matrices, float time, float weight,
                                  const SkeletalLevelBones& level, const Skeleton& skeleton) const {
  if (phaseCount_ <= 0) return;
  if (weight >= 0.01f) {
    if (level.BoneListSize() <= 0) return;
    NoteUse();
    AnimationBlendLists lists;
    AddBlend(lists, time, weight, nullptr, 1.0f, nullptr);
    lists.EvaluateLevel(matrices, level, skeleton);
    return;
  }
  // A weight below 0.01 adds no pose, but an empty array is still given one zero matrix for each
  // bone of the level. An array with contents is left as it is.
  if (!matrices.Empty()) return;
  matrices.Resize(level.BoneListSize());
  for (Matrix4& matrix : matrices) matrix.SetZero();
}

namespace {

// A pose not computed yet holds this NaN in its first element.
constexpr uint32_t kNotComputed = 0x7F887F88u;

bool IsNotComputed(const Matrix4& matrix) {
  // Compares bits because a NaN is not equal even to itself.
  return std::bit_cast<uint32_t>(matrix.orientation.m[0]) == kNotComputed;
}

}  // namespace

// Computes one of three inverted poses of a bone on first use and keeps it: 0 is the first phase,
// 1 the last (phase 0 in a loop), 2 a weighted sum over all phases. phaseMatrices_ must exist
// already. The slot is not keyed by source, skeleton or bone, so the first call settles what later
// ones get.
const Matrix4& AnimationRT::PhaseMatrix(int32_t k, const AnimationRT& source,
                                        const Skeleton& skeleton, int32_t bone) const {
  // Without all phases in memory, only the first pose can be made. As k itself changes, slots 1
  // and 2 stay marked and are computed once the source is loaded.
  if (k != 0 && (source.store_.limited || source.loadCount_ < 1)) k = 0;
  Matrix4& pose = (*phaseMatrices_)[static_cast<size_t>(k)];
  if (!IsNotComputed(pose)) return pose;
  AnimationBlendLists lists;
  const auto add = [&lists, &source](const AnimationRTPhase* phase, float weight) {
    AnimationBlendItem item;
    item.animation = &source;
    item.phaseA = phase != nullptr ? phase : source.store_.first.Get();
    item.weight = weight;
    if (item.phaseA != nullptr) lists.plain.Add(item);
  };
  const int32_t phases = source.times_.Size();
  if (k == 0) {
    add(source.Phase(0), 1.0f);
  } else if (k == 1) {
    add(source.Phase(source.looped_ == 1 ? 0 : phases - 1), 1.0f);
  } else {
    for (int32_t i = 0; i < phases; ++i)
      add(source.Phase(i), 1.0f / static_cast<float>(phases + 1));
  }
  Matrix4 model = lists.BoneMatrixInModel(bone, skeleton);
  // A sum of several phases need not be a pure rotation, so the axes are rebuilt before the
  // inversion.
  model.orientation.SetDirectionAndUpFromSelf();
  pose.SetInvertRotation(model);
  return pose;
}

Matrix4 AnimationRT::GetPhaseMatrix(int32_t kind, float factor, const AnimationBlendItem& item,
                                    const Skeleton& skeleton, int32_t bone) const {
  Matrix4 identity;
  identity.SetIdentity();
  if (kind != 2 && kind != 3) return identity;
  if (!phaseMatrices_) {
    phaseMatrices_ = std::make_unique<std::array<Matrix4, 3>>();
    for (Matrix4& pose : *phaseMatrices_) {
      pose.SetZero();
      pose.orientation.m[0] = std::bit_cast<float>(kNotComputed);
    }
  }
  const AnimationRT& source = item.animation != nullptr ? *item.animation : *this;
  const auto usable = [](const Matrix4& pose) { return std::isfinite(pose.orientation.m[0]); };
  if (kind == 3) {
    const Matrix4& mean = PhaseMatrix(2, source, skeleton, bone);
    return usable(mean) ? mean : identity;
  }
  const Matrix4& first = PhaseMatrix(0, source, skeleton, bone);
  const Matrix4& last = PhaseMatrix(1, source, skeleton, bone);
  if (!usable(first) || !usable(last)) return identity;
  Matrix4 blended;
  blended.Scale(last, factor);
  blended.AddScaled(first, 1.0f - factor);
  return blended;
}

// Cuts the time of the repeated last phase: 0, 0.5 and 1 become 0 and 0.5, and time 0.75 then
// blends phase 1 with phase 0 across the wrap. The phase itself stays in the ring, where no search
// reaches it.
void AnimationRT::TrimLoop() {
  for (int32_t i = 1; i < times_.Size(); ++i) {
    if (times_[i] > 0.999f) {
      times_.Resize(i);
      if (store_.count < i) store_.count = i;
      return;
    }
  }
}

// While nothing is loaded, the cut is left to the next load. Turning looping off does not bring
// back times already cut.
void AnimationRT::SetLooped(bool looped) {
  const int32_t value = looped ? 1 : 0;
  if (looped_ == value) return;
  looped_ = value;
  if (looped && loadCount_ > 0) TrimLoop();
}

int32_t AnimationRT::GetBoneCount() const {
  return store_.first ? store_.first->transforms.Size() : 0;
}

// Takes slot 0's bone count for the whole ring. The first phase is not counted, since Unlock does
// not free it.
int64_t AnimationRT::CachedBytes() const {
  const AnimationPhaseRing& ring = store_.ring;
  if (ring.Empty() || !ring.phases[0]) return 0;
  return static_cast<int64_t>(ring.Size()) * ring.phases[0]->transforms.Size() *
         BoneTransform::kBytes;
}

// True when every held phase equals the first one exactly. With more than one time but the phases
// not all in memory, the answer is false because they cannot be compared.
bool AnimationRT::IsStatic() const {
  if (times_.Size() <= 1) return true;
  if (store_.limited || loadCount_ < 1) return false;
  if (store_.ring.Empty() || !store_.first) return true;
  const AutoArray<BoneTransform>& first = store_.first->transforms;
  for (const Ref<AnimationRTPhase>& phase : store_.ring.phases) {
    if (!phase) continue;
    if (phase->transforms.Size() < first.Size()) return false;
    for (int32_t j = 0; j < first.Size(); ++j) {
      if (!(phase->transforms[j] == first[j])) return false;
    }
  }
  return true;
}
