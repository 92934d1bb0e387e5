/*
 * Loads and saves a tree of config classes, values and arrays in a binary form. A load checks the
 * header first, which fills a ParamFileContext with the version, string table and variables
 * offset; the body reader then works from that same context, and the evaluator's variables come
 * last. In the newer versions a class body is a member list followed by the nested bodies, so a
 * nested class can be read at once or left as a placeholder that knows its offset and size. Errors
 * collect in the SerializeBinStream, whose state decides the result. Saving mirrors this with
 * offsets patched in once known.
 */
#include "config/param_binarized.h"

#include <cstring>
#include <memory>

#include "banks/bank.h"
#include "banks/bank_registry.h"
#include "banks/serialize_bin_stream.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/evaluator.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_class_owner.h"
#include "config/param_file.h"
#include "config/param_value.h"
#include "core/containers/array_allocators.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/strings/c_string.h"

namespace {

// The smallest number of bytes a member or an item takes in any version
// (a type byte and at least one byte of name or data); a count read from the
// file is checked against the bytes left before anything is reserved.
constexpr int32_t kMinEntryBytes = 2;

// Member type bytes.
enum : int {
  // These numbers are stored in the files: WriteBody emits them and ReadBody switches on them.
  // Renumbering one would make existing files read as something else.
  kEntryClass = 0,
  kEntryValue = 1,
  kEntryArray = 2,
  kEntryDeclaration = 3,
  kEntryDelete = 4,
};

// Versions 5 and 6 are refused, so the tests for version >= 5 and version >= 7 further down select
// the same files, namely 7 and 8.
bool IsAcceptedVersion(int32_t version) {
  return version == 2 || version == 3 || version == 4 || version == 7 || version == 8;
}

void PutBytes(QOStream& out, const void* data, size_t size) {
  out.Write(data, size);
}

// Stores the lowest byte first whatever the byte order of the machine: 0x01020304 goes out as 04
// 03 02 01.
void Put32(QOStream& out, uint32_t value) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  PutBytes(out, bytes, sizeof bytes);
}

// The class at the top of the enclosing chain, whose file evaluates values.
ParamFile* RootFileOf(ParamClass& entry) {
  ParamClass* root = &entry;
  for (ParamEntryPtr parent = root->GetParent(); parent.GetClass() != nullptr;
       parent = root->GetParent()) {
    root = parent.GetClass();
  }
  return root->GetParamFile();
}

}  // namespace

// Seven bits go into each byte, lowest group first, and the top bit says that another byte
// follows. For 300 (0x12C) the loop writes 0xAC and leaves 2, so the bytes are AC 02. Zero still
// takes one byte, and a full 32-bit value takes five, which is why the buffer holds five.
void WriteParamBinCompressed(QOStream& out, uint32_t value) {
  unsigned char bytes[5];
  size_t size = 0;
  while (value >= 0x80) {
    bytes[size++] = static_cast<unsigned char>(value | 0x80);
    value >>= 7;
  }
  bytes[size++] = static_cast<unsigned char>(value);
  PutBytes(out, bytes, size);
}

// Undoes WriteParamBinCompressed: AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300. It fails at the
// end of the data and also when the fifth byte still announces another, so a run of bytes with the
// top bit set cannot keep it reading. It sets no stream error itself; the callers turn false into
// the damaged code.
bool ReadParamBinCompressed(QIStream& in, uint32_t& value) {
  value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    const int c = in.Get();
    if (c < 0) return false;
    value |= static_cast<uint32_t>(c & 0x7F) << shift;
    if ((c & 0x80) == 0) return true;
  }
  return false;
}

// Reading. Every read checks the data: a file that ends early or holds
// counts, indices or offsets that do not fit ends the load with the damaged
// code instead of reading on.
class ParamBinarizedReader {
 public:
  // The stream must have a load stream, as it is dereferenced here. The context is held by
  // reference, so a change made to it between ReadHeader and ReadBody, such as a replaced source,
  // is seen by the body reader; both objects must outlive the reader.
  ParamBinarizedReader(SerializeBinStream& stream, ParamFileContext& context, ParamFile* file)
      : stream_(stream), in_(*stream.GetLoadStream()), context_(context), file_(file) {}

  LSError ReadHeader();
  // The body of target at the current position; it and every body nested in
  // it must end at or before limit.
  bool ReadBody(ParamClass& target, uint64_t limit, int depth);

