/*
 * Turns binary configuration files into bytes and readable text, so that tests can compare what
 * was saved, loaded or built by hand. A tree goes out through SaveBinBytes and comes in through
 * LoadBinBytes, both over memory streams. DescribeTree turns a tree into text, with Describe
 * recursing into classes and DescribeItem and DescribeItems calling each other for nested arrays.
 * Bytes appends fields in call order, and OldFile uses it to lay out one fixed tree in older
 * versions, whose dump is kOldTree. LoggedMessages stands apart and switches logging on for its
 * lifetime.
 */
#include "tests/config/binarized_fixture.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_array.h"
#include "config/param_binarized.h"
#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"

namespace vorn::test {

// An empty string means that the save failed. The length is passed along because the data may hold
// zero bytes, where a plain C string would end.
std::string SaveBinBytes(ParamFile& file) {
  QOStrStream out;
  if (!file.SaveBinStream(out)) return std::string();
  return std::string(out.GetData(), static_cast<size_t>(out.GetTotal()));
}

LSError LoadBinBytes(ParamFile& file, const std::string& bytes, IParamClassSource* source) {
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  return file.LoadBinStream(in, source);
}

namespace {

// Nine significant digits tell any two finite floats apart, so a small change still shows in a
// dump: 1.5f gives 1.5, while 0.1f gives 0.100000001.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string DescribeItem(const IParamArrayValue& item);

// One of the two pointers must be set: nested for an array within an array, array for a whole
// entry. The second is used only when nested is null. An empty array gives {}.
std::string DescribeItems(const IParamArrayValue* nested, const ParamArray* array) {
  std::string text = "{";
  const int count = nested != nullptr ? nested->GetItemCount() : array->GetSize();
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += DescribeItem(nested != nullptr ? *nested->GetItem(i) : array->GetItem(i));
  }
  return text + "}";
}

// The first test that holds picks the letter, and an item that none of them claims is printed as a
// 64-bit integer.
std::string DescribeItem(const IParamArrayValue& item) {
  if (item.IsArrayValue()) return DescribeItems(&item, nullptr);
  if (item.IsExpression()) return std::string("e \"") + item.GetValueRaw().CStr() + "\"";
  if (item.IsTextValue()) return std::string("t \"") + item.GetValueRaw().CStr() + "\"";
  if (item.IsFloatValue()) return "f " + Number(item.GetFloat());
  if (item.IsIntValue()) return "i " + std::to_string(item.GetInt());
  return "l " + std::to_string(item.GetInt64());
}

void Describe(const ParamClass& owner, int depth, std::string& text) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (int i = 0; i < owner.GetEntryCount(); ++i) {
    const ParamEntryPtr pair = owner.GetEntryByIndex(i);
    const ParamEntry& entry = *pair.GetPointer();
    const std::string name = entry.GetName().CStr();
    text += indent;
    // Deletions and bare declarations are settled before the class branch, so neither is walked
    // into.
    if (entry.IsDelete()) {
      text += "delete " + name + "\n";
    } else if (entry.IsClass() && !entry.IsDefined()) {
      text += "decl " + name + "\n";
    } else if (const ParamClass* nested = entry.GetClassInterface()) {
      text += "class " + name;
      if (nested->GetBaseClass() != nullptr)
        text += std::string(" : ") + nested->GetBaseClass()->GetName().CStr();
      // An access level of -1 is left out, here as well as for arrays and the root.
      if (nested->GetAccess() != -1)
        text += " [access " + std::to_string(nested->GetAccess()) + "]";
      text += " {\n";
      Describe(*nested, depth + 1, text);
      text += indent + "}\n";
    } else if (entry.IsArray()) {
      text += "a " + name + " = " + DescribeItems(nullptr, static_cast<const ParamArray*>(&entry));
      if (entry.GetAccess() != -1) text += " [access " + std::to_string(entry.GetAccess()) + "]";
      text += "\n";
    } else if (entry.IsExpression()) {
      text += "e " + name + " = \"" + entry.GetValueRaw().CStr() + "\"\n";
    } else if (entry.IsTextValue()) {
      text += "t " + name + " = \"" + entry.GetValueRaw().CStr() + "\"\n";
    } else if (entry.IsFloatValue()) {
      text += "f " + name + " = " + Number(entry.GetFloat()) + "\n";
    } else if (entry.IsIntValue()) {
      text += "i " + name + " = " + std::to_string(entry.GetInt()) + "\n";
    } else {
      text += "l " + name + " = " + std::to_string(entry.GetInt64()) + "\n";
    }
  }
}

}  // namespace

std::string DescribeTree(const ParamClass& root) {
  std::string text;
  if (root.GetAccess() != -1) text += "[access " + std::to_string(root.GetAccess()) + "]\n";
  Describe(root, 0, text);
  return text;
}

// Keeps the low eight bits, so 255 and -1 both store FF.
Bytes& Bytes::U8(int value) {
  data_.push_back(static_cast<char>(value));
  return *this;
}

// Shifting an unsigned copy puts the low byte first whatever the machine's own byte order: 1 gives
// 01 00 00 00 and -1 gives FF FF FF FF.
Bytes& Bytes::I32(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) data_.push_back(static_cast<char>(bits >> shift));
  return *this;
}

Bytes& Bytes::I64(int64_t value) {
  const uint64_t bits = static_cast<uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) data_.push_back(static_cast<char>(bits >> shift));
  return *this;
}

// Copies the bit pattern instead of converting the number: 1.0f goes out as 00 00 80 3F.
Bytes& Bytes::F32(float value) {
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return I32(bits);
}

Bytes& Bytes::Str(const char* text) {
  data_.append(text, std::strlen(text) + 1);
  return *this;
}

