/*
 * Builds a save as a tree in memory and then writes it out whole in the binarized configuration
 * format. The views on classes and arrays hold only the tree and an index, and put members, names
 * and items into pools shared by the whole tree, which Clear empties for reuse. Small classes are
 * searched along their member list, the root and larger classes through one shared hash table.
 * Each addition also raises an upper bound on the file's size, so that File can make room once and
 * write without checking.
 */
#include "config/binarized_save_tree.h"

#include <algorithm>
#include <cstring>

#include "banks/streams/output_stream.h"
#include "config/param_binarized.h"
#include "config/param_value.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace binarized_save_tree {
namespace {

// The entry kinds of a class body, as the binarized reader knows them.
constexpr uint8_t kEntryClass = 0;
constexpr uint8_t kEntryValue = 1;
constexpr uint8_t kEntryArray = 2;
// The most a compressed count takes.
constexpr size_t kCompressedBytes = 5;
// A class body's own bytes: no base name, its count, its end offset.
constexpr size_t kBodyBytes = 1 + kCompressedBytes + 4;
// The head (magic, 0, version, variables offset) and the empty variables.
constexpr size_t kFileBytes = 16 + 4;
// A class of up to this many members is searched member by member.
constexpr uint32_t kScannedMembers = 8;

// A name's key, the same for names that differ only in the case of their
// ASCII letters: its length and its first and last eight characters, each
// with bit 5 set. Members of one class mostly share a beginning and differ
// at the end; names of equal keys are told apart by their characters.
uint32_t NameKey(const char* name, size_t size) {
  // Setting bit 5 also merges a few pairs that are not letters, such as '[' and '{'. That only
  // makes keys collide more often, since SameName decides in the end.
  constexpr uint64_t kCaseBits = 0x2020202020202020ull;
  uint64_t first = 0;
  uint64_t last = 0;
  // From 8 to 15 characters the two parts overlap. In a name of 20 the characters 8 to 11 are left
  // out, so names that differ only there share a key.
  if (size >= 8) {
    std::memcpy(&first, name, 8);
    std::memcpy(&last, name + size - 8, 8);
  } else {
    // A short name goes into the first part alone; the size mixed in below helps to tell it from a
    // longer one.
    std::memcpy(&first, name, size);
  }
  uint64_t hash = (first | kCaseBits) * 0x9E3779B97F4A7C15ull;
  hash = (hash ^ (last | kCaseBits) ^ size) * 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 32;
  return static_cast<uint32_t>(hash);
}

bool SameName(const char* held, size_t size, const char* wanted) {
  for (size_t i = 0; i < size; ++i) {
    // The zero check comes first, so that a shorter wanted name is not read past its end.
    if (wanted[i] == '\0' || FoldAsciiCase(held[i]) != FoldAsciiCase(wanted[i])) return false;
  }
  return wanted[size] == '\0';
}

size_t SlotHash(int32_t node, uint32_t nameKey) {
  // One table serves all indexed classes, so the node number is mixed in; otherwise a name used in
  // many classes would pile up in one run of slots.
  return static_cast<size_t>((nameKey ^ (static_cast<uint32_t>(node) * 0x9E3779B1u)) * 0x85EBCA6Bu);
}

// Writing at a cursor that has room.
void PutByte(uint8_t*& at, uint8_t byte) { *at++ = byte; }

void Put32(uint8_t*& at, uint32_t value) {
  // The lowest byte goes first, whatever the byte order of the machine.
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
  at[2] = static_cast<uint8_t>(value >> 16);
  at[3] = static_cast<uint8_t>(value >> 24);
  at += 4;
}

void Put64(uint8_t*& at, uint64_t value) {
  Put32(at, static_cast<uint32_t>(value));
  Put32(at, static_cast<uint32_t>(value >> 32));
}

void PutFloat(uint8_t*& at, float value) {
  uint32_t raw = 0;
  std::memcpy(&raw, &value, sizeof raw);
  Put32(at, raw);
}

// Names and texts are read, and the file is written, this far past their
// ends, so that a short one is copied in one move of fixed size.
constexpr size_t kSlack = 32;

// A text of the tree's characters, with its closing zero byte.
void PutText(uint8_t*& at, const char* text, size_t size) {
  // Up to 31 characters fit with their zero into the 32 bytes moved. The surplus lands beyond the
  // cursor, where later writes cover it or the file has ended. Both buffers are allocated kSlack
  // bytes larger than their capacity for this.
  if (size < kSlack) {
    std::memcpy(at, text, kSlack);
  } else {
    std::memcpy(at, text, size + 1);
  }
  at += size + 1;
}

// Seven bits go into each byte, the lowest first, and the top bit says that more follow: 300
// becomes 0xAC, 0x02, and 5 stays the single byte 0x05.
void PutCompressed(uint8_t*& at, uint32_t value) {
  while (value >= 0x80) {
    *at++ = static_cast<uint8_t>(value | 0x80);
    value >>= 7;
  }
  *at++ = static_cast<uint8_t>(value);
}

// Fills the offset at field with where the cursor stands.
void Patch(uint8_t* field, const uint8_t* at, const uint8_t* base) {
  uint8_t* cursor = field;
  Put32(cursor, static_cast<uint32_t>(at - base));
}

// Appending to an array's items.
void AppendBytes(std::vector<uint8_t>& items, const void* bytes, size_t size) {
  const auto* const data = static_cast<const uint8_t*>(bytes);
  items.insert(items.end(), data, data + size);
}

void Append32(std::vector<uint8_t>& items, uint32_t value) {
  uint8_t little[4];
  uint8_t* at = little;
  Put32(at, value);
  AppendBytes(items, little, sizeof little);
}

}  // namespace
}  // namespace binarized_save_tree

