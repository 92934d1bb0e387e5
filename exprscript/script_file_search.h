#pragma once
// Where a scheduled script's file is looked for. The mission layer installs
// a search over the mission, campaign and common script folders; until it
// does, names are only checked and answered unchanged.

#include "core/strings/rstring.h"

class ScriptFileSearch {
 public:
  virtual ~ScriptFileSearch() = default;
  // The path to open for a script name, or an empty text when the name is
  // refused. The base takes one leading backslash as the data root, refuses
  // what IsRelativeScriptName refuses and answers other names unchanged,
  // noting once that no mission search is present.
  virtual RString FindScriptFile(const char* name);
};

// Script names come from scripts, saves and mods: only relative names
// without ".." parts are taken ("/" and "\" both separate parts). A refused
// name is reported as "Invalid path (only relative paths supported): '...'".
bool IsRelativeScriptName(const char* name);

// The installed search; never null.
ScriptFileSearch& TheScriptFileSearch();
// Installs a search (null: the base one) and returns the previous one.
ScriptFileSearch* InstallScriptFileSearch(ScriptFileSearch* search);
