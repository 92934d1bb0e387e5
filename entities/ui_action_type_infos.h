#pragma once
// The display configuration of each action type: its menu priority and
// flags, the user action whose key triggers it, its texts and its reach.
//
// One record per type, indexed by the type number, holding the defaults
// until "CfgActions" is read. A reading overwrites what the type's class
// gives and keeps the rest, except that the shortcut, the texts derived
// from the main text and the radius always take their rule's value.

#include <cstdint>

#include "core/strings/rstring.h"
#include "entities/ui_action_types.h"

class ParamEntry;

struct UIActionTypeInfo {
  float priority = 0.0f;
  bool show = true;
  bool showWindow = false;
  bool hideOnUse = true;
  // The index of a user action of the input table, or -1.
  int32_t shortcut = -1;
  RString text;
  RString textDefault;
  RString textSimple;
  RString textRich;
  float radius = 2.0f;

  // The user action of a "shortcut" name, letter case ignored; -1 for none.
  using ShortcutLookup = int32_t (*)(const char* name);
  // Reads the type's class; the texts become formats of string arguments.
  void Load(const ParamEntry& entry, ShortcutLookup findShortcut);
};

// The record of a type; the None record for a number outside the types.
const UIActionTypeInfo& GetUIActionTypeInfo(int32_t type);
// Puts every record back to its defaults.
void InitUIActionTypeInfos();
// Reads the class of each type's name in the given class, in type order; a
// type without a class keeps its record. A null class reads nothing.
void LoadUIActionTypeInfos(const ParamEntry* cfgActions,
                           UIActionTypeInfo::ShortcutLookup findShortcut);

// A configured text as a format of string arguments: each digit directly
// after a percent sign becomes the letter s ("%1" gives "%s", "%12" gives
// "%s2").
RString ConvertActionTextForFormat(const char* text);
