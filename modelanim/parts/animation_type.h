#pragma once
// One animated part of a model, as its configuration class or binarized
// model describes it: which selection (bone) moves, which source drives it,
// how the source value is wrapped, limited and mapped, and the transform
// that results. Shared by every entity of the model; read only once bound.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "modelanim/parts/animation_part.h"

class AnimatedModelView;
class ParamEntry;
class SerializeBinStream;

// How a source value outside the value range is wrapped.
enum class AnimationAddress : int32_t { Clamp = 0, Loop = 1, Mirror = 2 };

class AnimationType : public RefCount {
 public:
  // Reads the keys every kind has, then the kind's own.
  virtual void Load(const ParamEntry& cls, const AnimatedModelView& shape);
  virtual void InitLevel(AnimatedModelView& shape, int32_t level) = 0;
  virtual void DeinitLevel(AnimatedModelView&, int32_t) {}
  virtual int32_t GetBone(int32_t level) const = 0;
  // The transform of the level's points of the animated bone at the value.
  virtual void GetMatrix(Matrix4& out, int32_t level, float value) const = 0;
  virtual Vector3 GetCenter() const = 0;
  virtual Vector3 GetCenter(int32_t level) const = 0;
  virtual void SerializeBinLevel(SerializeBinStream& stream, int32_t level, int32_t version) = 0;
  // The type's record, both ways; the id is written when saving only.
  virtual void SerializeBin(SerializeBinStream& stream);
  virtual int32_t GetTypeId() const = 0;
  // Turns the type by half a turn about the vertical axis.
  virtual void Reverse(const AnimatedModelView& shape) = 0;

  // The part that is bound level by level.
  virtual AnimationBase& MovingPart() = 0;

  // The source value wrapped, limited and mapped between out0 and out1.
  float MapValue(float value, float out0, float out1) const;

  const InternedString& Name() const { return name_; }
  const InternedString& Source() const { return source_; }
  float PhaseBeg() const { return phaseBeg_; }
  float PhaseEnd() const { return phaseEnd_; }
  float MinValue() const { return minValue_; }
  float MaxValue() const { return maxValue_; }
  AnimationAddress SourceAddress() const { return sourceAddress_; }

 protected:
  virtual void LoadKind(const ParamEntry& cls) = 0;
  virtual void SerializeKind(SerializeBinStream& stream) = 0;
  const InternedString& SelectionKey() const { return selection_; }

 private:
  InternedString name_;
  InternedString source_;
  float phaseBeg_ = 0.0f;
  float phaseEnd_ = 1.0f;
  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  AnimationAddress sourceAddress_ = AnimationAddress::Clamp;
  InternedString selection_;
};

// The rotation and translation kinds: a part with an axis per level.
class AnimationAxisType : public AnimationType {
 public:
  void InitLevel(AnimatedModelView& shape, int32_t level) override;
  int32_t GetBone(int32_t level) const override { return part_.GetBone(level); }
  Vector3 GetCenter() const override;
  Vector3 GetCenter(int32_t level) const override;
  void SerializeBinLevel(SerializeBinStream& stream, int32_t level, int32_t version) override {
    part_.SerializeBinLevel(stream, level, version);
  }
  void Reverse(const AnimatedModelView& shape) override { part_.Reverse(shape); }

  const AnimationAxisPart& Part() const { return part_; }
  AnimationAxisPart& Part() { return part_; }
  AnimationBase& MovingPart() override { return part_; }

 protected:
  // The two output values: angles or offsets.
  void SerializeKind(SerializeBinStream& stream) override;
  AnimationAxisPart part_;
  float out0_ = 0.0f;
  float out1_ = 0.0f;
};

class AnimationRotationType : public AnimationAxisType {
 public:
  size_t GetMemoryUsed() const override { return sizeof(*this); }
  void GetMatrix(Matrix4& out, int32_t level, float value) const override;
  int32_t GetTypeId() const override { return 0; }
  float Angle0() const { return out0_; }
  float Angle1() const { return out1_; }

 protected:
  void LoadKind(const ParamEntry& cls) override;
};

class AnimationRotationAxisAlignedBaseType : public AnimationRotationType {
 protected:
  void LoadKind(const ParamEntry& cls) override;
};

