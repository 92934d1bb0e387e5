// Script container objects driven through their virtual operations, as the
// method handlers drive them, with managed elements whose instances are
// created and destroyed between the steps: an array<Managed>, a second one
// to copy and swap with, a map<Managed,int> and a map<string,Managed>. After
// every step each is checked against a model that knows which instance every
// element was stored with (a destroyed one reads null), and bad indexes and
// partners must be reported and change nothing. Tracker references must all
// be given back: leaks and double releases show under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/static_buffer.h"

namespace container_class_fuzz {

namespace {

// Each group of four input bytes becomes one step: a change to an array or map, or the death or
// replacement of an instance that containers may still refer to. Instances gives each one it makes
// a serial, and the models hold serials in place of pointers, so they still know what an element
// was stored with after its instance is gone. Run applies a step to container and model alike and
// aborts on the first difference. The context and its classes outlive a single input, so an error
// flag left set would spoil later steps.
void Check(bool condition) {
  if (!condition) std::abort();
}

// Bytes that name an instance are taken modulo kSlots + 1, and the extra value stands for null:
// byte 7 names slot 2, byte 4 names null.
constexpr int kSlots = 4;

// Built once and kept for the whole process. The three classes are declared after context, so they
// are destroyed before the context they were made with.
struct Fixture {
  zrn::ScriptContext context{zrn::CreateStaticBuffer(1 << 16, false)};
  zrn::Class* thing = nullptr;
  std::unique_ptr<zrn::Class> arrayClass;
  std::unique_ptr<zrn::Class> managedIntClass;
  std::unique_ptr<zrn::Class> stringManagedClass;
  Fixture() {
    SetLogsSilenced(true);
    thing = context.DeclareClass("Thing", context.RootClass(), zrn::kTypeManaged, 32);
    arrayClass.reset(zrn::NewContainerClass(4, "array<Managed>", &context, nullptr));
    managedIntClass.reset(zrn::NewContainerClass(35, "map<Managed,int>", &context, nullptr));
    stringManagedClass.reset(zrn::NewContainerClass(24, "map<string,Managed>", &context, nullptr));
  }
};

// Instances by slot; a serial names each instance ever made (0: null).
struct Instances {
  std::unique_ptr<zrn::ManagedInstance> slots[kSlots];
  uint32_t serials[kSlots] = {};
  // Starts at 1 because 0 means null or an empty slot. Serials are not reused within a run, so a
  // new instance at an old address still counts as a different one.
  uint32_t nextSerial = 1;

  void Make(int slot, zrn::Class* cls) {
    slots[slot] = std::make_unique<zrn::ManagedInstance>(cls);
    serials[slot] = nextSerial++;
  }
  void Destroy(int slot) {
    slots[slot].reset();
    // With the serial gone from its slot, Target finds no match for elements stored with it and
    // returns null.
    serials[slot] = 0;
  }
  // The argument a byte names: an instance slot, or null.
  zrn::Instance* Argument(uint8_t b) const {
    const int slot = b % (kSlots + 1);
    return slot == kSlots ? nullptr : slots[slot].get();
  }
  uint32_t SerialOf(uint8_t b) const {
    const int slot = b % (kSlots + 1);
    return slot == kSlots || !slots[slot] ? 0 : serials[slot];
  }
  // What an element stored with serial reads now.
  zrn::Instance* Target(uint32_t serial) const {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (serial != 0 && serials[slot] == serial) return slots[slot].get();
    }
    return nullptr;
  }
};

// Result records: a counted one (a managed class reference) and a plain one.
struct Results {
  zrn::Variable counted;
  zrn::Variable plain;
  zrn::Variable number;
  Results(zrn::ScriptContext& context, zrn::Class* thing) {
    counted.type = thing->TypeWord();
    counted.module = &context;
    plain.type = context.IntType()->TypeWord();
    number.type = plain.type;
  }
  ~Results() {
    // The last Get leaves a tracker reference in counted, and this record is its holder, so it has
    // to be given back here.
    if (counted.value.p != nullptr) static_cast<zrn::WeakPtrTracker*>(counted.value.p)->Release();
  }
  zrn::Instance* CountedTarget() const {
    auto* tracker = static_cast<zrn::WeakPtrTracker*>(counted.value.p);
    zrn::WeakPtrBase* target = tracker != nullptr ? tracker->Target() : nullptr;
    return target != nullptr ? static_cast<zrn::ManagedInstance*>(target) : nullptr;
  }
};

// With three elements the remainder runs from 0 to 4, so 3 and 4 lie past the end. Byte 252 gives
// 2 - 7 = -5. With many elements a byte from 250 up can still give a valid index, so callers test
// the range themselves.
int32_t IndexOf(uint8_t raw, size_t size) {
  // Mostly valid, sometimes past the end, sometimes negative.
  return static_cast<int32_t>(raw % (size + 2)) - (raw >= 250 ? 7 : 0);
}

const char* KeyText(uint8_t b) {
  static const char* const kKeys[] = {"", "a", "B", "ab", "long key text"};
  return kKeys[b % 5];
}

// The state of one input. Members are destroyed in reverse order: the containers first, then the
// result records, then the instances, all while the fixture still lives.
struct Run {
  Fixture& f;
  Instances instances;
  Results results{f.context, f.thing};
  std::unique_ptr<zrn::BaseScriptedArray> arrays[2];
  std::vector<uint32_t> arrayModels[2];
  std::unique_ptr<zrn::BaseScriptedMap> byInstance;
  std::map<uint32_t, int32_t> byInstanceModel;  // live keys by serial
  size_t deadKeys = 0;                          // entries whose key died
  std::unique_ptr<zrn::BaseScriptedMap> byText;
  std::map<std::string, uint32_t> byTextModel;