using namespace binarized_save_tree;

// The class of one node: what an archive writes into it.
class BinarizedSaveTree::ClassView final : public ClassEntry {
 public:
  ClassView(BinarizedSaveTree& tree, int32_t node) : tree_(tree), node_(node) {}

  void AddInt(const char* name, int32_t value) override { SetNumber(name, Kind::kInt, value); }
  void AddInt64(const char* name, int64_t value) override { SetNumber(name, Kind::kInt64, value); }
  void AddFloat(const char* name, float value) override {
    // A float goes to the end, as the configuration class puts it.
    const Name named(name);
    // Whatever holds the name is removed, a class or an array too, and the float is appended.
    // Adding f again to the members x, f, y gives x, y, f.
    const int32_t found = tree_.Find(node_, named);
    if (found >= 0) tree_.Remove(node_, found);
    tree_.Append(node_, named, Kind::kFloat).real = value;
  }
  void Add(const char* name, const char* value) override {
    Member* const member = Value(name, Kind::kText);
    if (member == nullptr) return;
    const char* const text = value != nullptr ? value : "";
    const size_t size = std::strlen(text);
    const uint32_t at = tree_.Keep(text, size);
    // Found again, the member is the same element: Keep may move the
    // characters, not the members.
    member->textAt = at;
    member->textSize = static_cast<uint32_t>(size);
    tree_.bound_ += size + 1;
  }
  std::unique_ptr<ClassEntry> AddArray(const char* name) override;
  std::unique_ptr<ClassEntry> AddClass(const char* name, bool forceNew) override {
    const int32_t node = ClassNode(name, forceNew);
    return node >= 0 ? std::make_unique<ClassView>(tree_, node) : nullptr;
  }
  // Hands out the view the tree keeps for the node, so nothing is allocated for the caller and the
  // slot stays empty. The view belongs to the tree and must not be deleted.
  ClassEntry* AddClassEntry(const char* name, bool forceNew, ClassEntrySlot& slot) override {
    slot.Clear();
    const int32_t node = ClassNode(name, forceNew);
    return node >= 0 ? tree_.ClassOf(node) : nullptr;
  }
  void DeleteMember(const char* name) override {
    const int32_t found = tree_.Find(node_, Name(name));
    if (found >= 0) tree_.Remove(node_, found);
  }

