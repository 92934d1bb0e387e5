#include "modelanim/animation_holder.h"

#include <cctype>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "core/diagnostics.h"

namespace {

constexpr int32_t kMaxCount = 65535;

// Reads or writes a count; reading refuses one that is negative, above the
// cap or cannot fit at least minBytes an element in the data left.
bool TransferCount(SerializeBinStream& stream, int32_t& count, int32_t minBytes) {
  stream.Transfer(count);
  if (stream.IsSaving()) return true;
  if (stream.GetError() != LSOK || count < 0 || count > kMaxCount || !stream.CountFits(count, minBytes)) {
    stream.SetError(LSUnsupportedFormat);
    count = 0;
    return false;
  }
  return true;
}

void TransferVector(SerializeBinStream& stream, Vector3& v) {
  stream.Transfer(v.x);
  stream.Transfer(v.y);
  stream.Transfer(v.z);
}

void LowerCase(InternedString& text) {
  std::string lowered(text.CStr());
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  InternString(text, lowered.c_str());
}

}  // namespace

bool AnimationHolder::SerializeBin(SerializeBinStream& stream) {
  const bool loading = stream.IsLoading();
  int32_t count = animations.Size();
  if (!TransferCount(stream, count, 8)) return false;
  if (loading) {
    animations.Clear();
    animations.Resize(count);
  }
  for (AnimationRecord& animation : animations) {
    int32_t kind = static_cast<int32_t>(animation.kind);
    stream.Transfer(kind);
    if (loading && (kind < 0 || kind > static_cast<int32_t>(AnimationKind::Hide))) {
      ErrF("Unknown animation type %d", kind);
      stream.SetError(LSUnsupportedFormat);
      return false;
    }
    animation.kind = static_cast<AnimationKind>(kind);
    stream.TransferInternedString(animation.name);
    stream.TransferInternedString(animation.source);
    if (loading) LowerCase(animation.source);
    for (int32_t& value : animation.values) stream.Transfer(value);
    if (animation.HasAxis()) {
      for (int32_t& value : animation.kindValues) stream.Transfer(value);
    } else if (animation.kind == AnimationKind::Generic) {
      TransferVector(stream, animation.genericVectors[0]);
      TransferVector(stream, animation.genericVectors[1]);
      for (int32_t& value : animation.kindValues) stream.Transfer(value);
    } else {
      stream.Transfer(animation.kindValues[0]);
    }
    if (stream.GetError() != LSOK) return false;
  }
  int32_t outer = lists.Size();
  if (!TransferCount(stream, outer, 4)) return false;
  if (loading) {
    lists.Clear();
    lists.Resize(outer);
  }
  for (auto& middle : lists) {
    int32_t middleCount = middle.Size();
    if (!TransferCount(stream, middleCount, 4)) return false;
    if (loading) middle.Resize(middleCount);
    for (auto& inner : middle) {
      int32_t innerCount = inner.Size();
      if (!TransferCount(stream, innerCount, 4)) return false;
      if (loading) inner.Resize(innerCount);
      for (int32_t& value : inner) stream.Transfer(value);
    }
  }
  return stream.GetError() == LSOK;
}

bool AnimationHolder::SerializeLevel(SerializeBinStream& stream, int32_t level, int32_t version) {
  if (level < 0 || level >= AnimationRecord::kMaxLevels) {
    stream.SetError(LSUnsupportedFormat);
    return false;
  }
  for (AnimationRecord& animation : animations) {
    AnimationLevelData& data = animation.levels[level];
    if (version < 32) {
      int32_t ignored = 0;
      stream.Transfer(ignored);
    }
    stream.Transfer(data.selection);
    if (animation.HasAxis() && data.selection >= 0) {
      TransferVector(stream, data.axis[0]);
      TransferVector(stream, data.axis[1]);
    }
    if (stream.GetError() != LSOK) return false;
  }
  return true;
}

void AnimationHolder::Mirror() {
  for (AnimationRecord& animation : animations) {
    for (AnimationLevelData& data : animation.levels) {
      for (Vector3& point : data.axis) {
        point.x = -point.x;
        point.z = -point.z;
      }
    }
  }
}
