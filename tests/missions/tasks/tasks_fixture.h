#pragma once
// Persons for the task and diary tests: plain objects standing in for
// persons, each with an identity, named, with an AI unit, and a settable
// game date.

#include <map>
#include <memory>

#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "objects/object.h"

namespace tasks_test {

class TestPersons final : public MissionPersons {
 public:
  TestPersons() { before_ = InstallMissionPersons(this); }
  ~TestPersons() override { InstallMissionPersons(before_); }

  // A person with an identity, the given object id and name.
  Object* Add(int64_t objectId, const char* name) {
    Ref<Object> person(new Object(nullptr, CreationRecord{-1, objectId}, true));
    Entry& entry = people_[person.Get()];
    entry.object = person;
    entry.identity = std::make_unique<Identity>();
    entry.name = RString(name);
    return person.Get();
  }
  Identity& Of(Object* person) { return *people_.at(person).identity; }

  Identity* IdentityOf(const Object* object) const override {
    const auto found = people_.find(object);
    return found != people_.end() ? found->second.identity.get() : nullptr;
  }
  RString PersonName(const Object* person) const override {
    const auto found = people_.find(person);
    return found != people_.end() ? found->second.name : RString("");
  }
  bool HasAIUnit(const Object* person) const override { return people_.count(person) != 0; }
  Object* FindObject(int64_t id) const override {
    for (const auto& [object, entry] : people_) {
      if (object->GetObjectIdValue() == id) return entry.object.Get();
    }
    return nullptr;
  }
  std::tm CurrentDate() const override { return date; }

  std::tm date = [] {
    std::tm start{};
    start.tm_year = 126;
    start.tm_mon = 11;
    start.tm_mday = 29;
    start.tm_hour = 19;
    start.tm_isdst = -1;
    std::mktime(&start);
    return start;
  }();

 private:
  struct Entry {
    Ref<Object> object;
    std::unique_ptr<Identity> identity;
    RString name;
  };
  std::map<const Object*, Entry> people_;
  MissionPersons* before_ = nullptr;
};

}  // namespace tasks_test