 private:
  static bool IsValue(Kind kind) {
    return kind == Kind::kInt || kind == Kind::kInt64 || kind == Kind::kFloat || kind == Kind::kText;
  }
  // A new value member, or the value member of that name, which a value
  // added again replaces in its place; null over a class or an array.
  Member* Value(const char* name, Kind kind) {
    const Name named(name);
    const int32_t found = tree_.Find(node_, named);
    if (found < 0) return &tree_.Append(node_, named, kind);
    Member& member = tree_.members_[static_cast<size_t>(found)];
    if (!IsValue(member.kind)) return nullptr;
    // The kind can change in place, from text to integer for example; the old characters stay in
    // the pool until Clear.
    member.kind = kind;
    return &member;
  }
  void SetNumber(const char* name, Kind kind, int64_t value) {
    if (Member* const member = Value(name, kind)) member->number = value;
  }
  // Gives the node to write into, or -1 when a value or an array holds the name. With forceNew no
  // lookup is made, so a second class of the same name is appended beside the first.
  int32_t ClassNode(const char* name, bool forceNew) {
    const Name named(name);
    if (!forceNew) {
      const int32_t found = tree_.Find(node_, named);
      if (found >= 0) {
        const Member& member = tree_.members_[static_cast<size_t>(found)];
        return member.kind == Kind::kClass ? member.node : -1;
      }
    }
    const int32_t node = tree_.NewNode();
    tree_.Append(node_, named, Kind::kClass).node = node;
    return node;
  }

  BinarizedSaveTree& tree_;
  const int32_t node_;
};

