#pragma once
// The animated part inside every model animation type: per level of the
// model the skeleton bone that moves and, for rotations and translations,
// the centre and axis vector found in that level. The axis definitions say
// where an axis comes from: the two farthest points of one selection, a
// begin and an end point, or the centre of one selection for an axis of
// the model's own.

#include <array>
#include <cstdint>
#include <memory>

#include "core/math/vector3.h"
#include "core/strings/interned_string.h"

class AnimatedModelView;
class SerializeBinStream;

inline constexpr int32_t kAnimationLevels = 32;

// The selection a part moves: a name and an alternative name, either may
// be empty.
struct AnimationSelectionNames {
  const InternedString* name = nullptr;
  const InternedString* alternative = nullptr;
};

// Where an axis selection was found: the level searched and the selection's
// index there, -1 when absent.
struct AxisSelection {
  int32_t level = -1;
  int32_t selection = -1;
};

// Names kept lower case and interned.
InternedString AnimationLowerCaseName(const char* text);
// The selection of that name (without regard to case), then of the
// alternative name, among the level's selections; -1 when neither is there.
int32_t FindNamedSelectionAlt(const AnimatedModelView& shape, int32_t level, const InternedString& name,
                              const InternedString& alternative);
AxisSelection FindAxisSelection(const AnimatedModelView& shape, int32_t level, bool memory, const InternedString& name,
                                const InternedString& alternative);
bool HasNamedSelection(const AnimatedModelView& shape, int32_t level, const InternedString& name, bool memory);
// The mean of the selection's points; zero for an empty selection.
Vector3 SelectionCenter(const AnimatedModelView& shape, int32_t level, int32_t selection);
// The first point of the named selection of the level; zero when absent.
Vector3 NamedPoint(const AnimatedModelView& shape, int32_t level, const InternedString& name);

class AnimationBase {
 public:
  AnimationBase() { bones_.fill(-1); }
  virtual ~AnimationBase() = default;
  AnimationBase(const AnimationBase&) = delete;
  AnimationBase& operator=(const AnimationBase&) = delete;

  virtual AnimationSelectionNames GetSelectionNames() const = 0;
  // The skeleton bone of the selection names, by name.
  virtual int32_t FindBone(const AnimatedModelView& shape, int32_t level) const;
  // The per-level record of a binarized model, both ways.
  virtual void SerializeBinLevel(SerializeBinStream& stream, int32_t level, int32_t version);
  virtual void SerializeBinExtra(SerializeBinStream&) {}
  virtual void Reverse(const AnimatedModelView&) {}

  // Binds the level's bone; only a skeleton-animated model binds.
  void BindBone(const AnimatedModelView& shape, int32_t level);
  // -1 when unbound or out of range.
  int32_t GetBone(int32_t level) const {
    return level >= 0 && level < kAnimationLevels ? bones_[static_cast<size_t>(level)] : -1;
  }
  bool IsBound(int32_t level) const { return GetBone(level) >= 0; }
  // A level's bone as a binarized model or a test gives it.
  void SetBone(int32_t level, int32_t bone) {
    if (level >= 0 && level < kAnimationLevels) bones_[static_cast<size_t>(level)] = bone;
  }
  bool IsNamed() const { return named_; }

 protected:
  // The bone index a level's record carries; false for a level out of range.
  bool TransferBone(SerializeBinStream& stream, int32_t level, int32_t version);
  void MarkAllUnbound() {
    bones_.fill(-1);
    named_ = true;
  }

 private:
  std::array<int32_t, kAnimationLevels> bones_;
  bool named_ = false;
};

// The part of the direct and hide kinds: just the selection.
class Animation final : public AnimationBase {
 public:
  AnimationSelectionNames GetSelectionNames() const override { return {&name_, &alternative_}; }
  // Marks every level unbound.
  void SetNames(const char* name, const char* alternative);

 private:
  InternedString name_;
  InternedString alternative_;
};

class AnimationAxisPart;

// Where the axis of a rotation or translation comes from.
class AnimationDef {
 public:
  AnimationDef(const char* selection, const char* alternative)
      : selection_(AnimationLowerCaseName(selection)), alternative_(AnimationLowerCaseName(alternative)) {}
  virtual ~AnimationDef() = default;
  AnimationDef(const AnimationDef&) = delete;
  AnimationDef& operator=(const AnimationDef&) = delete;

  virtual void InitLevel(AnimationAxisPart& part, AnimatedModelView& shape, int32_t level) const = 0;
  virtual bool HasAxis(const AnimatedModelView& shape, int32_t level) const = 0;

  AnimationSelectionNames Names() const { return {&selection_, &alternative_}; }
  const InternedString& Selection() const { return selection_; }

 private:
  InternedString selection_;
  InternedString alternative_;
};

// A rotation's or translation's part: the centre and axis of each level.
class AnimationAxisPart : public AnimationBase {
 public:
  AnimationSelectionNames GetSelectionNames() const override;
  int32_t FindBone(const AnimatedModelView& shape, int32_t level) const override;
  void SerializeBinLevel(SerializeBinStream& stream, int32_t level, int32_t version) override;
  void Reverse(const AnimatedModelView& shape) override;

