// The character store record and the storage record of an entity's
// inventory tree (see entity_store_record.h for the seams they use).

#include "entities/entity_store_record.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "exprscript/game_type.h"
#include "exprscript/game_variable.h"

// Writes an entity and everything it carries to binary records, and rebuilds it from them, in two
// forms. The compact form nests length-prefixed item records: SaveCharacterItem and
// SaveCharacterChildren call each other down the tree, LoadCharacterItems and
// LoadCharacterChildren rebuild it, and WalkItem can measure a record beforehand without making
// anything. The fixed-width form of SaveStorage and LoadStorage leaves nested entities to a
// StorageRecordChildren and has to be read in the order it was written. Both pass script data
// through the installed hooks. Records that a load cannot restore can be held in keptStore_, from
// where a later save writes them out again.
int32_t StoredClassHash(const char* className) {
  uint32_t hash = 0;
  for (const char* c = className != nullptr ? className : ""; *c != '\0'; ++c) {
    // Unsigned arithmetic lets the hash wrap instead of overflowing a signed type. Letters are
    // lowered first, so "ab" and "AB" both give 97 * 37 + 98 = 3687. Stored records depend on the
    // result, so changing the factor or the lowering would orphan them.
    hash = hash * 37u + static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return static_cast<int32_t>(hash);
}

namespace {

// Default hooks and scripts. The pointers below start at them and fall back to them, so the
// accessors always have an object to return a reference to.
const EntityStoreHooks kStandInStoreHooks;
const EntityStoreHooks* gStoreHooks = &kStandInStoreHooks;
const EntityStoreScripts kStandInStoreScripts;
const EntityStoreScripts* gStoreScripts = &kStandInStoreScripts;

}  // namespace

// Copies the kept bytes unchanged and ignores the offset they were stored at. An implementation
// whose records hold absolute offsets can use that last argument to adjust them.
void StorageRecordChildren::WriteKeptChild(ValuePackWriter& out, std::span<const uint8_t> record, size_t) {
  out.WriteRawBytes(record.data(), record.size());
}

const EntityStoreScripts& CurrentEntityStoreScripts() { return *gStoreScripts; }

void InstallEntityStoreScripts(const EntityStoreScripts* scripts) {
  gStoreScripts = scripts != nullptr ? scripts : &kStandInStoreScripts;
}

const EntityStoreHooks& CurrentEntityStoreHooks() { return *gStoreHooks; }

void InstallEntityStoreHooks(const EntityStoreHooks* hooks) {
  gStoreHooks = hooks != nullptr ? hooks : &kStandInStoreHooks;
}

namespace entity_store_record {

constexpr uint8_t kNilCode = 0xC0;
// 2 to the power 24. Below it a float32 represents every whole number, so the trip through int32
// and back loses nothing.
constexpr float kWholeNumberLimit = 16777216.0f;
// The storage record's tags of a stored value.
constexpr uint8_t kTagUnsupported = 0;
// The tag values are part of the stored data: renumbering them would make existing records read as
// other kinds.
constexpr uint8_t kTagBool = 2;
constexpr uint8_t kTagScalar = 3;
constexpr uint8_t kTagString = 4;
// Also the upper bound of the known tags: the readers compare with it to pass over higher ones, so
// a new tag above it means changing those tests too.
constexpr uint8_t kTagArray = 5;
// The two markers enclose the script stream in SaveStoreVariables. LoadStoreVariables checks both
// to tell whether the variables before them and the script data between them were read to their
// exact ends.
constexpr int32_t kBeginMarker = 0xFEED;
constexpr int32_t kEndMarker = 0x3333;

enum class StoredKind { kBool, kScalar, kString, kArray, kOther };

StoredKind KindOf(const GameValue& value) {
  // The type records are compared, not the types: a store writes
  // thousands of values.
  const GameTypeInfo* const info = value.GetType().Single();
  // A value whose type does not come down to one single type record has no stored form.
  if (info == nullptr) return StoredKind::kOther;
  if (info == GameScalar.Single()) return StoredKind::kScalar;
  if (info == GameBool.Single()) return StoredKind::kBool;
  if (info == GameString.Single()) return StoredKind::kString;
  if (info == GameArray.Single()) return StoredKind::kArray;
  return StoredKind::kOther;
}

const char* TypeNameOf(const GameValue& value) {
  const GameData* const data = value.IsNull() ? nullptr : value.GetData();
  return data != nullptr ? data->GetTypeName() : "nothing";
}

// An entity without a type gives an empty string rather than null, so the result can go straight
// to strlen and to the log.
const char* ClassNameOf(const EntityAI& entity) {
  const EntityAIType* const type = entity.GetAIType();
  return type != nullptr ? type->GetClassName().CStr() : "";
}

// The present stored variables of the entity, in the type's order; the
// variables stay where they are (no copies).
struct PresentVariables {
  // Up to 16 variables are held without touching the heap, and further ones spill into the vector.
  // With 18 found, indexes 0 to 15 are in the array and 16 and 17 are moreFound[0] and
  // moreFound[1].
  static constexpr size_t kInline = 16;
  std::array<const GameVariable*, kInline> inlineFound{};
  std::vector<const GameVariable*> moreFound;
  size_t count = 0;

  void Add(const GameVariable* variable) {
    if (count < kInline) {
      inlineFound[count] = variable;
    } else {
      moreFound.push_back(variable);
    }
    ++count;
  }
  // Valid only for an index below count: beyond it the array holds null and the vector has no
  // element.
  const GameVariable& operator[](size_t index) const {
    return index < kInline ? *inlineFound[index] : *moreFound[index - kInline];
  }
};

// Goes by the type's list, not by the entity's table: a variable the type does not list is left
// out, and so is a listed one the entity never set. The pointers lead into the entity's own table,
// so they hold only as long as that table is not changed.
void FindPresentStoredVariables(const EntityAI& entity, PresentVariables& present) {
  const EntityAIType* const type = entity.GetAIType();
  if (type == nullptr) return;
  const GameVarTable& table = entity.Variables().Variables();
  if (table.Size() == 0) return;
  for (const RString& name : type->StoreVariables()) {
    if (const GameVariable* const found = table.Find(name.CStr())) present.Add(found);
  }
}

void WriteNil(ValuePackWriter& out) { out.WriteRawBytes(&kNilCode, 1); }

void WritePackedStoredArray(ValuePackWriter& out, const GameValue& array, int32_t depth);

// The depth is the number of arrays around the value: callers start at 0 and the array case passes
// one more, which is how WritePackedStoredArray notices that the nesting has gone too far.
void WritePackedStoredValue(ValuePackWriter& out, const GameValue& value, int32_t depth) {
  switch (KindOf(value)) {
    case StoredKind::kBool: out.WriteBool(value.GetBool()); break;
    case StoredKind::kScalar: {
      // Small whole numbers travel as integers; float32 holds larger whole
      // numbers exactly, so they stay floats.
      const float number = value.GetScalar();
      // 3.0 is written as the integer 3, while 2.5, 16777216.0 and NaN stay floats. The limit also
      // keeps the cast within int32, since converting a float that does not fit is undefined.
      if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < kWholeNumberLimit) {
        out.WriteInt(static_cast<int32_t>(number));
      } else {
        out.WriteFloat(number);
      }
      break;
    }
    case StoredKind::kString: {
      // Borrows the text when the value can lend it. Otherwise the copy in the local RString has
      // to stay alive until WriteString has run, because chars points into it.
      const RString* const held = value.GetStringText();
      const RString text = held != nullptr ? RString() : value.GetString();
      const char* const chars = held != nullptr ? held->CStr() : text.CStr();
      out.WriteString(chars, std::strlen(chars));
      break;
    }
    case StoredKind::kArray: WritePackedStoredArray(out, value, depth + 1); break;
    case StoredKind::kOther: WriteNil(out); break;
  }
}

void WritePackedStoredArray(ValuePackWriter& out, const GameValue& array, int32_t depth) {
  const GameArrayType& elements = array.GetArray();
  // An array that holds itself would nest without end.
  if (depth > StoreRecordLimits::kMaxDepth) {
    LstF("Saving array to database: type %s is not supported", "ARRAY");
    out.WriteContainerHeader(0);
    return;
  }
  out.WriteContainerHeader(static_cast<uint32_t>(elements.Size()));
  for (const GameValue& element : elements) {
    if (KindOf(element) == StoredKind::kOther) {
      LstF("Saving array to database: type %s is not supported", TypeNameOf(element));
      // The nil fills the element's place, so the count in the header stays true and later
      // elements keep their index: an array of 1, an object and 3 is stored as 1, nil, 3.
      WriteNil(out);
      continue;
    }
    WritePackedStoredValue(out, element, depth);
  }
}

// One stored value of the compact form; false for a value that cannot be
// read (the data ends, a length past the bounds). A kind that is not
// stored reads as the empty value.
bool ReadPackedStoredValue(ValuePackReader& in, GameValue& value, int32_t depth) {
  const ValuePackValue read = in.ReadValue();
  // Cleared before anything is read, and set again only once a value is complete, so a false
  // return leaves the empty value and not half an array.
  value = GameValue();
  switch (read.kind) {
    case ValuePackValue::kBool: value = GameValue(read.boolean); return true;
    case ValuePackValue::kInt:
    // Every number comes back as a float, the one numeric kind the writer stores. The integer 3
    // that was written for 3.0 becomes 3.0 again.
    case ValuePackValue::kInt64: value = GameValue(static_cast<float>(read.signedValue)); return true;
    case ValuePackValue::kUnsigned:
    case ValuePackValue::kUnsigned64: value = GameValue(static_cast<float>(read.unsignedValue)); return true;
    case ValuePackValue::kFloat: value = GameValue(read.floatValue); return true;
    case ValuePackValue::kDouble: value = GameValue(static_cast<float>(read.doubleValue)); return true;
    case ValuePackValue::kStringHeader: {
      // The length is compared with the bytes that are left before the string is built, so a
      // damaged length cannot ask for a huge allocation.
      if (read.unsignedValue > StoreRecordLimits::kMaxStringBytes || read.unsignedValue > in.Remaining()) return false;
      const std::string text = in.ReadBytesAsString(static_cast<size_t>(read.unsignedValue));
      if (in.Failed()) return false;
      value = GameValue(text.c_str());
      return true;
    }
    case ValuePackValue::kContainerHeader: {
      // Each element takes at least one byte, so a count above the remaining bytes cannot be true:
      // 1000 elements with 10 bytes left is turned down before Resize allocates them. The depth
      // test bounds the recursion, since the nesting comes from the data.
      if (depth >= StoreRecordLimits::kMaxDepth || read.unsignedValue > in.Remaining()) return false;
      GameArrayType elements;
      elements.Resize(static_cast<int>(read.unsignedValue));
      for (GameValue& element : elements) {
        if (!ReadPackedStoredValue(in, element, depth + 1)) return false;
      }
      value = GameValue(std::move(elements));
      return true;
    }
    case ValuePackValue::kNil: return true;
    default: return false;
  }
}

// A tagged string of the compact form, at most capacity - 1 bytes.
bool ReadPackedName(ValuePackReader& in, std::string& name, size_t capacity) {
  const ValuePackValue read = in.ReadValue();
  // The capacity is exclusive, which is why callers pass their longest allowed length plus one.
  if (read.kind != ValuePackValue::kStringHeader || read.unsignedValue >= capacity || read.unsignedValue > in.Remaining())
    return false;
  name = in.ReadBytesAsString(static_cast<size_t>(read.unsignedValue));
  return !in.Failed();
}

// Accepts each integer kind, because the packed form may carry the same number as signed or
// unsigned. An unsigned value goes through uint32, which keeps its low 32 bits: 4294967295 is read
// as -1.
bool ReadPackedInt(ValuePackReader& in, int32_t& value) {
  const ValuePackValue read = in.ReadValue();
  if (read.kind == ValuePackValue::kInt || read.kind == ValuePackValue::kInt64) {
    value = static_cast<int32_t>(read.signedValue);
    return true;
  }
  if (read.kind == ValuePackValue::kUnsigned || read.kind == ValuePackValue::kUnsigned64) {
    value = static_cast<int32_t>(static_cast<uint32_t>(read.unsignedValue));
    return true;
  }
  return false;
}

bool SameTextIgnoringCase(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  // The lengths are compared first, so std::equal never reads past the end of b.
  return a.size() == length && std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// --- the storage record's fixed-width fields ---

void WriteShortString(ValuePackWriter& out, const char* text) {
  // The length field has 16 bits, so longer text is cut to 65535 bytes. Null is written like the
  // empty text, as a zero length with nothing behind it.
  const size_t length = text != nullptr ? std::min<size_t>(std::strlen(text), 0xFFFF) : 0;
  const auto bytes = static_cast<uint16_t>(length);
  // The low byte comes first whatever the machine's own order: a length of 300, which is 0x012C,
  // is written as 2C 01.
  const uint8_t field[2] = {static_cast<uint8_t>(bytes & 0xFF), static_cast<uint8_t>(bytes >> 8)};
  out.WriteRawBytes(field, 2);
  if (length > 0) out.WriteRawBytes(text, length);
}

void WriteByte(ValuePackWriter& out, uint8_t value) { out.WriteRawBytes(&value, 1); }

// Low half first, then the high half; ReadInt64 relies on this order. The unsigned copy makes the
// shift independent of the sign.
void WriteInt64(ValuePackWriter& out, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  out.WriteRawInt32(static_cast<int32_t>(static_cast<uint32_t>(bits & 0xFFFFFFFFu)));
  out.WriteRawInt32(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

bool ReadByte(ValuePackReader& in, uint8_t& value) { return in.ReadBytesTo(1, &value); }

bool ReadShortString(ValuePackReader& in, std::string& text, size_t capacity) {
  uint8_t field[2];
  if (!in.ReadBytesTo(2, field)) return false;
  const size_t length = static_cast<size_t>(field[0]) | (static_cast<size_t>(field[1]) << 8);
  if (length >= capacity || length > in.Remaining()) return false;
  text = in.ReadBytesAsString(length);
  return !in.Failed();
}

bool ReadInt64(ValuePackReader& in, int64_t& value) {
  int32_t low = 0;
  int32_t high = 0;
  if (!in.ReadRawInt32(low) || !in.ReadRawInt32(high)) return false;
  // Both halves pass through uint32 before they are widened. A low half of -1 widened directly
  // would set all 64 bits and wipe out the high half; this way it adds only 0xFFFFFFFF.
  value = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                               static_cast<uint32_t>(low));
  return true;
}

void WriteTaggedArray(ValuePackWriter& out, const GameValue& array, int32_t depth);

// Writes the value without its tag, which the caller has to write first: WriteTaggedArray puts the
// tag directly before the value, SaveStoreVariables puts the variable's name between them. An
// unsupported value adds no bytes, so its tag stands alone.
void WriteTaggedValue(ValuePackWriter& out, const GameValue& value, int32_t depth) {
  switch (KindOf(value)) {
    case StoredKind::kBool: WriteByte(out, value.GetBool() ? 1 : 0); break;
    case StoredKind::kScalar: out.WriteRawFloat(value.GetScalar()); break;
    case StoredKind::kString: WriteShortString(out, value.GetString().CStr()); break;
    case StoredKind::kArray: WriteTaggedArray(out, value, depth + 1); break;
    case StoredKind::kOther: break;
  }
}

uint8_t TagOf(const GameValue& value) {
  switch (KindOf(value)) {
    case StoredKind::kBool: return kTagBool;
    case StoredKind::kScalar: return kTagScalar;
    case StoredKind::kString: return kTagString;
    case StoredKind::kArray: return kTagArray;
    case StoredKind::kOther: break;
  }
  return kTagUnsupported;
}

void WriteTaggedArray(ValuePackWriter& out, const GameValue& array, int32_t depth) {
  const GameArrayType& elements = array.GetArray();
  if (depth > StoreRecordLimits::kMaxDepth) {
    LstF("Saving array to database: type %s is not supported", "ARRAY");
    out.WriteRawInt32(0);
    return;
  }
  out.WriteRawInt32(elements.Size());
  // Unsupported elements still get their tag byte, which keeps the number of entries equal to the
  // count written above.
  for (const GameValue& element : elements) {
    const uint8_t tag = TagOf(element);
    if (tag == kTagUnsupported) LstF("Saving array to database: type %s is not supported", TypeNameOf(element));
    WriteByte(out, tag);
    WriteTaggedValue(out, element, depth);
  }
}

// The value of a tag; false when the data is cut or a bound is passed.
bool ReadTaggedValue(ValuePackReader& in, uint8_t tag, GameValue& value, int32_t depth) {
  value = GameValue();
  switch (tag) {
    case kTagBool: {
      uint8_t byte = 0;
      if (!ReadByte(in, byte)) return false;
      value = GameValue(byte > 0);
      return true;
    }
    case kTagScalar: {
      float number = 0.0f;
      if (!in.ReadRawFloat(number)) return false;
      value = GameValue(number);
      return true;
    }
    case kTagString: {
      std::string text;
      if (!ReadShortString(in, text, StoreRecordLimits::kMaxStringBytes + 1)) return false;
      value = GameValue(text.c_str());
      return true;
    }
    case kTagArray: {
      int32_t count = 0;
      // The order matters: nothing is read once the depth is used up, and a negative count is
      // turned away before the cast to size_t would make it enormous. Each element has at least
      // its tag byte, which bounds the count by the remaining bytes before Resize.
      if (depth >= StoreRecordLimits::kMaxDepth || !in.ReadRawInt32(count) || count < 0 ||
          static_cast<size_t>(count) > in.Remaining()) {
        return false;
      }
      GameArrayType elements;
      elements.Resize(count);
      for (GameValue& element : elements) {
        uint8_t elementTag = 0;
        if (!ReadByte(in, elementTag)) return false;
        // A zero tag is a single byte with no value behind it, as WriteTaggedArray leaves it for
        // an unsupported element. The element stays empty and the ones after it keep their index.
        if (elementTag == 0 || elementTag == 1) {
          LstF("!!! Wasted space in [Storage] data.");
          continue;
        }
        if (elementTag > kTagArray) continue;
        if (!ReadTaggedValue(in, elementTag, element, depth + 1)) return false;
      }
      value = GameValue(std::move(elements));
      return true;
    }
    default: return true;
  }
}

}  // namespace entity_store_record

namespace entity_store_record_bounds {

// One instance is shared by the whole walk, so items counts across all levels and not per parent.
// A refusal that stays null means that a length or a field was at fault, not a limit.
struct WalkCounts {
  int32_t items = 0;
  const char* refusal = nullptr;
};

// Steps over one field without keeping it. The first field of an item may be a class name or a
// hash, so strings and integers both pass; stringOnly is for the slot name, where an integer would
// mean that the fields are out of step.
bool SkipPackedValue(ValuePackReader& in, bool stringOnly) {
  const ValuePackValue value = in.ReadValue();
  if (value.kind == ValuePackValue::kStringHeader) {
    return value.unsignedValue <= StoreRecordLimits::kMaxStringBytes && in.Skip(static_cast<size_t>(value.unsignedValue));
  }
  if (stringOnly) return false;
  return value.kind == ValuePackValue::kInt || value.kind == ValuePackValue::kUnsigned ||
         value.kind == ValuePackValue::kInt64 || value.kind == ValuePackValue::kUnsigned64;
}

// One item record with its children, within its length.
bool WalkItem(ValuePackReader& in, int32_t depth, WalkCounts& counts) {
  int32_t length = 0;
  if (!in.ReadRawInt32(length)) return false;
  // A negative length stands for an item that was not written, as SaveCharacterItem does for a
  // class without a hash. Nothing follows the field, so there is nothing to walk.
  if (length < 0) return true;
  if (depth > StoreRecordLimits::kMaxDepth) {
    // The number in the text is typed out and not taken from kMaxDepth, so both have to be changed
    // together; the same goes for the item limit below.
    counts.refusal = "nested deeper than 32";
    return false;
  }
  if (++counts.items > StoreRecordLimits::kMaxItemsPerCharacter) {
    counts.refusal = "more than 4096 items";
    return false;
  }
  ValuePackReader record(nullptr, 0);
  // From here on the fields are read from a reader that ends with this item, so a wrong length
  // inside cannot reach into the next sibling. The outer reader is already past the item.
  if (!in.SubReader(static_cast<size_t>(length), record)) return false;
  // Type, row, column, quick-bar index, slot name.
  if (!SkipPackedValue(record, false)) return false;
  for (int i = 0; i < 3; ++i) {
    if (!SkipPackedValue(record, false)) return false;
  }
  if (!SkipPackedValue(record, true)) return false;
  int32_t body = 0;
  if (!record.ReadRawInt32(body) || body < 0 || !record.Skip(static_cast<size_t>(body))) return false;
  int32_t children = 0;
  // Each child has at least its 4-byte length field, so 20 remaining bytes allow at most 5
  // children. Dividing the remainder, rather than multiplying the count, leaves no room for
  // overflow.
  if (!record.ReadRawInt32(children) || children < 0 ||
      static_cast<size_t>(children) > record.Remaining() / sizeof(int32_t)) {
    return false;
  }
  for (int32_t i = 0; i < children; ++i) {
    if (!WalkItem(record, depth + 1, counts)) return false;
  }
  return true;
}

}  // namespace entity_store_record_bounds

bool CharacterItemRecordWithinBounds(const ValuePackReader& in) {
  // The walk runs on a copy, so the caller's reader stays at the start of the record and can still
  // load it or keep it.
  ValuePackReader walk = in;
  entity_store_record_bounds::WalkCounts counts;
  if (entity_store_record_bounds::WalkItem(walk, 1, counts)) return true;
  LstF("Character item record refused and kept: %s", counts.refusal != nullptr ? counts.refusal : "its lengths run past it");
  return false;
}

KeptStoreRecords& EntityAI::EnsureKeptStore() {
  // Made on first use, so an entity with nothing to keep carries only a null pointer. Code that
  // merely looks at keptStore_ therefore has to test it for null.
  if (keptStore_ == nullptr) keptStore_ = std::make_unique<KeptStoreRecords>();
  return *keptStore_;
}

void EntityAI::KeepStoredBlock(const ValuePackReader& block) {
  KeptStoreRecords& kept = EnsureKeptStore();
  // The flag is separate from the bytes because an empty block can be kept too. While it is set,
  // SaveCharacterItem writes these bytes in place of what CallOnStoreSave would produce, even if
  // the variables have changed since.
  kept.storedBlockKept = true;
  kept.storedBlock.resize(block.Remaining());
  ValuePackReader copy = block;
  if (!kept.storedBlock.empty() && !copy.ReadBytesTo(kept.storedBlock.size(), kept.storedBlock.data())) {
    kept.storedBlock.clear();
  }
}

// --- the character store record ------------------------------------------------------------------

void EntityAI::CallOnStoreSave(ValuePackWriter& out) const {
  using namespace entity_store_record;
  // A single false is the whole block here, and CallOnStoreLoad takes it as a complete read with
  // nothing to restore.
  if (GetAIType() == nullptr) {
    out.WriteBool(false);
    return;
  }
  out.WriteBool(true);
  PresentVariables present;
  FindPresentStoredVariables(*this, present);
  // The number of script values is known only after the hook has written them, so a fixed-width
  // zero holds the place and is patched afterwards. A packed integer could not be used, as its
  // size may change with its value.
  const size_t countAt = static_cast<size_t>(out.Buffer().Position());
  out.WriteRawInt32(0);
  const int32_t scriptValues = CurrentEntityStoreHooks().SaveScriptValues(*this, out);
  if (scriptValues > 0) out.PatchInt32(countAt, scriptValues);
  // The header counts variables, not the values behind it: two variables give a header of 2
  // followed by name, value, name, value. CallOnStoreLoad reads a pair for each one counted.
  out.WriteContainerHeader(static_cast<uint32_t>(present.count));
  for (size_t i = 0; i < present.count; ++i) {
    const GameVariable& variable = present[i];
    const char* const name = variable.name.CStr();
    out.WriteString(name, std::strlen(name));
    if (KindOf(variable.value) == StoredKind::kOther) {
      LstF("Saving variable %s to database: type %s is not supported", name, TypeNameOf(variable.value));
      // Without the nil the next name would be read as this variable's value.
      WriteNil(out);
      continue;
    }
    WritePackedStoredValue(out, variable.value, 0);
  }
}

// False tells the caller that the block was not read to its end and should be kept as bytes.
// Variables set before the failure stay set, so a false return does not mean that the entity is
// unchanged.
bool EntityAI::CallOnStoreLoad(ValuePackReader& in) {
  using namespace entity_store_record;
  const ValuePackValue present = in.ReadValue();
  if (present.kind != ValuePackValue::kBool) return false;
  if (!present.boolean) return true;
  if (GetAIType() == nullptr) return false;
  int32_t scriptValues = 0;
  if (!in.ReadRawInt32(scriptValues)) return false;
  // Script data that no OnStoreLoad reads cannot be stepped over: the
  // caller keeps the block as it is.
  if (scriptValues > 0 && !CurrentEntityStoreHooks().LoadScriptValues(*this, in)) return false;
  const ValuePackValue header = in.ReadValue();
  if (header.kind != ValuePackValue::kContainerHeader) return false;
  if (header.unsignedValue > static_cast<uint64_t>(StoreRecordLimits::kMaxVariables)) {
    LstF("Stored variables of \"%s\" refused: %llu of them, at most %d", ClassNameOf(*this),
         static_cast<unsigned long long>(header.unsignedValue), StoreRecordLimits::kMaxVariables);
    return false;
  }
  for (uint64_t i = 0; i < header.unsignedValue; ++i) {
    std::string name;
    if (!ReadPackedName(in, name, StoreRecordLimits::kMaxVariableNameBytes + 1)) return false;
    GameValue value;
    if (!ReadPackedStoredValue(in, value, 0)) return false;
    // An empty value is what the nil of an unsupported type reads as. Skipping it leaves the
    // variable as the entity already has it instead of overwriting it with nothing.
    if (!value.IsNull()) SetVariable(name.c_str(), value);
  }
  return true;
}

void EntityAI::SaveCharacterItem(ValuePackWriter& out, bool nameForm, const EntityAI* character, const char* slot,
                                 int32_t row, int32_t column) const {
  const char* const className = entity_store_record::ClassNameOf(*this);
  // Remembers where the length field goes, to be patched once the whole item, children included,
  // has been written. Nested items do the same with their own positions in the same buffer.
  const size_t lengthAt = static_cast<size_t>(out.Buffer().Position());
  if (nameForm) {
    out.WriteRawInt32(0);
    out.WriteString(className, std::strlen(className));
  } else {
    int32_t hash = 0;
    // Without a hash the item shrinks to the length -1, and its children are not written either.
    // The field still has to be there, because the parent has already counted this child.
    if (!CurrentEntityStoreHooks().StoredHashOf(className, hash)) {
      out.WriteRawInt32(-1);
      return;
    }
    out.WriteRawInt32(0);
    out.WriteInt(hash);
  }
  out.WriteInt(row);
  out.WriteInt(column);
  // -1 means the item has no place in the quick bar, which is also the case when the owner is not
  // a Person. CreateCharacterItem tests for the same value.
  int32_t quickBarIndex = -1;
  if (character != nullptr && character->IsKindOf(NetworkObjectKind::Person)) {
    quickBarIndex = static_cast<const Person*>(character)->FindInQuickBar(this);
  }
  out.WriteInt(quickBarIndex);
  // The slot is measured with strlen, so it must not be null.
  out.WriteString(slot, std::strlen(slot));
  const size_t bodyAt = static_cast<size_t>(out.Buffer().Position());
  out.WriteRawInt32(0);
  // The body starts with a flag saying that a damage value follows; LoadCharacterItems reads the
  // value only when the flag is true.
  out.WriteBool(true);
  out.WriteFloat(GetDamageClamped());
  if (keptStore_ != nullptr && keptStore_->storedBlockKept) {
    out.WriteRawBytes(keptStore_->storedBlock.data(), keptStore_->storedBlock.size());
  } else {
    CallOnStoreSave(out);
  }
  // The 4 subtracted bytes are the length field itself. With the field at 100 and the writer at
  // 130 the body is 26 bytes long.
  out.PatchInt32(bodyAt, static_cast<int32_t>(static_cast<size_t>(out.Buffer().Position()) - bodyAt - 4));
  SaveCharacterChildren(out, character, nameForm);
  out.PatchInt32(lengthAt, static_cast<int32_t>(static_cast<size_t>(out.Buffer().Position()) - lengthAt - 4));
}

void EntityAI::SaveCharacterChildren(ValuePackWriter& out, const EntityAI* character, bool nameForm) const {
  const int32_t cargoCount = cargo_ != nullptr ? cargo_->Count() : 0;
  const int32_t keptCount = keptStore_ != nullptr ? keptStore_->childCount : 0;
  int32_t attachmentCount = 0;
  for (const EntityAttachment& attachment : attachments_) {
    // Empty attachments are left out of the count because the writing loop below skips them as
    // well. The two tests have to stay alike, or the reader would look for a child that is not
    // there.
    if (attachment.item != nullptr) ++attachmentCount;
  }
  out.WriteRawInt32(cargoCount + attachmentCount + keptCount);
  if (cargo_ != nullptr) {
    for (const CargoEntry& entry : cargo_->Entries()) {
      if (entry.item != nullptr) entry.item->SaveCharacterItem(out, nameForm, character, "cargo", entry.row, entry.column);
    }
  }
  const InventorySlotTable& slots = CurrentInventorySlots();
  for (const EntityAttachment& attachment : attachments_) {
    // Attachments have no cargo position, so row and column are -1; the slot name alone tells
    // where they belong.
    if (attachment.item != nullptr) attachment.item->SaveCharacterItem(out, nameForm, character, slots.SlotName(attachment.slot), -1, -1);
  }
  // Each kept record still begins with its own length field, so the block can be appended as it
  // is, provided childCount matches the number of records in it.
  if (keptCount > 0) out.WriteRawBytes(keptStore_->childRecords.data(), keptStore_->childRecords.size());
}

bool ReadStoredItemPlace(ValuePackReader& in, StoredItemPlace& place) {
  using namespace entity_store_record;
  // The && chain is also the reading order: row, column, quick-bar index, slot name, as
  // SaveCharacterItem writes them. The item's type must have been read already.
  return ReadPackedInt(in, place.row) && ReadPackedInt(in, place.column) && ReadPackedInt(in, place.quickBarIndex) &&
         ReadPackedName(in, place.location, StoreRecordLimits::kMaxClassNameBytes + 1);
}

EntityAI* EntityAI::CreateCharacterItem(const char* className, ValuePackReader& in, EntityAI* character,
                                        QuickBarPairs& quickBar) {
  using namespace entity_store_record;
  StoredItemPlace place;
  if (!ReadStoredItemPlace(in, place)) return nullptr;
  const int32_t row = place.row;
  const int32_t column = place.column;
  const int32_t quickBarIndex = place.quickBarIndex;
  const std::string& slot = place.location;
  // Checked before anything is created, so a class that may not be stored leaves no entity behind.
  if (!CurrentEntityStoreHooks().IsStorableItemClass(className)) return nullptr;
  EntityAI* made = nullptr;
  if ((SameTextIgnoringCase(slot, "cargo") || SameTextIgnoringCase(slot, "supply")) && cargo_ != nullptr) {
    // A row or column of -1 means that no exact place is known, and the cargo is left to choose
    // one.
    made = row != -1 && column != -1 ? CreateEntityInCargoEx(className, row, column) : CreateEntityInCargo(className);
  } else if (SameTextIgnoringCase(slot, CharacterItemRecords::kHandsSlot)) {
    if (character != nullptr && character->IsKindOf(NetworkObjectKind::Person))
      made = static_cast<Person*>(character)->CreateEntityInHands(className);
  } else {
    // Names that are neither cargo nor hands are looked up as attachment slots, and an unknown
    // name makes nothing.
    const int32_t slotId = CurrentInventorySlots().FindSlot(slot.c_str());
    if (slotId >= 0) made = CreateAttachmentEx(className, slotId);
  }
  // The quick bar is not touched here; the pairs are collected for the caller. Each holds a
  // reference, so the item stays alive until the list is used.
  if (made != nullptr && quickBarIndex != -1) quickBar.emplace_back(quickBarIndex, Ref<EntityAI>(made));
  return made;
}

// Returns false only while no item has been made. LoadCharacterChildren then keeps the record's
// bytes, so returning false after the item exists would have it both in the world and in the kept
// records.
bool EntityAI::LoadCharacterItems(ValuePackReader& in, EntityAI* character, QuickBarPairs& quickBar, bool nameForm) {
  using namespace entity_store_record;
  int32_t length = 0;
  if (!in.ReadRawInt32(length) || length < 0) return false;
  ValuePackReader record(nullptr, 0);
  if (!in.SubReader(static_cast<size_t>(length), record)) return false;
  std::string className;
  if (nameForm) {
    if (!ReadPackedName(record, className, StoreRecordLimits::kMaxClassNameBytes + 1)) return false;
  } else {
    int32_t hash = 0;
    if (!ReadPackedInt(record, hash)) return false;
    if (!CurrentEntityStoreHooks().ClassNameOfHash(hash, className)) {
      LstF("CHARACTER LOAD ERROR: Class with hash '%d' could not be loaded, throwing away all its content", hash);
      return false;
    }
  }
  EntityAI* const item = CreateCharacterItem(className.c_str(), record, character, quickBar);
  if (item == nullptr) {
    LstF("CHARACTER LOAD ERROR: Item '%s' could not be loaded, throwing away all its content", className.c_str());
    return false;
  }
  // A reference of its own keeps the item alive until the function returns, whatever the calls
  // below do to its other holders.
  const Ref<EntityAI> held(item);
  int32_t bodyLength = 0;
  ValuePackReader body(nullptr, 0);
  // A cut or missing body leaves the item with its defaults but still counts as loaded, because
  // the item has already been made.
  if (!record.ReadRawInt32(bodyLength) || bodyLength < 0 || !record.SubReader(static_cast<size_t>(bodyLength), body)) {
    return true;
  }
  const ValuePackValue hasDamage = body.ReadValue();
  float damage = 0.0f;
  if (hasDamage.kind == ValuePackValue::kBool && hasDamage.boolean) {
    const ValuePackValue read = body.ReadValue();
    if (read.kind == ValuePackValue::kFloat) damage = read.floatValue;
    if (read.kind == ValuePackValue::kInt) damage = static_cast<float>(read.signedValue);
  }
  // The block on a reader of its own: a damage field that was not what it
  // should be says nothing about the block behind it.
  ValuePackReader block(nullptr, 0);
  if (body.SubReader(body.Remaining(), block)) {
    // CallOnStoreLoad moves its reader even when it fails, so the start is copied first; the block
    // then has to be kept from its beginning.
    const ValuePackReader blockStart = block;
    if (!item->CallOnStoreLoad(block)) item->KeepStoredBlock(blockStart);
  }
  // Applied after the variables are in place. A stored 1.7 is set as 1.0, while zero, negative and
  // non-finite values change nothing.
  if (std::isfinite(damage) && damage > 0.0f) item->SetDamage(std::min(damage, 1.0f), true);
  // The record now stands directly behind the body, at the child count. The new item is the parent
  // for this next level, while character stays the same all the way down.
  item->LoadCharacterChildren(record, character, quickBar, nameForm);
  item->AfterCharacterLoad(character);
  return true;
}

bool EntityAI::LoadCharacterChildren(ValuePackReader& in, EntityAI* character, QuickBarPairs& quickBar,
                                     bool nameForm) {
  int32_t count = 0;
  // Every path returns true: an unreadable child list does not undo the parent, which already
  // exists.
  if (!in.ReadRawInt32(count) || count <= 0) return true;
  // Every child record takes at least its length field.
  if (static_cast<size_t>(count) > in.Remaining() / sizeof(int32_t)) return true;
  for (int32_t i = 0; i < count; ++i) {
    const ValuePackReader start = in;
    int32_t length = 0;
    if (!in.ReadRawInt32(length)) break;
    // The full size of the child in the data: a length of 20 gives 24 bytes with its own field,
    // and a length of -1 gives just the 4 bytes of the field.
    const size_t size = sizeof(int32_t) + (length > 0 ? static_cast<size_t>(length) : 0);
    if (length > 0 && static_cast<size_t>(length) > in.Remaining()) break;
    ValuePackReader record = start;
    // A character's own children are checked whole before anything is
    // made (the items below them are within that check).
    const bool checked = character != this || CharacterItemRecordWithinBounds(start);
    if (!checked || !LoadCharacterItems(record, character, quickBar, nameForm)) {
      // A child that made nothing is kept whole for the next save.
      KeptStoreRecords& kept = EnsureKeptStore();
      const size_t at = kept.childRecords.size();
      kept.childRecords.resize(at + size);
      ValuePackReader copy = start;
      // The buffer was grown beforehand, so a failed copy shrinks it back. That way childCount and
      // the bytes it describes do not drift apart.
      if (copy.ReadBytesTo(size, kept.childRecords.data() + at)) {
        ++kept.childCount;
      } else {
        kept.childRecords.resize(at);
      }
    }
    in = start;
    // The step is always measured from the start of this child, so the next one is found no matter
    // how far loading got or whether it failed.
    if (!in.Skip(size)) break;
  }
  return true;
}

// --- the storage record --------------------------------------------------------------------------

void EntityAI::SaveStoreVariables(ValuePackWriter& out) const {
  using namespace entity_store_record;
  // The writer's positions are the file's offsets.
  const size_t endAt = static_cast<size_t>(out.Buffer().Position());
  // Holds the place of the end offset, which is patched in last, when the position behind the end
  // marker is known.
  out.WriteRawInt32(-1);
  // No count is written for an entity without a type. LoadStoreVariables makes the same test, so
  // both sides agree on whether the field is there.
  if (GetAIType() != nullptr) {
    PresentVariables present;
    FindPresentStoredVariables(*this, present);
    out.WriteRawInt32(static_cast<int32_t>(present.count));
    for (size_t i = 0; i < present.count; ++i) {
      const char* const name = present[i].name.CStr();
      const GameValue& value = present[i].value;
      const uint8_t tag = TagOf(value);
      WriteByte(out, tag);
      if (tag == kTagUnsupported) {
        LstF("Saving variable %s to database: type %s is not supported", name, TypeNameOf(value));
        // Only the tag byte is left of an unsupported variable, without a name, yet it is included
        // in the count. The loader passes over such a zero tag as one single byte.
        continue;
      }
      WriteShortString(out, name);
      WriteTaggedValue(out, value, 0);
    }
  }
  out.WriteRawInt32(kBeginMarker);
  CurrentEntityStoreHooks().SaveScriptStream(*this, out);
  out.WriteRawInt32(kEndMarker);
  out.PatchInt32(endAt, out.Buffer().Position());
}

bool EntityAI::LoadStoreVariables(ValuePackReader& in, const StorageRecordChildren& children) {
  using namespace entity_store_record;
  // Taken before the end offset is read, as that offset is absolute and has to be compared with
  // where the block begins.
  const size_t blockAt = children.FileOffset(in);
  const ValuePackReader blockStart = in;
  int32_t end = 0;
  if (!in.ReadRawInt32(end)) return false;
  // The end offset is followed only when the markers are wrong: a record
  // the economy keeps and writes again elsewhere reads whole by its
  // markers. Followed, it must lie behind the block and inside the data.
  const auto toEnd = [&]() {
    // Both ways out return false, so failed checks can simply return toEnd(). With the block at
    // offset 500 and an end of 620, the reader is put 120 bytes behind the block's start. An end
    // that makes no sense uses up the rest of the data, and the fields LoadStorage reads next then
    // fail.
    if (end < 0 || static_cast<size_t>(end) <= blockAt ||
        static_cast<size_t>(end) - blockAt > blockStart.Remaining()) {
      static_cast<void>(in.Skip(in.Remaining()));
      return false;
    }
    in = blockStart;
    static_cast<void>(in.Skip(static_cast<size_t>(end) - blockAt));
    return false;
  };
  if (GetAIType() != nullptr) {
    int32_t count = 0;
    if (!in.ReadRawInt32(count) || count > StoreRecordLimits::kMaxVariables) return toEnd();
    // A negative count runs no rounds and leaves the decision to the marker check below.
    for (int32_t i = 0; i < count; ++i) {
      uint8_t tag = 0;
      if (!ReadByte(in, tag)) break;
      if (tag >= 0x80) continue;
      if (tag == 0 || tag == 1) {
        LstF("!!! Wasted space in [Storage] data.");
        continue;
      }
      if (tag > kTagArray) continue;
      std::string name;
      GameValue value;
      if (!ReadShortString(in, name, StoreRecordLimits::kMaxVariableNameBytes + 1) ||
          !ReadTaggedValue(in, tag, value, 0)) {
        return toEnd();
      }
      SetVariable(name.c_str(), value);
    }
  }
  int32_t begin = 0;
  if (!in.ReadRawInt32(begin) || begin != kBeginMarker) return toEnd();
  // The hook has to consume exactly the bytes that its counterpart wrote. If it stops early or
  // late, the next four bytes are not the end marker and the reader is repositioned by the end
  // offset.
  CurrentEntityStoreHooks().LoadScriptStream(*this, in);
  int32_t endMarker = 0;
  if (!in.ReadRawInt32(endMarker) || endMarker != kEndMarker) return toEnd();
  return true;
}

void EntityAI::SaveStorage(ValuePackWriter& out, StorageRecordChildren& children) {
  using namespace entity_store_record;
  if (cargo_ != nullptr && cargo_->Count() > 0) {
    out.WriteRawInt32(cargo_->Count());
    for (const CargoEntry& entry : cargo_->Entries()) {
      if (entry.item == nullptr) {
        // The count above includes empty entries, so each needs at least its zero byte for the
        // reader to stay in step.
        WriteByte(out, 0);
        continue;
      }
      WriteByte(out, 1);
      out.WriteRawInt32(entry.row);
      out.WriteRawInt32(entry.column);
      children.WriteChild(out, *entry.item, *this);
    }
  } else {
    out.WriteRawInt32(0);
  }
  // Entries an earlier load could not restore go back into the list, so
  // that nothing the record held is lost while it cannot be read.
  const std::vector<KeptAttachmentEntry>* const keptAttachments =
      keptStore_ != nullptr && !keptStore_->attachments.empty() ? &keptStore_->attachments : nullptr;
  const size_t keptCount = keptAttachments != nullptr ? keptAttachments->size() : 0;
  // Covers all attachments, empty ones included, plus the kept entries, since every one of them
  // writes at least a presence byte below.
  out.WriteRawInt32(static_cast<int32_t>(attachments_.size() + keptCount));
  const InventorySlotTable& slots = CurrentInventorySlots();
  for (const EntityAttachment& attachment : attachments_) {
    if (attachment.item == nullptr) {
      WriteByte(out, 0);
      continue;
    }
    WriteByte(out, 1);
    WriteShortString(out, slots.SlotName(attachment.slot));
    children.WriteChild(out, *attachment.item, *this);
  }
  // Kept entries get the same presence byte and slot name as live ones, so a later load cannot
  // tell them apart and tries them again, for instance when the slot is known by then. The old
  // offset goes along because the record may now land elsewhere.
  for (size_t i = 0; i < keptCount; ++i) {
    const KeptAttachmentEntry& entry = (*keptAttachments)[i];
    WriteByte(out, 1);
    WriteShortString(out, entry.slot.c_str());
    children.WriteKeptChild(out, entry.record, entry.storedAt);
  }
  SaveStoreVariables(out);
  // Written with or without an economy record: the reader always reads
  // them, and what follows the record is the next one's.
  const EconomyLink* const link = economyLink_.get();
  out.WriteRawFloat(GetDamageClamped());
  out.WriteRawFloat(link != nullptr ? link->lifetime : 0.0f);
  out.WriteRawInt32(link != nullptr ? link->eventSpawnIndex : -1);
  out.WriteRawInt32(link != nullptr ? link->sourceKind : EconomyLink::kForeign);
  WriteInt64(out, link != nullptr ? link->persistentId : 0);
}

bool EntityAI::LoadStorage(ValuePackReader& in, StorageRecordChildren& children) {
  using namespace entity_store_record;
  const char* const className = ClassNameOf(*this);
  int32_t cargoCount = 0;
  // Each entry takes at least its presence byte, so a count above the remaining bytes cannot be
  // right.
  if (!in.ReadRawInt32(cargoCount) || cargoCount < 0 || static_cast<size_t>(cargoCount) > in.Remaining()) {
    LstF("Storage record of \"%s\" refused: its cargo count does not fit the record", className);
    return false;
  }
  for (int32_t i = 0; i < cargoCount; ++i) {
    uint8_t present = 0;
    if (!ReadByte(in, present)) return false;
    if (present == 0) continue;
    int32_t row = 0;
    int32_t column = 0;
    if (!in.ReadRawInt32(row) || !in.ReadRawInt32(column)) return false;
    // A child that fails ends the whole load, because without its end the position of the next
    // entry is unknown. Children restored before it are not taken back here.
    if (!children.RestoreInCargo(in, *this, row, column)) return false;
  }
  int32_t attachmentCount = 0;
  if (!in.ReadRawInt32(attachmentCount) || attachmentCount < 0 ||
      static_cast<size_t>(attachmentCount) > in.Remaining()) {
    LstF("Storage record of \"%s\" refused: its attachment count does not fit the record", className);
    return false;
  }
  // Over the cap no attachment is restored; the object keeps the rest of
  // its record rather than being dropped with everything it held, and the
  // entries it could not restore are kept for the next save.
  if (keptStore_ != nullptr) keptStore_->attachments.clear();
  const bool overCap = attachmentCount > StoreRecordLimits::kMaxAttachments;
  if (overCap) {
    LstF("Storage record of \"%s\": %d attachments, at most %d; they are not restored and kept for the next "
         "save",
         className, attachmentCount, StoreRecordLimits::kMaxAttachments);
  }
  for (int32_t i = 0; i < attachmentCount; ++i) {
    uint8_t present = 0;
    if (!ReadByte(in, present)) return false;
    if (present == 0 || present >= 0x80) continue;
    std::string slot;
    if (!ReadShortString(in, slot, StoreRecordLimits::kMaxClassNameBytes + 1)) return false;
    // Over the cap every entry gets -1 without a lookup and so takes the same keeping path as an
    // entry with an unknown slot.
    const int32_t slotId = overCap ? -1 : CurrentInventorySlots().FindSlot(slot.c_str());
    if (slotId < 0) {
      if (!overCap) {
        LstF("Storage record of \"%s\": attachment slot \"%s\" is not known; its item is kept for the next "
             "save",
             className, slot.c_str());
      }
      // The pointer, the file offset and the position are taken before SkipChild moves the reader;
      // the distance moved is the size of the record. Moving from 200 to 260 copies 60 bytes.
      const uint8_t* const recordAt = in.Here();
      const size_t storedAt = children.FileOffset(in);
      const size_t before = in.Position();
      if (!children.SkipChild(in)) return false;
      EnsureKeptStore().attachments.push_back(
          KeptAttachmentEntry{std::move(slot), std::vector<uint8_t>(recordAt, recordAt + (in.Position() - before)),
                              storedAt});
      continue;
    }
    if (!children.RestoreInSlot(in, *this, slotId)) return false;
  }
  // Not a reason to give up: where the end offset could be followed, the reader already stands
  // behind the block and the fields below are read as usual.
  if (!LoadStoreVariables(in, children)) LstF("!!! Scripted variables corrupted upon \"%s\"", className);
  float damage = 0.0f;
  float lifetime = 0.0f;
  int32_t eventId = -1;
  int32_t state = 0;
  int64_t persistentId = 0;
  // These fields have to be read in the order SaveStorage writes them. All are read before the
  // first is applied, so a cut record changes neither the damage nor the economy link.
  if (!in.ReadRawFloat(damage) || !in.ReadRawFloat(lifetime) || !in.ReadRawInt32(eventId) ||
      !in.ReadRawInt32(state) || !ReadInt64(in, persistentId)) {
    return false;
  }
  if (std::isfinite(damage) && damage > 0.0f) SetDamage(std::min(damage, 1.0f), true);
  // The link is created even when the record holds only the defaults that SaveStorage writes for
  // an entity without one.
  EconomyLink& link = EnsureEconomyLink();
  link.lifetime = lifetime;
  link.eventSpawnIndex = eventId;
  link.sourceKind = state;
  link.persistentId = static_cast<int32_t>(persistentId);
  return true;
}
