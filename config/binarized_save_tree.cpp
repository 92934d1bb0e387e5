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

uint32_t NameKey(const char* name) {
  uint32_t key = 2166136261u;
  for (const char* c = name; *c != '\0'; ++c) key = (key ^ static_cast<uint8_t>(FoldAsciiCase(*c))) * 16777619u;
  return key;
}

bool SameName(const std::string& held, const char* wanted) {
  size_t i = 0;
  for (; i < held.size() && wanted[i] != '\0'; ++i) {
    if (FoldAsciiCase(held[i]) != FoldAsciiCase(wanted[i])) return false;
  }
  return i == held.size() && wanted[i] == '\0';
}

void PutByte(std::vector<uint8_t>& bytes, uint8_t byte) { bytes.push_back(byte); }

void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
  const uint8_t little[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  bytes.insert(bytes.end(), little, little + 4);
}

void Put64(std::vector<uint8_t>& bytes, uint64_t value) {
  Put32(bytes, static_cast<uint32_t>(value));
  Put32(bytes, static_cast<uint32_t>(value >> 32));
}

void PutFloat(std::vector<uint8_t>& bytes, float value) {
  uint32_t raw = 0;
  std::memcpy(&raw, &value, sizeof raw);
  Put32(bytes, raw);
}

// A text with its closing zero byte.
void PutText(std::vector<uint8_t>& bytes, const char* text, size_t size) {
  bytes.insert(bytes.end(), text, text + size);
  bytes.push_back(0);
}
void PutText(std::vector<uint8_t>& bytes, const std::string& text) { PutText(bytes, text.data(), text.size()); }

void PutCompressed(std::vector<uint8_t>& bytes, uint32_t value) {
  while (value >= 0x80) {
    bytes.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  bytes.push_back(static_cast<uint8_t>(value));
}

// A place for an offset, filled in later with where the file then ends.
size_t Placeholder(std::vector<uint8_t>& bytes) {
  const size_t at = bytes.size();
  Put32(bytes, 0);
  return at;
}

void Patch(std::vector<uint8_t>& bytes, size_t at, size_t base) {
  const auto offset = static_cast<uint32_t>(bytes.size() - base);
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(offset >> (8 * i));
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
    DeleteMember(name);
    tree_.Append(node_, name, NameKey(name), Kind::kFloat).real = value;
  }
  void Add(const char* name, const char* value) override {
    const uint32_t key = NameKey(name);
    const int32_t found = tree_.Find(node_, name, key);
    Member* member = nullptr;
    if (found < 0) {
      member = &tree_.Append(node_, name, key, Kind::kText);
    } else if (IsValue(tree_.members_[static_cast<size_t>(found)].kind)) {
      member = &tree_.members_[static_cast<size_t>(found)];
      member->kind = Kind::kText;
    }
    if (member != nullptr) member->text.assign(value != nullptr ? value : "");
  }
  std::unique_ptr<ClassEntry> AddArray(const char* name) override;
  std::unique_ptr<ClassEntry> AddClass(const char* name, bool forceNew) override {
    const int32_t node = ClassNode(name, forceNew);
    return node >= 0 ? std::make_unique<ClassView>(tree_, node) : nullptr;
  }
  ClassEntry* AddClassEntry(const char* name, bool forceNew, ClassEntrySlot& slot) override {
    slot.Clear();
    const int32_t node = ClassNode(name, forceNew);
    return node >= 0 ? tree_.ClassOf(node) : nullptr;
  }
  void DeleteMember(const char* name) override {
    const int32_t found = tree_.Find(node_, name, NameKey(name));
    if (found >= 0) tree_.Remove(node_, found);
  }

 private:
  static bool IsValue(Kind kind) {
    return kind == Kind::kInt || kind == Kind::kInt64 || kind == Kind::kFloat || kind == Kind::kText;
  }
  // A value added again takes the old one's place.
  void SetNumber(const char* name, Kind kind, int64_t value) {
    const uint32_t key = NameKey(name);
    const int32_t found = tree_.Find(node_, name, key);
    Member* member = nullptr;
    if (found < 0) {
      member = &tree_.Append(node_, name, key, kind);
    } else if (IsValue(tree_.members_[static_cast<size_t>(found)].kind)) {
      member = &tree_.members_[static_cast<size_t>(found)];
      member->kind = kind;
    }
    if (member != nullptr) member->number = value;
  }
  int32_t ClassNode(const char* name, bool forceNew) {
    const uint32_t key = NameKey(name);
    if (!forceNew) {
      const int32_t found = tree_.Find(node_, name, key);
      if (found >= 0) {
        const Member& member = tree_.members_[static_cast<size_t>(found)];
        return member.kind == Kind::kClass ? member.node : -1;
      }
    }
    const int32_t node = tree_.NewNode();
    tree_.Append(node_, name, key, Kind::kClass).node = node;
    return node;
  }

  BinarizedSaveTree& tree_;
  const int32_t node_;
};

