#include "banks/bank_file_info.h"

#include "banks/streams/input_stream.h"
#include "core/strings/c_string.h"

namespace {

// Reads name bytes up to the 0 byte or the limit; returns the count read
// into the buffer (which it terminates) and whether the 0 byte ended it.
size_t ReadNameBytes(QIStream& in, char (&buffer)[kBankNameMax + 1], bool& terminated,
                     bool& ended) {
  size_t length = 0;
  terminated = false;
  ended = false;
  while (length < kBankNameMax) {
    const int c = in.Get();
    if (c < 0) {
      ended = true;
      break;
    }
    if (c == 0) {
      terminated = true;
      break;
    }
    buffer[length++] = static_cast<char>(c);
  }
  buffer[length] = 0;
  return length;
}

}  // namespace

bool BankFileInfo::Load(QIStream& in, bool* nameTooLong) {
  if (nameTooLong != nullptr) *nameTooLong = false;
  char buffer[kBankNameMax + 1];
  bool terminated = false;
  bool ended = false;
  ReadNameBytes(in, buffer, terminated, ended);
  if (ended) {
    name = RString();
    dataOffset = 0;
    dataSize = 0;
    return false;
  }
  if (!terminated) {
    // The name fills the limit and its 0 byte is not next: the bytes that
    // follow are the rest of the name, not the record's numbers.
    const int next = in.Get();
    if (next != 0) {
      if (nameTooLong != nullptr) *nameTooLong = true;
      name = RString();
      dataOffset = 0;
      dataSize = 0;
      return false;
    }
  }
  StrLwr(buffer);
  name = buffer;
  packingMethod = static_cast<uint32_t>(in.ReadInt32());
  unpackedSize = static_cast<uint32_t>(in.ReadInt32());
  in.ReadInt32();  // reserved
  timeStamp = static_cast<uint32_t>(in.ReadInt32());
  dataSize = static_cast<uint32_t>(in.ReadInt32());
  loose = false;
  return IsHeaderExtension();
}

RString ReadBankString(QIStream& in) {
  char buffer[kBankNameMax + 1];
  bool terminated = false;
  bool ended = false;
  ReadNameBytes(in, buffer, terminated, ended);
  if (!terminated && !ended) {
    for (int c = in.Get(); c > 0; c = in.Get()) {
    }
  }
  return RString(buffer);
}