// An array member: its items are written as they come.
class BinarizedSaveTree::ArrayView final : public ClassEntry {
 public:
  ArrayView(BinarizedSaveTree& tree, int32_t array) : tree_(tree), array_(array) {}
  void ReserveItems(int count) override {
    // Five bytes are what an integer or float item takes, one for its kind and four for its value.
    // The figure is only a hint, and larger items let the vector grow.
    if (count > 0) Items().reserve(Items().size() + static_cast<size_t>(count) * 5);
  }
  void AddValue(const char* value) override {
    const char* const text = value != nullptr ? value : "";
    const size_t size = std::strlen(text);
    Items().push_back(static_cast<uint8_t>(kParamValueText));
    AppendBytes(Items(), text, size + 1);
    Added(size + 2);
  }
  void AddValue(int64_t value) override {
    Items().push_back(static_cast<uint8_t>(kParamValueInt64));
    Append32(Items(), static_cast<uint32_t>(value));
    Append32(Items(), static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
    Added(9);
  }
  void AddValue(int32_t value) override {
    Items().push_back(static_cast<uint8_t>(kParamValueInt));
    Append32(Items(), static_cast<uint32_t>(value));
    Added(5);
  }
  void AddValue(float value) override {
    uint32_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    Items().push_back(static_cast<uint8_t>(kParamValueFloat));
    Append32(Items(), raw);
    Added(5);
  }

 private:
  std::vector<uint8_t>& Items() { return tree_.arrays_[static_cast<size_t>(array_)].items; }
  // Each AddValue must report exactly the bytes it appended, or bound_ no longer covers the file.
  // The text "abc" takes 5: its kind, three characters and the zero.
  void Added(size_t bytes) {
    ++tree_.arrays_[static_cast<size_t>(array_)].count;
    tree_.bound_ += bytes;
  }

  BinarizedSaveTree& tree_;
  // Held as an index, because adding another array can move the elements of the pool.
  const int32_t array_;
};

std::unique_ptr<ClassEntry> BinarizedSaveTree::ClassView::AddArray(const char* name) {
  const Name named(name);
  const int32_t found = tree_.Find(node_, named);
  if (found >= 0) {
    const Member& member = tree_.members_[static_cast<size_t>(found)];
    // An array added again starts empty; over another member nothing is added.
    if (member.kind != Kind::kArray) return std::make_unique<ClassEntry>();
    Array& array = tree_.arrays_[static_cast<size_t>(member.array)];
    // The bytes of the earlier items stay counted in bound_, which may be too high but must not be
    // too low.
    array.items.clear();
    array.count = 0;
    return std::make_unique<ArrayView>(tree_, member.array);
  }
  if (tree_.usedArrays_ == tree_.arrays_.size()) tree_.arrays_.emplace_back();
  const auto array = static_cast<int32_t>(tree_.usedArrays_++);
  // An entry taken from the pool can still hold the items of an earlier save; clearing it keeps
  // its memory for the new ones.
  tree_.arrays_[static_cast<size_t>(array)].items.clear();
  tree_.arrays_[static_cast<size_t>(array)].count = 0;
  tree_.Append(node_, named, Kind::kArray).array = array;
  return std::make_unique<ArrayView>(tree_, array);
}

BinarizedSaveTree::BinarizedSaveTree() { Clear(); }

BinarizedSaveTree::~BinarizedSaveTree() = default;

std::unique_ptr<ClassEntry> BinarizedSaveTree::GetRoot() { return std::make_unique<ClassView>(*this, 0); }

// Starts a new save: the pools are marked unused and keep their memory, and node 0 is made again
// as the root. Node numbers start over, so a view kept from before would write into whichever node
// has its number now.
void BinarizedSaveTree::Clear() {
  usedMembers_ = 0;
  usedArrays_ = 0;
  usedSlots_ = 0;
  charsSize_ = 0;
  // The slots of the saves before are stale from now on.
  if (++save_ == 0) {
    // After the counter wraps, old stamps could match again, so the table is wiped. The count
    // resumes at 1 because 0 marks a freed slot.
    slots_.assign(slots_.size(), Slot{});
    save_ = 1;
  }
  nodes_.clear();
  // Set before NewNode, which adds the bytes of the root's body.
  bound_ = kFileBytes;
  NewNode();
  // The root is indexed from its first member on, because its lookups must give the newest member
  // of a name, while the walk along a member list gives the oldest.
  nodes_.front().indexed = true;
  nodes_.front().newest = true;
}

int32_t BinarizedSaveTree::NewNode() {
  nodes_.emplace_back();
  const auto node = static_cast<int32_t>(nodes_.size() - 1);
  // Views outlive Clear and are made only when a save has more nodes than any before it. Each is
  // allocated by itself, so pointers from ClassOf stay valid while the list grows.
  if (views_.size() < nodes_.size()) views_.push_back(std::make_unique<ClassView>(*this, node));
  bound_ += kBodyBytes;
  return node;
}

BinarizedSaveTree::ClassView* BinarizedSaveTree::ClassOf(int32_t node) { return views_[static_cast<size_t>(node)].get(); }

// Copies the text with a closing zero and returns its offset rather than a pointer, because
// growing moves the characters. The first text "abc" makes room for 4100 bytes, 4 for itself and
// 4096 ahead; later growth at least doubles the capacity.
uint32_t BinarizedSaveTree::Keep(const char* text, size_t size) {
  if (charsSize_ + size + 1 > charsCapacity_) {
    const size_t capacity = std::max(charsCapacity_ * 2, charsSize_ + size + 1 + 4096);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity + kSlack);
    if (charsSize_ > 0) std::memcpy(grown.get(), chars_.get(), charsSize_);
    chars_ = std::move(grown);
    charsCapacity_ = capacity;
  }
  const auto at = static_cast<uint32_t>(charsSize_);
  std::memcpy(chars_.get() + charsSize_, text, size);
  chars_[charsSize_ + size] = '\0';
  charsSize_ += size + 1;
  return at;
}

BinarizedSaveTree::Name::Name(const char* name) : text(name), size(std::strlen(name)) {}

