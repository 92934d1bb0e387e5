#pragma once
// A model reaches each level through a reference object. A permanent
// reference holds a level that is always in memory; the managed kinds (a
// level of a binarized file read on demand) answer from a summary while the
// level is absent. Making a reference over a level makes it the level's own
// permanent reference.

#include <cstdint>

#include "core/math/color.h"
#include "core/ref_count.h"

class Shape;
class ShapeRefManaged;

class ShapeRef : public RefCountSafe {
 public:
  explicit ShapeRef(Shape* level);
  ShapeRef(const ShapeRef&) = delete;
  ShapeRef& operator=(const ShapeRef&) = delete;
  ~ShapeRef() override;

  // The level, null while it is not loaded.
  Shape* GetShape() const { return level_.Get(); }

  virtual int32_t QueryZero() const { return 0; }
  virtual bool IsAreaExact() const { return true; }
  virtual int32_t VertexCount() const;
  virtual float FaceArea() const;
  virtual int32_t FaceCount() const;
  virtual uint32_t SpecialFlags() const;
  virtual uint32_t OrHints() const;
  virtual PackedColor Color() const;
  virtual bool HasBoneMap() const;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual bool IsLocked() const = 0;
  virtual bool IsLoaded() const = 0;
  virtual bool RequestLoading(bool loadNow) = 0;
  virtual void UpdateFromGeometry(Shape& level) = 0;
  virtual ShapeRefManaged* AsManaged() { return nullptr; }

 protected:
  // Takes the level (releasing the one held) and becomes its own reference.
  void TakeLevel(Shape* level);

 private:
  void ForgetLevel();

  Ref<Shape> level_;
};

// A level that is always there.
class ShapeRefPermanent final : public ShapeRef {
 public:
  using ShapeRef::ShapeRef;

  void Lock() override {}
  void Unlock() override {}
  bool IsLocked() const override { return true; }
  bool IsLoaded() const override { return true; }
  bool RequestLoading(bool loadNow) override { return true; }
  void UpdateFromGeometry(Shape& level) override {}
};

// Holds a reference locked, and so its level in memory, for a scope.
class ShapeRefLock {
 public:
  explicit ShapeRefLock(ShapeRef* reference) : reference_(reference) {
    if (reference_ != nullptr) reference_->Lock();
  }
  ShapeRefLock(const ShapeRefLock&) = delete;
  ShapeRefLock& operator=(const ShapeRefLock&) = delete;
  ~ShapeRefLock() {
    if (reference_ != nullptr) reference_->Unlock();
  }
  Shape* GetShape() const { return reference_ != nullptr ? reference_->GetShape() : nullptr; }

 private:
  ShapeRef* reference_;
};
