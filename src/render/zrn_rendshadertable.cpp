/*
 * Builds shader keys in one normal form and keeps the open-addressed table that maps each key to a
 * shader pointer. A ShaderDef lower-cases and interns its texts, while a ShaderKeyView carries
 * plain texts; the overloaded helpers let one FindSlot search with either, because the hash reads
 * characters and not pointers. Find, Insert and Remove go through FindSlot, and Insert and Rehash
 * walk the same probe sequence to place entries. The table stores the address of an inserted key,
 * so that key must stay alive and in place until it has been removed.
 */
#include "src/render/zrn_rendshadertable.h"

#include <cctype>
#include <string>

namespace zrn {
namespace {

// h = h x 37 + c over signed characters; null hashes to 0.
uint32_t TextHash(const char* text) {
  uint32_t hash = 0;
  if (text == nullptr) return 0;
  for (; *text != '\0'; ++text)
    hash = hash * 37 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
  return hash;
}

// Adding makes the sum independent of define order, but it also lets A=1, B=2 collide with A=2,
// B=1; the full key comparison tells those apart.
uint32_t DefineListHash(std::span<const ShaderKeyDefine> defines) {
  uint32_t hash = 0;
  for (const ShaderKeyDefine& define : defines)
    hash += TextHash(define.name) + TextHash(define.value);
  return hash;
}

const char* Interned(std::vector<InternedString>& texts, const char* text) {
  if (text == nullptr) return nullptr;
  texts.emplace_back();
  InternString(texts.back(), text);
  return texts.back().CStr();
}

}  // namespace

ShaderDef::ShaderDef(const char* name, int32_t kind, std::span<const ShaderKeyDefine> defines)
    : kind_(kind) {
  if (name != nullptr && *name != '\0') {
    std::string lower(name);
    // tolower is undefined for negative values, so each character passes through unsigned char
    // first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    InternString(name_, lower.c_str());
  }
  const std::vector<ShaderKeyDefine> sorted = SortedDefineList(defines);
  // The define texts point into the bank's blocks, which these handles
  // hold for the key's life.
  texts_.reserve(sorted.size() * 2);
  defines_.reserve(sorted.size());
  for (const ShaderKeyDefine& define : sorted)
    defines_.push_back({Interned(texts_, define.name), Interned(texts_, define.value)});
}

ShaderDef::Stage ShaderDef::StageOf() const {
  if (kind_ == 1 || kind_ == 3) return Stage::kVertex;
  if (kind_ == 2 || kind_ == 4) return Stage::kPixel;
  return Stage::kCompute;
}

uint32_t ShaderDef::Hash() const {
  return TextHash(Name()) + DefineListHash(defines_);
}

bool ShaderDef::Equals(const ShaderDef& other) const {
  return Name() == other.Name() && kind_ == other.kind_ &&
         CompareDefineLists(defines_, other.defines_) == 0;
}

ShaderTable::Probe ShaderTable::ProbeOf(const char* nameText,
                                        std::span<const ShaderKeyDefine> defineList) const {
  // The modulo needs a table with slots: FindSlot leaves early while used_ is 0, and Insert grows
  // first. With 8 slots and a text sum of 13, the first slot is 5 and the step 27 % 8 = 3, which
  // visits 5, 0, 3, 6, 1, 4, 7, 2.
  const uint32_t size = Size();
  const uint32_t name = TextHash(nameText);
  const uint32_t defines = DefineListHash(defineList);
  return {(name + defines) % size, (2 * defines + 2 * name + 1) % size};
}

namespace {

bool KeysEqual(const ShaderDef& stored, const ShaderDef& key) {
  return stored.Equals(key);
}

// The stored name is interned and the asked one is not: texts compare.
bool KeysEqual(const ShaderDef& stored, const ShaderKeyView& key) {
  return stored.Kind() == key.kind && CompareDefineTexts(stored.Name(), key.name) == 0 &&
         CompareDefineLists(stored.Defines(), key.defines) == 0;
}

const char* NameOf(const ShaderDef& key) {
  return key.Name();
}
const char* NameOf(const ShaderKeyView& key) {
  return key.name;
}
std::span<const ShaderKeyDefine> DefinesOf(const ShaderDef& key) {
  return key.Defines();
}
std::span<const ShaderKeyDefine> DefinesOf(const ShaderKeyView& key) {
  return key.defines;
}

}  // namespace

template <typename Key>
int64_t ShaderTable::FindSlot(const Key& key) const {
  if (used_ == 0) return -1;
  const Probe probe = ProbeOf(NameOf(key), DefinesOf(key));
  uint32_t at = probe.first;
  // The slot count is a power of two and the step odd: the probe visits
  // every slot once, and a table is never full.
  for (uint32_t visited = 0; visited < Size(); ++visited) {
    const Slot& slot = slots_[at];
    // An empty slot ends the search, since Insert would have filled it; a deleted one is passed
    // over, because the key may lie further on.
    if (slot.state == SlotState::kEmpty) return -1;
    if (slot.state == SlotState::kUsed && KeysEqual(*slot.key, key)) return at;
    at = (at + probe.step) % Size();
  }
  return -1;
}

RenderShader* ShaderTable::Find(const ShaderDef& key) const {
  const int64_t at = FindSlot(key);
  return at < 0 ? nullptr : slots_[static_cast<size_t>(at)].shader;
}

RenderShader* ShaderTable::Find(const ShaderKeyView& key) const {
  const int64_t at = FindSlot(key);
  return at < 0 ? nullptr : slots_[static_cast<size_t>(at)].shader;
}

bool ShaderTable::Insert(const ShaderDef& key, RenderShader* shader) {
  const uint32_t size = Size();
  // Deleted slots count towards the limit because they lengthen searches too. At size 8, two used
  // and two deleted slots rehash at 8 to drop the marks, four used slots go to 16, and a table
  // without slots starts at 8.
  if (used_ + deleted_ >= size / 2) {
    uint32_t grown = used_ < size / 2 ? size : 2 * size;
    if (2 * size < 10) grown = 8;
    Rehash(grown);
  }
  // This runs after the rehash, so a refused duplicate can still have grown the table. A miss is
  // what allows the loop below to take the first slot not in use, even a deleted one.
  if (FindSlot(key) >= 0) return false;
  const Probe probe = ProbeOf(key.Name(), key.Defines());
  uint32_t at = probe.first;
  while (slots_[at].state == SlotState::kUsed) at = (at + probe.step) % Size();
  Slot& slot = slots_[at];
  if (slot.state == SlotState::kDeleted) --deleted_;
  slot = {SlotState::kUsed, &key, shader};
  ++used_;
  return true;
}

void ShaderTable::Remove(const ShaderDef& key) {
  const int64_t at = FindSlot(key);
  if (at < 0) return;
  // Marking the slot empty would cut off keys placed beyond it. Its old pointers remain, but
  // FindSlot reads the key of used slots only.
  slots_[static_cast<size_t>(at)].state = SlotState::kDeleted;
  --used_;
  ++deleted_;
}

void ShaderTable::Rehash(uint32_t size) {
  std::vector<Slot> old = std::move(slots_);
  // ProbeOf takes the new slot count, so the slots are replaced before any entry is placed. The
  // entries are already distinct, so they need no comparison, and used_ does not change.
  slots_.assign(size, Slot{});
  deleted_ = 0;
  for (const Slot& entry : old) {
    if (entry.state != SlotState::kUsed) continue;
    const Probe probe = ProbeOf(entry.key->Name(), entry.key->Defines());
    uint32_t at = probe.first;
    while (slots_[at].state == SlotState::kUsed) at = (at + probe.step) % Size();
    slots_[at] = entry;
  }
}

}  // namespace zrn
