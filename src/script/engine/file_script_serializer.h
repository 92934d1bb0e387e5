#pragma once
// The script class "FileSerializer": the script serializer over a file of
// the engine file system. Items are stored little-endian: ints and floats in
// 4 bytes, vectors in 12, strings as a 32-bit length and that many bytes.
// Paths pass the same rule as the script file natives, and every short read
// or failed write fails the item, so the serializer's count and nesting
// limits hold for files too.

#include <cstdint>
#include <string>

#include "src/script/vm/script_serializer.h"

namespace zrn {

class ScriptContext;
class VFile;

namespace API {

class FileScriptSerializer : public ScriptSerializer {
 public:
  explicit FileScriptSerializer(Class* cls) : ScriptSerializer(cls) {}
  ~FileScriptSerializer() override;

  // The script methods. Open closes an open stream first; a path the script
  // may not use with mode, or one the file system cannot open, leaves the
  // serializer closed.
  int32_t Open(const char* path, int32_t mode);
  void Close();
  int32_t IsOpen();

  bool IsReading() override;
  bool IsWriting() override;
  bool ReadString(std::string& text) override;
  bool ReadInt(int32_t* value) override;
  bool ReadFloat(float* value) override;
  bool ReadVector(float* xyz) override;
  bool WriteInt(int32_t value) override;
  bool WriteFloat(float value) override;
  bool WriteVector(const float* xyz) override;
  bool WriteString(const char* text) override;
  bool WriteTypeCheck(const VarType*) override { return true; }
  bool ReadTypeCheck(const VarType*) override { return true; }

 private:
  bool Take(void* destination, uint32_t size);
  bool Put(const void* source, uint32_t size);

  VFile* stream_ = nullptr;
  int32_t mode_ = 0;
};

class FileScriptSerializerClass : public ScriptSerializerClass {
 public:
  FileScriptSerializerClass(const char* name, ScriptModule* module, uint16_t index, Class* base);

  Instance* ConstructInstance(void* memory) override;
  // The new class is not yet in a type table: the caller places it.
  Class* CreateDerivedClass(ScriptContext& context, const char* name, uint32_t flags) override;

  // Puts a file serializer descriptor in the place of the script class name
  // and binds "Open", "Close" and "IsOpen"; null when the scripts declare no
  // such class.
  static FileScriptSerializerClass* Bind(const char* name, ScriptContext& context);
};

}  // namespace API
}  // namespace zrn
