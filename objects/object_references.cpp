/*
 * Saves and loads object ids under one member name and turns a loaded id back into an object,
 * through the World or through a link made from the id. Id 0 means no object, so it ends as null
 * without a search.
 */
#include "objects/object_references.h"

#include "objects/object.h"
#include "objects/object_world.h"
#include "objects/object_link.h"

namespace {

constexpr const char* kIdMember = "oid";

bool ReadId(ParamArchive& archive, int64_t& id) {
  id = 0;
  return ParamArchive::SerializeTemplate(archive, kIdMember, id, 1, 0) == LSOK;
}

}  // namespace

LSError SerializeObjectId(Object& object, ParamArchive& archive) {
  int64_t id = object.GetObjectIdValue();
  const LSError result = ParamArchive::SerializeTemplate(archive, kIdMember, id, 1, 0);
  if (result != LSOK) return result;
  // Only loading replaces the record; the creation id is carried over unchanged.
  if (archive.IsLoading()) object.SetIdRecord(CreationRecord{object.CreationId(), id});
  return LSOK;
}

Object* ParamArchiveLoadEntityRef(ParamArchive& archive) {
  int64_t id = 0;
  if (!ReadId(archive, id) || id == 0) return nullptr;
  // The World's link is locked; it is dropped here and the object stays
  // alive through the World's own references.
  const ObjectLink link = CurrentObjectWorld().FindObjectById(id);
  return link.Get();
}

Object* ParamArchiveLoadStaticObjectRef(ParamArchive& archive) {
  int64_t id = 0;
  if (!ReadId(archive, id) || id == 0) return nullptr;
  const ObjectLink link(id);
  return link.Get();
}
