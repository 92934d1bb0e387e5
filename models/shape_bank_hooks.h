#pragma once
// What a model asks of the model bank, which keeps named models by
// (name, load flags), takes back a named model whose last reference went
// and holds a level's geometry while it is used. Until the bank installs
// its hooks the stand-in destroys a released model, keeps no names and
// holds nothing.

#include <cstdint>

#include "core/strings/rstring.h"

class LODShape;
class Shape;

class ShapeBankHooks {
 public:
  virtual ~ShapeBankHooks() = default;
  // The last reference of a named model went; the hooks own it now.
  virtual void ReleaseNamedModel(LODShape* model) = 0;
  // A model the bank entered is being destroyed.
  virtual void RemoveFromNameMap(LODShape& model) = 0;
  // Around a short use of a level's data.
  virtual void LockGeometry(Shape& level) {}
  virtual void UnlockGeometry(Shape& level) {}
};

ShapeBankHooks& GetShapeBankHooks();
ShapeBankHooks* InstallShapeBankHooks(ShapeBankHooks* hooks);

// Holds a level's geometry through the bank for a scope.
class GeometryHold {
 public:
  explicit GeometryHold(Shape* level) : level_(level) {
    if (level_ != nullptr) GetShapeBankHooks().LockGeometry(*level_);
  }
  GeometryHold(const GeometryHold&) = delete;
  GeometryHold& operator=(const GeometryHold&) = delete;
  ~GeometryHold() {
    if (level_ != nullptr) GetShapeBankHooks().UnlockGeometry(*level_);
  }

 private:
  Shape* level_;
};
