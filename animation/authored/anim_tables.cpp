/*
 * Reads event tables and sync tables from text into lists of interned name ids. Both loaders clear
 * the table, take the whole stream as one string, expect one named outer hunk and then peek at
 * each token to decide what follows. An event table is a plain run of words, while a sync table
 * holds named lines that pair events with phases. A false result may leave the entries read so far
 * in the table.
 */
#include "animation/authored/anim_tables.h"

#include <cstdlib>
#include <string>
#include <strings.h>

#include "core/zrn/input_stream.h"

namespace zrn {

const TypeInfo IAnimEventTable::kTypeInfo{"IAnimEventTable"};
const TypeInfo IAnimSyncTable::kTypeInfo{"IAnimSyncTable"};

namespace anim_tables {

bool StreamText(CInputStream& stream, std::string& text) {
  const uint64_t size = stream.Remaining();
  // A size this large is refused before memory is asked for, and a short read counts as a failure.
  if (size >= UINT32_MAX) return false;
  text.resize(static_cast<size_t>(size));
  return stream.Read(text.data(), size) == size;
}

// The header must be the name alone, in upper or lower case; an extra item fails it.
bool OpenHunk(AnimTextReader& reader, std::vector<const char*>& items, const char* name) {
  return reader.ReadLine(items) == kAnimTokenBlock && items.size() == 1 && strcasecmp(items[0], name) == 0;
}

}  // namespace anim_tables

bool IAnimEventTable::LoadFromStream(CInputStream& stream) {
  std::string text;
  Clear();
  return anim_tables::StreamText(stream, text) && Load(text);
}

bool IAnimEventTable::Load(std::string_view text) {
  Clear();
  events_.reserve(128);
  AnimTextReader reader;
  std::vector<const char*> items;
  if (!reader.Open(text) || !anim_tables::OpenHunk(reader, items, "eventtable")) return false;
  for (;;) {
    const int32_t type = reader.PeekType();
    const char* token = nullptr;
    if (type == kAnimTokenClose) {
      reader.ReadToken(token);
      return true;
    }
    if (type != kAnimTokenWord) return false;
    reader.ReadToken(token);
    // Ids keep the order of the text, and repeated words are kept as separate entries.
    events_.push_back(AnimInternName(token));
  }
}

bool IAnimSyncTable::LoadFromStream(CInputStream& stream) {
  std::string text;
  Clear();
  return anim_tables::StreamText(stream, text) && Load(text);
}

bool IAnimSyncTable::Load(std::string_view text) {
  Clear();
  lines_.reserve(16);
  AnimTextReader reader;
  std::vector<const char*> items;
  if (!reader.Open(text) || !anim_tables::OpenHunk(reader, items, "synctable")) return false;
  for (;;) {
    const int32_t type = reader.PeekType();
    const char* token = nullptr;
    if (type == kAnimTokenClose) {
      reader.ReadToken(token);
      return true;
    }
    if (type != kAnimTokenBlock) return false;
    reader.ReadLine(items);
    // Other hunks give only their header up; their content is read on.
    if (strcasecmp(items[0], "syncline") != 0) continue;
    if (items.size() != 2) return false;
    AnimSyncLine line;
    line.nameId = AnimInternName(items[1]);
    for (;;) {
      const int32_t entry = reader.PeekType();
      if (entry == kAnimTokenClose) {
        reader.ReadToken(token);
        break;
      }
      // The record has room for eight entries.
      if (entry != kAnimTokenWord || line.count >= kAnimSyncLineEntries) return false;
      reader.ReadToken(token);
      // The id is taken before the next read, which reuses token for the phase. The entries
      // LeftFoot 0 and RightFoot 0.5 give a count of 2 with phases 0 and 0.5.
      const int32_t eventId = AnimInternName(token);
      if (reader.PeekType() != kAnimTokenNumber) return false;
      reader.ReadToken(token);
      line.events[line.count] = eventId;
      line.phases[line.count] = static_cast<float>(std::atof(token));
      ++line.count;
    }
    // A line joins the table only after its closing brace, so a broken one is never added.
    lines_.push_back(line);
  }
}

// Of two lines with the same name the first is found; -1 means none.
int32_t IAnimSyncTable::FindLine(int32_t nameId) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].nameId == nameId) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace zrn