uint32_t BinarizedSaveTree::Name::Key() const {
  // The key is worked out on first use and kept, so a lookup followed by an append hashes the name
  // once, and a class that is not indexed does not hash it at all.
  if (!keyed) {
    key = NameKey(text, size);
    keyed = true;
  }
  return key;
}

bool BinarizedSaveTree::IsNamed(const Member& member, const char* name, size_t size) const {
  return member.nameSize == size && SameName(Chars(member.nameAt), member.nameSize, name);
}

// Returns the slot that holds the name in this node, or the free slot where it would go; the
// caller tells them apart by the save stamp. Null means that there is no table yet. The mask needs
// a size that is a power of two, and the probing ends only because Index keeps at least half of
// the slots free.
BinarizedSaveTree::Slot* BinarizedSaveTree::FindSlot(int32_t node, const char* name, size_t nameSize,
                                                     uint32_t nameKey) {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t at = SlotHash(node, nameKey) & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.save != save_) return &slot;
    if (slot.node == node && slot.nameKey == nameKey &&
        IsNamed(members_[static_cast<size_t>(slot.member)], name, nameSize)) {
      return &slot;
    }
  }
}

// Returns the member's index, or -1. In a class that is not indexed the first live member of the
// name wins, and the index keeps to the same rule for every class but the root.
int32_t BinarizedSaveTree::Find(int32_t node, const Name& name) {
  const Node& owner = nodes_[static_cast<size_t>(node)];
  if (!owner.indexed) {
    for (int32_t at = owner.first; at >= 0;) {
      const Member& member = members_[static_cast<size_t>(at)];
      if (member.kind != Kind::kRemoved && IsNamed(member, name.text, name.size)) return at;
      at = member.next;
    }
    return -1;
  }
  const Slot* const slot = FindSlot(node, name.text, name.size, name.Key());
  return slot != nullptr && slot->save == save_ ? slot->member : -1;
}