 private:
  bool Ok() const { return stream_.GetError() == LSOK; }
  // Keeps an error that is already set, so the first cause is the one reported. It returns false
  // in every case, which lets callers write "return Damaged()" or "ok || Damaged()".
  bool Damaged() {
    if (Ok()) stream_.SetError(kParamBinDamaged);
    return false;
  }
  bool ReadByte(int& byte) {
    byte = in_.Get();
    return byte >= 0 || Damaged();
  }
  bool ReadInt32(int32_t& value) {
    value = in_.ReadInt32();
    return !in_.IsFail() || Damaged();
  }
  // The bits are read as an integer and copied over, not converted, so the float comes back
  // exactly as it was stored.
  bool ReadFloat(float& value) {
    const int32_t bits = in_.ReadInt32();
    std::memcpy(&value, &bits, sizeof value);
    return !in_.IsFail() || Damaged();
  }
  bool ReadInt64(int64_t& value) {
    value = in_.ReadInt64();
    return !in_.IsFail() || Damaged();
  }
  // Compressed from version 3 on.
  bool ReadIndex(uint32_t& index);
  // Compressed from version 4 on; checked against the bytes left.
  bool ReadCount(int32_t& count);
  // A zero-terminated string into the buffer.
  bool ReadPlainString();
  // A string in the version's form; the text stays valid until the next
  // string is read.
  bool ReadString(const char*& text);
  bool ReadName(InternedString& name);

  bool ReadValue(ParamClass& owner);
  bool ReadItems(ParamRawArray& items, int depth);
  void LinkBase(ParamClass& target, const char* baseName);

  SerializeBinStream& stream_;
  QIStream& in_;
  ParamFileContext& context_;
  ParamFile* file_;
  AutoArray<char, MemAllocLocal<char, 1024>> buffer_;
};

// A negative index in the uncompressed form turns into a very large unsigned number, -1 into
// 4294967295 for instance, and the range check in ReadString then rejects it.
bool ParamBinarizedReader::ReadIndex(uint32_t& index) {
  if (context_.version >= 3) return ReadParamBinCompressed(in_, index) || Damaged();
  int32_t value = 0;
  if (!ReadInt32(value)) return false;
  index = static_cast<uint32_t>(value);
  return true;
}

// The count is checked before the caller reserves memory for it, so a damaged count cannot cause a
// huge allocation. With 10 bytes left, at most 5 entries of kMinEntryBytes can follow.
bool ParamBinarizedReader::ReadCount(int32_t& count) {
  if (context_.version >= 4) {
    uint32_t value = 0;
    if (!ReadParamBinCompressed(in_, value)) return Damaged();
    count = static_cast<int32_t>(value);
  } else if (!ReadInt32(count)) {
    return false;
  }
  if (!stream_.CountFits(count, kMinEntryBytes)) {
    ErrF("Count %d runs past the end of the data", count);
    return Damaged();
  }
  return true;
}

// Replaces whatever buffer_ held, so a pointer obtained from an earlier string may no longer be
// used. The terminating zero is added to the buffer too, which makes Data() usable as a C string.
bool ParamBinarizedReader::ReadPlainString() {
  buffer_.Resize(0);
  for (;;) {
    const int c = in_.Get();
    if (c == 0) break;
    if (c < 0) {
      ErrF("EOF in string");
      return Damaged();
    }
    buffer_.Add(static_cast<char>(c));
  }
  buffer_.Add(0);
  return true;
}

// From version 8 the text stands in place; before that an index into context_.strings is read.
// With 5 strings known, index 3 picks the fourth. Index 5 means, before version 7, that a new
// string follows and takes that index, while version 7 has its full table from the header and
// treats 5 as damage. Because indices depend on the order of first use, older files must be read
// strictly from front to back.
bool ParamBinarizedReader::ReadString(const char*& text) {
  if (context_.version >= 8) {
    if (!ReadPlainString()) return false;
    text = buffer_.Data();
    return true;
  }
  uint32_t index = 0;
  if (!ReadIndex(index)) return false;
  const uint32_t count = static_cast<uint32_t>(context_.strings.Size());
  if (context_.version < 7 && index == count) {
    // Older files bring each string with its first use.
    if (!ReadPlainString()) return false;
    InternedString added;
    InternString(added, buffer_.Data());
    context_.strings.Add(added);
  } else if (index >= count) {
    ErrF("FileStructure error");
    return Damaged();
  }
  text = context_.strings[static_cast<int>(index)].CStr();
  return true;
}

// Interning gives the name a life of its own, so the caller may read another string afterwards, as
// ReadValue does with a name followed by a text.
bool ParamBinarizedReader::ReadName(InternedString& name) {
  const char* text = nullptr;
  if (!ReadString(text)) return false;
  InternString(name, text);
  return true;
}