// An array member: its items are written as they come.
class BinarizedSaveTree::ArrayView final : public ClassEntry {
 public:
  ArrayView(BinarizedSaveTree& tree, int32_t member) : tree_(tree), member_(member) {}
  void ReserveItems(int count) override {
    if (count > 0) Items().reserve(Items().size() + static_cast<size_t>(count) * 5);
  }
  void AddValue(const char* value) override {
    const char* const text = value != nullptr ? value : "";
    PutByte(Items(), static_cast<uint8_t>(kParamValueText));
    PutText(Items(), text, std::strlen(text));
    ++Array().itemCount;
  }
  void AddValue(int64_t value) override {
    PutByte(Items(), static_cast<uint8_t>(kParamValueInt64));
    Put64(Items(), static_cast<uint64_t>(value));
    ++Array().itemCount;
  }
  void AddValue(int32_t value) override {
    PutByte(Items(), static_cast<uint8_t>(kParamValueInt));
    Put32(Items(), static_cast<uint32_t>(value));
    ++Array().itemCount;
  }
  void AddValue(float value) override {
    PutByte(Items(), static_cast<uint8_t>(kParamValueFloat));
    PutFloat(Items(), value);
    ++Array().itemCount;
  }

 private:
  Member& Array() { return tree_.members_[static_cast<size_t>(member_)]; }
  std::vector<uint8_t>& Items() { return Array().items; }

  BinarizedSaveTree& tree_;
  const int32_t member_;
};

std::unique_ptr<ClassEntry> BinarizedSaveTree::ClassView::AddArray(const char* name) {
  const uint32_t key = NameKey(name);
  const int32_t found = tree_.Find(node_, name, key);
  if (found < 0) {
    tree_.Append(node_, name, key, Kind::kArray);
    return std::make_unique<ArrayView>(tree_, static_cast<int32_t>(tree_.usedMembers_ - 1));
  }
  Member& member = tree_.members_[static_cast<size_t>(found)];
  // An array added again starts empty; over another member nothing is added.
  if (member.kind != Kind::kArray) return std::make_unique<ClassEntry>();
  member.items.clear();
  member.itemCount = 0;
  return std::make_unique<ArrayView>(tree_, found);
}

BinarizedSaveTree::BinarizedSaveTree() { NewNode(); }

BinarizedSaveTree::~BinarizedSaveTree() = default;

std::unique_ptr<ClassEntry> BinarizedSaveTree::GetRoot() { return std::make_unique<ClassView>(*this, 0); }

void BinarizedSaveTree::Clear() {
  usedMembers_ = 0;
  usedSlots_ = 0;
  // The slots of the saves before are stale from now on.
  if (++save_ == 0) {
    slots_.assign(slots_.size(), Slot{});
    save_ = 1;
  }
  nodes_.clear();
  NewNode();
}