  // Replaces the definition.
  void SetDefinition(std::unique_ptr<AnimationDef> definition);
  const AnimationDef* Definition() const { return definition_.get(); }
  // Binds the level through the definition; nothing without one.
  void InitLevel(AnimatedModelView& shape, int32_t level);

  Vector3 Center(int32_t level) const { return centers_[Slot(level)]; }
  Vector3 Axis(int32_t level) const { return axes_[Slot(level)]; }
  void SetCenter(int32_t level, const Vector3& center) { centers_[Slot(level)] = center; }
  void SetAxis(int32_t level, const Vector3& axis) { axes_[Slot(level)] = axis; }

 private:
  static size_t Slot(int32_t level) {
    return level >= 0 && level < kAnimationLevels ? static_cast<size_t>(level) : 0;
  }

  std::array<Vector3, kAnimationLevels> centers_{};
  std::array<Vector3, kAnimationLevels> axes_{};
  std::unique_ptr<AnimationDef> definition_;
};

class AnimationRotation final : public AnimationAxisPart {};
class AnimationTranslation final : public AnimationAxisPart {};

// The two points of a two-point axis: the selection's first point and the
// point farthest from it.
struct AxisPoints {
  Vector3 first;
  Vector3 second;
  bool found = false;
};
AxisPoints FindAxisPoints(const AnimationBase& part, const AnimatedModelView& shape, int32_t level, bool memory,
                          const InternedString& axis, const InternedString& alternative);

class AnimationRotationAxisDef final : public AnimationDef {
 public:
  AnimationRotationAxisDef(const char* selection, const char* axis, bool memory)
      : AnimationDef(selection, ""), axis_(AnimationLowerCaseName(axis)), memory_(memory) {}
  void InitLevel(AnimationAxisPart& part, AnimatedModelView& shape, int32_t level) const override;
  bool HasAxis(const AnimatedModelView& shape, int32_t level) const override;

 private:
  InternedString axis_;
  InternedString axisAlternative_;
  bool memory_;
};

class AnimationRotationOrientedAxisDef final : public AnimationDef {
 public:
  AnimationRotationOrientedAxisDef(const char* selection, const char* begin, const char* end, bool memory)
      : AnimationDef(selection, ""), begin_(AnimationLowerCaseName(begin)), end_(AnimationLowerCaseName(end)), memory_(memory) {}
  void InitLevel(AnimationAxisPart& part, AnimatedModelView& shape, int32_t level) const override;
  bool HasAxis(const AnimatedModelView& shape, int32_t level) const override;

 private:
  InternedString begin_;
  InternedString end_;
  bool memory_;
};

class AnimationRotationAxisAlignedAxisDef final : public AnimationDef {
 public:
  AnimationRotationAxisAlignedAxisDef(const char* selection, const char* axis, bool memory)
      : AnimationDef(selection, ""), axis_(AnimationLowerCaseName(axis)), memory_(memory) {}
  void InitLevel(AnimationAxisPart& part, AnimatedModelView& shape, int32_t level) const override;
  bool HasAxis(const AnimatedModelView& shape, int32_t level) const override;

 private:
  InternedString axis_;
  InternedString axisAlternative_;
  bool memory_;
};

class AnimationTranslationAxisDef final : public AnimationDef {
 public:
  AnimationTranslationAxisDef(const char* selection, const char* axis, bool memory)
      : AnimationDef(selection, ""), axis_(AnimationLowerCaseName(axis)), memory_(memory) {}
  void InitLevel(AnimationAxisPart& part, AnimatedModelView& shape, int32_t level) const override;
  bool HasAxis(const AnimatedModelView& shape, int32_t level) const override;

 private:
  InternedString axis_;
  InternedString axisAlternative_;
  bool memory_;
};

class AnimationTranslationOrientedAxisDef final : public AnimationDef {
 public:
  AnimationTranslationOrientedAxisDef(const char* selection, const char* begin, const char* end, bool memory)
      : AnimationDef(selection, ""), begin_(AnimationLowerCaseName(begin)), end_(AnimationLowerCaseName(end)), memory_(memory) {}
  void InitLevel(AnimationAxisPart& part, AnimatedModelView& shape, int32_t level) const override;
  bool HasAxis(const AnimatedModelView& shape, int32_t level) const override;

 private:
  InternedString begin_;
  InternedString end_;
  bool memory_;
};

class AnimationTranslationAxisAlignedAxisDef final : public AnimationDef {
 public:
  AnimationTranslationAxisAlignedAxisDef(const char* selection, const char* axis, bool memory)
      : AnimationDef(selection, ""), axis_(AnimationLowerCaseName(axis)), memory_(memory ? 1 : 0) {}
  void InitLevel(AnimationAxisPart& part, AnimatedModelView& shape, int32_t level) const override;
  bool HasAxis(const AnimatedModelView&, int32_t) const override { return true; }

 private:
  InternedString axis_;
  int32_t memory_;
};
