/*
 * Gives tasks, diaries and identities one way to store optional members and references. Members
 * equal to their default are left out on saving and restored from the default on the first loading
 * pass. References are stored as small classes holding ids and are looked up on the second pass,
 * when the objects they name can be found. A reference that can't be resolved becomes null and
 * loading goes on, whereas errors on saving are returned.
 */
#include "missions/tasks/tasks_archive.h"

#include <cstdio>
#include <cstring>

#include "missions/tasks/mission_persons.h"
#include "missions/tasks/task.h"
#include "objects/object.h"

namespace tasks_archive {

namespace {

// The default used for reading must equal the one used for writing: changing it alters what older
// saves mean, because an omitted member carries no value of its own. The second pass returns early
// so that it cannot overwrite values already read.
template <class T, class Equal, class Transfer>
LSError WithDefault(ParamArchive& archive, const char* name, T& value, const T& defaultValue, Equal equal,
                    Transfer transfer) {
  if (archive.IsSaving()) return equal(value, defaultValue) ? LSOK : transfer();
  if (archive.GetPass() != 1) return LSOK;
  if (!archive.Exists(name)) {
    value = defaultValue;
    return LSOK;
  }
  return transfer();
}

}  // namespace

RString ItemName(int index) {
  // The longest result, "Item-2147483648", takes 16 bytes with its terminator, so nothing is cut.
  char text[24];
  std::snprintf(text, sizeof(text), "Item%d", index);
  return RString(text);
}

// The comparison is exact, so a text differing from the default only in case is still written.
LSError StringDef(ParamArchive& archive, const char* name, RString& value, const char* defaultValue) {
  const RString fallback(defaultValue);
  return WithDefault(
      archive, name, value, fallback, [](const RString& a, const RString& b) { return std::strcmp(a.CStr(), b.CStr()) == 0; },
      [&] { return archive.SerializeString(name, value, 0); });
}

LSError BoolDef(ParamArchive& archive, const char* name, bool& value, bool defaultValue) {
  return WithDefault(
      archive, name, value, defaultValue, [](bool a, bool b) { return a == b; },
      [&] { return archive.SerializeBool(name, value, 0); });
}

LSError FloatDef(ParamArchive& archive, const char* name, float& value, float defaultValue) {
  return WithDefault(
      archive, name, value, defaultValue, [](float a, float b) { return a == b; },
      [&] { return archive.SerializeFloat(name, value, 0); });
}

// One nonzero component is enough to write the whole vector: (0, 0, 1) is stored, (0, 0, 0) is
// not.
LSError VectorDef(ParamArchive& archive, const char* name, Vector3& value) {
  return WithDefault(
      archive, name, value, Vector3(0, 0, 0),
      [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; },
      [&] { return archive.SerializeVector3(name, value, 0); });
}

LSError TaskLink(ParamArchive& archive, const char* name, LLink<Task>& link) {
  if (archive.IsSaving()) {
    Task* const task = link.Get();
    if (task == nullptr) return LSOK;
    ParamArchive child;
    if (!archive.OpenSubclass(name, child)) return archive.OnError(LSStructure, name);
    const LSError result = task->SerializeTypeName(child);
    archive.CloseSubclass(child);
    return result;
  }
  if (archive.GetPass() != 2) return LSOK;
  // Cleared first, so each early return below leaves null rather than an outdated link.
  link = nullptr;
  ParamArchive child;
  if (!archive.OpenSubclass(name, child)) return LSOK;
  child.SetPass(1);
  RString typeName;
  if (child.SerializeString("typeInfoName", typeName, 0) != LSOK || typeName.IsEmpty()) {
    ErrF("Error");
    return LSOK;
  }
  // An unknown class, or one without a link loader, leaves the link null with no report.
  if (const TaskClassName* const record = FindTaskClass(typeName.CStr()); record != nullptr && record->loadLink) {
    link = record->loadLink(child);
  }
  return LSOK;
}

// Id 0 stands for no object, so it is not looked up.
LSError ObjectRef(ParamArchive& archive, const char* name, Object*& object) {
  if (archive.IsSaving()) {
    if (object == nullptr) return LSOK;
    ParamArchive child;
    if (!archive.OpenSubclass(name, child)) return archive.OnError(LSStructure, name);
    int64_t id = object->GetObjectIdValue();
    const LSError result = ParamArchive::SerializeTemplate(child, "oid", id, 0, 0);
    archive.CloseSubclass(child);
    return result;
  }
  if (archive.GetPass() != 2) return LSOK;
  object = nullptr;
  ParamArchive child;
  if (!archive.OpenSubclass(name, child)) return LSOK;
  child.SetPass(1);
  int64_t id = 0;
  if (ParamArchive::SerializeTemplate(child, "oid", id, 0, 0) == LSOK && id != 0) {
    object = CurrentMissionPersons().FindObject(id);
  }
  return LSOK;
}

LSError ObjectLinkRef(ParamArchive& archive, const char* name, ObjectLink& link) {
  Object* object = link.Get();
  const LSError result = ObjectRef(archive, name, object);
  // On the first pass the link is left alone, as nothing has been resolved yet.
  if (archive.IsLoading() && archive.GetPass() == 2) link = ObjectLink(object);
  return result;
}

}  // namespace tasks_archive
