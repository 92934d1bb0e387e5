/*
 * Reads and writes archive members so that a value equal to its default takes no space and
 * archives older than a member still load. Each typed SerializeWithDefault wraps its plain archive
 * call in a lambda and hands it to WithDefault, which decides whether the call runs at all.
 * SerializeRecordArray handles lists: the first load pass sizes the array through resize and the
 * second walks the same array again, so the caller must then pass its present size as count.
 */
#include "entities/archive_defaults.h"

#include <cstdio>
#include <memory>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "core/diagnostics.h"

namespace archive_defaults {
namespace {

// Which load passes assign the default when the archive predates the member. With an archive of
// version 3 and a member from version 5, kDefaultEveryPass assigns it in both passes, while
// kDefaultFirstPass leaves the value alone in the second, keeping whatever was done to it in
// between.
enum class OlderArchive { kDefaultEveryPass, kDefaultFirstPass };

// The rules every member with a default shares around its plain member
// operation.
template <class T, class Plain>
LSError WithDefault(ParamArchive& archive, const char* name, T& value, const T& defaultValue, int32_t firstVersion,
                    OlderArchive older, Plain plain) {
  if (archive.GetArVersion() < firstVersion) {
    if (archive.IsLoading() && (older == OlderArchive::kDefaultEveryPass || archive.GetPass() == 1)) {
      value = defaultValue;
    }
    return LSOK;
  }
  if (archive.IsSaving() && value == defaultValue) return LSOK;
  // Values are read in the first pass only; a member missing there is the
  // default.
  if (archive.IsLoading() && archive.GetPass() == 1 && !archive.Exists(name)) {
    value = defaultValue;
    return LSOK;
  }
  // The plain call also runs in the second pass, where no existence test came first. A missing
  // entry reported only here still ends as the default, and the error context is cleared because
  // the caller is told of success.
  const LSError result = plain();
  if (archive.IsLoading() && result == LSNoEntry) {
    value = defaultValue;
    ParamArchive::ClearErrorContext();
    return LSOK;
  }
  return result;
}

// The records of a class without "items": each member class in order.
LSError SerializeRecordsInEntryOrder(ParamArchive& items, const char* what, const RecordResize& resize,
                                     const RecordSerialize& serializeOne, bool sizeFirst) {
  const ClassEntry* const list = items.GetCurrentClass();
  int32_t count = list != nullptr ? list->GetEntryCount() : 0;
  if (count > kMaxArchiveRecords) {
    LstF("%s: %d records, the first %d kept", what, count, kMaxArchiveRecords);
    count = kMaxArchiveRecords;
  }
  // Only the first pass sizes the array; doing it again in the second could discard what the first
  // loaded into the records.
  if (sizeFirst) resize(count);
  for (int32_t i = 0; i < count; ++i) {
    const std::unique_ptr<ClassEntry> member = list->GetEntryByIndex(i);
    // A skipped entry still uses up its index: with entry 1 null, entry 2 goes to slot 2 and slot
    // 1 stays as resize left it.
    if (member == nullptr) continue;
    const RString memberName = member->GetName();
    ParamArchiveMember item(items, memberName.CStr());
    if (!item.IsOpen()) return items.OnError(LSNoEntry, memberName.CStr());
    if (const LSError error = serializeOne(item.Child(), i); error != LSOK) return error;
  }
  return LSOK;
}

}  // namespace
}  // namespace archive_defaults

using archive_defaults::OlderArchive;
using archive_defaults::WithDefault;

LSError SerializeWithDefault(ParamArchive& archive, const char* name, int32_t& value, int32_t defaultValue,
                             int32_t firstVersion) {
  return WithDefault(archive, name, value, defaultValue, firstVersion, OlderArchive::kDefaultEveryPass,
                     [&] { return archive.SerializeInt(name, value, firstVersion); });
}

LSError SerializeWithDefault(ParamArchive& archive, const char* name, float& value, float defaultValue,
                             int32_t firstVersion) {
  return WithDefault(archive, name, value, defaultValue, firstVersion, OlderArchive::kDefaultEveryPass,
                     [&] { return archive.SerializeFloat(name, value, firstVersion); });
}

