/*
 * Keeps one display record per action type in a single table and fills the records from
 * configuration classes named after the types. InitUIActionTypeInfos resets the table,
 * LoadUIActionTypeInfos lays the configured values over it, and GetUIActionTypeInfo reads it by
 * number. Since a load leaves most values alone where a class is silent, a second load without a
 * reset builds on the results of the first.
 */
#include "entities/ui_action_type_infos.h"

#include <array>
#include <string>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace {

// Written only at world and mission load, on the main thread.
std::array<UIActionTypeInfo, kUIActionTypeCount>& Infos() {
  static std::array<UIActionTypeInfo, kUIActionTypeCount> infos;
  return infos;
}

RString ReadText(const ParamEntry& entry, const char* key, const RString& fallback) {
  const ParamEntryPtr member = entry.FindEntry(key);
  return member ? member->GetValueText() : fallback;
}

// An absent or empty text falls back to the converted main text.
RString ReadTextOrMain(const ParamEntry& entry, const char* key, const RString& main) {
  const RString read = ReadText(entry, key, RString());
  return read.IsEmpty() ? main : ConvertActionTextForFormat(read.CStr());
}

}  // namespace

RString ConvertActionTextForFormat(const char* text) {
  if (text == nullptr) return RString();
  std::string converted(text);
  for (size_t at = converted.find('%'); at != std::string::npos; at = converted.find('%', at + 1)) {
    // The size test keeps a percent sign at the very end of the text from being read past.
    if (at + 1 < converted.size() && converted[at + 1] >= '0' && converted[at + 1] <= '9')
      converted[at + 1] = 's';
  }
  return RString(converted.c_str());
}

void UIActionTypeInfo::Load(const ParamEntry& entry, ShortcutLookup findShortcut) {
  if (const ParamEntryPtr member = entry.FindEntry("priority")) priority = member->GetFloat();
  if (const ParamEntryPtr member = entry.FindEntry("show")) show = member->GetBool();
  if (const ParamEntryPtr member = entry.FindEntry("showWindow")) showWindow = member->GetBool();
  if (const ParamEntryPtr member = entry.FindEntry("hideOnUse")) hideOnUse = member->GetBool();

  // Reset before the lookup, so that a class without a shortcut drops one that an earlier load had
  // set.
  shortcut = -1;
  const RString shortcutName = ReadText(entry, "shortcut", RString());
  if (!shortcutName.IsEmpty() && findShortcut != nullptr)
    shortcut = findShortcut(shortcutName.CStr());

  // The main text comes first because the two readings below fall back on it. Without a "text"
  // entry the stored text is converted again, which changes nothing: no digit is left behind a
  // percent sign.
  text = ConvertActionTextForFormat(ReadText(entry, "text", text).CStr());
  textDefault = ReadTextOrMain(entry, "textDefault", text);
  textSimple = ReadTextOrMain(entry, "textSimple", text);
  // Stored as configured, without the conversion the other texts get.
  textRich = ReadText(entry, "textRich", textRich);

  const ParamEntryPtr radiusEntry = entry.FindEntry("radius");
  radius = radiusEntry ? radiusEntry->GetFloat() : 2.0f;
}

const UIActionTypeInfo& GetUIActionTypeInfo(int32_t type) {
  return Infos()[type >= 0 && type < kUIActionTypeCount ? type : 0];
}

void InitUIActionTypeInfos() {
  Infos().fill(UIActionTypeInfo());
}

void LoadUIActionTypeInfos(const ParamEntry* cfgActions,
                           UIActionTypeInfo::ShortcutLookup findShortcut) {
  if (cfgActions == nullptr) return;
  for (int32_t type = 0; type < kUIActionTypeCount; ++type) {
    const ParamEntryPtr typeClass = cfgActions->FindEntry(FindUIActionTypeName(type).CStr());
    if (typeClass && typeClass->IsClass()) Infos()[type].Load(*typeClass, findShortcut);
  }
}