// Seven bits per byte, lowest first, with the top bit set on every byte but the last. For 300 the
// low seven bits are 2C, stored as AC; the remaining 2 ends the loop, giving AC 02. Values under
// 128 take one byte.
Bytes& Bytes::Compressed(uint32_t value) {
  while (value >= 0x80) {
    data_.push_back(static_cast<char>(value | 0x80));
    value >>= 7;
  }
  data_.push_back(static_cast<char>(value));
  return *this;
}

Bytes& Bytes::Raw(const std::string& bytes) {
  data_ += bytes;
  return *this;
}

// The four bytes must already exist, as nothing is appended here.
void Bytes::Patch32(size_t position, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    data_[position + static_cast<size_t>(i)] = static_cast<char>(bits >> (8 * i));
}

std::string Hex(const std::string& bytes) {
  std::string text;
  char piece[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Without the unsigned char a negative char would widen to FFFFFFFF and be cut to FFF by the
    // buffer.
    std::snprintf(piece, sizeof piece, "%02X", static_cast<unsigned char>(bytes[i]));
    if (i > 0) text += ' ';
    text += piece;
  }
  return text;
}

// The same tree in the older layouts: classes in place with their names,
// strings brought in with their first use (versions 2 to 4), integers
// growing compressed (indices from 3, counts from 4), and version 7 with a
// string table and offsets.
//   class A { x = 1; }; class B : A { s = "hi"; }; arr[] = {2, "hi"};
std::string OldFile(int version) {
  Bytes b;
  b.I32(0x50617200);
  if (version == 3 || version == 7) {
    b.I32(0).I32(version);
  } else {
    b.I32(version);  // older files may put the version first
  }
  std::vector<std::string> table;
  auto index = [&](uint32_t i) {
    if (version >= 3) {
      b.Compressed(i);
    } else {
      b.I32(static_cast<int32_t>(i));
    }
  };
  auto count = [&](uint32_t n) {
    if (version >= 4) {
      b.Compressed(n);
    } else {
      b.I32(static_cast<int32_t>(n));
    }
  };
  // Writes the index of text, adding it to the table if it is new; before version 7 the characters
  // follow that first index. In version 4 the second "hi" is just the byte 05, since root, A, x, B
  // and s came before it.
  auto str = [&](const char* text) {
    for (size_t i = 0; i < table.size(); ++i) {
      if (table[i] == text) {
        index(static_cast<uint32_t>(i));
        return;
      }
    }
    index(static_cast<uint32_t>(table.size()));
    table.emplace_back(text);
    if (version < 7) b.Str(text);
  };

  if (version < 7) {
    str("root");
    // Base names are spelled out in this layout without entering the table, even "A" for B, which
    // already has an index.
    b.Str("");
    count(3);
    b.U8(0);
    str("A");
    b.Str("");
    count(1);
    b.U8(1).U8(2);
    str("x");
    b.I32(1);
    b.U8(0);
    str("B");
    b.Str("A");
    count(1);
    b.U8(1).U8(0);
    str("s");
    str("hi");
    b.U8(2);
    str("arr");
    count(2);
    b.U8(2).I32(2).U8(0);
    str("hi");
    b.I32(0);  // no variables
    return b.Data();
  }

  // Positions not known yet are held by -1 and filled in by Patch32 once the body reaches them.
  const size_t tableOffset = b.Size();
  b.I32(-1);
  const size_t variablesOffset = b.Size();
  b.I32(-1);
  str("");
  count(3);
  b.U8(0);
  str("A");
  const size_t offsetA = b.Size();
  b.I32(-1);
  b.U8(0);
  str("B");
  const size_t offsetB = b.Size();
  b.I32(-1);
  b.U8(2);
  str("arr");
  count(2);
  b.U8(2).I32(2).U8(0);
  str("hi");
  const size_t rootEnd = b.Size();
  b.I32(-1);
  // The body of A starts here, behind all of the root's entries instead of among them.
  b.Patch32(offsetA, static_cast<int32_t>(b.Size()));
  str("");
  count(1);
  b.U8(1).U8(2);
  str("x");
  b.I32(1);
  // The size is taken before these four bytes are appended, so adding 4 gives the position right
  // after the field, where the body of B starts.
  b.I32(static_cast<int32_t>(b.Size() + 4));
  b.Patch32(offsetB, static_cast<int32_t>(b.Size()));
  str("A");
  count(1);
  b.U8(1).U8(0);
  str("s");
  str("hi");
  b.I32(static_cast<int32_t>(b.Size() + 4));
  b.Patch32(rootEnd, static_cast<int32_t>(b.Size()));
  b.Patch32(variablesOffset, static_cast<int32_t>(b.Size()));
  b.I32(0);
  // The table goes last because the str calls above may still add to it.
  b.Patch32(tableOffset, static_cast<int32_t>(b.Size()));
  b.I32(static_cast<int32_t>(table.size()));
  for (const std::string& text : table) b.Str(text.c_str());
  return b.Data();
}

// The root's name, which only the layouts before version 7 store, does not show in a dump, so one
// text serves them all.
const char* const kOldTree =
    "class A {\n"
    "  i x = 1\n"
    "}\n"
    "class B : A {\n"
    "  t s = \"hi\"\n"
    "}\n"
    "a arr = {i 2, t \"hi\"}\n";

// The recorder is built before this body runs and destroyed after the destructor's body, so it is
// there for the whole time logging is on. The earlier state is put back, whichever it was.
LoggedMessages::LoggedMessages() : wasSilenced_(LogsSilenced()) {
  SetLogsSilenced(false);
}

LoggedMessages::~LoggedMessages() {
  SetLogsSilenced(wasSilenced_);
}

}  // namespace vorn::test
