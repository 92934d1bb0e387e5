#pragma once
// The animations of a model as its binarized file stores them: per
// animation its kind, names and values, and per level the selection it
// moves and, for rotations and translations, the two axis points in that
// level. Nothing here animates yet; the records are read and written
// exactly so that the rest of a model file stays in step.

#include <array>
#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/interned_string.h"

class SerializeBinStream;

enum class AnimationKind : int32_t {
  Rotation = 0,
  RotationX = 1,
  RotationY = 2,
  RotationZ = 3,
  Translation = 4,
  TranslationX = 5,
  TranslationY = 6,
  TranslationZ = 7,
  Generic = 8,
  Hide = 9,
};

// What one animation keeps for one level.
struct AnimationLevelData {
  int32_t selection = -1;
  Vector3 axis[2];
  constexpr bool operator==(const AnimationLevelData&) const = default;
};

struct AnimationRecord {
  static constexpr int kMaxLevels = 32;

  // Rotations and translations have an axis.
  bool HasAxis() const { return kind >= AnimationKind::Rotation && kind <= AnimationKind::TranslationZ; }

  AnimationKind kind = AnimationKind::Rotation;
  InternedString name;
  // Kept lower case.
  InternedString source;
  std::array<int32_t, 5> values{};
  std::array<int32_t, 2> kindValues{};
  Vector3 genericVectors[2];
  std::array<AnimationLevelData, kMaxLevels> levels{};
};

class AnimationHolder {
 public:
  // The holder's block, both ways; false (the stream failed) when it does
  // not fit the data or names an unknown kind.
  bool SerializeBin(SerializeBinStream& stream);
  // One level's data of every animation, both ways.
  bool SerializeLevel(SerializeBinStream& stream, int32_t level, int32_t version);
  // Turns every animation's axis points by 180 degrees about the vertical
  // axis.
  void Mirror();

  AutoArray<AnimationRecord> animations;
  // The block's closing list of lists of index lists.
  AutoArray<AutoArray<AutoArray<int32_t>>> lists;
};