int32_t BinarizedSaveTree::NewNode() {
  nodes_.emplace_back();
  const auto node = static_cast<int32_t>(nodes_.size() - 1);
  if (views_.size() < nodes_.size()) views_.push_back(std::make_unique<ClassView>(*this, node));
  return node;
}

BinarizedSaveTree::ClassView* BinarizedSaveTree::ClassOf(int32_t node) { return views_[static_cast<size_t>(node)].get(); }

namespace binarized_save_tree {
namespace {

size_t SlotHash(int32_t node, uint32_t nameKey) {
  return static_cast<size_t>((nameKey ^ (static_cast<uint32_t>(node) * 0x9E3779B1u)) * 0x85EBCA6Bu);
}

}  // namespace
}  // namespace binarized_save_tree

BinarizedSaveTree::Slot* BinarizedSaveTree::FindSlot(int32_t node, const char* name, uint32_t nameKey) {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t at = SlotHash(node, nameKey) & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.save != save_) return &slot;
    if (slot.node == node && slot.nameKey == nameKey &&
        SameName(members_[static_cast<size_t>(slot.member)].name, name)) {
      return &slot;
    }
  }
}

int32_t BinarizedSaveTree::Find(int32_t node, const char* name, uint32_t nameKey) {
  const Slot* const slot = FindSlot(node, name, nameKey);
  return slot != nullptr && slot->save == save_ ? slot->member : -1;
}

