#include "materials/material_file_source.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "core/zrn/generic_class.h"
#include "materials/material.h"

namespace zrn {
namespace {

constexpr int32_t kSourceTextureType = 9;
constexpr int32_t kSourceFlagsType = 13;
constexpr size_t kUsualKeys = 16;

bool IsCSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The exact powers of ten of each width: 10^10 is the largest a float holds
// exactly, 10^22 a double.
template <typename Number>
struct ExactTens;
template <>
struct ExactTens<float> {
  static constexpr int kMax = 10;
  static constexpr uint64_t kMaxMantissa = uint64_t{1} << 24;
  static constexpr float kTens[kMax + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                            1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
};
template <>
struct ExactTens<double> {
  static constexpr int kMax = 22;
  static constexpr uint64_t kMaxMantissa = uint64_t{1} << 53;
  static constexpr double kTens[kMax + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
};

// A short decimal without exponent ("-0.25", "32", "1."): its digits and a
// power of ten are both exact in the type, so one division rounds as a full
// conversion would. False, reading nothing, for any other text.
template <typename Number>
bool ReadShortDecimal(const char* p, const char* end, Number& value, const char*& next) {
  using Tens = ExactTens<Number>;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
  // Past 18 digits the sum may wrap; such a text is refused below.
  uint64_t mantissa = 0;
  const char* const whole = p;
  for (; p < end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  const long wholeDigits = p - whole;
  long fractionDigits = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    for (; p < end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    fractionDigits = p - fraction;
  }
  const long digitCount = wholeDigits + fractionDigits;
  // An exponent, or the "x" of a hexadecimal "0x", is read the full way.
  if (digitCount == 0 || digitCount > 18 || mantissa > Tens::kMaxMantissa ||
      fractionDigits > Tens::kMax || (p < end && ((*p | 0x20) == 'e' || (*p | 0x20) == 'x')))
    return false;
  const Number magnitude = static_cast<Number>(mantissa) / Tens::kTens[fractionDigits];
  value = negative ? -magnitude : magnitude;
  next = p;
  return true;
}

// strtof / strtod on [at, end) of a NUL-terminated text: plain decimals
// through from_chars (equally rounded, no locale), anything else (a sign
// plus, hexadecimal, inf, nan, out of range) through the C library, which
// answers those as the files have always been read.
template <typename Number>
Number ReadNumberPrefix(const char* at, const char* end, const char*& next) {
  const char* p = at;
  while (p < end && IsCSpace(*p)) ++p;
  // Nothing but white space up to the terminator: no number, as strtof says.
  if (p == end) {
    next = at;
    return Number{};
  }
  {
    Number value{};
    if (ReadShortDecimal(p, end, value, next)) return value;
  }
  const char* digits = p < end && *p == '-' ? p + 1 : p;
  const bool plain = digits < end && ((*digits >= '0' && *digits <= '9') || *digits == '.') &&
                     !(digits + 1 < end && *digits == '0' && (digits[1] | 0x20) == 'x');
  if (plain) {
    Number value{};
    const std::from_chars_result read = std::from_chars(p, end, value);
    if (read.ec == std::errc()) {
      next = read.ptr;
      return value;
    }
  }
  char* stop = nullptr;
  const Number value = std::is_same_v<Number, float> ? static_cast<Number>(std::strtof(at, &stop))
                                                     : static_cast<Number>(std::strtod(at, &stop));
  next = stop;
  return value;
}

// Reads up to count floats of the text over what out holds.
template <size_t N>
void ReadFloats(const std::pmr::string& text, float (&out)[N]) {
  const char* at = text.c_str();
  const char* const end = at + text.size();
  for (size_t i = 0; i < N; ++i) {
    const char* next = nullptr;
    const float value = ReadNumberPrefix<float>(at, end, next);
    if (next == at) return;
    out[i] = value;
    at = next;
  }
}

}  // namespace

bool IsChoiceNamed(const PropertyChoice& choice, std::string_view name) {
  const char* text = choice.name;
  if (text == nullptr) return false;
  // Walks the terminated name once, without measuring it first.
  for (const char c : name) {
    if (*text == '\0' || *text != c) return false;
    ++text;
  }
  return *text == '\0';
}

float MaterialSource::MatSrcVar::ToFloat() const {
  if (text.empty()) return 0.0f;
  const char* next = nullptr;
  // atof: a double, then narrowed.
  return static_cast<float>(
      ReadNumberPrefix<double>(text.c_str(), text.c_str() + text.size(), next));
}

int32_t MaterialSource::MatSrcVar::ToInt() const {
  return text.empty() ? 0 : static_cast<int32_t>(std::atol(text.c_str()));
}

void MaterialSource::MatSrcVar::ToVector(float (&out)[4]) const {
  const float start[4] = {0, 0, 0, 1};
  std::copy(start, start + 4, out);
  ReadFloats(text, out);
}

void MaterialSource::MatSrcVar::ToMatrix(float (&out)[16]) const {
  for (int i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0f : 0.0f;
  ReadFloats(text, out);
}

bool MaterialSource::MatSrcVarFlags::AddWord(std::string_view word) {
  if (HasWord(word)) return true;
  if (words.size() >= kMaxWords) return false;
  // Room for a usual line's words at once: the list lives in the pool,
  // where each regrowth would leave the old room behind.
  if (words.empty()) words.reserve(4);
  words.emplace_back(word);
  return true;
}

bool MaterialSource::MatSrcVarFlags::HasWord(std::string_view word) const {
  return std::find(words.begin(), words.end(), word) != words.end();
}

MaterialSource::~MaterialSource() = default;

template <typename Var>
MaterialSource::VarPtr MaterialSource::MakeInPool(int32_t type, std::string_view name) {
  void* const place = pool_.allocate(sizeof(Var), alignof(Var));
  return VarPtr(new (place) Var(type, name, Allocator(&pool_)));
}

MaterialSource::VarPtr MaterialSource::CreateVar(int32_t type, std::string_view name) {
  if (type == kSourceTextureType) return MakeInPool<MatSrcVarTexture>(type, name);
  if (type == kSourceFlagsType) return MakeInPool<MatSrcVarFlags>(type, name);
  return MakeInPool<MatSrcVar>(type, name);
}

void MaterialSource::Bind(ResourceName name, Material* material, MaterialClass* materialClass) {
  ClearVars();
  // Room for the keys of a usual file, so that its lines do not regrow the list.
  vars_.reserve(kUsualKeys);
  name_ = std::move(name);
  target_ = material;
  class_ = materialClass;
}

bool MaterialSource::Apply() {
  if (target_ == nullptr) return false;
  return handsOverNames_ ? target_->TakeFromSource(*this) : target_->LoadFromSource(*this);
}

int32_t MaterialSource::FindVar(std::string_view name) const {
  for (size_t i = 0; i < vars_.size(); ++i) {
    // Keys of one length mostly differ in their first letter.
    const std::pmr::string& held = vars_[i]->name;
    if (held.size() == name.size() && (name.empty() || held[0] == name[0]) && held == name)
      return static_cast<int32_t>(i);
  }
  return -1;
}

MaterialSource::MatSrcVar& MaterialSource::AddVar(int32_t type, std::string_view name) {
  vars_.push_back(CreateVar(type, name));
  return *vars_.back();
}

MaterialSource::MatSrcVar& MaterialSource::SetVarText(int32_t type, std::string_view name,
                                                      std::string_view text,
                                                      const std::vector<PropertyChoice>* choices) {
  const int32_t found = FindVar(name);
  MatSrcVar& var = found >= 0 ? *vars_[found] : AddVar(type, name);
  var.source = nullptr;
  if (!text.empty()) var.text.assign(text);
  var.choice = nullptr;
  if (choices != nullptr)
    for (const PropertyChoice& choice : *choices)
      if (IsChoiceNamed(choice, var.text)) var.choice = &choice;
  return var;
}

MaterialSource::MatSrcVar& MaterialSource::SetVarSource(int32_t type, std::string_view name,
                                                        const ValueSource* source) {
  const int32_t found = FindVar(name);
  MatSrcVar& var = found >= 0 ? *vars_[found] : AddVar(type, name);
  var.source = source;
  return var;
}

MaterialSource::MatSrcVarFlags& MaterialSource::GetFlagsVar(std::string_view name) {
  const int32_t found = FindVar(name);
  // A key keeps the kind its first line gave it; one of another kind is
  // made afresh rather than read as a word list.
  if (found >= 0 && vars_[found]->type == kSourceFlagsType) {
    vars_[found]->source = nullptr;
    return static_cast<MatSrcVarFlags&>(*vars_[found]);
  }
  if (found >= 0) vars_.erase(vars_.begin() + found);
  return static_cast<MatSrcVarFlags&>(AddVar(kSourceFlagsType, name));
}

MaterialSource::MatSrcVarTexture& MaterialSource::GetTextureVar(std::string_view name) {
  const int32_t found = FindVar(name);
  if (found >= 0 && vars_[found]->type == kSourceTextureType)
    return static_cast<MatSrcVarTexture&>(*vars_[found]);
  if (found >= 0) vars_.erase(vars_.begin() + found);
  return static_cast<MatSrcVarTexture&>(AddVar(kSourceTextureType, name));
}

void MaterialSource::ClearVars() {
  // The list's own room lies in the pool too: it goes with the vars before
  // the pool starts over in the source's own room.
  std::pmr::vector<VarPtr>(&pool_).swap(vars_);
  pool_.release();
  modifiers_.clear();
}

void MaterialSource::AddModifier(int32_t kind, std::vector<MatSrcVar> values) {
  modifiers_.push_back(Modifier{kind, std::move(values)});
}

}  // namespace zrn