  explicit Run(Fixture& fixture) : f(fixture) {
    for (auto& array : arrays)
      array = std::make_unique<zrn::ScriptArrayOfManaged>(f.arrayClass.get());
    byInstance.reset(static_cast<zrn::BaseScriptedMap*>(
        f.managedIntClass->ConstructInstance(::operator new(zrn::kMapNativeSize))));
    byText.reset(static_cast<zrn::BaseScriptedMap*>(
        f.stringManagedClass->ConstructInstance(::operator new(zrn::kMapNativeSize))));
  }

  void CheckGet(zrn::BaseScriptedArray& array, int32_t index, uint32_t serial) {
    // A non-null address that is no instance, so a Get that leaves the record untouched fails even
    // where null is expected.
    results.plain.value.p = &results;
    array.Get(results.plain, index);
    Check(results.plain.value.p == instances.Target(serial));
    // counted may still hold the reference from an earlier read, so Get has to give that one back
    // when it stores the new one.
    array.Get(results.counted, index);
    Check(results.CountedTarget() == instances.Target(serial));
  }

  // Entries whose key dies stay in the map under a tracker nobody can name.
  void KeyDies(uint32_t serial) {
    // Only a serial that is a key in the map counts. The caller must pass it before Destroy sets
    // the slot's serial to 0.
    if (byInstanceModel.erase(serial) != 0) ++deadKeys;
  }

