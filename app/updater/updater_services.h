#pragma once
// What the server gives the auto-updater client: the reading of the
// updater's own configuration ("connectTo" in "SvnUpdater/config/config.cfg")
// and the splitting of a server address.

#include <string>

struct UpdaterServerAddress;

// The text of the entry in the configuration file; false when the file
// cannot be read or has no such entry.
bool ReadUpdaterConfigText(const std::string& file, const std::string& entry, std::string* text);
// "[name@]host[:port]" into the address, as ParseServerAddress splits it.
void ParseUpdaterServerAddress(const std::string& text, UpdaterServerAddress* address);