LSError ParamBinarizedReader::ReadHeader() {
  // The separate code for a wrong magic matters to ParseBinOrText, which tries the text parser for
  // this result and for no other.
  if (!stream_.Version(kParamBinMagic, kParamBinMagic)) {
    stream_.SetError(kParamBinNotBinarized);
    return kParamBinNotBinarized;
  }
  int32_t version = in_.ReadInt32();
  // A zero in the version's place means that the real version is in the next four bytes.
  // SaveBinStream writes this form, while files with the version directly after the magic are
  // accepted as well.
  if (version == 0) version = in_.ReadInt32();
  if (!IsAcceptedVersion(version)) {
    const RString owner =
        context_.source.IsNull() ? RString("No source") : context_.source->GetOwnerDescription();
    WarningMessageF("Bad version %d in ParamFile %s", version, owner.CStr());
    stream_.SetError(kParamBinBadVersion);
    return kParamBinBadVersion;
  }
  context_.version = version;
  context_.strings.Clear();
  // Stays -1 for versions below 7, which store no such offset; LoadBinStream seeks to it only from
  // version 7 on.
  context_.variablesOffset = -1;
  if (version == 8) {
    ReadInt32(context_.variablesOffset);
  } else if (version == 7) {
    int32_t tableOffset = 0;
    if (ReadInt32(tableOffset) && ReadInt32(context_.variablesOffset)) {
      // The string table lies elsewhere in the file, so the position is kept and restored below.
      // After the header the stream must stand at the root class's body, where LoadBinStream goes
      // on reading.
      const uint64_t back = in_.Tell();
      in_.Seek(static_cast<uint32_t>(tableOffset));
      int32_t count = 0;
      // Each string takes at least its terminating zero.
      if (ReadInt32(count) && !stream_.CountFits(count, 1)) {
        ErrF("Count %d runs past the end of the data", count);
        Damaged();
      }
      if (Ok()) context_.strings.Realloc(count);
      for (int32_t i = 0; i < count && Ok(); ++i) {
        if (!ReadPlainString()) break;
        InternedString text;
        InternString(text, buffer_.Data());
        context_.strings.Add(text);
      }
      in_.Seek(back);
    }
  }
  // An offset equal to the data size passes this check; the variables are then looked for at the
  // very end. Testing it here means a bad offset is reported before any class is built.
  if (Ok() && version >= 7 &&
      (context_.variablesOffset < 0 ||
       static_cast<uint64_t>(context_.variablesOffset) > in_.GetDataSize())) {
    ErrF("Variables offset %d lies outside the data", context_.variablesOffset);
    Damaged();
  }
  return stream_.GetError();
}

// Reads the subtype, the name and then the data, in the order WriteValue stores them. The value is
// handed to owner only when complete, so a failed read leaves no half-filled entry behind.
bool ParamBinarizedReader::ReadValue(ParamClass& owner) {
  int subtype = 0;
  InternedString name;
  if (!ReadByte(subtype) || !ReadName(name)) return false;
  std::unique_ptr<ParamEntry> value;
  switch (subtype) {
    case kParamValueFloat: {
      float number = 0.0f;
      if (!ReadFloat(number)) return false;
      value = std::make_unique<ParamValueFloat>(nullptr, number);
      break;
    }
    case kParamValueInt: {
      int32_t number = 0;
      if (!ReadInt32(number)) return false;
      value = std::make_unique<ParamValueInt>(nullptr, number);
      break;
    }
    case kParamValueInt64: {
      int64_t number = 0;
      if (!ReadInt64(number)) return false;
      value = std::make_unique<ParamValueInt64>(nullptr, number);
      break;
    }
    default: {
      // Texts, expressions and unknown kinds, which are read as text.
      if (subtype != kParamValueText && subtype != kParamValueExpression) {
        // May leave value null, in which case the text read below ends up in a plain
        // ParamValueText. The text is consumed either way, which keeps the stream in step for the
        // next member.
        value = CreateParamValue(subtype, nullptr);
      }
      const char* text = nullptr;
      if (!ReadString(text)) return false;
      if (subtype == kParamValueExpression) {
        value = std::make_unique<ParamValueExpression>(nullptr, text);
      } else if (value == nullptr) {
        value = std::make_unique<ParamValueText>(nullptr, text);
      } else {
        value->SetValue(text);
      }
      break;
    }
  }
  value->SetSharedName(name);
  // An entry called "access", compared with case, also sets the owner's access mode. The value was
  // created without a parent, so it gets its file before GetInt, as an expression needs one to be
  // evaluated. This has to happen before the value is moved into the owner.
  if (std::strcmp(name.CStr(), "access") == 0) {
    value->SetFile(file_);
    owner.SetAccess(value->GetInt());
  }
  owner.AddEntry(std::move(value));
  return true;
}

