/*
 * Stores, shares, copies, joins and parses the values of script variables, strings above all. A
 * string cell points to the shared empty string, to text inside a pool, or to a heap block that
 * belongs to that cell alone; IsHeapText tells the last from the others, and FreeString ignores
 * what is not its own. Heap blocks come from AllocString and go back through per-size free lists,
 * with a stored length that spares ConcatStrings a scan. CopyValue, ClearValue, ReleaseValue,
 * ResetValue and the parsing functions apply the same rules to every declared kind, finding static
 * arrays through the storage pointer in their cell.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "src/script/vm/script_context.h"
#include "src/system/cparser.h"
#include "src/system/parser_scanners.h"
#include "src/system/static_buffer.h"

namespace zrn {
namespace {

// A heap text's block starts with its capacity and its length (or
// kUnknownLength once something has written into it directly).
constexpr uint32_t kHeapTextHeader = 8;
constexpr uint32_t kUnknownLength = 0xFFFFFFFFu;
// Past this a growing text takes only what it needs.
constexpr uint32_t kMaxGrownText = 1u << 30;
// The largest block a text may take, its terminator included: its capacity
// and the header together still count in 32 bits, and every length stays
// below kUnknownLength.
constexpr uint32_t kMaxTextBlock = 0xFFFFFFFFu - kHeapTextHeader;
// How many free blocks each size class may hold. The two zeros at the end mean that blocks of 224
// bytes or more are never kept.
constexpr uint32_t kKeptPerClass[ScriptContext::kStringClasses] = {32, 32, 64, 24, 16, 12, 8, 8,
                                                                   8,  6,  5,  4,  4,  4,  0, 0};

// Classes are 16 bytes wide and the last one is open-ended: capacity 20 gives class 1, 100 gives
// class 6, and 240 or more gives class 15.
int SizeClass(uint32_t capacity) {
  return static_cast<int>(std::min(capacity / 16, 15u));
}

// Valid only for heap text. Pooled text and the empty string have no header, so the bytes before
// them belong to something else.
char* BlockOf(const char* text) {
  return const_cast<char*>(text) - kHeapTextHeader;
}

void StoreLength(const char* text, uint32_t length) {
  std::memcpy(BlockOf(text) + sizeof(uint32_t), &length, sizeof(length));
}

// The stored length when it is known and ends where the text does (so a
// stored length never reaches past the block), else npos.
size_t CheckedStoredLength(const char* text) {
  uint32_t length = kUnknownLength;
  std::memcpy(&length, BlockOf(text) + sizeof(uint32_t), sizeof(length));
  // The bound is tested first so that text[length] stays inside the block. kUnknownLength always
  // fails it, since no capacity exceeds kMaxTextBlock.
  if (length < ScriptContext::HeapTextCapacity(text) && text[length] == '\0') return length;
  return std::string_view::npos;
}

size_t HeapTextLength(const char* text) {
  const size_t stored = CheckedStoredLength(text);
  return stored != std::string_view::npos ? stored : std::strlen(text);
}

ScriptContext& CurrentOrDie() {
  return *ScriptContext::Current();
}

// Without type info the size follows the kind: 8 bytes for a cell that holds a pointer, else 4.
uint32_t ValueSizeOf(const Variable& variable) {
  const VarType* type = VarType::GetTypeInfo(variable);
  if (type != nullptr) return type->ValueSize();
  return variable.Kind() == kKindString || variable.Kind() >= kKindClass ? 8 : 4;
}

// The first element of a value: the storage of a static array, else address.
char* ElementBase(const Variable& variable, void* address) {
  // A null address stands for the variable's own value word. For a static array the result may
  // still be null when no storage is attached, which callers check.
  if (address == nullptr) address = const_cast<void*>(static_cast<const void*>(&variable.value));
  if (variable.IsStaticArray()) return *static_cast<char**>(address);
  return static_cast<char*>(address);
}

}  // namespace

uint32_t ScriptContext::HeapTextCapacity(const char* text) {
  uint32_t capacity = 0;
  std::memcpy(&capacity, BlockOf(text), sizeof(capacity));
  return capacity;
}

// Gives npos for text that is not on the heap as well as for an unknown length, so the caller must
// then measure the text itself.
size_t ScriptContext::StoredTextLength(const char* text) const {
  return IsHeapText(text) ? CheckedStoredLength(text) : std::string_view::npos;
}

// Needed after writing into a heap text directly: a shorter text could leave the old terminator in
// place, and the old length would still look right. The text must be a heap text, as the mark goes
// into its header.
void ScriptContext::ForgetHeapTextLength(const char* text) {
  if (text != nullptr) StoreLength(text, kUnknownLength);
}

// Returns a text pointer just past the header, or null on failure. With copy given, exactly size
// bytes are read from it, so size must count the terminator. The length starts out unknown,
// because the caller may still fill the text; those that know it store it afterwards.
char* ScriptContext::AllocString(uint32_t size, const char* copy) {
  // Beyond that as if the memory were not there.
  if (size > kMaxTextBlock) return nullptr;
  const int sizeClass = SizeClass(size);
  char** link = &freeHeads_[sizeClass];
  while (*link != nullptr) {
    char* block = *link;
    uint32_t capacity = 0;
    std::memcpy(&capacity, block, sizeof(capacity));
    char* next = nullptr;
    std::memcpy(&next, block + kHeapTextHeader, sizeof(next));
    // Blocks of one class differ in capacity, so the first that fits is taken. For size 20 the
    // list of class 1 may offer 17, which is passed over, and then 24, which is unlinked.
    if (capacity >= size) {
      *link = next;
      --freeCounts_[sizeClass];
      if (copy != nullptr) std::memcpy(block + kHeapTextHeader, copy, size);
      StoreLength(block + kHeapTextHeader, kUnknownLength);
      return block + kHeapTextHeader;
    }
    // While a block is free, the first eight bytes of its text hold the link to the next one.
    link = reinterpret_cast<char**>(block + kHeapTextHeader);
  }
  // At least 8 bytes, so that a freed block has room for the list link.
  const uint32_t capacity = std::max(size, 8u);
  auto* block = static_cast<char*>(
      Alloc(capacity + kHeapTextHeader, nullptr, "src/script/zrn_scriptcontext", 1594));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &capacity, sizeof(capacity));
  if (copy != nullptr) std::memcpy(block + kHeapTextHeader, copy, size);
  StoreLength(block + kHeapTextHeader, kUnknownLength);
  return block + kHeapTextHeader;
}

// Decided by exclusion: whatever is not null, the empty string or pooled is taken to have a heap
// header. A cell must therefore never hold a literal or a local buffer.
bool ScriptContext::IsHeapText(const char* text) const {
  return text != nullptr && text != emptyString_ && FindPooledString(text) == nullptr;
}

// A kept block has its text overwritten by the list link at once, so nothing may read the text
// after this call.
void ScriptContext::FreeString(const char* text) {
  if (!IsHeapText(text)) return;
  char* block = BlockOf(text);
  const int sizeClass = SizeClass(HeapTextCapacity(text));
  if (freeCounts_[sizeClass] < kKeptPerClass[sizeClass]) {
    std::memcpy(block + kHeapTextHeader, &freeHeads_[sizeClass], sizeof(char*));
    freeHeads_[sizeClass] = block;
    ++freeCounts_[sizeClass];
  } else {
    Free(block);
  }
}

// Relies on pools_ being sorted by start address. With pools starting at 0x1000 and 0x5000, text
// at 0x1200 finds the second as the first one beyond it, steps back to the first, and Contains
// settles whether the text really lies inside.
IStaticBuffer* ScriptContext::FindPooledString(const char* text) const {
  const auto after = std::upper_bound(
      pools_.begin(), pools_.end(), text,
      [](const char* value, const auto& entry) { return std::less<>()(value, entry.first); });
  if (after == pools_.begin()) return nullptr;
  IStaticBuffer* pool = std::prev(after)->second;
  return pool->Contains(text) ? pool : nullptr;
}

// Shares the empty string, and pooled text unless copy is set; anything else is copied, so two
// cells never own the same heap block. With a destination given, only the context's pool and the
// pool of the destination's module are shared.
void ScriptContext::SetString(const char* text, const Variable* destination, const char** address,
                              bool copy) {
  if (text == nullptr) text = emptyString_;
  bool share = text == emptyString_;
  if (!copy && !share) {
    const IStaticBuffer* pool = FindPooledString(text);
    share = pool != nullptr &&
            (destination == nullptr || pool == pool_.get() ||
             (destination->module != nullptr && pool == &destination->module->Pool()));
  }
  const char* old = *address;
  if (share) {
    if (old != text) FreeString(old);
    *address = text;
    return;
  }
  const auto size = static_cast<uint32_t>(std::strlen(text) + 1);
  if (IsHeapText(old) && HeapTextCapacity(old) >= size) {
    // The new text may be a part of the old one, so the ranges can overlap and memcpy would not
    // do.
    std::memmove(const_cast<char*>(old), text, size);
    StoreLength(old, size - 1);
    return;
  }
  // The old text is released only after the copy, since text may point into it. If no block can be
  // had, the cell keeps its old value.
  char* fresh = AllocString(size, text);
  if (fresh == nullptr) return;
  StoreLength(fresh, size - 1);
  FreeString(old);
  *address = fresh;
}

void ScriptContext::AssignString(const char* text, const char** address, bool copy) {
  SetString(text, nullptr, address, copy);
}

void ScriptStringSet(const char** address, const char* text) {
  ScriptContext& context = CurrentOrDie();
  if (text == nullptr) {
    context.FreeString(*address);
    *address = context.EmptyString();
    return;
  }
  context.AssignString(text, address, false);
}

// Handles a destination that is also one of the operands. A result that is too long, or a failed
// allocation, leaves the destination unchanged.
void ScriptContext::ConcatStrings(const char* first, const char* second, const char** address) {
  const char* old = *address;
  const bool heap = IsHeapText(old);
  const size_t firstLength = heap && old == first ? HeapTextLength(first) : std::strlen(first);
  const size_t secondLength = std::strlen(second);
  if (firstLength + secondLength > kMaxConcatLength) return;
  const auto size = static_cast<uint32_t>(firstLength + secondLength + 1);
  if (heap && old == first) {
    // Appending to a text the destination owns: in place while it fits,
    // else into a block with room to spare, so a text grown by repeated
    // appends is copied a logarithmic number of times, not once per append.
    uint32_t capacity = HeapTextCapacity(old);
    char* target = const_cast<char*>(old);
    if (capacity < size) {
      // Grows by half: a text of capacity 40 that needs 41 bytes moves to a block of 60. Near the
      // limit the exact size is used, which also keeps the sum from overflowing.
      capacity =
          std::max(size, capacity > kMaxGrownText - capacity / 2 ? size : capacity + capacity / 2);
      target = AllocString(capacity, nullptr);
      if (target == nullptr) return;
      std::memcpy(target, first, firstLength);
    }
    // second may be the old text itself; its bytes are read before the old
    // block is released.
    std::memmove(target + firstLength, second, secondLength);
    // Written after the move, because when second is the old text its first byte overwrites the
    // old terminator. secondLength was measured before that.
    target[size - 1] = '\0';
    StoreLength(target, size - 1);
    if (target != old) {
      FreeString(old);
      *address = target;
    }
    return;
  }
  // When the destination is the second operand, as in s = a + s, writing first into its block
  // would destroy second before it is read, so a new block is used.
  const bool reuse = heap && old != second && HeapTextCapacity(old) >= size;
  char* target = reuse ? const_cast<char*>(old) : AllocString(size, nullptr);
  if (target == nullptr) return;
  std::memmove(target, first, firstLength);
  std::memmove(target + firstLength, second, secondLength);
  target[size - 1] = '\0';
  StoreLength(target, size - 1);
  if (!reuse) {
    FreeString(old);
    *address = target;
  }
}

void ScriptContext::CopyValue(const void* source, const Variable& sourceVariable, void* destination,
                              const Variable& destinationVariable) {
  // Arrays pass by reference; only a single vector copies its components.
  if (destinationVariable.IsStaticArray() &&
      !(destinationVariable.Kind() == kKindVector && sourceVariable.dim2 <= 1)) {
    std::memcpy(destination, source, 8);
    return;
  }
  switch (sourceVariable.Kind()) {
    case kKindVector: {
      const float* from = *static_cast<float* const*>(source);
      // A vector's cell points to its three floats. The components are copied and the pointers
      // stay, so the two vectors remain independent.
      float* to = *static_cast<float**>(destination);
      std::memcpy(to, from, sizeof(float) * 3);
      return;
    }
    case kKindString:
      SetString(*static_cast<const char* const*>(source), &destinationVariable,
                static_cast<const char**>(destination), false);
      return;
    case kKindClass: {
      // The context's this_ and super_ variables hold plain instance pointers whatever their
      // declared type says, so they are never treated as strong.
      const auto reserved = [&](const Variable& v) { return &v == this_ || &v == super_; };
      const bool fromStrong =
          VarType::IsStrongClassRef(sourceVariable) && !reserved(sourceVariable);
      const bool toStrong =
          VarType::IsStrongClassRef(destinationVariable) && !reserved(destinationVariable);
      void* value = *static_cast<void* const*>(source);
      void** slot = static_cast<void**>(destination);
      // A strong cell holds a tracker, any other an instance pointer. The four cases convert
      // between the two forms, and a non-strong destination takes no count.
      if (!fromStrong && !toStrong) {
        *slot = value;
      } else if (!fromStrong) {
        auto* cell = reinterpret_cast<WeakPtrTracker**>(slot);
        auto* managed = WeakAnchorOf(static_cast<Instance*>(value));
        WeakPtrTracker::Get(*cell, managed);
      } else if (!toStrong) {
        auto* tracker = static_cast<WeakPtrTracker*>(value);
        *slot = tracker == nullptr ? nullptr : TrackedInstance(*tracker);
      } else {
        auto* tracker = static_cast<WeakPtrTracker*>(value);
        auto* old = static_cast<WeakPtrTracker*>(*slot);
        // The new reference is counted before the old one is released, so assigning a reference to
        // itself cannot drop the last count in between.
        if (tracker != nullptr) tracker->AddRef();
        *slot = tracker;
        if (old != nullptr) old->Release();
      }
      return;
    }
    case kKindVoid:
    case kKindFunc:
    case kKindTypename:
      std::memcpy(destination, source, 8);
      return;
    default:
      std::memcpy(destination, source, 4);
      return;
  }
}

void ScriptContext::CopyVariable(const Variable& source, Variable& destination) {
  CopyValue(&source.value, source, &destination.value, destination);
}

// Overwrites the cells without releasing what they held; giving that back is ReleaseValue's part.
void VarType::ClearValue(const Variable& variable, void* address) {
  if (address == nullptr) address = const_cast<void*>(static_cast<const void*>(&variable.value));
  uint32_t count = 1;
  char* base = static_cast<char*>(address);
  if (variable.IsStaticArray()) {
    count = variable.ElementCount();
    // An array without elements has no storage, so its pointer is set to null instead of being
    // followed.
    if (count == 0) {
      *static_cast<void**>(address) = nullptr;
      return;
    }
    base = *static_cast<char**>(address);
    if (base == nullptr) return;
  }
  if (variable.Kind() == kKindString) {
    const char* empty = CurrentOrDie().EmptyString();
    // Strings are cleared to the shared empty string, not to null, so that readers always find a
    // text.
    for (uint32_t n = 0; n < count; ++n) std::memcpy(base + n * 8, &empty, sizeof(empty));
    return;
  }
  std::memset(base, 0, count * ValueSizeOf(variable));
}

// Gives back heap texts and strong references and leaves each such cell empty, so a second call
// finds nothing to release. Other kinds, and strings marked kVarOwned, are left as they are.
void VarType::ReleaseValue(Variable& variable, void* address) {
  char* base = ElementBase(variable, address);
  if (base == nullptr) return;
  const uint32_t count = variable.ElementCount();
  if (variable.Kind() == kKindString) {
    if ((variable.flags & kVarOwned) != 0) return;
    ScriptContext& context = CurrentOrDie();
    for (uint32_t n = 0; n < count; ++n) {
      const char* text = nullptr;
      std::memcpy(&text, base + n * 8, sizeof(text));
      if (context.IsHeapText(text)) {
        context.FreeString(text);
        const char* empty = context.EmptyString();
        std::memcpy(base + n * 8, &empty, sizeof(empty));
      }
    }
    return;
  }
  if (IsStrongClassRef(variable)) {
    for (uint32_t n = 0; n < count; ++n) {
      WeakPtrTracker* tracker = nullptr;
      std::memcpy(&tracker, base + n * 8, sizeof(tracker));
      if (tracker != nullptr) tracker->Release();
      std::memset(base + n * 8, 0, 8);
    }
  }
}

void VarType::ResetValue(const Variable& variable, void* address) {
  char* base = ElementBase(variable, address);
  if (base == nullptr) return;
  const uint32_t count = variable.ElementCount();
  if (variable.Kind() == kKindString) {
    ScriptContext& context = CurrentOrDie();
    for (uint32_t n = 0; n < count; ++n) {
      char* text = nullptr;
      std::memcpy(&text, base + n * 8, sizeof(text));
      if (context.IsHeapText(text)) {
        // The block stays with the cell for the next text. Terminator and length must change
        // together: with a stale length of 5 and the old terminator still at offset 5, the check
        // would pass and an append would land behind the new end.
        text[0] = '\0';
        StoreLength(text, 0);
      } else {
        const char* empty = context.EmptyString();
        std::memcpy(base + n * 8, &empty, sizeof(empty));
      }
    }
    return;
  }
  std::memset(base, 0, count * ValueSizeOf(variable));
}

// Writes element index of the value. The index is not checked here, so the caller must keep it
// below the element count.
bool VarType::ParseValueText(Variable& variable, const char* text, void* destination,
                             uint32_t index) {
  if (destination == nullptr) destination = &variable.value;
  char* base = static_cast<char*>(destination);
  if (variable.IsStaticArray()) base = *static_cast<char**>(destination);
  if (base == nullptr) return false;
  switch (variable.Kind()) {
    case kKindFloat: {
      // This case cannot fail: empty text, or text that is no number, gives 0.
      const float value = *text != '\0' ? static_cast<float>(std::atof(text)) : 0.0f;
      std::memcpy(base + index * 4, &value, sizeof(value));
      return true;
    }
    case kKindVector: {
      double x = 0;
      double y = 0;
      double z = 0;
      if (std::sscanf(text, "%lf %lf %lf", &x, &y, &z) != 3) return false;
      const float value[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
      std::memcpy(base + index * 12, value, sizeof(value));
      return true;
    }
    case kKindString:
    case kKindVoid: {
      // The cell points to the pool's copy, so the caller's text need not outlive the call.
      const char* interned = variable.module->Pool().Intern(text);
      if (interned == nullptr) return false;
      std::memcpy(base + index * 8, &interned, sizeof(interned));
      return true;
    }
    case kKindInt:
    case 12:
    case 13:
    case 14:
    case 15: {
      int32_t value = 0;
      bool read = false;
      if (text[0] == '#') {
        // A name after '#' asks whether the module knows that type: 1 if so, else 0.
        value = variable.module->FindType(text + 1) != nullptr ? 1 : 0;
        read = value != 0;
      } else if (text[0] == '0' && text[1] == 'x') {
        unsigned hex = 0;
        read = std::sscanf(text, "%x", &hex) == 1;
        // Read as unsigned so that all 32 bits can be given: 0xFFFFFFFF becomes -1.
        value = static_cast<int32_t>(hex);
      } else {
        read = std::sscanf(text, "%d", &value) == 1;
      }
      // A malformed number leaves the cell untouched, whereas an unknown '#' name still stores its
      // 0 and then returns false.
      if (!read && text[0] != '#') return false;
      std::memcpy(base + index * 4, &value, sizeof(value));
      return read;
    }
    default:
      return false;
  }
}

// Checks that the token's type suits the variable's kind before the text is parsed, so a quoted
// "5" is refused for an int or a float.
bool VarType::ParseValue(Variable& variable, const CParserToken& token, void* destination,
                         uint32_t index) {
  if (token.text == nullptr) return false;
  bool fits = false;
  switch (variable.Kind()) {
    case kKindFloat:
      fits = token.type == kTokenNumber;
      break;
    case kKindVector:
    case kKindString:
    case kKindVoid:
      fits = token.type == kTokenQuotedString;
      break;
    case kKindInt:
    case 12:
    case 13:
    case 14:
    case 15:
      // A '#' name is recognised by its first character, whatever type the token has.
      fits = token.text[0] == '#' || token.type == kTokenNumber || token.type == kTokenHexadecimal;
      break;
    default:
      break;
  }
  return fits && ParseValueText(variable, token.text, destination, index);
}

}  // namespace zrn
