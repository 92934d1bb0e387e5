#pragma once
// The member rules of mission files and the records they share with saved
// games: a member newer than the archive is neither written nor read (a
// load sets its default); a member equal to its default is not written and
// an absent one loads its default; a member without a default is required
// (code 10 with its dotted path). Floats are widened to double before they
// are compared with their double default, so the float nearest 0.1 is not
// the default 0.1. Loads read values in the first pass only.

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "config/param_archive.h"
#include "core/containers/auto_array.h"
#include "core/diagnostics.h"
#include "core/strings/rstring.h"

struct Vector3;

LSError SerializeFloatMember(ParamArchive& archive, const char* name, float& value, int minVersion,
                             double defaultValue);
LSError SerializeBoolMember(ParamArchive& archive, const char* name, bool& value, int minVersion,
                            bool defaultValue);
LSError SerializeIntMember(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                           int32_t defaultValue);
LSError SerializeStringMember(ParamArchive& archive, const char* name, RString& value,
                              int minVersion, const char* defaultValue);
// Three numbers, required: an absent, empty or shorter array is code 10,
// as the coordinates it lacks are nowhere in the file.
LSError SerializePositionMember(ParamArchive& archive, const char* name, Vector3& value,
                                int minVersion);

// The most elements a list of a mission file may announce or hold; mission
// files come inside downloaded banks.
inline constexpr int kMaxTemplateListElements = 65536;

namespace template_members_detail {
// The element count of a list class being loaded: "items", or every member
// when it has none. Refuses counts above the cap (and negative ones) with
// code 10 and one line.
LSError ReadListCount(ParamArchive& list, const char* name, bool& counted, int& count);
// "Item%d", written without the formatter: a list names one per element.
struct ItemName {
  char text[24];
  explicit ItemName(int index) {
    char digits[12];
    int count = 0;
    // The magnitude as unsigned, so the lowest int needs no negation.
    uint32_t rest = index < 0 ? 0u - static_cast<uint32_t>(index) : static_cast<uint32_t>(index);
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    char* out = text;
    for (const char c : {'I', 't', 'e', 'm'}) *out++ = c;
    if (index < 0) *out++ = '-';
    while (count > 0) *out++ = digits[--count];
    *out = '\0';
  }
};
}  // namespace template_members_detail

// A list of records as a member class: "items" and "Item0", "Item1", ...
// An empty list writes nothing. A load without the class gives an empty
// list; with "items" exactly that many item classes are read and each is
// required; without it every member of the class is one element, in order.
// New elements start at their defaults (T's default constructor). Later
// passes re-read the elements in place.
template <class T>
LSError SerializeRecordList(ParamArchive& archive, const char* name, AutoArray<T>& list,
                            int minVersion) {
  using template_members_detail::ItemName;
  if (archive.GetArVersion() < minVersion) return LSOK;
  if (archive.IsSaving()) {
    if (list.Size() == 0) return LSOK;
    ParamArchive child;
    if (!archive.OpenSubclass(name, child)) return archive.OnError(LSNoEntry, name);
    int32_t items = list.Size();
    LSError result = child.SerializeInt("items", items, 0);
    for (int i = 0; i < list.Size() && result == LSOK; ++i) {
      ParamArchive item;
      if (!child.OpenSubclass(ItemName(i).text, item)) return child.OnError(LSNoEntry, ItemName(i).text);
      result = list[i].Serialize(item);
      child.CloseSubclass(item);
    }
    archive.CloseSubclass(child);
    return result;
  }
  ParamArchive child;
  if (!archive.OpenSubclass(name, child)) {
    if (archive.GetPass() == 1) list.Clear();
    return LSOK;
  }
  bool counted = true;
  int count = list.Size();
  if (archive.GetPass() == 1) {
    const LSError result = template_members_detail::ReadListCount(child, name, counted, count);
    if (result != LSOK) return result;
    list.Clear();
    list.Resize(count);
  } else {
    counted = child.Exists("items");
  }
  for (int i = 0; i < count && i < list.Size(); ++i) {
    ParamArchive item;
    const bool open = counted ? child.OpenSubclass(ItemName(i).text, item)
                              : child.OpenSubclassEntry(child.GetCurrentClass()->GetEntryByIndex(i), item);
    if (!open) return child.OnError(LSNoEntry, counted ? ItemName(i).text : name);
    const LSError result = list[i].Serialize(item);
    if (result != LSOK) return result;
  }
  return LSOK;
}
