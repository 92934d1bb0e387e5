#pragma once
// The five scalar value kinds of the configuration tree. Each raw kind holds
// its value and knows how to answer a request for any other kind; the same
// raw kinds serve as class members (ParamValueSpec) and as array items
// (ParamArrayValueSpec, in param_array.h).
//
// Reading a text: "$STR..." texts are localised through the installed hook;
// numbers are recognised as told in value_scan.h, and anything else is
// evaluated through the owning file's evaluator. Expressions are evaluated on
// every read.

#include <cstdint>
#include <memory>
#include <utility>

#include "config/param_entry.h"
#include "core/strings/rstring.h"

enum class ParamValueKind { Text, Expression, Float, Int, Int64 };

// Type codes of the binarized form.
enum ParamValueTypeCode : int {
  kParamValueText = 0,
  kParamValueFloat = 1,
  kParamValueInt = 2,
  kParamValueArray = 3,
  kParamValueExpression = 4,
  kParamValueInt64 = 6,
};

// What text and expression values share: the text as written and the file
// whose evaluator reads it; numbers set on it become its text.
class ParamRawTextHolder {
 public:
  using ValueType = const char*;

  ParamRawTextHolder() = default;
  explicit ParamRawTextHolder(const char* text) : text_(text) {}

  RString GetValueRaw() const { return text_; }
  void SetValue(int32_t value);
  void SetValue(int64_t value);
  void SetValue(float value);
  void SetValue(const char* value) { text_ = value; }
  // Shares the block of a text that other values hold too.
  void SetSharedText(RString text) { text_ = std::move(text); }
  void SetFile(ParamFile* file) { file_ = file; }
  // Called as the file goes: the value then reads as one of no file.
  void ForgetFile(const ParamFile& file) {
    if (file_ == &file) file_ = nullptr;
  }
  ParamFile* GetFile() const { return file_; }
  void AddToHash(IVerifiedContentSink& sink) const;
  // The heap the text takes, shared out among its holders.
  size_t HeldBytes() const { return ParamTextBytes(text_); }

 protected:
  RString text_;
  ParamFile* file_ = nullptr;
};

class ParamRawValue : public ParamRawTextHolder {
 public:
  static constexpr ParamValueKind kKind = ParamValueKind::Text;
  using ParamRawTextHolder::ParamRawTextHolder;

  RString GetValueText() const;
  float GetFloat() const;
  int32_t GetInt() const;
  int64_t GetInt64() const;
};

class ParamRawValueExpression : public ParamRawTextHolder {
 public:
  static constexpr ParamValueKind kKind = ParamValueKind::Expression;
  using ParamRawTextHolder::ParamRawTextHolder;

  RString GetValueText() const;
  float GetFloat() const;
  int32_t GetInt() const;
  int64_t GetInt64() const;
};

class ParamRawValueFloat {
 public:
  using ValueType = float;
  static constexpr ParamValueKind kKind = ParamValueKind::Float;

  ParamRawValueFloat() = default;
  explicit ParamRawValueFloat(float value) : value_(value) {}

  RString GetValueText() const;
  RString GetValueRaw() const { return GetValueText(); }
  float GetFloat() const { return value_; }
  int32_t GetInt() const;
  int64_t GetInt64() const;
  void SetValue(int32_t value) { value_ = static_cast<float>(value); }
  void SetValue(int64_t value) { value_ = static_cast<float>(value); }
  void SetValue(float value) { value_ = value; }
  void SetValue(const char* value);
  void SetFile(ParamFile*) {}
  void ForgetFile(const ParamFile&) {}
  size_t HeldBytes() const { return 0; }
  void AddToHash(IVerifiedContentSink& sink) const;

 private:
  float value_ = 0.0f;
};

class ParamRawValueInt {
 public:
  using ValueType = int32_t;
  static constexpr ParamValueKind kKind = ParamValueKind::Int;

  ParamRawValueInt() = default;
  explicit ParamRawValueInt(int32_t value) : value_(value) {}

