/*
 * Scores how far two records of one format lie apart, as a single float. NetworkWeighedDifference
 * and NetworkWeighedDrift walk the format's items beside its error table through ForEachBoundPair;
 * the item's error kind picks the comparison, and its data type tells that comparison how to cast
 * the two field pointers. NetworkDamageContentError instead reads one record, finds its fields by
 * name and ignores the error table. The state kept between calls is a pair of atomics: the hook
 * that weighs script variables and a flag that its absence was logged.
 */
#include "network/formats/network_message_error.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "core/diagnostics.h"
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/formats/network_message_writer.h"
#include "core/strings/text_match.h"
#include "network/formats/network_value_codec.h"

namespace {

using T = NetworkDataType;

// Starts from the difference of the counts and adds the measure of each pair at the same index.
// {1, 4} against {1, 2, 9} under NumberDifference gives 1 + 0 + 2 = 3: the 9 adds 1 for being
// extra, whatever its value. Both pointers must lead to an AutoArray of Element, which callers
// ensure by switching on the item's data type first.
template <class Element, class Measure>
float ArrayDifference(const void* a, const void* b, Measure measure) {
  const auto& left = *static_cast<const AutoArray<Element>*>(a);
  const auto& right = *static_cast<const AutoArray<Element>*>(b);
  const int common = left.Size() < right.Size() ? left.Size() : right.Size();
  float sum = static_cast<float>(std::abs(left.Size() - right.Size()));
  for (int i = 0; i < common; ++i) sum += measure(left[i], right[i]);
  return sum;
}

// Null means no object layer has answered yet. Atomic, because a hook may be installed while
// another thread is weighing records.
std::atomic<NetworkVariablesDifferenceHook> variablesDifference{nullptr};
std::atomic<bool> variablesDifferenceReported{false};

// Only the object that owns the variables knows how much each one matters;
// until an object layer answers, script variables weigh nothing.
float VariablesDifference(const void* a, const void* b) {
  // Loaded once into a local, so the pointer tested is the pointer called even if another hook is
  // stored in between.
  const NetworkVariablesDifferenceHook hook = variablesDifference.load();
  if (hook != nullptr)
    return hook(*static_cast<const NetworkVariables*>(a), *static_cast<const NetworkVariables*>(b));
  // exchange returns the earlier value, so a single call logs the notice even when several threads
  // get here together.
  if (!variablesDifferenceReported.exchange(true))
    LstF("%s: not present in this build", "VariablesDifference");
  return 0.0f;
}

float NumberDifference(float a, float b) {
  // Bit-identical values (NaN included) do not differ.
  if (std::memcmp(&a, &b, sizeof a) == 0) return 0.0f;
  // NaNs of different bits give NaN here, which is not equal to 0 and so reads as different in
  // SameValue. 0.0 and -0.0 give 0 and read as equal.
  return std::fabs(a - b);
}

// Types whose values compare without encoding; anything else compares by
// its encoded bytes, which is what the receiver could tell apart.
bool SameBytes(const NetworkMessageFormatItem& item, const void* a, const void* b) {
  NetworkMessageWriter left;
  NetworkMessageWriter right;
  const NetworkCompression method = item.value.Compression();
  // A value that can't be encoded counts as different, so a failed write never hides a change.
  if (!NetworkWriteValue(left, item.value.DataType(), method, a) ||
      !NetworkWriteValue(right, item.value.DataType(), method, b)) {
    return false;
  }
  // The sizes are compared first because memcmp reads left.Size() bytes from both buffers.
  return left.Size() == right.Size() &&
         std::memcmp(left.Data(), right.Data(), static_cast<size_t>(left.Size())) == 0;
}

// Equal means the same count and equal elements in the same order; two empty arrays are equal.
template <class Element>
bool SameArray(const void* a, const void* b) {
  const auto& left = *static_cast<const AutoArray<Element>*>(a);
  const auto& right = *static_cast<const AutoArray<Element>*>(b);
  if (left.Size() != right.Size()) return false;
  for (int i = 0; i < left.Size(); ++i) {
    if (!(left[i] == right[i])) return false;
  }
  return true;
}

// Exact equality by data type, and the fallback for types that Magnitude and DifferentElements
// have no finer measure for. Each cast relies on the bound field having the type that the item
// declares.
bool SameValue(const NetworkMessageFormatItem& item, const void* a, const void* b) {
  switch (item.value.DataType()) {
    case T::Bool:
      return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
    case T::Integer:
    case T::Time:
      return *static_cast<const int32_t*>(a) == *static_cast<const int32_t*>(b);
    case T::Int64:
      return *static_cast<const int64_t*>(a) == *static_cast<const int64_t*>(b);
    case T::Float:
      return NumberDifference(*static_cast<const float*>(a), *static_cast<const float*>(b)) == 0;
    case T::String:
      return *static_cast<const RString*>(a) == *static_cast<const RString*>(b);
    case T::Vector:
      // Compared as bytes, so 0.0 and -0.0 differ here although the Float case takes them as
      // equal.
      return std::memcmp(a, b, sizeof(Vector3)) == 0;
    case T::Matrix:
      return std::memcmp(a, b, sizeof(Matrix3)) == 0;
    case T::Ref:
      return *static_cast<const NetworkRef*>(a) == *static_cast<const NetworkRef*>(b);
    case T::RawData:
      return SameArray<uint8_t>(a, b);
    case T::IntArray:
      return SameArray<int32_t>(a, b);
    case T::StringArray:
      return SameArray<RString>(a, b);
    case T::FloatArray:
      // Unequal counts alone add at least 1, so 0 means equal counts and no differing element.
      // SameArray<float> would not do: its == makes a NaN differ from itself.
      return ArrayDifference<float>(a, b, NumberDifference) == 0;
    // Nested messages compare by identity, as differences take them.
    case T::Message:
    case T::OptionalMessage:
      // Two null references are equal; two records built separately differ even when their fields
      // match.
      return static_cast<const NetworkMessageRef*>(a)->Get() ==
             static_cast<const NetworkMessageRef*>(b)->Get();
    case T::MessageArray:
      return SameArray<NetworkMessageRef>(a, b);
    default:
      return SameBytes(item, a, b);
  }
}

// The size of a difference, before the coefficient. Numbers, vectors, orientations, number arrays
// and script variables have a graded size; other types give 0 or 1.
float Magnitude(const NetworkMessageFormatItem& item, const void* a, const void* b) {
  switch (item.value.DataType()) {
    case T::Integer:
      // Converted before subtracting, since the int32_t difference of far apart values can
      // overflow. Above 2^24 a float no longer holds every integer, so small differences between
      // large values may vanish.
      return std::fabs(static_cast<float>(*static_cast<const int32_t*>(a)) -
                       static_cast<float>(*static_cast<const int32_t*>(b)));
    case T::Float:
      return NumberDifference(*static_cast<const float*>(a), *static_cast<const float*>(b));
    case T::Vector:
      return static_cast<const Vector3*>(a)->Distance(*static_cast<const Vector3*>(b));
    case T::Matrix: {
      const auto& left = *static_cast<const Matrix3*>(a);
      const auto& right = *static_cast<const Matrix3*>(b);
      return left.Direction().Distance(right.Direction()) + left.Up().Distance(right.Up());
    }
    case T::FloatArray:
      return ArrayDifference<float>(a, b, NumberDifference);
    case T::Variables:
      return VariablesDifference(a, b);
    case T::IntArray:
      return ArrayDifference<int32_t>(a, b, [](int32_t x, int32_t y) {
        return std::fabs(static_cast<float>(x) - static_cast<float>(y));
      });
    default:
      return SameValue(item, a, b) ? 0.0f : 1.0f;
  }
}

template <class Element>
float CountDifferent(const void* a, const void* b) {
  return ArrayDifference<Element>(
      a, b, [](const Element& x, const Element& y) { return x == y ? 0.0f : 1.0f; });
}

// The number of differing places, extra elements included: {1, 2, 3} against {1, 5} gives 1 for
// the count and 1 for the 2 against 5. How far the elements differ plays no part.
float DifferentElements(const NetworkMessageFormatItem& item, const void* a, const void* b) {
  switch (item.value.DataType()) {
    case T::RefArray:
      return CountDifferent<NetworkRef>(a, b);
    case T::IntArray:
      return CountDifferent<int32_t>(a, b);
    case T::StringArray:
      return CountDifferent<RString>(a, b);
    case T::FloatArray:
      // Goes through NumberDifference instead of CountDifferent so that a NaN of unchanged bits
      // does not count as a change.
      return ArrayDifference<float>(
          a, b, [](float x, float y) { return NumberDifference(x, y) == 0.0f ? 0.0f : 1.0f; });
    // Types without a case above count as one element, so a changed RawData weighs 1 however many
    // bytes changed.
    default:
      return SameValue(item, a, b) ? 0.0f : 1.0f;
  }
}

// Both name and type must match, which lets callers cast the result to that type. The name is
// case-sensitive here, unlike in SetItemOffset. Null stands for a missing item as well as an
// unbound one, so callers must test it.
const void* NamedField(const NetworkMessage& message, const NetworkMessageFormat& format,
                       const char* name, NetworkDataType type) {
  for (int i = 0; i < format.NItems(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    if (item.value.DataType() != type || std::strcmp(item.name.CStr(), name) != 0) continue;
    return item.offset != NetworkMessageFormatItem::kUnbound ? message.Field(item.offset) : nullptr;
  }
  return nullptr;
}

// Texts that weigh name things (textures, plates, addresses) whose letter
// case carries no meaning to the receiver.
bool SameForInequality(const NetworkMessageFormatItem& item, const void* a, const void* b) {
  if (item.value.DataType() == T::String)
    return EqualsIgnoringAsciiCase(static_cast<const RString*>(a)->CStr(),
                                       static_cast<const RString*>(b)->CStr());
  return SameValue(item, a, b);
}

// One named item of a nested entry, or null when the entry has no such item.
const void* NestedField(const NetworkMessage& entry, const char* name, NetworkDataType type) {
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(entry.FormatType());
  return format != nullptr ? NamedField(entry, *format, name, type) : nullptr;
}

// Muzzles: 100 per entry one array has beyond the other, and for the
// entries both have, 100 when the selected mode differs and 100 when the
// wanted magazine differs. Entries without those items weigh only by count.
float MuzzleArrayDifference(const void* a, const void* b) {
  const auto& left = *static_cast<const AutoArray<NetworkMessageRef>*>(a);
  const auto& right = *static_cast<const AutoArray<NetworkMessageRef>*>(b);
  const int common = left.Size() < right.Size() ? left.Size() : right.Size();
  // Counts in whole differences and scales by 100 at the end. Three entries against two, with one
  // mode changed among the common pairs, give 1 + 1 = 2, hence 200 before the item's coefficient.
  float differences = static_cast<float>(std::abs(left.Size() - right.Size()));
  for (int i = 0; i < common; ++i) {
    // NestedField needs a record on both sides, so a pair with a null entry adds nothing.
    if (left[i].Get() == nullptr || right[i].Get() == nullptr) continue;
    const auto* const modeA =
        static_cast<const int32_t*>(NestedField(*left[i], "currentMode", T::Integer));
    const auto* const modeB =
        static_cast<const int32_t*>(NestedField(*right[i], "currentMode", T::Integer));
    if (modeA != nullptr && modeB != nullptr && *modeA != *modeB) differences += 1.0f;
    const auto* const magazineA =
        static_cast<const NetworkRef*>(NestedField(*left[i], "magazineWanted", T::Ref));
    const auto* const magazineB =
        static_cast<const NetworkRef*>(NestedField(*right[i], "magazineWanted", T::Ref));
    if (magazineA != nullptr && magazineB != nullptr && !(*magazineA == *magazineB))
      differences += 1.0f;
  }
  return 100.0f * differences;
}

// Visits each item that is bound and has a field in both records. Item i pairs with errors[i], so
// the two arrays must stay in the same order; the loop ends at the shorter one. Both records must
// be laid out for this format, as one offset is used for both.
template <class Visit>
void ForEachBoundPair(const NetworkMessage& current, const NetworkMessage& previous,
                      const NetworkMessageFormat& format, Visit visit) {
  const AutoArray<NetworkFormatError>& errors = format.Errors();
  for (int i = 0; i < format.NItems() && i < errors.Size(); ++i) {
    const NetworkMessageFormatItem& item = format.Item(i);
    if (item.offset == NetworkMessageFormatItem::kUnbound) continue;
    const void* const a = current.Field(item.offset);
    const void* const b = previous.Field(item.offset);
    if (a == nullptr || b == nullptr) continue;
    visit(item, errors[i], a, b);
  }
}

}  // namespace

void InstallNetworkVariablesDifference(NetworkVariablesDifferenceHook hook) {
  variablesDifference.store(hook);
}

// Adds up the items' weights. A changed Inequality item of coefficient 100 and a vector under
// Magnitude with coefficient 2 that moved by 1.5 give 100 + 3 = 103.
float NetworkWeighedDifference(const NetworkMessage& current, const NetworkMessage& previous,
                               const NetworkMessageFormat& format) {
  float sum = 0.0f;
  ForEachBoundPair(current, previous, format,
                   [&](const NetworkMessageFormatItem& item, const NetworkFormatError& error,
                       const void* a, const void* b) {
                     switch (static_cast<NetworkErrorKind>(error.kind)) {
                       case NetworkErrorKind::Inequality:
                         // The whole coefficient or nothing; texts that differ only in ASCII case
                         // add nothing.
                         if (!SameForInequality(item, a, b)) sum += error.coefficient;
                         break;
                       case NetworkErrorKind::Magnitude:
                         sum += error.coefficient * Magnitude(item, a, b);
                         break;
                       case NetworkErrorKind::Elements:
                         sum += error.coefficient * DifferentElements(item, a, b);
                         break;
                       case NetworkErrorKind::MuzzleArray:
                         if (item.value.DataType() == T::MessageArray)
                           sum += error.coefficient * MuzzleArrayDifference(a, b);
                         break;
                       // None, Counter and Velocity add nothing here, nor does a number that
                       // matches no kind.
                       default:
                         break;
                     }
                   });
  return sum;
}

float NetworkWeighedDrift(const NetworkMessage& current, const NetworkMessage& previous,
                          const NetworkMessageFormat& format, float seconds) {
  float sum = 0.0f;
  ForEachBoundPair(current, previous, format,
                   [&](const NetworkMessageFormatItem& item, const NetworkFormatError& error,
                       const void* a, const void* b) {
                     // Coefficient 2, velocities 3 apart and 0.5 seconds give 2 × 3 × 0.5 = 3.
                     // With seconds at 0 a finite difference adds nothing.
                     if (static_cast<NetworkErrorKind>(error.kind) == NetworkErrorKind::Velocity)
                       sum += error.coefficient * Magnitude(item, a, b) * seconds;
                   });
  return sum;
}

// Each item is optional: one that is missing, unbound or of another type adds nothing. A record
// with isDead set, damage 0.5 and hits {0.2, 0.1} gives 10000 + 5 + 3000 = 13005; with isDestroyed
// set as well it gives 23005.
float NetworkDamageContentError(const NetworkMessage& message, const NetworkMessageFormat& format) {
  float sum = 0.0f;
  for (const char* flag : {"isDestroyed", "isDead"}) {
    if (const auto* const set =
            static_cast<const bool*>(NamedField(message, format, flag, T::Bool)))
      sum += *set ? 10000.0f : 0.0f;
  }
  if (const auto* const damage =
          static_cast<const float*>(NamedField(message, format, "damage", T::Float)))
    sum += 10.0f * std::fabs(*damage);
  if (const auto* const hits = static_cast<const NetworkFloatArray*>(
          NamedField(message, format, "hit", T::FloatArray))) {
    float hitSum = 0.0f;
    // Absolute values keep a negative entry from cancelling a positive one.
    for (const float hit : *hits) hitSum += std::fabs(hit);
    sum += 10000.0f * hitSum;
  }
  return sum;
}
