/*
 * Applies one sequence to the plain members of mission records: the version gate, then the
 * default, then the value itself. Saves go through the archive's own serializers, while loads look
 * the member up in the current class and read the entry found. The position member has no default
 * and leaves version and pass to the archive. ReadListCount serves the list template in the
 * header, which sizes its storage from the count.
 */
#include "missions/records/template_members.h"

#include <cstring>
#include <memory>

#include "core/math/vector3.h"

namespace {

// Strictly less: a member introduced in version 8 is handled in an archive of version 8 and
// skipped in one of version 7.
bool Below(const ParamArchive& archive, int minVersion) {
  return archive.GetArVersion() < minVersion;
}

// False for saves as well, so a save can never overwrite a live value with a default.
bool ReadsValues(const ParamArchive& archive) {
  return archive.IsLoading() && archive.GetPass() == 1;
}

// The member of the class being loaded, looked up once: most members of a
// mission file are absent (defaults are not written), and a present one is
// read from what the lookup found.
std::unique_ptr<ClassEntry> Member(const ParamArchive& archive, const char* name) {
  // No open class counts as an absent member, so the caller falls back to its default.
  const ClassEntry* const current = archive.GetCurrentClass();
  return current != nullptr ? current->FindEntry(name) : nullptr;
}

}  // namespace

LSError SerializeFloatMember(ParamArchive& archive, const char* name, float& value, int minVersion,
                             double defaultValue) {
  if (Below(archive, minVersion)) {
    if (ReadsValues(archive)) value = static_cast<float>(defaultValue);
    return LSOK;
  }
  if (archive.IsSaving()) {
    // Exact comparison in double: 0.5f equals a default of 0.5 and is left out, while 0.1f differs
    // from 0.1 and is written.
    if (static_cast<double>(value) == defaultValue) return LSOK;
    return archive.SerializeFloat(name, value, minVersion);
  }
  // Saves have returned by now, so this stops the later load passes, which must not reset the
  // value.
  if (!ReadsValues(archive)) return LSOK;
  const std::unique_ptr<ClassEntry> found = Member(archive, name);
  value = found != nullptr ? found->GetFloat() : static_cast<float>(defaultValue);
  return LSOK;
}

LSError SerializeBoolMember(ParamArchive& archive, const char* name, bool& value, int minVersion,
                            bool defaultValue) {
  if (Below(archive, minVersion)) {
    if (ReadsValues(archive)) value = defaultValue;
    return LSOK;
  }
  if (archive.IsSaving()) {
    if (value == defaultValue) return LSOK;
    return archive.SerializeBool(name, value, minVersion);
  }
  if (!ReadsValues(archive)) return LSOK;
  const std::unique_ptr<ClassEntry> found = Member(archive, name);
  value = found != nullptr ? found->GetBool() : defaultValue;
  return LSOK;
}

LSError SerializeIntMember(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                           int32_t defaultValue) {
  if (Below(archive, minVersion)) {
    if (ReadsValues(archive)) value = defaultValue;
    return LSOK;
  }
  if (archive.IsSaving()) {
    if (value == defaultValue) return LSOK;
    return archive.SerializeInt(name, value, minVersion);
  }
  if (!ReadsValues(archive)) return LSOK;
  const std::unique_ptr<ClassEntry> found = Member(archive, name);
  value = found != nullptr ? found->GetInt() : defaultValue;
  return LSOK;
}

// The default must not be null, since it goes to strcmp.
LSError SerializeStringMember(ParamArchive& archive, const char* name, RString& value,
                              int minVersion, const char* defaultValue) {
  if (Below(archive, minVersion)) {
    if (ReadsValues(archive)) value = RString(defaultValue);
    return LSOK;
  }
  if (archive.IsSaving()) {
    // Case counts here, so "Abc" is written when the default is "abc".
    if (std::strcmp(value.CStr(), defaultValue) == 0) return LSOK;
    return archive.SerializeString(name, value, minVersion);
  }
  if (!ReadsValues(archive)) return LSOK;
  const std::unique_ptr<ClassEntry> found = Member(archive, name);
  value = found != nullptr ? found->GetValueString() : RString(defaultValue);
  return LSOK;
}

LSError SerializePositionMember(ParamArchive& archive, const char* name, Vector3& value,
                                int minVersion) {
  const LSError result = archive.SerializeVector3(name, value, minVersion);
  // On a load every failure is reported as a missing entry under this name; a save passes the
  // archive's own result on.
  if (result != LSOK && archive.IsLoading()) return archive.OnError(LSNoEntry, name);
  return result;
}

namespace template_members_detail {

LSError ReadListCount(ParamArchive& list, const char* name, bool& counted, int& count) {
  // The caller needs this flag too: it selects between opening elements by the name "Item0" and
  // opening them by index.
  counted = list.Exists("items");
  if (counted) {
    int32_t items = 0;
    const LSError result = list.SerializeInt("items", items, 0);
    if (result != LSOK) return result;
    count = items;
  } else {
    count = list.GetEntryCount();
  }
  // Runs before the caller resizes its list, so a huge count in a file costs no memory. 65536
  // passes and 65537 is refused.
  if (count < 0 || count > kMaxTemplateListElements) {
    const ClassEntry* const current = list.GetCurrentClass();
    LstF("%s: %d elements, a list holds at most %d", current != nullptr ? current->GetContext().CStr() : name,
         count, kMaxTemplateListElements);
    // Blames the entry that gave the number: "items" when it was read, otherwise the list itself.
    return list.OnError(LSNoEntry, counted ? "items" : name);
  }
  return LSOK;
}

}  // namespace template_members_detail
