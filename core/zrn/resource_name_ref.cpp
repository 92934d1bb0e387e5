#include "core/zrn/resource_name_ref.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/name_hash_crc.h"

namespace zrn {
namespace {

std::atomic<int64_t> gLiveNames{0};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ResourceNameRef* ResourceNameRef::Make(uint64_t id, std::string_view text) {
  const auto size = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX - 1));
  void* const place = ::operator new(sizeof(ResourceNameRef) + size + 1);
  auto* const name = new (place) ResourceNameRef(id, size);
  char* const stored = reinterpret_cast<char*>(name + 1);
  for (uint32_t i = 0; i < size; ++i) stored[i] = text[i] == '\\' ? '/' : text[i];
  stored[size] = '\0';
  gLiveNames.fetch_add(1, std::memory_order_relaxed);
  return name;
}

int32_t ResourceNameRef::Release() const {
  const int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    gLiveNames.fetch_sub(1, std::memory_order_relaxed);
    this->~ResourceNameRef();
    ::operator delete(const_cast<ResourceNameRef*>(this));
  }
  return left;
}

int64_t ResourceNameRef::LiveCount() {
  return gLiveNames.load(std::memory_order_relaxed);
}

ResourceNameRef* ResourceNameRef::FromName(const char* text) {
  if (text == nullptr || text[0] == '\0') return nullptr;
  uint64_t id = 0;
  if (const char* const path = ParseResourceGuid(id, text)) return Make(id, path);
  return Make(ResourceIdFromName(text), text);
}

ResourceNameRef* ResourceNameRef::FromIdAndName(uint64_t id, const char* text) {
  if (text == nullptr || text[0] == '\0') return nullptr;
  return Make(id, text);
}

const char* ParseResourceGuid(uint64_t& id, const char* text) {
  if (text == nullptr || text[0] != '{') return nullptr;
  uint64_t value = 0;
  const char* cursor = text + 1;
  for (; *cursor != '}'; ++cursor) {
    const int digit = HexDigit(*cursor);
    if (digit < 0) return nullptr;  // also the end of the text
    value = (value << 4) | static_cast<uint64_t>(digit);
  }
  id = value;
  return cursor + 1;
}

uint64_t ResourceIdFromName(const char* text) {
  if (text == nullptr) return 0;
  uint64_t id = 0;
  if (text[0] != '\0' && ParseResourceGuid(id, text + 1) != nullptr) return id;
  return NameHash64(text);
}

std::string ResourceIdToText(uint64_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (id == 0) return "0";
  std::string text;
  for (; id != 0; id >>= 4) text.insert(text.begin(), kDigits[id & 15]);
  return text;
}

}  // namespace zrn
