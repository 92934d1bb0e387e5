#pragma once
// A save archive's tree that is only ever written in the binarized form: its
// members are kept as plain values in a few arrays that keep their room from
// one save to the next, and the binarized file is written from them
// directly, byte for byte as a configuration tree holding the same members
// would write it (so every binarized loader reads it). Saving many small
// objects one after another then builds no configuration tree per object.
//
// Members change as they do in a configuration class: an integer or text
// added again under a name (names compare without regard to ASCII case)
// takes the place of the old value, a float goes to the end, a class added
// again is the same class unless a new one is forced (of classes forced
// under one name, the root finds the newest, another class the first), and
// a class cannot be opened over a value. Nothing can be read back while
// saving.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "config/class_db.h"

class BinarizedSaveTree final : public ClassDb {
 public:
  BinarizedSaveTree();
  ~BinarizedSaveTree() override;
  BinarizedSaveTree(const BinarizedSaveTree&) = delete;
  BinarizedSaveTree& operator=(const BinarizedSaveTree&) = delete;

  std::unique_ptr<ClassEntry> GetRoot() override;
  // The binarized form only; false for text.
  bool SaveStream(QOStream& out, bool binarized) override;
  // The binarized file, held by the tree until it changes; empty when
  // classes nest too deep to be stored.
  std::span<const uint8_t> File() const;
  // Empties the tree for the next save; the room stays.
  void Clear() override;

 private:
  enum class Kind : uint8_t { kInt, kInt64, kFloat, kText, kArray, kClass, kRemoved };
  // Names and texts lie in one character array, each closed by a zero.
  struct Member {
    Kind kind = Kind::kInt;
    uint32_t nameKey = 0;
    uint32_t nameAt = 0;
    uint32_t nameSize = 0;
    uint32_t textAt = 0;
    uint32_t textSize = 0;
    int64_t number = 0;
    float real = 0.0f;
    int32_t array = -1;
    int32_t node = -1;
    int32_t next = -1;
    // Where a class member's body offset goes while the file is written.
    mutable uint32_t bodyOffsetAt = 0;
  };
  // An array's items, already in their binarized form.
  struct Array {
    std::vector<uint8_t> items;
    uint32_t count = 0;
  };
  struct Node {
    int32_t first = -1;
    int32_t last = -1;
    uint32_t count = 0;
    // A class of a few members is searched member by member; one of more
    // has its members in the slots below.
    bool indexed = false;
    // The root finds a name's newest member, the other classes its first,
    // as the configuration tree's root and classes do.
    bool newest = false;
  };
  class ClassView;
  class ArrayView;
  // A name asked for, its key worked out only where a class's slots need it.
  struct Name {
    explicit Name(const char* name);
    uint32_t Key() const;
    const char* text;
    size_t size;
    mutable uint32_t key = 0;
    mutable bool keyed = false;
  };

  int32_t NewNode();
  // The first own member of that name, -1 when none.
  int32_t Find(int32_t node, const Name& name);
  Member& Append(int32_t node, const Name& name, Kind kind);
  void Remove(int32_t node, int32_t member);
  ClassView* ClassOf(int32_t node);
  // Writes at the cursor, which the caller made room for.
  bool WriteBody(int32_t node, int depth, uint8_t*& at, uint8_t* base) const;

  // The first member of each name in its class, by class and name key,
  // for classes of more than a few members: objects write dozens of members
  // into one class, each name looked for before it is added. A slot is used
  // when it holds this save's number.
  struct Slot {
    uint32_t save = 0;
    int32_t node = 0;
    uint32_t nameKey = 0;
    int32_t member = -1;
  };
  Slot* FindSlot(int32_t node, const char* name, size_t nameSize, uint32_t nameKey);
  void Index(int32_t node, int32_t member);
  void Unindex(int32_t node, int32_t member);

  uint32_t Keep(const char* text, size_t size);
  const char* Chars(uint32_t at) const { return chars_.get() + at; }
  bool IsNamed(const Member& member, const char* name, size_t size) const;

  std::vector<Member> members_;
  size_t usedMembers_ = 0;
  std::unique_ptr<char[]> chars_;
  size_t charsSize_ = 0;
  size_t charsCapacity_ = 0;
  // Where the file is written, as large as the largest one so far.
  mutable std::unique_ptr<uint8_t[]> file_;
  mutable size_t fileCapacity_ = 0;
  std::vector<Array> arrays_;
  size_t usedArrays_ = 0;
  // At least the size of the file the tree writes.
  size_t bound_ = 0;
  std::vector<Slot> slots_;
  size_t usedSlots_ = 0;
  uint32_t save_ = 1;
  std::vector<Node> nodes_;
  // One entry per node, handed to the archives that open the node's class;
  // they stay for the next save.
  std::vector<std::unique_ptr<ClassView>> views_;
};
