#include "network/messages/network_id.h"

#include <cinttypes>
#include <cstdio>

#include "config/param_archive.h"
#include "config/serialize_class.h"

namespace {

bool ArchiveHoldsNoIds(const ParamArchive& archive) {
  const int32_t version = archive.GetArVersion();
  return version >= 0x10000 && version <= 0x1FFFF;
}

// The id as a class of its own in an archive.
class NetworkIdEntry final : public SerializeClass {
 public:
  explicit NetworkIdEntry(NetworkId& id) : id_(id) {}
  LSError Serialize(ParamArchive& archive) override {
    if (archive.IsSaving() && id_.creator < 2) return LSOK;
    if (archive.IsLoading() && !archive.Exists("creator")) {
      id_ = NetworkId();
      return LSOK;
    }
    return id_.SerializeArchive(archive);
  }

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
  if (ArchiveHoldsNoIds(archive)) return LSOK;
  if (const LSError error = archive.SerializeInt("creator", creator, 1); error != LSOK)
    return error;
  return archive.SerializeInt64("id", id, 1);
}

LSError NetworkId::SerializeArchiveMember(ParamArchive& archive, const char* name) {
  if (ArchiveHoldsNoIds(archive)) return LSOK;
  NetworkIdEntry entry(*this);
  return archive.SerializeObject(name, entry, 1);
}