void BinarizedSaveTree::Index(int32_t node, int32_t member) {
  // Kept at most half full.
  if ((usedSlots_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old;
    old.swap(slots_);
    // Starts at 64 slots and doubles: the 33rd entry makes 66 > 64 and moves the table to 128.
    // Slots of earlier saves are left behind.
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    usedSlots_ = 0;
    for (const Slot& slot : old) {
      if (slot.save == save_) Index(slot.node, slot.member);
    }
  }
  const Member& added = members_[static_cast<size_t>(member)];
  Slot* const slot = FindSlot(node, Chars(added.nameAt), added.nameSize, added.nameKey);
  if (slot->save == save_) {
    // For a repeated name the root's slot moves on to the later member, while in other classes the
    // first one keeps it.
    if (nodes_[static_cast<size_t>(node)].newest) slot->member = member;
    return;
  }
  *slot = Slot{save_, node, added.nameKey, member};
  ++usedSlots_;
}

// Another own member of the name, if any, takes the removed one's place:
// the next one, or in the root the newest one left.
void BinarizedSaveTree::Unindex(int32_t node, int32_t member) {
  const Member& removed = members_[static_cast<size_t>(member)];
  const char* const name = Chars(removed.nameAt);
  Slot* const slot = FindSlot(node, name, removed.nameSize, removed.nameKey);
  // The slot can stand for another member of the same name, and then removing this one changes
  // nothing in the table.
  if (slot == nullptr || slot->save != save_ || slot->member != member) return;
  const bool newest = nodes_[static_cast<size_t>(node)].newest;
  int32_t heir = -1;
  // Outside the root the slot holds the first member of the name, so a successor can only come
  // after it. In the root the whole list is walked and the last match kept.
  for (int32_t at = newest ? nodes_[static_cast<size_t>(node)].first : removed.next; at >= 0;
       at = members_[static_cast<size_t>(at)].next) {
    const Member& other = members_[static_cast<size_t>(at)];
    if (at == member || other.kind == Kind::kRemoved || other.nameKey != removed.nameKey ||
        !IsNamed(other, name, removed.nameSize))
      continue;
    heir = at;
    if (!newest) break;
  }
  if (heir >= 0) {
    slot->member = heir;
    return;
  }
  // Open addressing without tombstones: the slots after it are placed again.
  const size_t mask = slots_.size() - 1;
  const auto hole = static_cast<size_t>(slot - slots_.data());
  slots_[hole].save = 0;
  --usedSlots_;
  // A lookup stops at the first free slot, so an entry that was pushed past the hole would no
  // longer be found. Each entry up to the next free slot is lifted out and placed again. The count
  // drops before each Index call, so the table cannot grow during this loop.
  for (size_t at = (hole + 1) & mask; slots_[at].save == save_; at = (at + 1) & mask) {
    const Slot moved = slots_[at];
    slots_[at].save = 0;
    --usedSlots_;
    Index(moved.node, moved.member);
  }
}

// Links a new member at the end of the class, without looking for an existing one of that name.
// For an integer called "count" it adds 2 + 5 + 1 + 8 = 16 to the bound, of which the file uses
// 12.
BinarizedSaveTree::Member& BinarizedSaveTree::Append(int32_t node, const Name& name, Kind kind) {
  if (usedMembers_ == members_.size()) members_.emplace_back();
  const auto index = static_cast<int32_t>(usedMembers_++);
  Member& member = members_[static_cast<size_t>(index)];
  // Pool entries are reused between saves, so the old link, kind and value are reset first.
  member = Member{};
  member.kind = kind;
  member.nameAt = Keep(name.text, name.size);
  member.nameSize = static_cast<uint32_t>(name.size);
  Node& owner = nodes_[static_cast<size_t>(node)];
  if (owner.last >= 0) {
    members_[static_cast<size_t>(owner.last)].next = index;
  } else {
    owner.first = index;
  }
  owner.last = index;
  ++owner.count;
  // Its kind byte, value kind, name and zero, and at most eight value bytes
  // or a body offset or an array count.
  bound_ += 2 + name.size + 1 + 8;
  if (owner.indexed) {
    member.nameKey = name.Key();
    Index(node, index);
  } else if (owner.count > kScannedMembers) {
    // The ninth live member switches the class to the index. The new member is already linked, so
    // the loop enters it with the others, in list order, and the first of a repeated name gets the
    // slot.
    owner.indexed = true;
    for (int32_t at = owner.first; at >= 0; at = members_[static_cast<size_t>(at)].next) {
      Member& held = members_[static_cast<size_t>(at)];
      if (held.kind == Kind::kRemoved) continue;
      held.nameKey = NameKey(Chars(held.nameAt), held.nameSize);
      Index(node, at);
    }
  }
  return members_[static_cast<size_t>(index)];
}

// The member stays linked and keeps its place in the pool, so the indices and links of the others
// remain valid; searches and the writer pass over its kind. The count must drop with it, because
// it is written ahead of the entries.
void BinarizedSaveTree::Remove(int32_t node, int32_t member) {
  if (nodes_[static_cast<size_t>(node)].indexed) Unindex(node, member);
  members_[static_cast<size_t>(member)].kind = Kind::kRemoved;
  --nodes_[static_cast<size_t>(node)].count;
}

bool BinarizedSaveTree::SaveStream(QOStream& out, bool binarized) {
  // Only the binarized form can be written; a request for the text form fails with nothing sent to
  // the stream.
  if (!binarized) return false;
  const std::span<const uint8_t> file = File();
  if (file.empty()) return false;
  out.Write(file.data(), file.size());
  return !out.IsFail();
}

// The result points into a buffer owned by the tree, which the next call writes over or replaces.
// It is empty when the classes are nested too deeply. For an empty tree the head takes 16 bytes,
// the root's body 6 and the variables 4, so the file has 26 bytes and its variables offset is 22.
std::span<const uint8_t> BinarizedSaveTree::File() const {
  // The only check for room: bound_ covers whatever WriteBody can write, and the buffer is kept
  // for later saves.
  if (bound_ > fileCapacity_) {
    file_ = std::make_unique_for_overwrite<uint8_t[]>(bound_ + kSlack);
    fileCapacity_ = bound_;
  }
  uint8_t* const base = file_.get();
  uint8_t* at = base;
  Put32(at, static_cast<uint32_t>(kParamBinMagic));
  Put32(at, 0);
  Put32(at, static_cast<uint32_t>(kParamBinVersion));
  uint8_t* const variables = at;
  Put32(at, 0);
  if (!WriteBody(0, 0, at, base)) return {};
  Patch(variables, at, base);
  // No evaluator variables.
  Put32(at, 0);
  return std::span<const uint8_t>(base, static_cast<size_t>(at - base));
}

// Writes the entries of one class, then its end offset, then the bodies of its member classes in
// the same order. Offsets not yet known are written as 0 and patched later. A false from any depth
// ends the whole writing.
bool BinarizedSaveTree::WriteBody(int32_t node, int depth, uint8_t*& at, uint8_t* base) const {
  if (depth > kParamBinMaxNesting) {
    ErrF("Classes nested deeper than %d cannot be stored", kParamBinMaxNesting);
    return false;
  }
  const Node& body = nodes_[static_cast<size_t>(node)];
  // No base class.
  PutByte(at, 0);
  PutCompressed(at, body.count);
  for (int32_t index = body.first; index >= 0; index = members_[static_cast<size_t>(index)].next) {
    const Member& member = members_[static_cast<size_t>(index)];
    const char* const name = Chars(member.nameAt);
    switch (member.kind) {
      case Kind::kRemoved:
        continue;
      case Kind::kClass:
        PutByte(at, kEntryClass);
        PutText(at, name, member.nameSize);
        // Remembers where the placeholder stands, counted from the start of the file, for the
        // second loop to fill.
        member.bodyOffsetAt = static_cast<uint32_t>(at - base);
        Put32(at, 0);
        continue;
      case Kind::kArray: {
        const Array& array = arrays_[static_cast<size_t>(member.array)];
        PutByte(at, kEntryArray);
        PutText(at, name, member.nameSize);
        PutCompressed(at, array.count);
        if (!array.items.empty()) std::memcpy(at, array.items.data(), array.items.size());
        at += array.items.size();
        continue;
      }
      case Kind::kInt:
        PutByte(at, kEntryValue);
        PutByte(at, static_cast<uint8_t>(kParamValueInt));
        PutText(at, name, member.nameSize);
        Put32(at, static_cast<uint32_t>(member.number));
        continue;
      case Kind::kInt64:
        PutByte(at, kEntryValue);
        PutByte(at, static_cast<uint8_t>(kParamValueInt64));
        PutText(at, name, member.nameSize);
        Put64(at, static_cast<uint64_t>(member.number));
        continue;
      case Kind::kFloat:
        PutByte(at, kEntryValue);
        PutByte(at, static_cast<uint8_t>(kParamValueFloat));
        PutText(at, name, member.nameSize);
        PutFloat(at, member.real);
        continue;
      case Kind::kText:
        PutByte(at, kEntryValue);
        PutByte(at, static_cast<uint8_t>(kParamValueText));
        PutText(at, name, member.nameSize);
        PutText(at, Chars(member.textAt), member.textSize);
        continue;
    }
  }
  uint8_t* const end = at;
  Put32(at, 0);
  for (int32_t index = body.first; index >= 0; index = members_[static_cast<size_t>(index)].next) {
    const Member& member = members_[static_cast<size_t>(index)];
    if (member.kind != Kind::kClass) continue;
    // The cursor now stands where this member's body begins, so the offset must be filled in
    // before the body is written.
    Patch(base + member.bodyOffsetAt, at, base);
    if (!WriteBody(member.node, depth + 1, at, base)) return false;
  }
  // Patched after the nested bodies, so the end offset leads past the class and everything within
  // it.
  Patch(end, at, base);
  return true;
}