// Appends to what items already holds instead of replacing it. The depth goes on from the
// enclosing class, so classes and arrays share one nesting limit: an array in a class at depth 3
// starts at 4, and an array inside it is at 5.
bool ParamBinarizedReader::ReadItems(ParamRawArray& items, int depth) {
  if (depth > kParamBinMaxNesting) {
    ErrF("Arrays nested deeper than %d", kParamBinMaxNesting);
    return Damaged();
  }
  int32_t count = 0;
  if (!ReadCount(count)) return false;
  items.ReserveItemCount(items.GetItemCount() + count);
  for (int32_t i = 0; i < count; ++i) {
    int type = 0;
    if (!ReadByte(type)) return false;
    Ref<IParamArrayValue> item;
    switch (type) {
      case kParamValueFloat: {
        float number = 0.0f;
        if (!ReadFloat(number)) return false;
        items.AppendFloat(number);
        continue;
      }
      case kParamValueInt: {
        int32_t number = 0;
        if (!ReadInt32(number)) return false;
        items.AppendInt(number);
        continue;
      }
      case kParamValueInt64: {
        int64_t number = 0;
        if (!ReadInt64(number)) return false;
        items.AppendInt64(number);
        continue;
      }
      case kParamValueArray: {
        // The nested array belongs to items from the start and is filled in place. If reading
        // fails halfway, the items read so far stay in the tree and the error in the stream tells
        // the caller not to use it.
        IParamArrayValue* const nested = items.AppendArray();
        if (!ReadItems(*static_cast<ParamArrayValueArray*>(nested), depth + 1)) return false;
        continue;
      }
      case kParamValueText:
      case kParamValueExpression: {
        const char* text = nullptr;
        if (!ReadString(text)) return false;
        if (type == kParamValueText) {
          items.AppendText(text);
        } else {
          items.AppendExpression(text);
        }
        continue;
      }
      default: {
        // Reported, then read as a text item.
        item = CreateParamArrayValue(type);
        const char* text = nullptr;
        if (!ReadString(text)) return false;
        item->SetValue(text);
        items.Append(item);
        continue;
      }
    }
  }
  return true;
}

// Looks for the base among the parent's own members, then in the parent's base, then outwards
// through the enclosing classes. The parent link must be set before this runs, since without it
// nothing can be found. A missing base is only logged: the class stays without one and the load
// goes on.
void ParamBinarizedReader::LinkBase(ParamClass& target, const char* baseName) {
  if (baseName[0] == 0) return;
  ParamClass* found = nullptr;
  ParamClass* const parent = target.parent_;
  if (parent != nullptr) {
    // The base counts when its name comes before the first member of the
    // class's own name; only the members up to it need comparing, which
    // keeps reading a large class linear.
    const int baseIndex = parent->FindOwnIndex(baseName);
    bool ownNameFirst = false;
    for (int i = 0; i <= baseIndex && !ownNameFirst; ++i) {
      ownNameFirst = StrICmp(parent->members_[i]->GetName().CStr(), target.GetName().CStr()) == 0;
    }
    if (baseIndex >= 0 && !ownNameFirst) {
      found = parent->LoadedMember(baseIndex)->GetClassInterface();
    } else {
      ParamEntryPtr entry;
      if (parent->base_ != nullptr) entry = parent->base_->FindEntryWithParents(baseName);
      if (!entry && parent->parent_ != nullptr) {
        entry = parent->parent_->FindEntryWithParents(baseName);
      }
      // A value of that name is no base class.
      if (entry) found = entry->GetClassInterface();
    }
  }
  if (found == nullptr || found == &target) {
    LstF("Cannot find base %s for %s", baseName, target.GetContext().CStr());
    return;
  }
  target.SetBase(found);
}

