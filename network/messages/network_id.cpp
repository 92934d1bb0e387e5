/*
 * Prints a NetworkId and moves it through an archive by way of a NetworkRef copy, which is written
 * back whatever the result.
 */
#include "network/messages/network_id.h"

#include <cinttypes>
#include <cstdio>

#include "network/formats/network_message_archive.h"

std::string NetworkId::ToString() const {
  char text[48];
  // The longest text needs 33 bytes: 11 for creator, the colon, 20 for id and the terminator.
  std::snprintf(text, sizeof text, "%d:%" PRId64, creator, id);
  return text;
}

LSError NetworkId::SerializeArchive(ParamArchive& archive) {
  NetworkRef ref = ToRef();
  const LSError result = SerializeNetworkRef(archive, ref);
  *this = NetworkId(ref);
  return result;
}

LSError NetworkId::SerializeArchiveMember(ParamArchive& archive, const char* name) {
  NetworkRef ref = ToRef();
  const LSError result = SerializeNetworkRefMember(archive, name, ref);
  *this = NetworkId(ref);
  return result;
}