LSError SerializeWithDefault(ParamArchive& archive, const char* name, bool& value, bool defaultValue,
                             int32_t firstVersion) {
  return WithDefault(archive, name, value, defaultValue, firstVersion, OlderArchive::kDefaultEveryPass,
                     [&] { return archive.SerializeBool(name, value, firstVersion); });
}

LSError SerializeWithDefault(ParamArchive& archive, const char* name, RString& value, const char* defaultValue,
                             int32_t firstVersion) {
  // Wrapping the text in an RString selects the overload below; passing the bare pointer on would
  // call this same function without end.
  return SerializeWithDefault(archive, name, value, RString(defaultValue != nullptr ? defaultValue : ""),
                              firstVersion);
}

LSError SerializeWithDefault(ParamArchive& archive, const char* name, RString& value, const RString& defaultValue,
                             int32_t firstVersion) {
  return WithDefault(archive, name, value, defaultValue, firstVersion, OlderArchive::kDefaultEveryPass,
                     [&] { return archive.SerializeString(name, value, firstVersion); });
}

LSError SerializeWithDefault(ParamArchive& archive, const char* name, Time& value, Time defaultValue,
                             int32_t firstVersion) {
  return WithDefault(archive, name, value, defaultValue, firstVersion, OlderArchive::kDefaultFirstPass,
                     [&] { return archive.SerializeTime(name, value, firstVersion); });
}

LSError SerializeWithDefault(ParamArchive& archive, const char* name, Vector3& value, const Vector3& defaultValue,
                             int32_t firstVersion) {
  return WithDefault(archive, name, value, defaultValue, firstVersion, OlderArchive::kDefaultFirstPass,
                     [&] { return archive.SerializeVector3(name, value, firstVersion); });
}

LSError SerializeRecordArray(ParamArchive& archive, const char* name, int32_t count, const char* what,
                             const RecordResize& resize, const RecordSerialize& serializeOne, int32_t firstVersion) {
  // Unlike a single value, the array is not reset here: resize is not called, so the caller's
  // records stay as they are.
  if (archive.GetArVersion() < firstVersion) return LSOK;
  if (archive.IsSaving() && count == 0) return LSOK;
  const bool firstPass = archive.IsLoading() && archive.GetPass() == 1;
  if (archive.IsLoading() && !archive.Exists(name)) {
    if (firstPass) {
      resize(0);
      return LSOK;
    }
    // The first pass emptied the array for a missing class, so records present now mean that the
    // archive and the array disagree.
    return count > 0 ? archive.OnError(LSNoEntry, name) : LSOK;
  }
  ParamArchiveMember list(archive, name);
  if (!list.IsOpen()) return archive.OnError(LSNoEntry, name);
  ParamArchive& items = list.Child();
  if (archive.IsLoading() && !items.Exists("items")) {
    return archive_defaults::SerializeRecordsInEntryOrder(items, what, resize, serializeOne, firstPass);
  }
  if (firstPass) {
    int32_t stored = 0;
    if (const LSError error = items.SerializeInt("items", stored, 1); error != LSOK) return error;
    if (stored < 0) stored = 0;
    if (stored > kMaxArchiveRecords) {
      LstF("%s: %d records, the first %d kept", what, stored, kMaxArchiveRecords);
      stored = kMaxArchiveRecords;
    }
    // The stored number replaces the caller's count, so the loop below runs over the records just
    // sized. A stored -2 gives no records, and a stored 1500 gives 1024, Item0 to Item1023.
    count = stored;
    resize(count);
  } else if (archive.IsSaving()) {
    if (const LSError error = items.SerializeInt("items", count, 1); error != LSOK) return error;
  }
  for (int32_t i = 0; i < count; ++i) {
    // The longest name, "Item" with ten digits and the closing zero, takes 15 of the 24
    // characters.
    char itemName[24];
    std::snprintf(itemName, sizeof itemName, "Item%d", i);
    ParamArchiveMember item(items, itemName);
    if (!item.IsOpen()) return items.OnError(LSNoEntry, itemName);
    if (const LSError error = serializeOne(item.Child(), i); error != LSOK) return error;
  }
  return LSOK;
}