// The stream must stand at the start of the body and context_ must hold the file's version and,
// for version 7, its strings. On success of a newer file the stream is left at the end of the
// class, past all nested bodies. A false result always comes with an error in the stream.
bool ParamBinarizedReader::ReadBody(ParamClass& target, uint64_t limit, int depth) {
  if (depth > kParamBinMaxNesting) {
    ErrF("%s: classes nested deeper than %d", target.GetContext().CStr(), kParamBinMaxNesting);
    return Damaged();
  }
  const int32_t version = context_.version;
  target.SetSource(context_.source.Get(), false);
  if (version < 7) {
    InternedString name;
    if (!ReadName(name)) return false;
    // The root keeps the file's path as its name.
    if (&target != file_) target.SetSharedName(name);
  }
  const char* baseText = nullptr;
  // Before version 7 the base name is stored as plain text, although the class name just above
  // goes through the string table. Reading it by index would put the stream out of step.
  if (version < 7) {
    if (!ReadPlainString()) return false;
    baseText = buffer_.Data();
  } else if (!ReadString(baseText)) {
    return false;
  }
  // Linking may read a class back through the same stream; the name is
  // copied out first.
  const RString baseName(baseText);
  LinkBase(target, baseName.CStr());
  if (!Ok()) return false;

  int32_t count = 0;
  if (!ReadCount(count)) return false;
  target.Reserve(target.GetEntryCount() + count);

  // For each member class of the newer versions: its slot and its position
  // in the member list. Slots of other members stay -1 until filled from
  // the slot after them.
  struct ClassSlot {
    int32_t slot;
    int member;
  };
  AutoArray<int32_t> slots;
  AutoArray<ClassSlot> classes;
  if (version >= 5) {
    // One slot more than there are members: the last one takes the end offset of the class, so
    // every member has a slot after it that bounds its body.
    slots.Resize(count + 1);
    for (int32_t i = 0; i <= count; ++i) slots[i] = -1;
  }

  for (int32_t k = 0; k < count; ++k) {
    int type = 0;
    if (!ReadByte(type)) return false;
    switch (type) {
      case kEntryClass: {
        InternedString name;
        if (version >= 7) {
          int32_t offset = 0;
          if (!ReadName(name) || !ReadInt32(offset)) return false;
          auto added = std::make_unique<ParamRegionClass>(nullptr);
          added->SetSharedName(name);
          slots[k] = offset;
          // Size() before AddEntry is the position the new class will take. It differs from k when
          // target already had members, which is why both numbers are kept.
          classes.Add(ClassSlot{k, target.members_.Size()});
          target.AddEntry(std::move(added));
        } else {
          // Older files hold the body in place; it starts with the name.
          auto added = std::make_unique<ParamRegionClass>(nullptr);
          // The body is read before the class joins target, and LinkBase inside that read needs
          // the parent. It also means that only earlier siblings can be found as a base in older
          // files.
          added->SetParent(&target);
          added->SetSourceRegion(static_cast<int32_t>(in_.Tell()), added->GetSourceSize());
          ParamClass& body = *added;
          const bool read = ReadBody(body, limit, depth + 1);
          // Added before the result is tested, so a class whose body broke off still hangs in the
          // tree with what was read; body refers to the same object throughout.
          target.AddEntry(std::move(added));
          if (!read) return false;
        }
        break;
      }
      case kEntryValue:
        if (!ReadValue(target)) return false;
        break;
      case kEntryArray: {
        InternedString name;
        if (!ReadName(name)) return false;
        auto array = std::make_unique<ParamArray>(nullptr);
        array->SetSharedName(name);
        const bool read = ReadItems(*array, depth + 1);
        target.AddEntry(std::move(array));
        if (!read) return false;
        break;
      }
      case kEntryDeclaration:
      case kEntryDelete: {
        InternedString name;
        if (!ReadName(name)) return false;
        std::unique_ptr<ParamClass> added;
        if (type == kEntryDeclaration) {
          added = std::make_unique<ParamClassDecl>(nullptr);
        } else {
          added = std::make_unique<ParamClassDelete>(nullptr);
        }
        added->SetSharedName(name);
        target.AddEntry(std::move(added));
        break;
      }
      default:
        ErrF("Unknown entry type %x in %s", type, target.GetContext().CStr());
        break;
    }
  }

  if (version >= 5) {
    int32_t end = 0;
    if (!ReadInt32(end)) return false;
    const uint64_t listEnd = in_.Tell();
    slots[count] = end;
    // Going backwards lets each empty slot take the start of the next body. For class at 100,
    // value, class at 200 and end 300, the slots 100, -1, 200, 300 become 100, 200, 200, 300, so
    // the first body spans 100 to 200 and the second 200 to 300. A stored offset of -1 would take
    // its neighbour's value and fail the offset >= next test below.
    for (int32_t k = count - 1; k >= 0; --k) {
      if (slots[k] == -1) slots[k] = slots[k + 1];
    }
    // Bodies lie after the member list, one after the other, inside this
    // class's own region: every offset points forward, so reading ends.
    if (end < 0 || static_cast<uint64_t>(end) < listEnd || static_cast<uint64_t>(end) > limit) {
      ErrF("%s: end offset %d outside the class", target.GetContext().CStr(), end);
      return Damaged();
    }
    // All offsets are tested before the first body is read or the first member replaced, because
    // the loop after this one relies on next - offset being positive.
    for (const ClassSlot& entry : classes) {
      const int32_t offset = slots[entry.slot];
      const int32_t next = slots[entry.slot + 1];
      if (offset < 0 || static_cast<uint64_t>(offset) < listEnd || offset >= next) {
        ErrF("%s: class body offset %d outside the class", target.GetContext().CStr(), offset);
        return Damaged();
      }
    }
    // Streaming needs a source that can give classes up again and a context that does not ask for
    // everything at once. Otherwise the bodies are read right here.
    const bool streamed =
        !context_.source.IsNull() && context_.source->CanUnload() && context_.loadAll == 0;
    for (const ClassSlot& entry : classes) {
      const int32_t offset = slots[entry.slot];
      const int32_t next = slots[entry.slot + 1];
      std::unique_ptr<ParamEntry>& member = target.members_[entry.member];
      if (streamed) {
        auto placeholder = std::make_unique<ParamClassPlaceholder>(
            nullptr, context_.source.Get(), offset, static_cast<uint32_t>(next - offset));
        // The name is taken over first, as the assignment below destroys the class that was added
        // while reading the list. The placeholder keeps the same position, so member order does
        // not change.
        placeholder->SetSharedName(member->GetName());
        member = std::move(placeholder);
        target.mayHoldPlaceholders_ = 1;
        continue;
      }
      // The cast holds because classes lists only members added above as ParamRegionClass.
      ParamClass& nested = static_cast<ParamClass&>(*member);
      in_.Seek(static_cast<uint32_t>(offset));
      nested.SetSourceRegion(offset, nested.GetSourceSize());
      const bool read = ReadBody(nested, static_cast<uint64_t>(next), depth + 1);
      // The nested read leaves the stream at its own end, so this gives the real size: a body from
      // 100 to 180 gets 80, even if the next one starts at 200.
      nested.SetSourceRegion(offset,
                             static_cast<uint32_t>(in_.Tell() - static_cast<uint64_t>(offset)));
      if (!read) return false;
    }
    // Needed when bodies were left as placeholders, since the stream then still stands just after
    // the member list. The caller measures this class's size from the position left here.
    in_.Seek(static_cast<uint32_t>(end));
  }
  target.ResolveAccess();
  return Ok();
}