  void ArrayStep(int which, uint8_t op, uint8_t a, uint8_t b) {
    zrn::BaseScriptedArray& array = *arrays[which];
    std::vector<uint32_t>& model = arrayModels[which];
    zrn::Instance* value = instances.Argument(b);
    const uint32_t serial = instances.SerialOf(b);
    const int32_t at = IndexOf(a, model.size());
    const bool inside = at >= 0 && static_cast<size_t>(at) < model.size();
    bool expectError = false;
    switch (op % 10) {
      case 0:
        Check(array.Insert(&value) == static_cast<int32_t>(model.size()));
        model.push_back(serial);
        break;
      case 1: {
        // Inserting may also append: with three elements index 3 is accepted here, although inside
        // is false for it.
        const bool fits = at >= 0 && static_cast<size_t>(at) <= model.size();
        array.InsertAt(&value, at);
        if (fits) model.insert(model.begin() + at, serial);
        expectError = !fits;
        break;
      }
      case 2:
        array.Remove(at);
        if (inside) {
          // Remove fills the gap with the last element: serials 5, 6, 7 without index 0 become 7,
          // 6.
          model[static_cast<size_t>(at)] = model.back();
          model.pop_back();
        }
        expectError = !inside;
        break;
      case 3:
        array.RemoveOrdered(at);
        if (inside) model.erase(model.begin() + at);
        expectError = !inside;
        break;
      case 4:
        array.Set(at, &value);
        if (inside) model[static_cast<size_t>(at)] = serial;
        expectError = !inside;
        break;
      case 5:
        if (inside) {
          CheckGet(array, at, model[static_cast<size_t>(at)]);
        } else {
          // Serial 0 makes CheckGet expect null in both records, so a bad index has to write null
          // as well as raise the error.
          CheckGet(array, at, 0);
          expectError = true;
        }
        break;
      case 6: {
        array.Find(results.number, &value);
        int32_t expected = -1;
        for (size_t i = 0; i < model.size(); ++i) {
          // Serials are compared, not what the elements read now. An element whose instance died
          // keeps its old serial and reads null, yet a search for null must pass over it and find
          // only one stored as null.
          if (model[i] == serial) {
            expected = static_cast<int32_t>(i);
            break;
          }
        }
        Check(results.number.value.i == expected);
        break;
      }
      case 7: {
        // Copy or swap with the other array, itself, or a wrong partner.
        zrn::Instance* partners[] = {arrays[1 - which].get(), &array, byInstance.get(), nullptr};
        zrn::Instance* partner = partners[a % 4];
        // Remainders 0 and 1 pick an array of the same class, 2 a map and 3 null; the last two
        // must raise an error. Copying from or swapping with itself has to leave the array as it
        // is, so only remainder 0 touches the models.
        const bool same = a % 4 < 2;
        if (b & 1) {
          array.Swap(results.number, partner);
          if (a % 4 == 0) std::swap(model, arrayModels[1 - which]);
        } else {
          array.Copy(partner);
          if (a % 4 == 0) model = arrayModels[1 - which];
        }
        expectError = !same;
        break;
      }
      case 8:
        array.Clear();
        model.clear();
        break;
      default: {
        std::vector<zrn::WeakPtrTracker*> trackers;
        for (size_t i = 0; i < static_cast<size_t>(a % 4); ++i) {
          zrn::WeakPtrTracker* tracker = nullptr;
          zrn::WeakPtrTracker::Acquire(tracker, instances.slots[i].get());
          trackers.push_back(tracker);
        }
        Check(array.Init(trackers.data(), static_cast<int32_t>(trackers.size())) ==
              static_cast<int32_t>(trackers.size()));
        model.clear();
        for (size_t i = 0; i < trackers.size(); ++i) {
          model.push_back(instances.slots[i] ? instances.serials[i] : 0);
          // The local references go before the next step, so from here on the array can rely only
          // on references it took itself in Init.
          if (trackers[i] != nullptr) trackers[i]->Release();
        }
        break;
      }
    }
    // Compared both ways: a missing error fails just as an unexpected one does.
    Check(f.context.ErrorFlag() == expectError);
    f.context.ClearErrorFlag();
    Check(array.Count() == static_cast<int32_t>(model.size()));
  }

  void ByInstanceStep(uint8_t op, uint8_t a, uint8_t b) {
    zrn::BaseScriptedMap& map = *byInstance;
    zrn::Instance* key = instances.Argument(a);
    const uint32_t serial = instances.SerialOf(a);
    const int32_t value = b;
    const auto found = byInstanceModel.find(serial);
    switch (op % 6) {
      case 0:
        Check(map.Insert(&key, &value) == (found == byInstanceModel.end()));
        // emplace keeps the value of a key already present, and Insert has to do the same; Set is
        // the one that replaces it.
        byInstanceModel.emplace(serial, value);
        break;
      case 1:
        map.Set(&key, &value);
        byInstanceModel[serial] = value;
        break;
      case 2:
        map.Remove(&key);
        byInstanceModel.erase(serial);
        break;
      case 3:
        map.Contains(results.number, &key);
        Check(results.number.value.i == (found != byInstanceModel.end() ? 1 : 0));
        map.Get(results.number, &key);
        Check(results.number.value.i == (found != byInstanceModel.end() ? found->second : 0));
        break;
      case 4: {
        // An odd b copies the map onto itself, which must change nothing; an even one offers an
        // array, which must be refused with an error.
        zrn::Instance* partner = b & 1 ? static_cast<zrn::Instance*>(&map) : arrays[0].get();
        map.Copy(partner);
        Check(f.context.ErrorFlag() == !(b & 1));
        f.context.ClearErrorFlag();
        break;
      }
      default:
        map.Clear();
        byInstanceModel.clear();
        // Of the operations here only Clear gets rid of entries with dead keys, as no argument can
        // name them for Remove.
        deadKeys = 0;
        break;
    }
    Check(!f.context.ErrorFlag());
    // Dead entries still count: with three keys of which one has died, the model holds 2, deadKeys
    // is 1 and Count must be 3.
    Check(static_cast<size_t>(map.Count()) == byInstanceModel.size() + deadKeys);
    uint32_t walked = 0;
    for (uint32_t it = map.Begin(); it != map.End(); it = map.Next(it)) ++walked;
    Check(walked == static_cast<uint32_t>(map.Count()));
  }

