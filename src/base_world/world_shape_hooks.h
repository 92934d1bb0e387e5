#pragma once
// How each engine world gets its debug-shape collection: the shapes live in
// a layer above the world, which installs these hooks at start-up. A world
// keeps the hooks it was made with, so it destroys its collection the way
// it was made even when the hooks change later. Without hooks a world has
// no collection.

namespace zrn {

class ShapeCollection;

struct WorldShapeHooks {
  ShapeCollection* (*create)();
  void (*destroy)(ShapeCollection* collection);
  // A world made current makes its collection the current one.
  void (*makeCurrent)(ShapeCollection* collection);
};

// Null: worlds made from now on have none. The hooks must outlive every
// world made with them.
void InstallWorldShapeHooks(const WorldShapeHooks* hooks);
const WorldShapeHooks* InstalledWorldShapeHooks();

}  // namespace zrn
