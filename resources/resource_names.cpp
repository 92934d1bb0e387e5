/*
 * Compares, orders and hashes resource names and normalises paths, folding only ASCII letters so
 * that results do not depend on the locale. The functions keep no state.
 */
#include "resources/resource_names.h"

#include <cstring>

namespace zrn {
namespace {

int FoldAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

int CompareNoCaseAscii(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int left = FoldAscii(static_cast<unsigned char>(*a));
    const int right = FoldAscii(static_cast<unsigned char>(*b));
    if (left != right) return left < right ? -1 : 1;
    if (left == 0) return 0;
  }
}

}  // namespace

const char* ResourceNameExtension(const ResourceNameRef* name) {
  if (name == nullptr) return nullptr;
  const char* const text = name->Text().data();
  if (text[0] == '\0') return nullptr;
  const char* const dot = std::strrchr(text, '.');
  // A dot in a directory counts too: "a.b/c" gives "b/c". The result points into the name's own
  // text.
  if (dot == nullptr || dot == text) return nullptr;
  return dot + 1;
}

int ResourceNameEquals(const ResourceNameRef* a, const ResourceNameRef* b) {
  if (a == b) return 0;
  if (a == nullptr || b == nullptr) return a == nullptr ? -1 : 1;
  if (a->Id() == b->Id()) return 0;
  return CompareNoCaseAscii(a->Text().data(), b->Text().data());
}

int ResourceNameCompare(const ResourceNameRef* a, const ResourceNameRef* b) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  const auto left = static_cast<int64_t>(a->Id());
  // Comparing avoids the overflow a subtraction could have; an id with its top bit set sorts
  // before 0.
  const auto right = static_cast<int64_t>(b->Id());
  return left < right ? -1 : (left > right ? 1 : 0);
}

uint32_t ResourceNameHash(uint64_t id) {
  uint32_t hash = 0;
  // Id 0x0102 gives 2, then 2 * 37 + 1 = 75; larger results wrap at 32 bits.
  for (; id != 0; id >>= 8) hash = hash * 37u + static_cast<uint32_t>(id & 0xFF);
  return hash;
}

size_t NormaliseResourcePath(const char* text, std::string& out) {
  out.clear();
  size_t afterDot = std::string::npos;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    char converted = *c == '\\' ? '/' : *c;
    if (converted >= 'A' && converted <= 'Z') converted = static_cast<char>(converted + ('a' - 'A'));
    out.push_back(converted);
    // Taken after the push, so "A\B.DDS" becomes "a/b.dds" and answers 4, the start of "dds".
    if (converted == '.') afterDot = out.size();
  }
  return afterDot;
}

}  // namespace zrn
