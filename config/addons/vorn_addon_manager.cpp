/*
 * Turns the classes of a mod's parsed description into addon or mod records and hands them to the
 * base manager. LoadModDescription picks the class to read, LoadAddonDefinitions chooses the
 * record type, and the helpers copy the members into the record. The texts are converted to the
 * record's own string type on the way.
 */
#include "config/addons/vorn_addon_manager.h"

#include <cstring>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"

namespace {

using zrn::ShortString;

ShortString Text(const RString& text) {
  return ShortString::FromChars(text.CStr(), -1);
}

// The member's text, or the null string when the class has no such member.
ShortString MemberText(const ParamEntry& owner, const char* name) {
  const ParamEntryPtr member = owner.FindEntry(name);
  return member ? Text(member->GetValueText()) : ShortString();
}

std::vector<ShortString> MemberTexts(const ParamEntry& owner, const char* name) {
  std::vector<ShortString> texts;
  const ParamEntryPtr member = owner.FindEntry(name);
  // A missing member gives an empty list, so a record without "dependencies" needs nothing.
  if (!member) return texts;
  const int count = member->GetSize();
  texts.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) texts.push_back(Text(member->GetItem(i).GetValue()));
  return texts;
}

void ReadDefinitions(const ParamEntry& owner, zrn::CPlugin& record) {
  const ParamEntryPtr defs = owner.FindEntry("defs");
  if (!defs) return;
  const int count = defs.GetEntryCount();
  for (int i = 0; i < count; ++i) {
    const ParamEntryPtr member = defs.GetEntryByIndex(i);
    // Plain values and arrays inside "defs" are passed over; only member classes become
    // definitions.
    if (!member || !member->IsClass()) continue;
    auto def = std::make_unique<zrn::AddonDef>();
    def->name = Text(member->GetName());
    def->value = MemberText(*member, "value");
    def->files = MemberTexts(*member, "files");
    record.defs.push_back(std::move(def));
  }
}

void ReadRecord(const ParamEntry& definition, zrn::CPlugin& record) {
  record.id = Text(definition.GetName());
  record.author = MemberText(definition, "author");
  record.authorID = MemberText(definition, "authorID");
  record.version = MemberText(definition, "version");
  record.name = MemberText(definition, "name");
  // Without the member the field keeps the 0 it was constructed with.
  if (const ParamEntryPtr extra = definition.FindEntry("extra")) record.extra = extra->GetInt();
  record.dependencies = MemberTexts(definition, "dependencies");
  ReadDefinitions(definition, record);
}

}  // namespace

VornAddonManager::~VornAddonManager() = default;

bool VornAddonManager::LoadAddonDefinitions(const char* folder, const ParamEntry& definition) {
  const ParamEntryPtr type = definition.FindEntry("type");
  // The comparison is case-sensitive, so a type of "Addon" makes a mod.
  if (!type || std::strcmp(type->GetValueText().CStr(), "addon") == 0) {
    auto addon = std::make_unique<zrn::CAddon>();
    ReadRecord(definition, *addon);
    // The record is handed over only once it is filled, because adding it registers it under its
    // id.
    AddAddon(std::move(addon));
  } else {
    auto mod = std::make_unique<zrn::CMod>();
    ReadRecord(definition, *mod);
    mod->folder = ShortString::FromChars(folder, -1);
    AddMod(std::move(mod));
  }
  return true;
}

bool VornAddonManager::LoadModDescription(const char* folder, const char* directoryName,
                                          const ParamClass& description) {
  const ParamEntryPtr mods = description.FindEntry("CfgMods");
  // Both levels must be classes; a plain value of either name counts as no description and nothing
  // is added.
  if (!mods || !mods->IsClass()) return false;
  const ParamEntryPtr definition = mods->FindEntry(directoryName);
  if (!definition || !definition->IsClass()) return false;
  LoadAddonDefinitions(folder, *definition);
  return true;
}