// ReadHeader does not touch the file pointer, so none is given; this reader must not be used for
// bodies.
LSError ReadParamBinHeader(SerializeBinStream& stream, ParamFileContext& context) {
  ParamBinarizedReader reader(stream, context, nullptr);
  return reader.ReadHeader();
}

// Reads one class body by itself, so the caller must have positioned the stream at it and filled
// the context from the same file's header. Nesting is counted from 0 again for this class. The
// root's file is needed during the read for "access" values and is set on the whole class
// afterwards.
LSError ReadParamBinClassBody(SerializeBinStream& stream, ParamFileContext& context,
                              ParamClass& target, uint64_t limit) {
  ParamFile* const root = RootFileOf(target);
  ParamBinarizedReader reader(stream, context, root);
  reader.ReadBody(target, limit, 0);
  target.SetFile(root);
  return stream.GetError();
}

// Writing, always the newest version.
class ParamBinarizedWriter {
 public:
  ParamBinarizedWriter(SerializeBinStream& stream, QOStream& out) : stream_(stream), out_(out) {}

  void WriteBody(const ParamClass& source, int depth);

 private:
  // The length plus one takes the terminating zero along, which is what ReadPlainString stops at.
  void WriteString(const RString& text) { PutBytes(out_, text.CStr(), text.GetLength() + 1); }
  void WriteByte(int byte) { out_.Put(static_cast<char>(byte)); }
  void WriteValue(const ParamEntry& value);
  void WriteItems(const ParamRawArray& items, int depth);

  SerializeBinStream& stream_;
  QOStream& out_;
};

// The order of the tests decides the stored kind: an entry that answers yes to several is written
// as the first that matches, and whatever is left goes out as a 64-bit integer, low half first.
// Expressions and texts are stored raw, so an expression is kept as such and not as its result.
void ParamBinarizedWriter::WriteValue(const ParamEntry& value) {
  if (value.IsExpression()) {
    WriteByte(kParamValueExpression);
    WriteString(value.GetName());
    WriteString(value.GetValueRaw());
  } else if (value.IsTextValue()) {
    WriteByte(kParamValueText);
    WriteString(value.GetName());
    WriteString(value.GetValueRaw());
  } else if (value.IsFloatValue()) {
    WriteByte(kParamValueFloat);
    WriteString(value.GetName());
    float number = value.GetFloat();
    stream_.Transfer(number);
  } else if (value.IsIntValue()) {
    WriteByte(kParamValueInt);
    WriteString(value.GetName());
    Put32(out_, static_cast<uint32_t>(value.GetInt()));
  } else {
    WriteByte(kParamValueInt64);
    WriteString(value.GetName());
    const uint64_t number = static_cast<uint64_t>(value.GetInt64());
    Put32(out_, static_cast<uint32_t>(number));
    Put32(out_, static_cast<uint32_t>(number >> 32));
  }
}