  RString GetValueText() const;
  RString GetValueRaw() const { return GetValueText(); }
  float GetFloat() const { return static_cast<float>(value_); }
  int32_t GetInt() const { return value_; }
  int64_t GetInt64() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  void SetValue(int64_t value) { value_ = static_cast<int32_t>(static_cast<uint32_t>(value)); }
  void SetValue(float value);
  void SetValue(const char* value);
  void SetFile(ParamFile*) {}
  void ForgetFile(const ParamFile&) {}
  size_t HeldBytes() const { return 0; }
  void AddToHash(IVerifiedContentSink& sink) const;

 private:
  int32_t value_ = 0;
};

class ParamRawValueInt64 {
 public:
  using ValueType = int64_t;
  static constexpr ParamValueKind kKind = ParamValueKind::Int64;

  ParamRawValueInt64() = default;
  explicit ParamRawValueInt64(int64_t value) : value_(value) {}

  RString GetValueText() const;
  RString GetValueRaw() const { return GetValueText(); }
  float GetFloat() const { return static_cast<float>(value_); }
  int32_t GetInt() const { return static_cast<int32_t>(static_cast<uint32_t>(value_)); }
  int64_t GetInt64() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  void SetValue(int64_t value) { value_ = value; }
  void SetValue(float value);
  void SetValue(const char* value);
  void SetFile(ParamFile*) {}
  void ForgetFile(const ParamFile&) {}
  size_t HeldBytes() const { return 0; }
  void AddToHash(IVerifiedContentSink& sink) const;

 private:
  int64_t value_ = 0;
};

// A scalar class member of one raw kind.
template <class Raw>
class ParamValueSpec : public ParamEntry, public Raw {
 public:
  ParamValueSpec(const char* name, typename Raw::ValueType value) : ParamEntry(name), Raw(value) {}

  bool IsTextValue() const override;
  bool IsFloatValue() const override { return Raw::kKind == ParamValueKind::Float; }
  bool IsIntValue() const override { return Raw::kKind == ParamValueKind::Int; }
  bool IsInt64Value() const override { return Raw::kKind == ParamValueKind::Int64; }
  bool IsExpression() const override { return Raw::kKind == ParamValueKind::Expression; }
  size_t GetObjectSize() const override { return sizeof(*this); }
  size_t GetMemoryUsed() const override { return Raw::HeldBytes(); }

  std::unique_ptr<ParamEntry> Clone() const override;
  RString GetValueText() const override { return Raw::GetValueText(); }
  RString GetValueString() const override { return Raw::GetValueText(); }
  float GetFloat() const override { return Raw::GetFloat(); }
  int32_t GetInt() const override { return Raw::GetInt(); }
  bool GetBool() const override { return Raw::GetInt() != 0; }
  int64_t GetInt64() const override { return Raw::GetInt64(); }
  RString GetValueRaw() const override { return Raw::GetValueRaw(); }
  using ParamEntry::SetValue;
  void SetValue(int64_t value) override { Raw::SetValue(value); }
  void SetValue(int32_t value) override { Raw::SetValue(value); }
  void SetValue(float value) override { Raw::SetValue(value); }
  void SetValue(const char* value) override { Raw::SetValue(value); }
  void SetFile(ParamFile* file) override { Raw::SetFile(file); }

  void AddVerifiedContentToHash(IVerifiedContentSink& sink) const override { Raw::AddToHash(sink); }
  void SaveText(QOStream& out, int indent, const char* lineEnd) const override;
};

extern template class ParamValueSpec<ParamRawValue>;
extern template class ParamValueSpec<ParamRawValueExpression>;
extern template class ParamValueSpec<ParamRawValueFloat>;
extern template class ParamValueSpec<ParamRawValueInt>;
extern template class ParamValueSpec<ParamRawValueInt64>;

using ParamValueText = ParamValueSpec<ParamRawValue>;
using ParamValueExpression = ParamValueSpec<ParamRawValueExpression>;
using ParamValueFloat = ParamValueSpec<ParamRawValueFloat>;
using ParamValueInt = ParamValueSpec<ParamRawValueInt>;
using ParamValueInt64 = ParamValueSpec<ParamRawValueInt64>;

// A new member value for a binarized type code; an unknown code is logged
// ("Unknown value type %d") and gives an empty text value.
std::unique_ptr<ParamEntry> CreateParamValue(int typeCode, const char* name);
