#pragma once
// One entry record of a data bank: the record as it is stored in the bank's
// header, and as the bank's file table keeps it once the header is loaded.

#include <cstddef>
#include <cstdint>

#include "core/strings/rstring.h"

class QIStream;

// Packing methods of an entry record.
inline constexpr uint32_t kBankPackingStored = 0;
inline constexpr uint32_t kBankPackingLzss = 0x43707273;      // the bytes "srpC"
inline constexpr uint32_t kBankHeaderExtension = 0x56657273;  // the bytes "sreV"

// The longest entry name or property text a bank may hold, without its 0 byte.
inline constexpr size_t kBankNameMax = 1023;

struct BankFileInfo {
  // Lower-case ASCII, folders separated by backslashes.
  RString name;
  uint32_t packingMethod = kBankPackingStored;
  uint32_t unpackedSize = 0;
  // Relative to the end of the header while loading, absolute once loaded.
  uint32_t dataOffset = 0;
  // Seconds since 1970.
  uint32_t timeStamp = 0;
  uint32_t dataSize = 0;
  // A loose file on disk replaces this entry.
  bool loose = false;

  const char* GetKey() const { return name.CStr(); }
  bool IsHeaderExtension() const {
    return name.IsEmpty() && packingMethod == kBankHeaderExtension && dataSize == 0 &&
           timeStamp == 0;
  }

  // Reads one record (its name lower-cased, slashes left as stored); true
  // only for the header-extension marker. A stream that ends inside the name
  // gives an empty name with no data. A name that runs past kBankNameMax
  // bytes sets *nameTooLong (when given) and is read no further.
  bool Load(QIStream& in, bool* nameTooLong = nullptr);
};

// Reads one 0-ended text. At most kBankNameMax characters are kept; a longer
// text is read to its end and cut.
RString ReadBankString(QIStream& in);
