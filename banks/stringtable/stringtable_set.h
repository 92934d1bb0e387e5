#pragma once
// The string tables loaded at the same time: named tables searched from the
// highest priority down, the current language whose texts are loaded, and
// the texts registered under numeric string ids. Start-up loads "Global"
// (priority 0), a mission "Mission" (2) and a mission preview "Temporary"
// (10).
//
// No lock: the tables are loaded and read on the thread that loads
// configuration and missions.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class QIStream;
class Stringtable;

// How the data of a table file is written.
enum class StringtableForm : int32_t {
  Text = 0,
  Xml = 1,
  Binarized = 2,
};

class StringtableSet {
 public:
  StringtableSet();
  ~StringtableSet();
  StringtableSet(const StringtableSet&) = delete;
  StringtableSet& operator=(const StringtableSet&) = delete;

  // Reads the stream into the named table, creating it with the priority
  // when it does not exist (an existing table keeps its priority and place);
  // clear empties an existing table first. False when the data could not be
  // read or a binarized file was refused.
  bool Load(const char* tableName, QIStream& in, float priority, bool clear, StringtableForm form);
  // Removes the first table of that name, if any.
  void Unload(const char* tableName);
  // Removes every table and every registered string.
  void Clear();

  // The first table of that name (A to Z compared without case), or null.
  Stringtable* FindTable(const char* tableName) const;
  // The table a load goes into, chosen as Load describes.
  Stringtable& SelectTable(const char* tableName, float priority, bool clear);
  int TableCount() const { return static_cast<int>(tables_.size()); }
  const Stringtable& Table(int index) const { return *tables_[index]; }

  // The text of the first table, in table order, that holds the key; null
  // when none does, with table then set to null too.
  const RString* FindText(const char* key, const Stringtable** table = nullptr) const;

  // Copies the "Global" table's text of the key under a new id; -1 without
  // a "Global" table. A key that "Global" lacks gets a "Missing string" text.
  // Each lacking key (or table) is reported, unless the caller takes the
  // answer in `lacking` and reports for itself.
  int32_t RegisterStringId(const char* key, bool* lacking = nullptr);
  // The registered text; empty (reported) for an id never handed out.
  RString LocalizeString(int32_t id) const;
  int RegisteredCount() const { return registered_.Size(); }

 private:
  struct RegisteredString {
    RString key;
    RString text;
  };

  // Descending priority; equal priorities in the order first loaded.
  std::vector<std::unique_ptr<Stringtable>> tables_;
  // The index of an entry is its string id.
  AutoArray<RegisteredString> registered_;
};

// The program's tables.
StringtableSet& TheStringtables();

// The language whose texts tables keep, e.g. "English"; start-up sets it from
// the settings. Compared without regard to the case of A to Z.
const RString& CurrentLanguage();
void SetCurrentLanguage(const RString& language);

void UnloadStringtable(const char* tableName);
// Called when the application ends.
void ClearStringtables();

// The text of the first table that holds the key; an empty text, reported,
// when none does.
RString LocalizeStringByName(const char* key);
// The same without a report: a null text when no table holds the key.
RString FindLocalizedText(const char* key);
bool IsLocalized(const char* key);
// The text and the name of the table that holds the key; both null when
// none does.
RString LocalizeStringWithTable(const char* key, RString& tableName);
// A text that begins with '@' names a key (the rest of it); any other text
// is returned as it is, with a null table name.
RString LocalizeReference(const char* text, RString& tableName);

int32_t RegisterStringId(const char* key);
RString LocalizeString(int32_t id);
