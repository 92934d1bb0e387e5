/*
 * Checks the text of XML values and logs the bad ones. The two check functions give the value to
 * use together with a fixed text for the problem; the field functions rebuild the value as
 * written, and XmlValueWarnings puts both into a line under the file's name. Its one counter
 * limits the listed lines, and the destructor logs the remainder, so the object should live as
 * long as the file is being read.
 */
#include "economy/xml_value_warnings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/strings/shortened_text.h"
#include "economy/log_with_flags.h"
#include "economy/mission_paths.h"

namespace {

// Longest value text shown in a line.
constexpr size_t kShownText = 64;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without the blanks around it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Shown(std::string_view text) {
  if (text.size() <= kShownText) return std::string(text);
  return CutWithEllipsis(text, kShownText);
}

}  // namespace

// Empty or blank text gives 0 with no problem, so a caller that minds a missing value must test
// for it. "abc" gives 0 and "3.5" gives 3, each with a problem.
CheckedWholeNumber CheckWholeNumber(std::string_view text) {
  const std::string copy(Trimmed(text));
  CheckedWholeNumber checked;
  if (copy.empty()) return checked;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise be taken
  // for this number's.
  errno = 0;
  const long long value = std::strtoll(copy.c_str(), &end, 10);
  const bool overflowed = errno == ERANGE;
  constexpr long long kLowest = std::numeric_limits<int32_t>::min();
  constexpr long long kHighest = std::numeric_limits<int32_t>::max();
  checked.value = static_cast<int32_t>(value < kLowest ? kLowest : value > kHighest ? kHighest : value);
  // Tested in this order because a text with no digits also leaves end on a character other than
  // the terminator and would get the wrong reason.
  if (end == copy.c_str()) {
    checked.problem = "not a number";
  } else if (*end != '\0') {
    checked.problem = "not a whole number";
  } else if (overflowed || value < kLowest || value > kHighest) {
    checked.problem = "beyond 32 bits";
  }
  return checked;
}

CheckedFloat CheckFloat(std::string_view text) {
  const std::string copy(Trimmed(text));
  CheckedFloat checked;
  if (copy.empty()) return checked;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str()) {
    checked.problem = "not a number";
    return checked;
  }
  // Must precede the narrowing to float: "1e400" reads as infinity and "1e39" is beyond the float
  // range, and both leave value at 0.
  if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
    checked.problem = "not a finite number";
    return checked;
  }
  checked.value = static_cast<float>(value);
  // The leading number is kept along with the problem: "2.5x" gives 2.5.
  if (*end != '\0') checked.problem = "not a number";
  return checked;
}

XmlValueWarnings::XmlValueWarnings(std::string_view enginePath)
    : file_(MissionDisplayPath(enginePath)) {}

// With 23 warnings, 20 were listed and this line reports 3.
XmlValueWarnings::~XmlValueWarnings() {
  if (count_ > kListedPerFile) {
    LogWithFlags(1, "[misson][db][offline] warning :: %s: %d more values not listed",
                 file_.c_str(), count_ - kListedPerFile);
  }
}

void XmlValueWarnings::Warn(std::string_view element, std::string_view field,
                            std::string_view problem, std::string_view used) {
  // Counts before testing, so Count() includes the values that were not listed. The views need not
  // end in a null, hence the explicit lengths below.
  if (++count_ > kListedPerFile) return;
  LogWithFlags(1, "[misson][db][offline] warning :: %s: %.*s %.*s: %.*s; %.*s", file_.c_str(),
               static_cast<int>(element.size()), element.data(), static_cast<int>(field.size()),
               field.data(), static_cast<int>(problem.size()), problem.data(),
               static_cast<int>(used.size()), used.data());
}

void XmlValueWarnings::Note(std::string_view text) {
  LogWithFlags(1, "[misson][db][offline] warning :: %s: %.*s", file_.c_str(),
               static_cast<int>(text.size()), text.data());
}

std::string ChildField(std::string_view child, std::string_view text) {
  std::string field = "<" + std::string(child) + ">";
  field += Shown(text);
  field += "</" + std::string(child) + ">";
  return field;
}

std::string AttributeField(std::string_view attribute, std::string_view text) {
  return std::string(attribute) + "=\"" + Shown(text) + "\"";
}
