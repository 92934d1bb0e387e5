#pragma once
// The list of the concrete classes of one saveable base, by class name:
// each class adds its record once at program start, and a saved object is
// made again by the name its archive holds. Records are added at the head,
// so of two records sharing a name the one added last is found.

#include <memory>
#include <mutex>

#include "core/strings/c_string.h"

template <class Base>
struct FactoryRecord {
  // The class name; the record does not own the text.
  const char* name = "";
  // Makes an empty instance of the class.
  std::unique_ptr<Base> (*create)() = nullptr;
  FactoryRecord* next = nullptr;
};

template <class Base>
class FactoryList {
 public:
  // The record must outlive the list.
  void Add(FactoryRecord<Base>& record) {
    const std::lock_guard<std::mutex> lock(mutex_);
    record.next = head_;
    head_ = &record;
  }
  // Takes the record out again (a class that goes before the list).
  void Remove(const FactoryRecord<Base>& record) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (FactoryRecord<Base>** slot = &head_; *slot != nullptr; slot = &(*slot)->next) {
      if (*slot == &record) {
        *slot = record.next;
        return;
      }
    }
  }
  // The first record, in the order of the walk, whose name equals the
  // name with ASCII case ignored; null for none.
  const FactoryRecord<Base>* Find(const char* name) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const FactoryRecord<Base>* record = head_; record != nullptr; record = record->next) {
      if (StrICmp(record->name, name) == 0) return record;
    }
    return nullptr;
  }

 private:
  mutable std::mutex mutex_;
  FactoryRecord<Base>* head_ = nullptr;
};

// A new instance of the class the name finds in the list, or null.
template <class Base>
std::unique_ptr<Base> FindInFactoryList(const FactoryList<Base>& list, const char* name) {
  const FactoryRecord<Base>* const record = list.Find(name);
  return record != nullptr && record->create != nullptr ? record->create() : nullptr;
}

// Adds a class's record to a list for as long as it lives; a static one
// registers the class at program start.
template <class Base>
class FactoryRegistration {
 public:
  FactoryRegistration(FactoryList<Base>& list, const char* name, std::unique_ptr<Base> (*create)())
      : list_(list), record_{name, create, nullptr} {
    list_.Add(record_);
  }
  ~FactoryRegistration() { list_.Remove(record_); }
  FactoryRegistration(const FactoryRegistration&) = delete;
  FactoryRegistration& operator=(const FactoryRegistration&) = delete;
  const FactoryRecord<Base>& Record() const { return record_; }

 private:
  FactoryList<Base>& list_;
  FactoryRecord<Base> record_;
};
