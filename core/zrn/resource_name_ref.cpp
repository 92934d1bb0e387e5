/*
 * Builds reference-counted names in a single allocation, with the text directly behind the object,
 * and converts between name text, 64-bit ids and hexadecimal. FromName takes the id from a leading
 * brace group or passes the text to MakeHashed, which can leave the hash for TakeId to compute
 * later. Release destroys the name with its last reference, and gLiveNames is adjusted at both
 * ends.
 */
#include "core/zrn/resource_name_ref.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/name_hash_crc.h"

namespace zrn {
namespace {

std::atomic<int64_t> gLiveNames{0};

// Lower-case letters give -1, so "{1a}x" carries no id group and is hashed whole.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ResourceNameRef* ResourceNameRef::Make(uint64_t id, std::string_view text) {
  const auto size = static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX - 1));
  void* const place = ::operator new(sizeof(ResourceNameRef) + size + 1);
  auto* const name = new (place) ResourceNameRef(id, true, size);
  char* const stored = reinterpret_cast<char*>(name + 1);
  // Copied whole, then each backslash turned: most names have none.
  if (size != 0) std::memcpy(stored, text.data(), size);
  stored[size] = '\0';
  char* const end = stored + size;
  for (char* at = stored; at < end; ++at) {
    at = static_cast<char*>(std::memchr(at, '\\', static_cast<size_t>(end - at)));
    if (at == nullptr) break;
    *at = '/';
  }
  gLiveNames.fetch_add(1, std::memory_order_relaxed);
  return name;
}

// The text must be zero-terminated, because the hash reads data() to its terminator and ignores
// the view's size.
ResourceNameRef* ResourceNameRef::MakeHashed(std::string_view text) {
  // The hash is of the text as given: one whose backslashes are turned
  // takes it now, any other from its stored text when asked.
  if (text.find('\\') != std::string_view::npos) return Make(ResourceIdFromName(text.data()), text);
  ResourceNameRef* const name = Make(0, text);
  name->idKnown_.store(false, std::memory_order_relaxed);
  return name;
}

uint64_t ResourceNameRef::TakeId() const {
  const uint64_t id = ResourceIdFromName(TextData());
  // Stored before the flag: the flag's release store pairs with the acquire load in Id(), so a
  // reader that sees true also sees this id.
  id_.store(id, std::memory_order_relaxed);
  idKnown_.store(true, std::memory_order_release);
  return id;
}

int32_t ResourceNameRef::Release() const {
  const int32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    gLiveNames.fetch_sub(1, std::memory_order_relaxed);
    // Destroyed by hand because Make placed the object in raw storage larger than the class.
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
  // "{1A2B}ui/a.layout" keeps "ui/a.layout" with id 0x1A2B; "{1A2B}" alone still makes a name,
  // with an empty text.
  if (const char* const path = ParseResourceGuid(id, text)) return Make(id, path);
  return MakeHashed(text);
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
    // A 17th digit shifts the first one out at the top; "{}" leaves 0.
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
  // Lowest digit first, each put in front: 0x1A2 grows as "2", "A2", "1A2".
  for (; id != 0; id >>= 4) text.insert(text.begin(), kDigits[id & 15]);
  return text;
}

}  // namespace zrn
