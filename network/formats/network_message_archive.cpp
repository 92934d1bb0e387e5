/*
 * Saves and loads network ids, id arrays, byte arrays and the frame of a message body in a
 * configuration archive. The functions build on each other: the array and member forms open a
 * class and hand its child archive to SerializeNetworkRef, which does the reading or writing of
 * one id. One function serves both directions and asks the archive whether it is saving. Data
 * absent on load mostly counts as success, while a class that cannot be opened on save ends most
 * of them with LSStructure.
 */
#include "network/formats/network_message_archive.h"

#include <cstdio>

#include "config/param_archive.h"
#include "config/param_archive_member.h"
#include "network/formats/network_message.h"

namespace {

// Archives of these versions hold no ids, and an id of no object or of a
// static map object (which the map recreates) is not saved.
bool SkipsId(const ParamArchive& archive, const NetworkRef& ref) {
  const int32_t version = archive.GetArVersion();
  if (version >= 0x10000 && version <= 0x1FFFF) return true;
  return archive.IsSaving() && ref.creator < 2;
}

using OpenedClass = ParamArchiveMember;

// Returned by value, so no static buffer is shared between calls. The longest text,
// "Item-2147483648", takes 15 characters and a terminator, which fits in 24.
struct ItemName {
  char text[24];
};

ItemName ElementName(int index) {
  ItemName name;
  std::snprintf(name.text, sizeof name.text, "Item%d", index);
  return name;
}

}  // namespace

LSError SerializeNetworkRef(ParamArchive& archive, NetworkRef& ref) {
  if (SkipsId(archive, ref)) return LSOK;
  if (archive.IsLoading() && !archive.Exists("creator")) {
    // Only the creator is reset here; ref.id keeps the value it had before the call.
    ref.creator = 0;
    return LSOK;
  }
  if (const LSError error = archive.SerializeInt("creator", ref.creator, 0); error != LSOK)
    return error;
  return archive.SerializeInt64("id", ref.id, 0);
}

LSError SerializeNetworkRefMember(ParamArchive& archive, const char* name, NetworkRef& ref) {
  // Tested before the class is opened, so that saving a skipped id leaves no empty member class
  // behind.
  if (SkipsId(archive, ref)) return LSOK;
  OpenedClass member(archive, name);
  if (!member.IsOpen()) return archive.IsLoading() ? LSOK : LSStructure;
  return SerializeNetworkRef(member.Child(), ref);
}

LSError SerializeNetworkRefArray(ParamArchive& archive, const char* name, NetworkRefArray& array) {
  if (archive.GetArVersion() < kNetworkMessageArchiveVersion) return LSOK;
  if (archive.IsSaving() && array.Size() == 0) return LSOK;
  OpenedClass list(archive, name);
  if (!list.IsOpen()) {
    if (archive.IsSaving()) return LSStructure;
    array.Clear();
    return LSOK;
  }
  ParamArchive& items = list.Child();
  int32_t count = array.Size();
  if (archive.IsLoading()) {
    count = items.Exists("items") ? 0 : items.GetEntryCount();
    if (items.Exists("items")) {
      if (const LSError error = items.SerializeInt("items", count, 0); error != LSOK) return error;
    }
    // The count comes from the file: it may not size the array beyond the
    // classes the file holds.
    if (count < 0) count = 0;
    // With "items" = 1000 in a class of 4 entries, count becomes 4.
    if (count > items.GetEntryCount()) count = items.GetEntryCount();
    array.Resize(count);
    // The loop below skips elements whose class is missing, so each one must already hold the
    // default id and not an earlier value.
    for (NetworkRef& ref : array) ref = NetworkRef();
  } else if (const LSError error = items.SerializeInt("items", count, 0); error != LSOK) {
    return error;
  }
  for (int32_t i = 0; i < count; ++i) {
    OpenedClass element(items, ElementName(i).text);
    if (!element.IsOpen()) {
      if (archive.IsSaving()) return LSStructure;
      // Later elements keep their positions: if Item1 of three is missing, Item2 still loads into
      // array[2].
      continue;
    }
    // An id with a creator below 2 leaves its Item class empty on save; on load the missing
    // "creator" gives 0, so the count and the order survive.
    if (const LSError error = SerializeNetworkRef(element.Child(), array[i]); error != LSOK)
      return error;
  }
  return LSOK;
}

LSError SerializeNetworkBytes(ParamArchive& archive, const char* name, NetworkRawData& bytes) {
  if (archive.GetArVersion() < kNetworkMessageArchiveVersion) return LSOK;
  ClassEntry* const current = archive.GetCurrentClass();
  if (archive.IsSaving()) {
    if (bytes.Size() == 0) return LSOK;
    const std::unique_ptr<ClassEntry> added =
        current != nullptr ? current->AddArray(name) : nullptr;
    if (added == nullptr) return archive.OnError(LSStructure, name);
    added->ReserveItems(bytes.Size());
    // The byte 200 is saved as -56, and the cast to uint8_t on load turns -56 back into 200.
    for (const uint8_t byte : bytes)
      added->AddValue(static_cast<int32_t>(static_cast<int8_t>(byte)));
    return LSOK;
  }
  // The entry is read in pass 1 only; in another pass the bytes stay as they are.
  if (archive.GetPass() != 1) return LSOK;
  const std::unique_ptr<ClassEntry> found = current != nullptr ? current->FindEntry(name) : nullptr;
  if (found == nullptr) {
    bytes.Clear();
    return LSOK;
  }
  const int count = found->GetSize();
  bytes.Resize(count);
  for (int i = 0; i < count; ++i) {
    const std::unique_ptr<ClassArrayItem> item = found->GetItem(i);
    bytes[i] = static_cast<uint8_t>(item != nullptr ? item->GetInt() : 0);
  }
  return LSOK;
}

LSError SerializeNetworkMessageBody(NetworkMessage& message, ParamArchive& archive,
                                    const std::function<LSError(ParamArchive&)>& body) {
  if (archive.IsSaving()) {
    int32_t type = message.GetMessageType();
    if (const LSError error = archive.SerializeInt("type", type, 0); error != LSOK) return error;
  }
  OpenedClass members(archive, "MsgBody");
  if (!members.IsOpen()) return LSOK;
  return body(members.Child());
}
