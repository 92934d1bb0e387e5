/*
 * Turns the top-level text entries of a parameter file into host entries, keeping the entry's name
 * beside the host and port split from its value.
 */
#include "network/manager/host_list.h"

#include <cstdlib>

#include "config/param_entry.h"
#include "config/param_file.h"

HostEntry ParseHostEntry(const std::string& name, const std::string& value) {
  HostEntry entry{name, value, kDefaultHostPort};
  const size_t colon = value.rfind(':');
  if (colon != std::string::npos) {
    entry.host = value.substr(0, colon);
    // "lanbox:2400" gives host "lanbox" and port 2400; with nothing after the colon atoi gives 0,
    // not the default.
    entry.port = std::atoi(value.c_str() + colon + 1);
  }
  return entry;
}

std::vector<HostEntry> ReadHostList(const ParamFile& file) {
  std::vector<HostEntry> hosts;
  const int count = file.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr entry = file.GetEntryByIndex(i);
    if (!entry || entry->IsClass() || entry->IsArray()) continue;
    hosts.push_back(ParseHostEntry(entry->GetName().CStr(), entry->GetValueString().CStr()));
  }
  return hosts;
}

std::vector<HostEntry> ReadHostListFile(const char* path) {
  ParamFile file;
  std::string syntaxError;
  // Set before parsing, so that syntax errors go into this local string.
  file.ReturnSyntaxErrorsTo(&syntaxError);
  if (file.Parse(path) != LSOK) return {};
  return ReadHostList(file);
}
