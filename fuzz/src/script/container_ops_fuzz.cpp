// A sequence of operations (op, index or key, value) applied to script
// arrays, sets and maps of ints and of strings, each checked after every step
// against a standard container holding what it should: count, elements and
// their order, membership. Out-of-range indexes are part of the input; they
// must be reported and change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/script/containers/script_array.h"
#include "src/script/containers/script_map.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace container_ops_fuzz {

namespace {

// Every group of four bytes is one operation on either the int containers or the string
// containers. Apply turns the two operand bytes into values, carries out the operation on a script
// container and on its standard model, and aborts if they answer differently. It then compares the
// contents of the array, the set and the map, so damage to one that was not touched shows as well.
// The containers start empty for each input while the context stays, so its error flag is cleared
// after every operation.
void Check(bool condition) {
  if (!condition) std::abort();
}

// A few short texts, some with bytes above 0x7F, so that keys collide often.
std::string TextOf(uint8_t value) {
  static const char* const kTexts[] = {"",     "a",     "B",  "ab",       "Ab",
                                       "\xE9", "a\xFF", "zz", "long text"};
  // Nine texts with zero to two x added make 27 keys: byte 10 gives "ax", from 10 % 9 = 1 and 10 /
  // 9 % 3 = 1.
  return std::string(kTexts[value % 9]) + std::string(value / 9 % 3, 'x');
}

// With three elements the remainder runs from 0 to 5. From byte 250 up the result is negative
// whatever the size, as the remainder cannot exceed 255.
template <typename Model>
int32_t Index(uint8_t raw, const Model& model) {
  // Mostly valid, sometimes one or two past the end, sometimes negative.
  return static_cast<int32_t>(raw % (model.size() + 3)) - (raw >= 250 ? 300 : 0);
}

bool InRange(int32_t index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) < size;
}

// Trait picks the script element type, Value is what the models hold and Convert makes a Value
// from an input byte.
template <typename Trait, typename Value, typename Convert>
struct Containers {
  using T = typename Trait::Type;
  zrn::Array<Trait> array;
  zrn::Set<Trait> set;
  zrn::HashMap<Trait, Trait> map;
  std::vector<Value> arrayModel;
  std::set<Value> setModel;
  std::map<Value, Value> mapModel;
  Convert convert;

  static Value Read(T element) { return Value(element); }

