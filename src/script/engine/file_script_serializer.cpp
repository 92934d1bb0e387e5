/*
 * Lets scripts read and write typed values through one stream of the engine file system. Open
 * checks the path and takes the stream, and each typed read or write then goes through Take or
 * Put, which refuse unless the stream is open in a fitting mode. The descriptor class builds these
 * objects in memory it is handed, and Bind swaps it in for the class the scripts declared before
 * it attaches the native methods.
 */
#include "src/script/engine/file_script_serializer.h"

#include <cstring>
#include <new>

#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_path_rule.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/file_system.h"

namespace zrn::API {

FileScriptSerializer::~FileScriptSerializer() {
  Close();
}

int32_t FileScriptSerializer::Open(const char* path, int32_t mode) {
  Close();
  // The mode is kept even when the open fails; IsReading and IsWriting also test the stream, so a
  // stale mode alone permits nothing.
  mode_ = mode;
  if (path == nullptr) return 0;
  if (!IsScriptPathAllowed(path, static_cast<uint32_t>(mode))) {
    EngineLog(kLogWarning, kLogChannelScript,
              "FileSerializer: the path \"%s\" may not be opened in mode %d", path, mode);
    return 0;
  }
  FileSystem* const fileSystem = GetEngineFileSystem();
  if (fileSystem == nullptr) return 0;
  stream_ = fileSystem->OpenFile(path, mode);
  return stream_ != nullptr ? 1 : 0;
}

void FileScriptSerializer::Close() {
  // Clearing the pointer makes a second Close do nothing, which matters because the destructor and
  // Open both call it again.
  if (stream_ == nullptr) return;
  stream_->Close();
  stream_ = nullptr;
}

int32_t FileScriptSerializer::IsOpen() {
  return stream_ != nullptr ? 1 : 0;
}

bool FileScriptSerializer::IsReading() {
  return stream_ != nullptr && mode_ == kScriptFileRead;
}

bool FileScriptSerializer::IsWriting() {
  // A mode that is none of the three named ones makes both IsReading and IsWriting false, so every
  // item fails even on an open stream.
  return stream_ != nullptr && (mode_ == kScriptFileWrite || mode_ == kScriptFileAppend);
}

bool FileScriptSerializer::Take(void* destination, uint32_t size) {
  // A short read fails the item but may already have moved the stream and filled part of the
  // destination.
  return IsReading() && stream_->Read(destination, size) == size;
}

bool FileScriptSerializer::Put(const void* source, uint32_t size) {
  return IsWriting() && stream_->Write(source, size) == size;
}

bool FileScriptSerializer::ReadString(std::string& text) {
  uint32_t length = 0;
  if (!Take(&length, sizeof length)) return false;
  // A length the file cannot hold is damage, not a string to allocate for.
  const uint32_t position = stream_->GetPos();
  const uint32_t size = stream_->GetSize();
  // The first test keeps the unsigned subtraction from wrapping. In a 20-byte file with the
  // position at 12 after the length, 8 bytes remain, so a length of 9 is refused before anything
  // is allocated.
  if (position > size || length > size - position) return false;
  text.resize(length);
  return length == 0 || Take(text.data(), length);
}

bool FileScriptSerializer::ReadInt(int32_t* value) {
  return Take(value, 4);
}

bool FileScriptSerializer::ReadFloat(float* value) {
  return Take(value, 4);
}

bool FileScriptSerializer::ReadVector(float* xyz) {
  return Take(xyz, 12);
}

bool FileScriptSerializer::WriteInt(int32_t value) {
  return Put(&value, 4);
}

bool FileScriptSerializer::WriteFloat(float value) {
  return Put(&value, 4);
}

bool FileScriptSerializer::WriteVector(const float* xyz) {
  return Put(xyz, 12);
}

bool FileScriptSerializer::WriteString(const char* text) {
  // A null text is stored as length 0, so it reads back as an empty string.
  const auto length = static_cast<uint32_t>(text != nullptr ? std::strlen(text) : 0);
  return Put(&length, sizeof length) && (length == 0 || Put(text, length));
}

FileScriptSerializerClass::FileScriptSerializerClass(const char* name, ScriptModule* module,
                                                     uint16_t index, Class* base)
    : ScriptSerializerClass(name, module, index, base, sizeof(FileScriptSerializer)) {}

Instance* FileScriptSerializerClass::ConstructInstance(void* memory) {
  if (memory == nullptr) return nullptr;
  return new (memory) FileScriptSerializer(this);
}

Class* FileScriptSerializerClass::CreateDerivedClass(ScriptContext&, const char* name,
                                                     uint32_t flags) {
  // Passing this as the base keeps classes derived in script on the native layout, since their
  // instances are constructed here too.
  auto* derived = new FileScriptSerializerClass(name, module_, module_->NextTypeIndex(), this);
  derived->AddFlags(flags);
  return derived;
}

FileScriptSerializerClass* FileScriptSerializerClass::Bind(const char* name,
                                                           ScriptContext& context) {
  Class* const scriptClass = context.FindClass(name, false);
  if (scriptClass == nullptr) return nullptr;
  // The descriptor takes over the declared class's name, module and base. Until ReplaceClass
  // succeeds it belongs to this function, which therefore deletes it on failure.
  auto* descriptor = new FileScriptSerializerClass(scriptClass->Name(), scriptClass->Module(), 0,
                                                   scriptClass->BaseClass());
  if (!context.ReplaceClass(scriptClass, descriptor, 0)) {
    delete descriptor;
    return nullptr;
  }
  BindNativeMethod<&FileScriptSerializer::Open>(context, *descriptor, "Open");
  BindNativeMethod<&FileScriptSerializer::Close>(context, *descriptor, "Close");
  BindNativeMethod<&FileScriptSerializer::IsOpen>(context, *descriptor, "IsOpen");
  return descriptor;
}

}  // namespace zrn::API