void ParamBinarizedWriter::WriteItems(const ParamRawArray& items, int depth) {
  if (depth > kParamBinMaxNesting) {
    ErrF("Arrays nested deeper than %d cannot be stored", kParamBinMaxNesting);
    // Setting the error does not unwind the callers at once; WriteBody tests it between nested
    // bodies and SaveBinStream after the root, so the save still ends as failed.
    stream_.SetError(kParamBinDamaged);
    return;
  }
  const int count = items.GetItemCount();
  WriteParamBinCompressed(out_, static_cast<uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    const IParamArrayValue& item = items.Item(i);
    if (item.IsArrayValue()) {
      WriteByte(kParamValueArray);
      WriteItems(static_cast<const ParamArrayValueArray&>(item), depth + 1);
    } else if (item.IsExpression()) {
      WriteByte(kParamValueExpression);
      WriteString(item.GetValueRaw());
    } else if (item.IsTextValue()) {
      WriteByte(kParamValueText);
      WriteString(item.GetValueRaw());
    } else if (item.IsFloatValue()) {
      WriteByte(kParamValueFloat);
      float number = item.GetFloat();
      stream_.Transfer(number);
    } else if (item.IsIntValue()) {
      WriteByte(kParamValueInt);
      Put32(out_, static_cast<uint32_t>(item.GetInt()));
    } else {
      WriteByte(kParamValueInt64);
      const uint64_t number = static_cast<uint64_t>(item.GetInt64());
      Put32(out_, static_cast<uint32_t>(number));
      Put32(out_, static_cast<uint32_t>(number >> 32));
    }
  }
}

// Writes the member list first with gaps for the offsets, then the end offset, then the bodies in
// list order. ReadBody depends on this layout: it takes the start of the next body, or the end, as
// the limit of each class.
void ParamBinarizedWriter::WriteBody(const ParamClass& source, int depth) {
  if (depth > kParamBinMaxNesting) {
    ErrF("%s: classes nested deeper than %d cannot be stored", source.GetContext().CStr(),
         kParamBinMaxNesting);
    stream_.SetError(kParamBinDamaged);
    return;
  }
  WriteString(source.base_ != nullptr ? source.base_->GetName() : RString());
  const int count = source.members_.Size();
  WriteParamBinCompressed(out_, static_cast<uint32_t>(count));

  // Positions of the body offsets still to be filled in, by member.
  AutoArray<int32_t> bodyOffsets;
  bodyOffsets.Resize(count);
  for (int i = 0; i < count; ++i) {
    const ParamEntry& member = *source.members_[i];
    bodyOffsets[i] = -1;
    if (member.IsDelete()) {
      WriteByte(kEntryDelete);
      WriteString(member.GetName());
    } else if (member.IsClass() && !member.IsDefined()) {
      WriteByte(kEntryDeclaration);
      WriteString(member.GetName());
    } else if (member.IsClass()) {
      // Placeholders are written as the classes they stand for.
      WriteByte(kEntryClass);
      WriteString(member.GetName());
      bodyOffsets[i] = stream_.WritePlaceholder();
    } else if (member.IsArray()) {
      WriteByte(kEntryArray);
      WriteString(member.GetName());
      WriteItems(static_cast<const ParamArray&>(member), depth + 1);
    } else {
      WriteByte(kEntryValue);
      WriteValue(member);
    }
  }
  const int32_t end = stream_.WritePlaceholder();
  for (int i = 0; i < count; ++i) {
    // Members that are not defined classes keep -1 and have no body to write.
    if (bodyOffsets[i] < 0) continue;
    const ParamClass* const nested = source.LoadedMember(i)->GetClassInterface();
    // The gap gets the current position, so it must be filled before the body is written;
    // afterwards it would point to the body's end.
    stream_.PatchPosition(bodyOffsets[i]);
    if (nested != nullptr) WriteBody(*nested, depth + 1);
    if (stream_.GetError() != LSOK) return;
  }
  // Comes after all nested bodies, so the end offset covers them and a reader can jump over the
  // whole class.
  stream_.PatchPosition(end);
}

// The loaders and savers of ParamFile.

