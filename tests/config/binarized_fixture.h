#pragma once
// Helpers of the binarized-form tests: saving and loading through memory,
// a text dump of a tree that shows every kind, value, base, access level
// and declaration, a byte builder for hand-made files, and a recorder of
// every funnel with the report log turned on.

#include <cstdint>
#include <string>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "config/param_file.h"
#include "tests/support/recording_frame_functions.h"

class IParamClassSource;

namespace vorn::test {

std::string SaveBinBytes(ParamFile& file);
LSError LoadBinBytes(ParamFile& file, const std::string& bytes,
                     IParamClassSource* source = nullptr);

// One line per entry, nested classes indented:
//   class Name : Base [access 1] {   ...   }
//   decl Name / delete Name / i x = 1 / l x = 5 / f x = 1.5 / t x = "a" /
//   e x = "1+2" / a x = {i 1, f 2.5, t "a", {i 3}}
// Placeholders are read back first, as lookups would.
std::string DescribeTree(const ParamClass& root);

// Little-endian bytes of a hand-made file.
class Bytes {
 public:
  Bytes& U8(int value);
  Bytes& I32(int32_t value);
  Bytes& I64(int64_t value);
  Bytes& F32(float value);
  // Zero-terminated.
  Bytes& Str(const char* text);
  Bytes& Compressed(uint32_t value);
  Bytes& Raw(const std::string& bytes);
  // Writes value over the four bytes at position.
  void Patch32(size_t position, int32_t value);
  size_t Size() const { return data_.size(); }
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
};

// The same small tree in an older layout (versions 2, 3, 4 and 7):
//   class A { x = 1; }; class B : A { s = "hi"; }; arr[] = {2, "hi"};
std::string OldFile(int version);
// What DescribeTree gives for it.
extern const char* const kOldTree;

// Hex text of bytes, "00 72 61 50".
std::string Hex(const std::string& bytes);

// Records every funnel with the report log turned on, and turns it back off.
class LoggedMessages {
 public:
  LoggedMessages();
  ~LoggedMessages();
  LoggedMessages(const LoggedMessages&) = delete;
  LoggedMessages& operator=(const LoggedMessages&) = delete;

  std::vector<std::string> Texts(Slot slot) const { return recorder_.Texts(slot); }
  bool Contains(Slot slot, const std::string& fragment) const {
    return recorder_.Contains(slot, fragment);
  }
  void Clear() { recorder_.Clear(); }

 private:
  bool wasSilenced_;
  RecordingFrameFunctions recorder_;
};

}  // namespace vorn::test
