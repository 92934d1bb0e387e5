#pragma once
// The bytecode listing: a header per function and one line per instruction
// with its source line, offset, mnemonic and operands, written to a stream
// while a module compiles.

#include <cstdint>
#include <ostream>
#include <string>

namespace zrn {

class Class;
class ScriptModule;
struct FunctionRecord;

class BytecodeListing {
 public:
  // Lists code of module (its operand and call-site tables name operands
  // and callees) into out.
  BytecodeListing(std::ostream& out, ScriptModule& module) : out_(out), module_(module) {}

  void ListFunctionHeader(const Class* cls, const FunctionRecord& function);
  // One instruction; codeStart is where the function's code begins.
  void ListInstruction(const uint8_t* instruction, const uint8_t* codeStart);
  // The header and every instruction of a finished function.
  void ListFunction(const Class* cls, const FunctionRecord& function, const uint8_t* code,
                    uint32_t size);

  // The listing's name for the first source path: its extension replaced by
  // "lst"; empty (no listing) for a rooted path or one that climbs with "..".
  static std::string ListingName(const std::string& sourcePath);

 private:
  std::string OperandText(uint16_t index) const;

  std::ostream& out_;
  ScriptModule& module_;
  std::string lastFile_;
  int32_t lastLine_ = 0;
};

}  // namespace zrn
