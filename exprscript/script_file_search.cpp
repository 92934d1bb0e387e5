/*
 * Checks script names and keeps the pointer to the search that answers them, which starts at a
 * static base search and can be swapped atomically.
 */
#include "exprscript/script_file_search.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "core/diagnostics.h"

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Compares whole parts, so "a/../b" is caught but "a..b" passes.
bool HasParentPart(const char* name) {
  const char* part = name;
  for (const char* c = name;; ++c) {
    if (*c == 0 || IsSeparator(*c)) {
      if (c - part == 2 && part[0] == '.' && part[1] == '.') return true;
      if (*c == 0) return false;
      part = c + 1;
    }
  }
}

bool IsAbsolute(const char* name) {
  if (IsSeparator(name[0])) return true;
  // A drive ("C:") or any other colon form ("$profile:") leaves the
  // mission's folders.
  return std::strchr(name, ':') != nullptr;
}

ScriptFileSearch& BaseSearch() {
  static ScriptFileSearch search;
  return search;
}

std::atomic<ScriptFileSearch*>& Installed() {
  static std::atomic<ScriptFileSearch*> installed{&BaseSearch()};
  return installed;
}

}  // namespace

bool IsRelativeScriptName(const char* name) {
  if (name == nullptr || name[0] == 0 || IsAbsolute(name) || HasParentPart(name)) {
    LstF("Invalid path (only relative paths supported): '%s'", name != nullptr ? name : "");
    return false;
  }
  return true;
}

RString ScriptFileSearch::FindScriptFile(const char* name) {
  // One leading backslash names a path from the data root.
  if (name != nullptr && name[0] == '\\' && name[1] != '\\' && name[1] != 0) ++name;
  // Checked after the backslash is dropped: "\a\b.sqf" passes as "a\b.sqf", while a name starting
  // with two keeps both and is refused as absolute.
  if (!IsRelativeScriptName(name)) return RString();
  static std::atomic<bool> noted{false};
  // The exchange lets just one caller log, even when several threads arrive together.
  if (!noted.exchange(true)) {
    LstF("Script files are opened by their names: no mission script search is present");
  }
  return RString(name);
}

ScriptFileSearch& TheScriptFileSearch() {
  return *Installed().load(std::memory_order_acquire);
}

// Only the pointer is stored, so the caller keeps ownership and the search must outlive its
// installation.
ScriptFileSearch* InstallScriptFileSearch(ScriptFileSearch* search) {
  return Installed().exchange(search != nullptr ? search : &BaseSearch());
}
