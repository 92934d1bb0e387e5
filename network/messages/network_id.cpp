#include "network/messages/network_id.h"

#include <cinttypes>
#include <cstdio>

#include "config/param_archive.h"
#include "config/serialize_class.h"

namespace {

// Archives of these versions hold no ids, and an id of no object or of a
// static map object (which the map recreates) is not saved.
bool Skips(const ParamArchive& archive, const NetworkId& id) {
  const int32_t version = archive.GetArVersion();
  if (version >= 0x10000 && version <= 0x1FFFF) return true;
  return archive.IsSaving() && id.creator < 2;
}

// The id inside a member class of its own.
class NetworkIdEntry final : public SerializeClass {
 public:
  explicit NetworkIdEntry(NetworkId& id) : id_(id) {}
  LSError Serialize(ParamArchive& archive) override { return id_.SerializeArchive(archive); }

 private:
  NetworkId& id_;
};

}  // namespace

std::string NetworkId::ToString() const {
  char text[48];
  std::snprintf(text, sizeof text, "%d:%" PRId64, creator, id);
  return text;
}

LSError NetworkId::SerializeArchive(ParamArchive& archive) {
  if (Skips(archive, *this)) return LSOK;
  if (archive.IsLoading() && !archive.Exists("creator")) {
    creator = 0;
    return LSOK;
  }
  if (const LSError error = archive.SerializeInt("creator", creator, 0); error != LSOK)
    return error;
  return archive.SerializeInt64("id", id, 0);
}

LSError NetworkId::SerializeArchiveMember(ParamArchive& archive, const char* name) {
  if (Skips(archive, *this)) return LSOK;
  ParamArchive member;
  if (!archive.OpenSubclass(name, member)) return archive.IsLoading() ? LSOK : LSStructure;
  NetworkIdEntry entry(*this);
  const LSError result = entry.Serialize(member);
  archive.CloseSubclass(member);
  return result;
}
