#pragma once
// What a model asks of the model bank, which keeps named models by
// (name, load flags), takes back a named model whose last reference went,
// parks idle levels and idle level geometry in its memory caches and
// brokers the two locks that keep a level resident. Until the bank installs
// its hooks the stand-in destroys a released model, keeps no names and
// holds nothing: a level stays once read, its geometry stays once read.

#include <cstdint>

#include "core/strings/rstring.h"

class LODShape;
class Shape;
class ShapeRef;
class ShapeRefManaged;

class ShapeBankHooks {
 public:
  virtual ~ShapeBankHooks() = default;
  // The last reference of a named model went; the hooks own it now.
  virtual void ReleaseNamedModel(LODShape* model) = 0;
  // A model the bank entered is being destroyed.
  virtual void RemoveFromNameMap(LODShape& model) = 0;

  // A managed level reference's first lock: an idle reference leaves the
  // idle levels, else its level is read when absent.
  virtual void LevelRefLocked(ShapeRefManaged& reference);
  // Its last unlock: the reference waits among the idle levels.
  virtual void LevelRefUnlocked(ShapeRefManaged& reference) {}
  // A reference or a level is destroyed or replaced: it leaves the caches.
  virtual void RemoveLevelRef(ShapeRefManaged& reference) {}
  virtual void RemoveGeometry(Shape& level) {}

  // Around every use of the vertex or face data of a level that has a load
  // source: the first lock reads what is missing (the reference then
  // updates its summary); true from UnlockLevel when it let the last lock go.
  virtual void LockLevel(Shape& level, ShapeRef* reference);
  virtual bool UnlockLevel(Shape& level);
  // Right after the level's data was copied elsewhere (a vertex buffer):
  // an idle level's geometry is freed now.
  virtual void ReleaseCachedGeometry(Shape& level) {}
  // Whether the bank read the level ahead of its first draw; its textures
  // are then prepared for the full detail up close.
  virtual bool IsLevelPreloaded(const LODShape& model, int32_t level) const { return false; }
};

ShapeBankHooks& GetShapeBankHooks();
ShapeBankHooks* InstallShapeBankHooks(ShapeBankHooks* hooks);

// Holds a level's geometry through the bank for a scope; a level without a
// load source always has its geometry and is not locked.
class GeometryHold {
 public:
  explicit GeometryHold(Shape* level, ShapeRef* reference = nullptr);
  GeometryHold(const GeometryHold&) = delete;
  GeometryHold& operator=(const GeometryHold&) = delete;
  ~GeometryHold();

 private:
  Shape* level_;
};
