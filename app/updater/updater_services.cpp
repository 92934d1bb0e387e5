#include "app/updater/updater_services.h"

#include "app/server_address.h"
#include "app/updater/auto_updater_client.h"
#include "config/param_entry.h"
#include "config/param_file.h"

bool ReadUpdaterConfigText(const std::string& file, const std::string& entry, std::string* text) {
  ParamFile config;
  if (config.Parse(file.c_str()) != LSOK) return false;
  const ParamEntryPtr value = config.FindEntry(entry.c_str());
  if (!value || value->IsClass() || value->IsArray()) return false;
  *text = value->GetValueText().CStr();
  return true;
}

void ParseUpdaterServerAddress(const std::string& text, UpdaterServerAddress* address) {
  ServerAddress parsed;
  ParseServerAddress(parsed, text);
  address->name = parsed.name;
  address->host = parsed.host;
  address->port = parsed.port;
}
