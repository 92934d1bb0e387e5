#pragma once
// A serializer over a byte vector in the file serializer's format: 4-byte
// little-endian ints and floats, 12-byte vectors, strings as a 32-bit length
// and that many bytes. Reading never goes past the bytes held.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/script/vm/script_serializer.h"

namespace zrn::test {

class MemorySerializer : public ScriptSerializer {
 public:
  explicit MemorySerializer(Class* cls = nullptr) : ScriptSerializer(cls) {}

  std::vector<uint8_t> bytes;
  size_t position = 0;
  // Types refused by the type checks.
  const VarType* refused = nullptr;

  void Load(std::vector<uint8_t> data) {
    bytes = std::move(data);
    position = 0;
  }

  bool ReadInt(int32_t* value) override { return Take(value, 4); }
  bool ReadFloat(float* value) override { return Take(value, 4); }
  bool ReadVector(float* xyz) override { return Take(xyz, 12); }
  bool ReadString(std::string& text) override {
    int32_t length = 0;
    if (!Take(&length, 4)) return false;
    if (length < 0 || static_cast<size_t>(length) > bytes.size() - position) return false;
    text.assign(reinterpret_cast<const char*>(bytes.data() + position),
                static_cast<size_t>(length));
    position += static_cast<size_t>(length);
    return true;
  }
  bool WriteInt(int32_t value) override { return Put(&value, 4); }
  bool WriteFloat(float value) override { return Put(&value, 4); }
  bool WriteVector(const float* xyz) override { return Put(xyz, 12); }
  bool WriteString(const char* text) override {
    const auto length = static_cast<int32_t>(text == nullptr ? 0 : std::strlen(text));
    return Put(&length, 4) && Put(text, static_cast<size_t>(length));
  }
  bool WriteTypeCheck(const VarType* type) override { return type != refused || type == nullptr; }
  bool ReadTypeCheck(const VarType* type) override { return type != refused || type == nullptr; }

 private:
  bool Take(void* destination, size_t size) {
    if (bytes.size() - position < size) return false;
    std::memcpy(destination, bytes.data() + position, size);
    position += size;
    return true;
  }
  bool Put(const void* source, size_t size) {
    const auto* from = static_cast<const uint8_t*>(source);
    bytes.insert(bytes.end(), from, from + size);
    return true;
  }
};

}  // namespace zrn::test
