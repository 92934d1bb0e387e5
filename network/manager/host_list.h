#pragma once
// The hosts of "hosts.txt" that LAN session enumeration asks besides the
// broadcast: one top-level entry per host, its value "host" or "host:port".

#include <cstdint>
#include <string>
#include <vector>

class ParamFile;

struct HostEntry {
  std::string name;
  std::string host;
  int32_t port = 0;
};

inline constexpr int32_t kDefaultHostPort = 2302;

// Splits at the last ':'; without one the whole value is the host and the
// port is the default.
HostEntry ParseHostEntry(const std::string& name, const std::string& value);
// One entry per top-level text entry, in file order.
std::vector<HostEntry> ReadHostList(const ParamFile& file);
// Parses the file; an absent file gives no hosts.
std::vector<HostEntry> ReadHostListFile(const char* path);
