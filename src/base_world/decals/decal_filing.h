#pragma once
// Where finished decals are kept: the group a decal is filed in (one per
// filing key of the mesh side, oldest first, with a limit) and the world's
// two lists, the permanent decals and all others. Decals that group limits
// mark deleted, and decals whose lifetime ran out, are released by the
// world's sweep once a frame.

#include <cstdint>

namespace zrn {

class BaseWorld;
class Decal;

// The decals filed under one key, oldest first.
class DecalGroup {
 public:
  DecalGroup() = default;
  // A group that goes leaves its decals unfiled.
  ~DecalGroup() { Forget(); }
  DecalGroup(const DecalGroup&) = delete;
  DecalGroup& operator=(const DecalGroup&) = delete;

  uint32_t Count() const { return count_; }
  Decal* Oldest() const { return head_; }
  void Append(Decal& decal);
  void Unlink(Decal& decal);
  // Every decal loses its link to the group; the group ends empty.
  void Forget();

 private:
  uint32_t count_ = 0;
  Decal* head_ = nullptr;
  Decal* tail_ = nullptr;
};

// Makes child a child of parent (sorted by address, no duplicates).
void AddChildDecal(Decal& parent, Decal& child);
// Applies the group's limit and files the decal at the group's end; a
// decal without a parent also goes into the world's lists.
void FileDecal(Decal& decal, BaseWorld& world, DecalGroup& group, uint32_t limit);
// For a mesh instance that goes: each decal of the group (or its parent)
// is marked deleted and loses its group; the group ends empty.
void MarkMeshDecalsDeleted(DecalGroup& group);
// Releases every decal of the world's lists and empties them.
void ClearWorldDecals(BaseWorld& world);

}  // namespace zrn