// Axis 0, 1 or 2: x, y or z.
template <int Axis>
class AnimationRotationAxisAlignedType final : public AnimationRotationAxisAlignedBaseType {
 public:
  void GetMatrix(Matrix4& out, int32_t level, float value) const override;
  int32_t GetTypeId() const override { return 1 + Axis; }
};
using AnimationRotationXType = AnimationRotationAxisAlignedType<0>;
using AnimationRotationYType = AnimationRotationAxisAlignedType<1>;
using AnimationRotationZType = AnimationRotationAxisAlignedType<2>;

class AnimationTranslationType : public AnimationAxisType {
 public:
  size_t GetMemoryUsed() const override { return sizeof(*this); }
  void GetMatrix(Matrix4& out, int32_t level, float value) const override;
  int32_t GetTypeId() const override { return 4; }
  float Offset0() const { return out0_; }
  float Offset1() const { return out1_; }

 protected:
  void LoadKind(const ParamEntry& cls) override;
};

class AnimationTranslationAxisAlignedBaseType : public AnimationTranslationType {
 protected:
  void LoadKind(const ParamEntry& cls) override;
};

template <int Axis>
class AnimationTranslationAxisAlignedType final : public AnimationTranslationAxisAlignedBaseType {
 public:
  void GetMatrix(Matrix4& out, int32_t level, float value) const override;
  int32_t GetTypeId() const override { return 5 + Axis; }
};
using AnimationTranslationXType = AnimationTranslationAxisAlignedType<0>;
using AnimationTranslationYType = AnimationTranslationAxisAlignedType<1>;
using AnimationTranslationZType = AnimationTranslationAxisAlignedType<2>;

// The kinds whose part is only the selection.
class AnimationSelectionType : public AnimationType {
 public:
  void InitLevel(AnimatedModelView& shape, int32_t level) override;
  int32_t GetBone(int32_t level) const override { return part_.GetBone(level); }
  void SerializeBinLevel(SerializeBinStream& stream, int32_t level, int32_t version) override {
    part_.SerializeBinLevel(stream, level, version);
  }
  const Animation& Part() const { return part_; }
  Animation& Part() { return part_; }
  AnimationBase& MovingPart() override { return part_; }

 protected:
  Animation part_;
};

// A screw motion about a fixed axis of the model.
class AnimationGenericType final : public AnimationSelectionType {
 public:
  size_t GetMemoryUsed() const override { return sizeof(*this); }
  void GetMatrix(Matrix4& out, int32_t level, float value) const override;
  Vector3 GetCenter() const override;
  Vector3 GetCenter(int32_t level) const override;
  int32_t GetTypeId() const override { return 8; }
  void Reverse(const AnimatedModelView& shape) override;

  const Vector3& AxisPos() const { return axisPos_; }
  const Vector3& AxisDir() const { return axisDir_; }
  float Angle() const { return angle_; }
  float AxisOffset() const { return axisOffset_; }

 protected:
  void LoadKind(const ParamEntry& cls) override;
  void SerializeKind(SerializeBinStream& stream) override;

 private:
  Vector3 axisPos_;
  Vector3 axisDir_;
  float angle_ = 0.0f;
  float axisOffset_ = 0.0f;
};

class AnimationHideType final : public AnimationSelectionType {
 public:
  size_t GetMemoryUsed() const override { return sizeof(*this); }
  void GetMatrix(Matrix4& out, int32_t level, float value) const override;
  Vector3 GetCenter() const override;
  Vector3 GetCenter(int32_t level) const override;
  int32_t GetTypeId() const override { return 9; }
  void Reverse(const AnimatedModelView&) override {}
  float HideValue() const { return hideValue_; }

 protected:
  void LoadKind(const ParamEntry& cls) override;
  void SerializeKind(SerializeBinStream& stream) override;

 private:
  float hideValue_ = 1.0f;
};

// By the class's "type" word; none for "disabled" (silently) and for an
// unknown word (with a report). A made type is loaded from the class.
Ref<AnimationType> CreateAnimationType(const ParamEntry& cls, const AnimatedModelView& shape);
// By the type id read from the stream, with default members; none for an
// unknown id (with a report). The caller reads the rest with SerializeBin.
Ref<AnimationType> CreateAnimationType(SerializeBinStream& stream);
