#pragma once
// An enumeration built at run time: names get consecutive ids from 0 in the
// order they are added. Once closed, checked additions are refused. A
// DynEnum is not guarded; its owner serialises access.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/containers/map_string_to_class.h"
#include "core/strings/interned_string.h"

struct DynEnumValue {
  int32_t id = -1;
  InternedString name;
  int32_t reserved = 0;

  const char* GetKey() const { return name.CStr(); }
};

template <>
struct IsTriviallyRelocatable<DynEnumValue> : std::true_type {};

class DynEnum {
 public:
  // The answer of lookups that find nothing.
  static constexpr int32_t kNotFound = -1;
  // Names copied by the lower-casing operations are cut to this length.
  static constexpr int kMaxLowerCaseName = 255;

  DynEnum() = default;
  // Adds the names in order, then closes the enum.
  DynEnum(const char* const* names, int count);
  DynEnum(const DynEnum&) = delete;
  DynEnum& operator=(const DynEnum&) = delete;
  ~DynEnum() { Clear(); }

  // The id of the lower-cased name, added when absent.
  int32_t AddValue(const char* name);
  // The id of the name as given, added when absent. A closed enum adds
  // nothing: a new name is reported and gets kNotFound.
  int32_t AddValueChecked(const char* name);
  // Gives the name the next id, replacing any entry of the same name.
  int32_t AppendValue(const InternedString& name);

  // The id of exactly that name, or kNotFound.
  int32_t GetValue(const char* name) const;
  int32_t GetValueLowerCase(const char* name) const;
  // The name of an id; the null name for ids outside the enum.
  const InternedString& GetName(int32_t id) const;

  // Ends the list of ids; later checked additions are refused.
  void Close();
  bool IsClosed() const;
  void Clear();

  // Ids handed out, with the closing entry when closed.
  int Size() const { return values_.Size(); }

 private:
  MapStringToClass<DynEnumValue> byName_;
  AutoArray<DynEnumValue> values_;
};

// The process-wide enumeration the game layers give their names ids in. The
// application empties it when it shuts down.
DynEnum& TheGlobalDynEnum();