  void Apply(zrn::ScriptContext& context, uint8_t op, uint8_t a, uint8_t b) {
    const Value value = convert(b);
    const Value key = convert(a);
    // For strings value_c hands out the buffers of value and key, so these two have to outlive
    // each use of v and k.
    const T v = T(value_c(value));
    const T k = T(value_c(key));
    // Permits an error for this operation; while it is false the flag has to be clear at the end.
    bool mayErr = false;
    switch (op % 17) {
      case 0:
        Check(array.Append(v) == static_cast<int32_t>(arrayModel.size()));
        arrayModel.push_back(value);
        break;
      case 1: {
        const int32_t at = Index(a, arrayModel);
        const bool ok = at >= 0 && static_cast<size_t>(at) <= arrayModel.size();
        array.InsertAt(v, at);
        if (ok) arrayModel.insert(arrayModel.begin() + at, value);
        mayErr = !ok;
        break;
      }
      case 2: {
        const int32_t at = Index(a, arrayModel);
        mayErr = !InRange(at, arrayModel.size());
        array.RemoveUnordered(at);
        if (!mayErr) {
          // The last element takes the freed place: 1, 2, 3 without index 0 becomes 3, 2.
          arrayModel[at] = arrayModel.back();
          arrayModel.pop_back();
        }
        break;
      }
      case 3: {
        const int32_t at = Index(a, arrayModel);
        mayErr = !InRange(at, arrayModel.size());
        array.RemoveOrdered(at);
        if (!mayErr) arrayModel.erase(arrayModel.begin() + at);
        break;
      }
      case 4: {
        const int32_t at = Index(a, arrayModel);
        mayErr = !InRange(at, arrayModel.size());
        array.Overwrite(at, v);
        if (!mayErr) arrayModel[at] = value;
        break;
      }
      case 5: {
        const int32_t found = array.FindIndex(v);
        int32_t expected = -1;
        for (size_t i = 0; i < arrayModel.size(); ++i) {
          if (arrayModel[i] == value) {
            expected = static_cast<int32_t>(i);
            break;
          }
        }
        Check(found == expected);
        break;
      }
      case 6:
        set.SetInsert(v);
        setModel.insert(value);
        break;
      case 7: {
        const int32_t at = Index(a, setModel);
        mayErr = !InRange(at, setModel.size());
        set.RemoveOrdered(at);
        // The index is a rank in sorted order, which works because the script set has to keep its
        // items in the same order as std::set.
        if (!mayErr) setModel.erase(std::next(setModel.begin(), at));
        break;
      }
      case 8:
        Check((set.FindIndex(v) >= 0) == (setModel.count(value) == 1));
        break;
      case 9:
        Check(map.Insert(k, v) == mapModel.emplace(key, value).second);
        break;
      case 10:
        map.Assign(k, v);
        mapModel[key] = value;
        break;
      case 11:
        Check(map.Remove(k) == (mapModel.erase(key) == 1));
        break;
      case 12: {
        const auto found = mapModel.find(key);
        Check(Read(map.Get(k)) == (found == mapModel.end() ? convert.Default() : found->second));
        break;
      }
      case 13: {
        typename Trait::Out removedKey{};
        const uint32_t n = a % (mapModel.size() + 2);
        const bool present = map.GetKey(n, &removedKey);
        Check(present == (n < mapModel.size()));
        if (present) {
          // The model cannot predict which key sits at position n, so the key read there tells
          // which model entry to erase once RemoveElement has taken it out.
          const Value held = Read(removedKey);
          Check(map.RemoveElement(n));
          Check(mapModel.erase(held) == 1);
        } else {
          Check(!map.RemoveElement(n));
        }
        break;
      }
      case 14:
        if (b & 1) {
          array.Clear();
          arrayModel.clear();
        }
        if (b & 2) {
          set.Clear();
          setModel.clear();
        }
        if (b & 4) {
          map.Clear();
          mapModel.clear();
        }
        break;
      case 15: {
        // Copies through a second container and back, and from itself.
        zrn::Array<Trait> otherArray;
        // The models stay as they are through these copies, so the checks at the end show whether
        // elements were lost, doubled or left depending on a container that has just been
        // destroyed.
        otherArray.CopyFrom(array);
        array.CopyFrom(array);
        array.CopyFrom(otherArray);
        zrn::HashMap<Trait, Trait> otherMap;
        otherMap.CopyFrom(map);
        map.CopyFrom(otherMap);
        if (b & 1) {
          const int32_t n = static_cast<int32_t>(a % (arrayModel.size() + 1));
          // Adopt is given the array's own items, so source and destination are the same storage.
          // n is at most the current size: with three elements and a = 5, only 5 % 4 = 1 remains.
          array.Adopt(array.Items(), n);
          arrayModel.resize(n);
        }
        break;
      }
      default: {
        uint32_t visited = 0;
        for (uint32_t it = map.Begin(); it != map.End(); it = map.Next(it)) {
          const auto found = mapModel.find(Read(map.KeyAt(it)));
          Check(found != mapModel.end() && Read(map.ValueAt(it)) == found->second);
          ++visited;
        }
        Check(visited == mapModel.size());
        // Stepping on from the end may raise an error but must leave the map intact.
        map.Next(map.End());
        mayErr = true;
        break;
      }
    }
    if (!mayErr) Check(!context.ErrorFlag());
    context.ClearErrorFlag();

    Check(array.Count() == static_cast<int32_t>(arrayModel.size()));
    for (size_t i = 0; i < arrayModel.size(); ++i) Check(Read(array.Items()[i]) == arrayModel[i]);
    Check(set.Count() == static_cast<int32_t>(setModel.size()));
    size_t i = 0;
    // This checks order too. std::string orders bytes as unsigned, so "\xE9" comes after "zz" and
    // the script set has to agree.
    for (const Value& element : setModel) Check(Read(set.Items()[i++]) == element);
    Check(map.Count() == mapModel.size());
    // Removed entries count together with the live ones against half the capacity: at 16 the two
    // together may reach 8.
    Check(map.Count() + map.RemovedCount() <= map.Capacity() / 2 || map.Capacity() == 0);
    for (const auto& [mapKey, mapValue] : mapModel) {
      const T probe = T(value_c(mapKey));
      Check(map.Contains(probe) && Read(map.Get(probe)) == mapValue);
    }
  }

  static int32_t value_c(int32_t value) { return value; }
  static const char* value_c(const std::string& value) { return value.c_str(); }
};

struct IntOf {
  // Gives -16 to 47, so negative numbers occur and values repeat: byte 70 becomes 70 % 64 - 16 =
  // -10.
  int32_t operator()(uint8_t b) const { return static_cast<int32_t>(b % 64) - 16; }
  int32_t Default() const { return 0; }
};
struct TextOfByte {
  std::string operator()(uint8_t b) const { return TextOf(b); }
  std::string Default() const { return ""; }
};

struct Fixture {
  zrn::ScriptContext context{zrn::CreateStaticBuffer(1 << 16, false)};
  Fixture() { SetLogsSilenced(true); }
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(container_ops_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static Fixture fixture;
  Containers<zrn::IntTrait, int32_t, IntOf> ints;
  Containers<zrn::StringTrait, std::string, TextOfByte> strings;
  for (size_t at = 0; at + 4 <= size; at += 4) {
    // The top bit of the first byte picks the strings; its other bits are not used.
    if (data[at] & 0x80) {
      strings.Apply(fixture.context, data[at + 1], data[at + 2], data[at + 3]);
    } else {
      ints.Apply(fixture.context, data[at + 1], data[at + 2], data[at + 3]);
    }
  }
  return 0;
}

}  // namespace container_ops_fuzz
