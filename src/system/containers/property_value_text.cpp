/*
 * Writes property values as text into a string. PropertyValueToText chooses the form by the
 * declared type of the property, and AppendDecimal produces the digits of floats and vector parts.
 * Numbers and vectors are appended to what out already holds, while choice names, bools, strings
 * and resource names replace it.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "src/system/containers/container_text.h"

namespace zrn {
namespace {

// The name of the choice with that value, or null.
const char* ChoiceNamed(const BaseVariableDef& definition, int32_t value) {
  // The first match wins when two choices share a value.
  for (const PropertyChoice& choice : definition.Choices())
    if (choice.value == value) return choice.name;
  return nullptr;
}

void AppendComponents(std::string& out, const void* block, uint32_t count, uint32_t precision) {
  const auto* const floats = static_cast<const float*>(block);
  for (uint32_t i = 0; i < count; ++i) {
    if (i != 0) out += ' ';
    AppendDecimal(out, floats[i], precision);
  }
}

}  // namespace

void AppendDecimal(std::string& out, double value, uint32_t precision) {
  if (std::isnan(value)) {
    out += '0';
    return;
  }
  // NaN has been dealt with, so this catches the values below zero, minus infinity among them,
  // which comes out as -1e999.
  if (!(value >= 0)) {
    out += '-';
    value = -value;
  }
  if (std::isinf(value)) {
    out += "1e999";
    return;
  }
  // Rounds by adding half a unit of the last place, after which digits are simply cut off. 1.5 at
  // precision 5 becomes 1.500005; the loop writes the 5 and stops, because the 0.00005 left is
  // below 0.0001. Trailing zeros are dropped this way.
  if (precision > 0) value += 0.5 * std::pow(10.0, -static_cast<double>(precision));
  const double whole = std::floor(value);
  // The whole integer part, however large.
  char digits[400];
  // The largest double has 309 digits, so the buffer holds any finite value.
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  out += digits;
  double fraction = value - whole;
  bool point = false;
  for (uint32_t left = precision; left > 0; --left) {
    if (fraction < std::pow(10.0, -static_cast<double>(left))) break;
    if (!point) out += '.';
    point = true;
    const double digit = std::floor(fraction * 10.0);
    out += static_cast<char>('0' + static_cast<int>(digit));
    fraction = fraction * 10.0 - digit;
  }
}

void ResourceNameToText(const ResourceNameRef* name, std::string& out) {
  if (name == nullptr) return;
  if (name->Id() != 0) out += "{" + ResourceIdToText(name->Id()) + "}";
  out += name->Text();
}

bool PropertyValueToText(const void* block, const BaseVariableDef& definition, std::string& out,
                         bool numbersOnly) {
  if (block == nullptr) {
    out.clear();
    return false;
  }
  switch (definition.Type()) {
    case kPropertyFloat: {
      const float value = *static_cast<const float*>(block);
      // Checked ahead of the cast to int32_t, which is undefined for values out of range. Only
      // whole numbers can match a choice.
      const bool integral = std::isfinite(value) && std::fabs(value) < 2147483648.0f &&
                            std::floor(value) == value;
      const char* const choice = !numbersOnly && integral
                                     ? ChoiceNamed(definition, static_cast<int32_t>(value))
                                     : nullptr;
      if (choice != nullptr) {
        out = choice;
      } else {
        AppendDecimal(out, value, definition.Precision());
      }
      return true;
    }
    case kPropertyInt: {
      const int32_t value = *static_cast<const int32_t*>(block);
      const char* const choice = numbersOnly ? nullptr : ChoiceNamed(definition, value);
      if (choice != nullptr)
        out = choice;
      else
        out += std::to_string(value);
      return true;
    }
    case kPropertyVector2:
      AppendComponents(out, block, 2, 5);
      return true;
    case kPropertyVector3:
      AppendComponents(out, block, 3, 5);
      return true;
    case kPropertyVector4:
    case kPropertyColor:
      AppendComponents(out, block, 4, 4);
      return true;
    case kPropertyBool:
      out = *static_cast<const uint8_t*>(block) != 0 ? "1" : "0";
      return true;
    case kPropertyString:
      out = static_cast<const ShortString*>(block)->Chars();
      return true;
    case kPropertyResourceName:
      out.clear();
      // The block holds a pointer to the name; a null one gives an empty text.
      ResourceNameToText(*static_cast<const ResourceNameRef* const*>(block), out);
      return true;
    default:
      out.clear();
      return false;
  }
}

}  // namespace zrn
