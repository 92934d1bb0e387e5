#include "network/server/mission_list.h"

#include <cstring>
#include <string>

#include "network/server/mission_host.h"

namespace {

// A value list whose text is shown as it is.
constexpr uint8_t kPlainValue = 0;

void PutText(NetworkRawData& content, const std::string& text) {
  // A text ends at its first zero byte on the client: nothing after one
  // could be read as this entry's.
  const size_t length = std::strlen(text.c_str());
  for (size_t i = 0; i < length; ++i) content.Add(static_cast<uint8_t>(text[i]));
  content.Add(0);
}

void PutInt(NetworkRawData& content, int32_t value) {
  uint8_t bytes[4];
  std::memcpy(bytes, &value, sizeof bytes);
  for (const uint8_t byte : bytes) content.Add(byte);
}

// An empty name ends the list on the client: such a mission is left out.
bool Listable(const MPMissionEntry& mission) {
  return mission.name.c_str()[0] != '\0';
}

void PutValueList(NetworkRawData& content, const MPMissionEntry& mission) {
  content.Add(kPlainValue);
  PutText(content, mission.displayName);
}

}  // namespace

void AddMissionList(const std::vector<MPMissionEntry>& missions, NetworkRawData& entries,
                    NetworkRawData& valueLists) {
  entries.Clear();
  valueLists.Clear();
  int32_t count = 0;
  for (const MPMissionEntry& mission : missions) {
    if (!Listable(mission)) continue;
    PutText(entries, mission.name);
    PutText(entries, mission.world);
    PutText(entries, mission.displayName);
    PutValueList(entries, mission);
    for (const int32_t value : mission.values) PutInt(entries, value);
    ++count;
  }
  PutText(entries, std::string());
  PutInt(valueLists, count);
  for (const MPMissionEntry& mission : missions) {
    if (!Listable(mission)) continue;
    PutValueList(valueLists, mission);
  }
}
