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

namespace {

constexpr bool kTransformsAreFileBytes = std::endian::native == std::endian::little &&
                                         sizeof(BoneTransform) == BoneTransform::kBytes &&
                                         std::is_trivially_copyable_v<BoneTransform>;

std::string ReadSourceName(QIStream& in) {
  char name[AnimationRT::kSourceNameBytes];
  in.Read(name, sizeof(name));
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
  std::vector<Open> open;
  Matrix4 identity;
  identity.SetIdentity();
  if (hierarchy.empty()) return time;
  open.push_back({identity, hierarchy[0]});
  for (size_t node = 1; node < hierarchy.size() && !open.empty(); ++node) {
    while (!open.empty() && open.back().childrenLeft == 0) open.pop_back();
    if (open.empty()) break;
    --open.back().childrenLeft;
    const Matrix4 parentAbsolute = open.back().parentAbsolute;
    const int32_t bone = static_cast<int32_t>(node) - 1;
    const int32_t k = bone < boneMap.Size() ? boneMap[bone] : -1;
    Matrix4 absolute = parentAbsolute;
    if (k >= 0 && static_cast<size_t>(k) < kept.size()) {
      absolute = kept[static_cast<size_t>(k)];
      transforms[k] = BoneTransform::FromMatrix(InverseOf(parentAbsolute) * absolute);
    }
    open.push_back({absolute, hierarchy[node]});
  }
  ApplyPivots(skeleton, boneMap);
  return time;
}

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

AnimationRT::AnimationRT(Ref<Skeleton> skeleton, RString path, bool reversed)
    : skeleton_(std::move(skeleton)), name_(std::move(path)), reversed_(reversed) {}

void AnimationRT::Reset() {
  looped_ = -1;
  step_ = Vector3();
  phaseCount_ = 0;
  loadCount_ = 0;
  kind_ = FileKind::None;
  boneMap_.Clear();
  boneNames_.Clear();
  times_.Clear();
  firstPhase_ = nullptr;
  furtherPhases_.Clear();
  storeCount_ = 0;
  ringStart_ = 0;
  secondPhaseOffset_ = 0;
}

void AnimationRT::MakeIdentity() {
  Reset();
  firstPhase_ = new AnimationRTPhase;
  const int32_t bones = skeleton_ ? skeleton_->BoneCount() : 0;
  firstPhase_->transforms.Resize(bones);
  for (BoneTransform& transform : firstPhase_->transforms) transform = BoneTransform::Identity();
  times_.Add(0.0f);
  phaseCount_ = 1;
  storeCount_ = 1;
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
  QIFStreamB in;
  in.AutoOpen(name_.CStr());
  LoadOrFallBack(in);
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
  }
}

bool AnimationRT::Load(QIStream& in) {
  Reset();
  if (!skeleton_) return false;
  char magic[8] = {};
  in.Read(magic, sizeof(magic));
  const bool old = std::memcmp(magic, "RTM_0100", 8) == 0;
  if (old || std::memcmp(magic, "RTM_0101", 8) == 0) return LoadSourceHeader(in, old);
  in.Seek(0);
  SerializeBinStream stream(in);
  if (!SerializeBin(stream)) {
    Reset();
    return false;
  }
  return true;
}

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
    if (bone < 0 || boneMap_[bone] >= 0) continue;
    boneMap_[bone] = boneNames_.Size();
    boneNames_.Add(RString(name.c_str()));
  }
  if (kind_ == FileKind::Source && phaseCount_ > kDeferredPhaseCount && fullLoadLocks_ == 0) {
    ReadSourcePhases(in, 1, 0);
    return true;
  }
  ReadSourcePhases(in, phaseCount_, 0);
  loadCount_ = 1;
  if (fullLoadLocks_ < 1) fullLoadLocks_ = 1;
  return true;
}

void AnimationRT::ReadSourcePhases(QIStream& in, int32_t end, int32_t skip) {
  if (end <= 0) return;
  storeCount_ = end;
  times_.Resize(end);
  ringStart_ = 0;
  furtherPhases_.Clear();
  furtherPhases_.Resize(end - 1);
  for (int32_t i = 0; i < skip; ++i) SkipSourcePhase(in, sourceBones_);
  if (skip == 0) {
    firstPhase_ = new AnimationRTPhase;
    times_[0] = firstPhase_->LoadSource(in, *skeleton_, sourceBones_, boneMap_, reversed_);
  }
  for (int32_t i = std::max(skip, 1); i < end; ++i) {
    Ref<AnimationRTPhase> phase = new AnimationRTPhase;
    times_[i] = phase->LoadSource(in, *skeleton_, sourceBones_, boneMap_, reversed_);
    furtherPhases_[i - 1] = phase;
  }
}

void AnimationRT::SkipSourcePhase(QIStream& in, int32_t boneCount) {
  in.Seek(in.Tell() + 4 +
          static_cast<uint64_t>(boneCount) * (kSourceNameBytes + kSourceMatrixBytes));
}

const AnimationRTPhase* AnimationRT::Phase(int32_t index) const {
  if (index == 0) return firstPhase_.Get();
  if (index < 1 || index > furtherPhases_.Size()) return nullptr;
  return furtherPhases_[index - 1].Get();
}

void AnimationRT::MapBinarizedBones() {
  boneMap_.Resize(skeleton_->BoneCount());
  for (int32_t& entry : boneMap_) entry = -1;
  for (int32_t j = 0; j < boneNames_.Size(); ++j) {
    const int32_t bone = skeleton_->FindBoneNoCase(boneNames_[j].CStr());
    if (bone >= 0 && boneMap_[bone] < 0) boneMap_[bone] = j;
  }
}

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
      phase.transforms.Clear();
      return false;
    }
    phase.ApplyPivots(*skeleton_, boneMap_);
  }
  return true;
}