  void ByTextStep(uint8_t op, uint8_t a, uint8_t b) {
    zrn::BaseScriptedMap& map = *byText;
    const char* key = KeyText(a);
    zrn::Instance* value = instances.Argument(b);
    const uint32_t serial = instances.SerialOf(b);
    const auto found = byTextModel.find(key);
    switch (op % 5) {
      case 0:
        Check(map.Insert(&key, &value) == (found == byTextModel.end()));
        byTextModel.emplace(key, serial);
        break;
      case 1:
        map.Set(&key, &value);
        byTextModel[key] = serial;
        break;
      case 2:
        map.Remove(&key);
        byTextModel.erase(key);
        break;
      case 3: {
        // The n-th entry's key, then its removal by position.
        const int32_t n = IndexOf(a, byTextModel.size());
        zrn::Variable text;
        text.type = f.context.StringType()->TypeWord();
        text.module = &f.context;
        text.value.text = f.context.EmptyString();
        map.GetKey(text, n);
        const bool inside = n >= 0 && static_cast<size_t>(n) < byTextModel.size();
        if (inside) {
          // The model does not depend on the map's order. It requires that the text is one of its
          // keys and drops that one, so RemoveElement has to remove the entry that GetKey named.
          Check(byTextModel.count(text.value.text) == 1);
          byTextModel.erase(text.value.text);
        }
        // The result is the number of entries left. A position out of range must leave the count
        // as it was, and unlike with the arrays no error is expected.
        Check(map.RemoveElement(n) == static_cast<int32_t>(byTextModel.size()));
        f.context.FreeString(text.value.text);
        break;
      }
      default:
        map.Get(results.counted, &key);
        Check(results.CountedTarget() ==
              (found != byTextModel.end() ? instances.Target(found->second) : nullptr));
        break;
    }
    Check(!f.context.ErrorFlag());
    Check(static_cast<size_t>(map.Count()) == byTextModel.size());
  }

  void Step(uint8_t selector, uint8_t op, uint8_t a, uint8_t b) {
    switch (selector % 6) {
      case 0:
      case 1:
        ArrayStep(selector % 2, op, a, b);
        break;
      case 2:
        ByInstanceStep(op, a, b);
        break;
      case 3:
        ByTextStep(op, a, b);
        break;
      default: {
        const int slot = a % kSlots;
        if (instances.slots[slot]) KeyDies(instances.serials[slot]);
        instances.Destroy(slot);
        // Without a new instance the slot stays empty and its bytes act as null. A new one gets a
        // fresh serial, so elements stored with the old one must go on reading null.
        if (op & 1) instances.Make(slot, f.thing);
        break;
      }
    }
  }
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(container_class_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  static Fixture fixture;
  Run run(fixture);
  for (int slot = 0; slot < kSlots; ++slot) run.instances.Make(slot, fixture.thing);
  // A tail of fewer than four bytes is ignored.
  for (size_t at = 0; at + 4 <= size; at += 4) {
    run.Step(data[at], data[at + 1], data[at + 2], data[at + 3]);
  }
  return 0;
}

}  // namespace container_class_fuzz
