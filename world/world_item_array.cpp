#include "world/world_item_array.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "config/class_db.h"
#include "config/param_archive.h"

namespace world_item_array {

struct ItemName {
  char text[24];
};

// One element's name, formatted by hand (a walk over an array counts its
// names up instead, see ItemNames).
ItemName NameOf(int32_t index) {
  ItemName name;
  constexpr char kPrefix[] = "Item";
  std::memcpy(name.text, kPrefix, sizeof kPrefix - 1);
  char* const digits = name.text + sizeof kPrefix - 1;
  // Room for any int32 with its sign and the terminating zero.
  static_assert(sizeof name.text >= sizeof kPrefix - 1 + 11 + 1);
  *std::to_chars(digits, name.text + sizeof name.text - 1, index).ptr = 0;
  return name;
}

// The elements' names in turn, "Item0", "Item1", ...: each made from the
// one before by counting up its digits.
class ItemNames {
 public:
  ItemNames() : name_(NameOf(0)), end_(std::strlen(name_.text)) {}
  const char* Text() const { return name_.text; }
  void Next() {
    size_t digit = end_;
    while (digit > kDigitsAt && name_.text[digit - 1] == '9') name_.text[--digit] = '0';
    if (digit > kDigitsAt) {
      ++name_.text[digit - 1];
      return;
    }
    // All nines: one digit more, a 1 in front of the zeros.
    std::memmove(name_.text + kDigitsAt + 1, name_.text + kDigitsAt, end_ - kDigitsAt + 1);
    name_.text[kDigitsAt] = '1';
    ++end_;
  }

 private:
  static constexpr size_t kDigitsAt = 4;
  ItemName name_;
  size_t end_;
};

// The element by its "Item%d" name; a missing one fails with the array's
// name and the element's as context (or takes its default when allowed).
// The element's archive is the walk's own, opened again for each element:
// making and ending one per element cost a tenth of the walk.
LSError ByName(ParamArchive& items, ParamArchive& item, const char* name, int32_t index,
               const ItemArrayAccess& access, bool creating) {
  if (!items.OpenSubclass(name, item)) {
    if (creating && access.missing) {
      access.missing(index);
      return LSOK;
    }
    return items.OnError(LSNoEntry, name);
  }
  const LSError result = access.element(item, index);
  if (result != LSOK) return result;
  items.CloseSubclass(item);
  return LSOK;
}

// The element at the position among the class's entries.
LSError ByPosition(ParamArchive& items, int32_t position, int32_t index, const ItemArrayAccess& access) {
  ClassEntry* const current = items.GetCurrentClass();
  std::unique_ptr<ClassEntry> entry = current != nullptr ? current->GetEntryByIndex(position) : nullptr;
  if (entry == nullptr) return items.OnError(LSStructure, NameOf(index).text);
  ParamArchive item;
  if (!items.OpenSubclassEntry(std::move(entry), item)) return items.OnError(LSStructure, NameOf(index).text);
  const LSError result = access.element(item, index);
  if (result != LSOK) return result;
  items.CloseSubclass(item);
  return LSOK;
}

}  // namespace world_item_array

LSError SerializeItemArray(ParamArchive& archive, const char* name, int minVersion, bool tolerant,
                           const ItemArrayAccess& access) {
  using namespace world_item_array;
  if (archive.GetArVersion() < minVersion) return LSOK;
  const int32_t size = access.size();
  if (archive.IsSaving()) {
    if (size == 0) return LSOK;
    ParamArchive items;
    if (!archive.OpenSubclass(name, items)) return archive.OnError(LSNoEntry, name);
    int32_t count = size;
    if (const LSError result = items.SerializeInt("items", count, 0); result != LSOK) return result;
    ItemNames itemName;
    for (int32_t i = 0; i < size; ++i, itemName.Next()) {
      ParamArchive item;
      // Each "Item%d" is new in a class just opened: no search among the
      // items before it, which made saving a long list quadratic.
      if (!items.OpenSubclass(itemName.Text(), item, true)) return items.OnError(LSNoEntry, itemName.Text());
      if (const LSError result = access.element(item, i); result != LSOK) return result;
      items.CloseSubclass(item);
    }
    archive.CloseSubclass(items);
    return LSOK;
  }
  const bool creating = archive.GetPass() == 1;
  ParamArchive items;
  if (!archive.OpenSubclass(name, items)) {
    if (creating) {
      access.resize(0);
      return LSOK;
    }
    return size == 0 ? LSOK : archive.OnError(LSNoEntry, name);
  }
  const bool counted = items.Exists("items");
  if (!counted && !tolerant) return items.OnError(LSNoEntry, "items");
  if (!counted) {
    ClassEntry* const current = items.GetCurrentClass();
    const int32_t count = current != nullptr ? current->GetEntryCount() : 0;
    if (creating) access.resize(count);
    const int32_t walked = creating ? count : std::min(count, access.size());
    for (int32_t i = 0; i < walked; ++i) {
      if (const LSError result = ByPosition(items, i, i, access); result != LSOK)
        return result;
    }
    archive.CloseSubclass(items);
    return LSOK;
  }
  int32_t count = 0;
  if (creating) {
    if (const LSError result = items.SerializeInt("items", count, 0); result != LSOK) return result;
    ClassEntry* const current = items.GetCurrentClass();
    const int32_t entries = current != nullptr ? current->GetEntryCount() : 0;
    // "items" is itself one of the entries.
    if (count < 0 || count > entries - 1) return items.OnError(LSStructure, "items");
    access.resize(count);
  } else {
    count = access.size();
  }
  ItemNames itemName;
  ParamArchive item;
  for (int32_t i = 0; i < count; ++i, itemName.Next()) {
    if (!creating && access.finishWithoutItem && access.finishWithoutItem(i)) continue;
    if (const LSError result = ByName(items, item, itemName.Text(), i, access, creating); result != LSOK)
      return result;
  }
  archive.CloseSubclass(items);
  return LSOK;
}

int32_t CountSavedItems(ParamArchive& archive, const char* name) {
  ParamArchive items;
  if (!archive.OpenSubclass(name, items)) return 0;
  const int32_t pass = items.GetPass();
  items.SetPass(1);
  int32_t count = 0;
  if (items.Exists("items") && items.SerializeInt("items", count, 0) != LSOK) count = 0;
  items.SetPass(pass);
  archive.CloseSubclass(items);
  return count < 0 ? 0 : count;
}
