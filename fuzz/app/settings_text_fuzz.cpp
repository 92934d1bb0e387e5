// Any text as a settings file whose statements are looked for: the scan must
// end, and every statement it finds must lie inside the text, after the one
// before it, and begin with its name or the keyword before it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/settings_text.h"
#include "fuzz/support/fuzz_entry.h"

namespace settings_text_fuzz {

extern "C" int VORN_FUZZ_ENTRY(settings_text_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<SettingsStatement> statements = ScanSettingsStatements(text);
  size_t previousEnd = 0;
  for (const SettingsStatement& statement : statements) {
    if (statement.name.empty()) std::abort();
    if (statement.begin < previousEnd || statement.end <= statement.begin || statement.end > size) {
      std::abort();
    }
    const std::string_view start = text.substr(statement.begin);
    if (start.substr(0, statement.name.size()) != statement.name && start.substr(0, 5) != "class" &&
        start.substr(0, 6) != "delete") {
      std::abort();
    }
    previousEnd = statement.end;
  }
  return 0;
}

}  // namespace settings_text_fuzz
