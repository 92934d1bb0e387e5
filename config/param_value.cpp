/*
 * Converts scalar values of the configuration between text, float and integer on request, and
 * creates, copies, hashes and saves the members that hold them. A text is scanned as a number
 * first and reaches the evaluator of its file only when the scans refuse it, while an expression
 * goes straight to that evaluator. Numeric kinds answer from the stored number and need no file.
 * Until SetFile has given a text or expression its file, whatever needs evaluating reads as zero,
 * or as empty text for an expression.
 */
#include "config/param_value.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "config/evaluator.h"
#include "config/localize_hook.h"
#include "config/param_file.h"
#include "config/param_writer.h"
#include "config/value_scan.h"
#include "core/diagnostics.h"

namespace {

RString Format(const char* format, ...) VORN_PRINTF(1, 2);
RString Format(const char* format, ...) {
  // Output is cut at 63 characters. The longest here fit: a 64-bit integer takes at most 20, and
  // the largest float under %f takes 47 with its sign.
  char buffer[64];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // After a failed format the buffer's content can't be relied on, so the result becomes an empty
  // text.
  if (written < 0) buffer[0] = 0;
  return RString(buffer);
}

RString FloatText(float value) {
  // %g keeps six significant digits, so the text may not read back as the same float: 1234567
  // becomes 1.23457e+06.
  return Format("%g", static_cast<double>(value));
}

// The owning file's evaluator for a text value, with the report when the
// value belongs to no file yet; null when nothing can evaluate it.
Evaluator* TextEvaluator(const RString& text, ParamFile* file) {
  if (file == nullptr) {
    LstF("Cannot evaluate '%s' - no file", text.CStr());
    return nullptr;
  }
  return file->GetEvaluator();
}

Evaluator* ExpressionEvaluator(ParamFile* file) {
  // Unlike TextEvaluator, this gives null for a value of no file without logging.
  return file != nullptr ? file->GetEvaluator() : nullptr;
}

float EvaluateFloat(Evaluator* evaluator, const RString& text) {
  return evaluator != nullptr ? evaluator->EvaluateFloat(text.CStr()) : 0.0f;
}

}  // namespace

// Text and expression values alike.

void ParamRawTextHolder::SetValue(int32_t value) {
  text_ = Format("%d", value);
}
void ParamRawTextHolder::SetValue(int64_t value) {
  text_ = Format("%" PRId64, value);
}
void ParamRawTextHolder::SetValue(float value) {
  // Fixed notation with six decimals, unlike FloatText: 0.5 is stored as 0.500000, and 0.0000001
  // as 0.000000.
  text_ = Format("%f", static_cast<double>(value));
}
void ParamRawTextHolder::AddToHash(IVerifiedContentSink& sink) const {
  // The text goes in as written, neither localised nor evaluated, so the hash depends on neither
  // the language nor the evaluator.
  sink.Add(text_.CStr(), text_.GetLength());
}

// Text values.

RString ParamRawValue::GetValueText() const {
  // The prefix is matched in exact letter case, and the hook gets the key without its dollar sign:
  // $STR_A is looked up as STR_A.
  const char* const text = text_.CStr();
  // Nearly no text starts with '$': the compare is left for those that do.
  if (text[0] == '$' && std::strncmp(text, "$STR", 4) == 0) return ConfigLocalizeFunctions().Localize(text + 1);
  return text_;
}

float ParamRawValue::GetFloat() const {
  float f = 0.0f;
  if (ScanConfigFloat(text_.CStr(), f)) return f;
  int32_t i = 0;
  if (ScanConfigInt(text_.CStr(), i)) return static_cast<float>(i);
  // Neither scan took the text, so it is evaluated. With no file this logs the text and gives 0.
  return EvaluateFloat(TextEvaluator(text_, file_), text_);
}

int32_t ParamRawValue::GetInt() const {
  int32_t i = 0;
  // The integer scan goes first because a float can't hold every 32-bit integer: 16777217 would
  // come back as 16777216.
  if (ScanConfigInt(text_.CStr(), i)) return i;
  float f = 0.0f;
  if (ScanConfigFloat(text_.CStr(), f)) return RoundToInt32(f);
  Evaluator* const evaluator = TextEvaluator(text_, file_);
  return evaluator != nullptr ? evaluator->EvaluateInt(text_.CStr()) : 0;
}

int64_t ParamRawValue::GetInt64() const {
  int64_t l = 0;
  // Scanned at full width first, so a whole number beyond the 32-bit range doesn't pass through
  // the narrower steps below.
  if (ScanConfigInt64(text_.CStr(), l)) return l;
  int32_t i = 0;
  if (ScanConfigInt(text_.CStr(), i)) return i;
  float f = 0.0f;
  if (ScanConfigFloat(text_.CStr(), f)) return RoundToInt32(f);
  return RoundToInt32(EvaluateFloat(TextEvaluator(text_, file_), text_));
}

// Expression values.

RString ParamRawValueExpression::GetValueText() const {
  Evaluator* const evaluator = ExpressionEvaluator(file_);
  if (evaluator == nullptr) return RString();
  // The value BeginContext returns must go back to EndContext, so the result is held in a local
  // until the context is closed.
  const int32_t context = evaluator->BeginContext();
  RString result = evaluator->EvaluateString(text_.CStr());
  evaluator->EndContext(context);
  return result;
}

