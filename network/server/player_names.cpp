/*
 * Cleans texts that come from clients and makes player names unique.
 */
#include "network/server/player_names.h"

#include "core/strings/c_string.h"
#include "network/messages/player_identity.h"

std::string ClientText(std::string_view text) {
  return CleanIdentityText(text, kClientTextLimit);
}

std::string UniquePlayerName(const std::string& name, const std::vector<std::string>& others) {
  std::string candidate = name;
  int counter = 2;
  for (size_t i = 0; i < others.size();) {
    if (StrICmp(candidate.c_str(), others[i].c_str()) == 0) {
      candidate = name + " (" + std::to_string(counter++) + ")";
      // The new candidate may match a name already passed: "Ann" against {"Ann (2)", "ann"}
      // becomes "Ann (2)", then "Ann (3)".
      i = 0;
      continue;
    }
    ++i;
  }
  return candidate;
}