LSError ParamFile::LoadBinStream(QIStream& in, IParamClassSource* source, GameVarSpace* parent,
                                 GameDataNamespace* space) {
  // Clears the file first, so a failed load does not bring back the earlier content. Offsets in
  // the data are used as absolute stream positions, so the stream must be numbered as it was when
  // the data was written.
  ProfilerScope scope("pfBin", "ParamFile::LoadBinStream");
  // The name survives the clearing, so that messages name the file.
  const RString name = GetName();
  Clear();
  ParamEntry::SetName(name);

  const uint64_t start = in.Tell();
  const uint64_t size = in.GetDataSize();
  // The comparison guards the subtraction, which is unsigned and would wrap to a huge size if the
  // stream stood past the data.
  if (size > start) in.PreRead(size - start);

  SerializeBinStream stream(in);
  ParamFileContext context;
  context.source = source;
  ParamBinarizedReader reader(stream, context, this);
  if (reader.ReadHeader() != LSOK) return stream.GetError();

  if (!context.source.IsNull()) {
    context.source->SetCachedHeader(context);
    if (context.version < 5 && context.source->CanUnload()) {
      LstF("Config %s may not be streamed, old version %d",
           context.source->GetOwnerDescription().CStr(), context.version);
      // Replaces the source in the context the reader refers to, so ReadBody picks up this one.
      // Older files hold bodies in place without offsets, which leaves nothing to build a
      // placeholder from.
      context.source = new ParamClassOwnerIndirectNoUnload(context.source.Get());
    }
  }

  const uint64_t rootStart = in.Tell();
  SetSourceRegion(static_cast<int32_t>(rootStart), 0);
  // The result can be ignored here because every failure also sets the stream's error, tested two
  // lines below. The data size serves as the limit for the root, which has no enclosing class.
  reader.ReadBody(*this, size, 0);
  SetSourceRegion(static_cast<int32_t>(rootStart), static_cast<uint32_t>(in.Tell() - rootStart));
  if (stream.GetError() != LSOK) return stream.GetError();

  // Older versions have no stored offset; their variables are read from where the root body ended.
  if (context.version >= 7) in.Seek(static_cast<uint32_t>(context.variablesOffset));
  SetFile(this);
  // Without an evaluator the variables are skipped and the load still counts as successful.
  if (Evaluator* const evaluator = CreateEvaluator(parent, space)) {
    evaluator->LoadVariables(stream);
  }
  return stream.GetError();
}

bool ParamFile::ParseBinStream(QIStream& in, IParamClassSource* source, GameVarSpace* parent,
                               GameDataNamespace* space) {
  return LoadBinStream(in, source, parent, space) == LSOK;
}

// The previous content is gone and the new name set even when the file does not exist.
LSError ParamFile::LoadBin(const char* path, IParamClassSource* source, GameVarSpace* parent,
                           GameDataNamespace* space) {
  Clear();
  SetName(path);
  if (!FileExists(path)) return kParamBinNoFile;
  QIFStreamB in;
  in.AutoOpen(path);
  return LoadBinStream(in, source, parent, space);
}

bool ParamFile::ParseBin(const char* path, IParamClassSource* source, GameVarSpace* parent,
                         GameDataNamespace* space) {
  return LoadBin(path, source, parent, space) == LSOK;
}

// Only a file without the binary magic is parsed as text. A missing file, an unsupported version
// or damaged data gives false, since the text parser could not make sense of them either.
bool ParamFile::ParseBinOrText(const char* path, IParamClassSource* source, GameVarSpace* parent,
                               GameDataNamespace* space) {
  const LSError result = LoadBin(path, source, parent, space);
  if (result == kParamBinNotBinarized) return Parse(path, source, parent, space) == LSOK;
  return result == LSOK;
}

bool ParamFile::ParseBinBank(QFBank& bank, const char* name, GameVarSpace* parent,
                             GameDataNamespace* space) {
  Clear();
  SetName(name);
  QIStreamDataSource in;
  in.Attach(bank.Read(name));
  // An entry that cannot be read or is empty ends here, with the file cleared but already carrying
  // the new name.
  if (in.IsFail() || in.GetDataSize() == 0) return false;
  const Ref<IParamClassSource> source(new ParamClassOwnerNoUnload(""));
  return LoadBinStream(in, source.Get(), parent, space) == LSOK;
}

bool ParamFile::SaveBinStream(QOStream& out) {
  ProfilerScope scope("pfSBin", "ParamFile::SaveBinStream");
  SerializeBinStream stream(out);
  int32_t magic = kParamBinMagic;
  stream.Transfer(magic);
  // The zero sends ReadHeader to the second number for the version. The offset gap must follow
  // directly, as that is where the header reader expects it.
  Put32(out, 0);
  Put32(out, kParamBinVersion);
  const int32_t variables = stream.WritePlaceholder();
  ParamBinarizedWriter writer(stream, out);
  writer.WriteBody(*this, 0);
  if (stream.GetError() != LSOK) return false;
  stream.PatchPosition(variables);
  if (Evaluator* const evaluator = GetEvaluator()) {
    evaluator->SaveVariables(stream);
  } else {
    // Keeps the place the variables offset points to filled when there is no evaluator to write
    // its own data.
    Put32(out, 0);
  }
  return stream.GetError() == LSOK && !out.IsFail();
}

bool ParamFile::SaveBin(const char* path) {
  QOFStream out;
  out.Open(path);
  const bool written = SaveBinStream(out);
  out.Close();
  // The stream is asked again after Close, because buffered data may be written only then and a
  // full disk would show up no earlier.
  return written && !out.IsFail() && out.GetError() == LSOK;
}