bool AnimationRT::SerializeBin(SerializeBinStream& stream) {
  const bool loading = stream.IsLoading();
  // Only an animation whose every phase is in memory can be written.
  if (!loading && (storeCount_ < phaseCount_ || (phaseCount_ > 0 && !firstPhase_) ||
                   std::min(phaseCount_, times_.Size()) - 1 > furtherPhases_.Size())) {
    stream.SetError(LSVersionTooOld);
    return false;
  }
  int32_t magic = static_cast<int32_t>(kBinarizedMagic);
  stream.Transfer(magic);
  if (loading && static_cast<uint32_t>(magic) != kBinarizedMagic) {
    stream.SetError(LSUnsupportedFormat);
    return false;
  }
  int32_t version = 3;
  stream.Transfer(version);
  if (loading && (version < 2 || version > 3)) {
    stream.SetError(LSStructure);
    return false;
  }
  stream.SetUseLzo(version >= 3);
  uint8_t reversed = reversed_ ? 1 : 0;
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
  int32_t firstPhaseBones = firstPhase_ ? firstPhase_->transforms.Size() : 0;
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
    reversed_ = reversed != 0;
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
  if (loading && timeCount != phaseCount_) {
    stream.SetError(LSUnsupportedFormat);
    return false;
  }
  if ((loading ? phaseCount_ : phases) <= 0) return true;

  if (loading) firstPhase_ = new AnimationRTPhase;
  if (!TransferPhase(stream, *firstPhase_)) return false;
  if (loading) {
    secondPhaseOffset_ = static_cast<int64_t>(stream.GetLoadStream()->Tell());
    storeCount_ = 1;
    if (resident <= 0) {
      loadCount_ = 0;
      return true;
    }
    // Every further phase takes at least its count.
    if (!stream.CountFits(phaseCount_ - 1, 4)) {
      stream.SetError(LSUnsupportedFormat);
      return false;
    }
    furtherPhases_.Resize(phaseCount_ - 1);
    for (Ref<AnimationRTPhase>& phase : furtherPhases_) phase = new AnimationRTPhase;
  }
  const int32_t further = loading ? furtherPhases_.Size() : std::max(phases - 1, 0);
  for (int32_t i = 0; i < further; ++i) {
    Ref<AnimationRTPhase>& phase = furtherPhases_[i];
    if (!phase || !TransferPhase(stream, *phase)) {
      if (stream.GetError() == LSOK) stream.SetError(LSUnsupportedFormat);
      return false;
    }
  }
  if (loading) {
    storeCount_ = phaseCount_;
    loadCount_ = 1;
  }
  return true;
}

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
  return std::fabs(times_[next] - time) < std::fabs(time - times_[previous]) ? next : previous;
}

void AnimationRT::AddBlend(AnimationBlendLists& lists, float time, float weight,
                           const BlendAnimSelections* mask, float maskWeight, void* user) const {
  if (phaseCount_ <= 0) return;
  if (!firstPhase_) {
    ErrF("_phases.Size()==0, name=%s", name_.CStr());
    return;
  }
  if (boneMap_.Empty() || times_.Empty()) return;
  int32_t next = 0;
  int32_t previous = 0;
  FindPhases(time, next, previous);
  // A phase not in memory reads as the first.
  const AnimationRTPhase* const a =
      Phase(previous) != nullptr ? Phase(previous) : firstPhase_.Get();
  const AnimationRTPhase* const b = Phase(next) != nullptr ? Phase(next) : firstPhase_.Get();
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
    const float g = time < f ? f : f + 1.0f;
    const float h = time < e ? e - 1.0f : e;
    const float l = g > h ? (time - h) / (g - h) : 1.0f;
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
    AnimationBlendLists lists;
    AddBlend(lists, time, weight, nullptr, 1.0f, nullptr);
    lists.EvaluateLevel(matrices, level, skeleton);
    return;
  }
  if (!matrices.Empty()) return;
  matrices.Resize(level.BoneListSize());
  for (Matrix4& matrix : matrices) matrix.SetZero();
}

void AnimationRT::SetLooped(bool looped) {
  const int32_t value = looped ? 1 : 0;
  if (looped_ == value) return;
  looped_ = value;
  if (!looped || loadCount_ <= 0) return;
  for (int32_t i = 1; i < times_.Size(); ++i) {
    if (times_[i] > 0.999f) {
      times_.Resize(i);
      if (storeCount_ < i) storeCount_ = i;
      return;
    }
  }
}

int32_t AnimationRT::GetBoneCount() const {
  return firstPhase_ ? firstPhase_->transforms.Size() : 0;
}

bool AnimationRT::IsStatic() const {
  if (times_.Size() <= 1) return true;
  if (storeCount_ < phaseCount_ || loadCount_ < 1) return false;
  if (furtherPhases_.Empty() || !firstPhase_) return true;
  const AutoArray<BoneTransform>& first = firstPhase_->transforms;
  for (const Ref<AnimationRTPhase>& phase : furtherPhases_) {
    if (!phase) continue;
    if (phase->transforms.Size() < first.Size()) return false;
    for (int32_t j = 0; j < first.Size(); ++j) {
      if (!(phase->transforms[j] == first[j])) return false;
    }
  }
  return true;
}
