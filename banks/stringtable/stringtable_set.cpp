#include "banks/stringtable/stringtable_set.h"

#include "banks/streams/input_stream.h"
#include "banks/stringtable/stringtable.h"
#include "banks/stringtable/stringtable_binary_form.h"
#include "banks/stringtable/stringtable_text_form.h"
#include "banks/stringtable/stringtable_xml_form.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "core/strings/format_string.h"

StringtableSet::StringtableSet() = default;
StringtableSet::~StringtableSet() = default;

Stringtable* StringtableSet::FindTable(const char* tableName) const {
  for (const std::unique_ptr<Stringtable>& table : tables_) {
    if (StrICmp(table->Name().CStr(), tableName) == 0) return table.get();
  }
  return nullptr;
}

Stringtable& StringtableSet::SelectTable(const char* tableName, float priority, bool clear) {
  if (Stringtable* const existing = FindTable(tableName)) {
    if (clear) existing->Clear();
    return *existing;
  }
  // Behind every table of the same or a higher priority.
  auto place = tables_.begin();
  while (place != tables_.end() && (*place)->Priority() >= priority) ++place;
  return **tables_.insert(place, std::make_unique<Stringtable>(RString(tableName), priority));
}

bool StringtableSet::Load(const char* tableName, QIStream& in, float priority, bool clear,
                          StringtableForm form) {
  Stringtable& table = SelectTable(tableName, priority, clear);
  if (form != StringtableForm::Binarized) {
    const uint64_t size = in.GetDataSize();
    const uint64_t position = in.Tell();
    if (position < size) in.PreRead(size - position);
  }
  switch (form) {
    case StringtableForm::Text:
      ParseStringtableText(in, table, CurrentLanguage());
      return !in.IsFail();
    case StringtableForm::Xml: {
      const bool allKeysInLanguage = StringtableExtParser().Parse(in, table, CurrentLanguage());
      if (in.IsFail()) return false;
      if (!allKeysInLanguage)
        LstF("Unsupported language %s in stringtable", CurrentLanguage().CStr());
      return true;
    }
    case StringtableForm::Binarized:
      return ParseStringtableBinarized(in, table, CurrentLanguage());
  }
  return false;
}

void StringtableSet::Unload(const char* tableName) {
  for (auto it = tables_.begin(); it != tables_.end(); ++it) {
    if (StrICmp((*it)->Name().CStr(), tableName) == 0) {
      tables_.erase(it);
      return;
    }
  }
}

void StringtableSet::Clear() {
  tables_.clear();
  registered_.Clear();
}

const RString* StringtableSet::FindText(const char* key, const Stringtable** table) const {
  const uint32_t hash = Stringtable::KeyHash(key);
  for (const std::unique_ptr<Stringtable>& candidate : tables_) {
    if (const StringtableEntry* const entry = candidate->FindHashed(key, hash)) {
      if (table != nullptr) *table = candidate.get();
      return &entry->text;
    }
  }
  if (table != nullptr) *table = nullptr;
  return nullptr;
}

int32_t StringtableSet::RegisterStringId(const char* key, bool* lacking) {
  if (lacking != nullptr) *lacking = false;
  const Stringtable* const global = FindTable("Global");
  if (global == nullptr) {
    if (lacking != nullptr) {
      *lacking = true;
    } else {
      LstF("Cannot register string %s - global stringtable not found", key);
    }
    return -1;
  }
  RegisteredString registered;
  if (const StringtableEntry* const entry = global->Find(key)) {
    registered.key = entry->key;
    registered.text = entry->text;
  } else {
    if (lacking != nullptr) {
      *lacking = true;
    } else {
      LstF("Cannot register unknown string %s", key);
    }
    registered.key = RString(key);
    FormatString(registered.text, "Missing string %s", key);
  }
  return registered_.Add(std::move(registered));
}

RString StringtableSet::LocalizeString(int32_t id) const {
  if (id < 0 || id >= registered_.Size()) {
    LstF("String id %d is not registered", id);
    return RString();
  }
  return registered_[id].text;
}

StringtableSet& TheStringtables() {
  static StringtableSet set;
  return set;
}

namespace {

RString& Language() {
  static RString language("English");
  return language;
}

}  // namespace

const RString& CurrentLanguage() {
  return Language();
}

void SetCurrentLanguage(const RString& language) {
  Language() = language;
}

void UnloadStringtable(const char* tableName) {
  TheStringtables().Unload(tableName);
}

void ClearStringtables() {
  TheStringtables().Clear();
}

RString LocalizeStringByName(const char* key) {
  if (const RString* const text = TheStringtables().FindText(key)) return *text;
  LstF("String %s not found", key);
  return RString();
}

RString FindLocalizedText(const char* key) {
  const RString* const text = TheStringtables().FindText(key);
  return text != nullptr ? *text : RString();
}

bool IsLocalized(const char* key) {
  return TheStringtables().FindText(key) != nullptr;
}

RString LocalizeStringWithTable(const char* key, RString& tableName) {
  const Stringtable* table = nullptr;
  const RString* const text = TheStringtables().FindText(key, &table);
  tableName = table != nullptr ? table->Name() : RString();
  return text != nullptr ? *text : RString();
}

RString LocalizeReference(const char* text, RString& tableName) {
  if (text != nullptr && text[0] == '@') return LocalizeStringWithTable(text + 1, tableName);
  tableName = RString();
  return RString(text);
}

int32_t RegisterStringId(const char* key) {
  return TheStringtables().RegisterStringId(key);
}

RString LocalizeString(int32_t id) {
  return TheStringtables().LocalizeString(id);
}