void BinarizedSaveTree::Index(int32_t node, int32_t member) {
  // Kept at most half full.
  if ((usedSlots_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    usedSlots_ = 0;
    for (const Slot& slot : old) {
      if (slot.save == save_) Index(slot.node, slot.member);
    }
  }
  const Member& added = members_[static_cast<size_t>(member)];
  Slot* const slot = FindSlot(node, added.name.c_str(), added.nameKey);
  // A class forced anew under a name it holds is found by the first one.
  if (slot->save == save_) return;
  *slot = Slot{save_, node, added.nameKey, member};
  ++usedSlots_;
}

// The next own member of the name, if any, takes the removed one's place.
void BinarizedSaveTree::Unindex(int32_t node, int32_t member) {
  const Member& removed = members_[static_cast<size_t>(member)];
  Slot* const slot = FindSlot(node, removed.name.c_str(), removed.nameKey);
  if (slot == nullptr || slot->save != save_ || slot->member != member) return;
  for (int32_t at = removed.next; at >= 0; at = members_[static_cast<size_t>(at)].next) {
    const Member& later = members_[static_cast<size_t>(at)];
    if (later.kind != Kind::kRemoved && later.nameKey == removed.nameKey && SameName(later.name, removed.name.c_str())) {
      slot->member = at;
      return;
    }
  }
  // Open addressing without tombstones: the slots after it are placed again.
  const size_t mask = slots_.size() - 1;
  size_t hole = static_cast<size_t>(slot - slots_.data());
  slots_[hole].save = 0;
  --usedSlots_;
  for (size_t at = (hole + 1) & mask; slots_[at].save == save_; at = (at + 1) & mask) {
    const Slot moved = slots_[at];
    slots_[at].save = 0;
    --usedSlots_;
    Index(moved.node, moved.member);
  }
}

BinarizedSaveTree::Member& BinarizedSaveTree::Append(int32_t node, const char* name, uint32_t nameKey, Kind kind) {
  if (usedMembers_ == members_.size()) members_.emplace_back();
  const auto index = static_cast<int32_t>(usedMembers_++);
  Member& member = members_[static_cast<size_t>(index)];
  member.kind = kind;
  member.nameKey = nameKey;
  member.name.assign(name);
  member.number = 0;
  member.real = 0.0f;
  member.text.clear();
  member.items.clear();
  member.itemCount = 0;
  member.node = -1;
  member.next = -1;
  Node& owner = nodes_[static_cast<size_t>(node)];
  if (owner.last >= 0) {
    members_[static_cast<size_t>(owner.last)].next = index;
  } else {
    owner.first = index;
  }
  owner.last = index;
  ++owner.count;
  Index(node, index);
  return member;
}

void BinarizedSaveTree::Remove(int32_t node, int32_t member) {
  Unindex(node, member);
  members_[static_cast<size_t>(member)].kind = Kind::kRemoved;
  --nodes_[static_cast<size_t>(node)].count;
}

bool BinarizedSaveTree::SaveStream(QOStream& out, bool binarized) {
  if (!binarized) return false;
  std::vector<uint8_t> bytes;
  if (!Write(bytes)) return false;
  out.Write(bytes.data(), bytes.size());
  return !out.IsFail();
}

bool BinarizedSaveTree::Write(std::vector<uint8_t>& bytes) const {
  const size_t base = bytes.size();
  Put32(bytes, static_cast<uint32_t>(kParamBinMagic));
  Put32(bytes, 0);
  Put32(bytes, static_cast<uint32_t>(kParamBinVersion));
  const size_t variables = Placeholder(bytes);
  if (!WriteBody(0, 0, bytes, base)) {
    bytes.resize(base);
    return false;
  }
  Patch(bytes, variables, base);
  // No evaluator variables.
  Put32(bytes, 0);
  return true;
}

bool BinarizedSaveTree::WriteBody(int32_t node, int depth, std::vector<uint8_t>& bytes, size_t base) const {
  if (depth > kParamBinMaxNesting) {
    ErrF("Classes nested deeper than %d cannot be stored", kParamBinMaxNesting);
    return false;
  }
  const Node& body = nodes_[static_cast<size_t>(node)];
  // No base class.
  PutText(bytes, "", 0);
  PutCompressed(bytes, body.count);
  for (int32_t at = body.first; at >= 0; at = members_[static_cast<size_t>(at)].next) {
    const Member& member = members_[static_cast<size_t>(at)];
    switch (member.kind) {
      case Kind::kRemoved:
        continue;
      case Kind::kClass:
        PutByte(bytes, kEntryClass);
        PutText(bytes, member.name);
        member.bodyOffsetAt = Placeholder(bytes);
        continue;
      case Kind::kArray:
        PutByte(bytes, kEntryArray);
        PutText(bytes, member.name);
        PutCompressed(bytes, member.itemCount);
        bytes.insert(bytes.end(), member.items.begin(), member.items.end());
        continue;
      case Kind::kInt:
        PutByte(bytes, kEntryValue);
        PutByte(bytes, static_cast<uint8_t>(kParamValueInt));
        PutText(bytes, member.name);
        Put32(bytes, static_cast<uint32_t>(member.number));
        continue;
      case Kind::kInt64:
        PutByte(bytes, kEntryValue);
        PutByte(bytes, static_cast<uint8_t>(kParamValueInt64));
        PutText(bytes, member.name);
        Put64(bytes, static_cast<uint64_t>(member.number));
        continue;
      case Kind::kFloat:
        PutByte(bytes, kEntryValue);
        PutByte(bytes, static_cast<uint8_t>(kParamValueFloat));
        PutText(bytes, member.name);
        PutFloat(bytes, member.real);
        continue;
      case Kind::kText:
        PutByte(bytes, kEntryValue);
        PutByte(bytes, static_cast<uint8_t>(kParamValueText));
        PutText(bytes, member.name);
        PutText(bytes, member.text);
        continue;
    }
  }
  const size_t end = Placeholder(bytes);
  for (int32_t at = body.first; at >= 0; at = members_[static_cast<size_t>(at)].next) {
    const Member& member = members_[static_cast<size_t>(at)];
    if (member.kind != Kind::kClass) continue;
    Patch(bytes, member.bodyOffsetAt, base);
    if (!WriteBody(member.node, depth + 1, bytes, base)) return false;
  }
  Patch(bytes, end, base);
  return true;
}