float ParamRawValueExpression::GetFloat() const {
  return EvaluateFloat(ExpressionEvaluator(file_), text_);
}
int32_t ParamRawValueExpression::GetInt() const {
  // Integers are taken from the float result, so a whole number above 16777216 may lose its lowest
  // digits. Without an evaluator the result is 0.
  return RoundToInt32(GetFloat());
}
int64_t ParamRawValueExpression::GetInt64() const {
  return FloorHalfUpToInt64(GetFloat());
}

// Float values.

RString ParamRawValueFloat::GetValueText() const {
  return FloatText(value_);
}
int32_t ParamRawValueFloat::GetInt() const {
  return RoundToInt32(value_);
}
int64_t ParamRawValueFloat::GetInt64() const {
  return FloorHalfUpToInt64(value_);
}
void ParamRawValueFloat::SetValue(const char*) {
  // The text is only reported, not parsed, and value_ keeps its number.
  ErrF("Float value set as string");
}
void ParamRawValueFloat::AddToHash(IVerifiedContentSink& sink) const {
  // The number's own bytes are hashed, not its text, so an integer 1 and a text 1 feed the sink
  // different bytes.
  sink.Add(&value_, sizeof value_);
}

// Integer values.

RString ParamRawValueInt::GetValueText() const {
  return Format("%d", value_);
}
void ParamRawValueInt::SetValue(float value) {
  value_ = RoundToInt32(value);
}
void ParamRawValueInt::SetValue(const char* value) {
  // A null text is logged as an empty one, since passing null for %s is undefined.
  LstF("Int value set as string %s", value != nullptr ? value : "");
  ErrF("Int set as string");
}
void ParamRawValueInt::AddToHash(IVerifiedContentSink& sink) const {
  sink.Add(&value_, sizeof value_);
}

// 64-bit integer values.

RString ParamRawValueInt64::GetValueText() const {
  return Format("%" PRId64, value_);
}
void ParamRawValueInt64::SetValue(float value) {
  value_ = FloorHalfUpToInt64(value);
}
void ParamRawValueInt64::SetValue(const char* value) {
  LstF("Int64 value set as string %s", value != nullptr ? value : "");
  ErrF("Int64 set as string");
}
void ParamRawValueInt64::AddToHash(IVerifiedContentSink& sink) const {
  // Eight bytes go in where ParamRawValueInt adds four, so the same number hashes differently in
  // the two kinds.
  sink.Add(&value_, sizeof value_);
}

// Members.

template <class Raw>
bool ParamValueSpec<Raw>::IsTextValue() const {
  // Expressions count as text too; a caller that must tell them apart asks IsExpression.
  return Raw::kKind == ParamValueKind::Text || Raw::kKind == ParamValueKind::Expression;
}

template <class Raw>
std::unique_ptr<ParamEntry> ParamValueSpec<Raw>::Clone() const {
  // The choice is made at compile time because each kind's constructor takes another type, and a
  // branch for a different kind might not compile. Text and expressions copy the raw text, so a
  // cloned expression is still evaluated on each read. The copy starts with no file:
  // MergeAddonConfig calls SetFile on the whole tree after its merge.
  if constexpr (Raw::kKind == ParamValueKind::Text || Raw::kKind == ParamValueKind::Expression) {
    return std::make_unique<ParamValueSpec<Raw>>(GetName().CStr(), Raw::GetValueRaw().CStr());
  } else if constexpr (Raw::kKind == ParamValueKind::Float) {
    return std::make_unique<ParamValueSpec<Raw>>(GetName().CStr(), Raw::GetFloat());
  } else if constexpr (Raw::kKind == ParamValueKind::Int) {
    return std::make_unique<ParamValueSpec<Raw>>(GetName().CStr(), Raw::GetInt());
  } else {
    return std::make_unique<ParamValueSpec<Raw>>(GetName().CStr(), Raw::GetInt64());
  }
}

template <class Raw>
void ParamValueSpec<Raw>::SaveText(QOStream& out, int indent, const char* lineEnd) const {
  WriteParamMemberStart(out, indent, GetName());
  WriteParamScalar(out, static_cast<const Raw&>(*this));
  WriteParamMemberEnd(out, lineEnd);
}

// The template bodies above are visible only here, and the header declares these instantiations
// extern. A new raw kind needs a line in both places, or its users fail to link.
template class ParamValueSpec<ParamRawValue>;
template class ParamValueSpec<ParamRawValueExpression>;
template class ParamValueSpec<ParamRawValueFloat>;
template class ParamValueSpec<ParamRawValueInt>;
template class ParamValueSpec<ParamRawValueInt64>;

// The type code fixes the kind for good; the empty or zero value is there for the caller to
// replace through SetValue. The result is never null.
std::unique_ptr<ParamEntry> CreateParamValue(int typeCode, const char* name) {
  switch (typeCode) {
    case kParamValueText:
      return std::make_unique<ParamValueText>(name, "");
    case kParamValueFloat:
      return std::make_unique<ParamValueFloat>(name, 0.0f);
    case kParamValueInt:
      return std::make_unique<ParamValueInt>(name, 0);
    case kParamValueExpression:
      return std::make_unique<ParamValueExpression>(name, "");
    case kParamValueInt64:
      return std::make_unique<ParamValueInt64>(name, 0);
    // kParamValueArray (3) ends up here as well, because an array isn't a scalar value.
    default:
      ErrF("Unknown value type %d", typeCode);
      return std::make_unique<ParamValueText>(name, "");
  }
}
