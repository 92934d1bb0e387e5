/*
 * Checks who ends up owning the objects appended to nested ScopedObjectList scopes. The
 * CountedError objects of a test share one counter, so its value tells whether the end of a scope
 * deleted them or passed them on, and Texts reads back what a scope still holds and in which
 * order. Inner scopes sit in C++ blocks because hand-over and deletion happen when the scope is
 * destroyed.
 */
#include "core/containers/scoped_object_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts destructions so that deleted and handed-over objects can be told
// apart.
class CountedError : public ErrorInfoText {
 public:
  CountedError(const char* text, int& deaths) : ErrorInfoText(text), deaths_(deaths) {}
  ~CountedError() override { ++deaths_; }

 private:
  // Held by reference, so the counter must outlive the objects; the tests declare it before the
  // scopes and before any pointer that takes an object over.
  int& deaths_;
};

std::vector<std::string> Texts(const ScopedObjectList& scope) {
  std::vector<std::string> out;
  for (const ErrorInfo* object = scope.First(); object != nullptr; object = scope.After(object)) {
    // The cast is unchecked and holds only because these tests append nothing but CountedError,
    // which derives from ErrorInfoText.
    out.emplace_back(static_cast<const ErrorInfoText*>(object)->Text().CStr());
  }
  return out;
}

TEST(ScopedObjectListTest, InnerScopeHandsItsObjectsToTheParent) {
  int deaths = 0;
  ScopedObjectList outer(false);
  outer.Append(std::make_unique<CountedError>("outer", deaths));
  {
    ScopedObjectList inner(true);
    EXPECT_EQ(ScopedObjectList::Innermost(), &inner);
    EXPECT_EQ(inner.Enclosing(), &outer);
    inner.Append(std::make_unique<CountedError>("first", deaths));
    inner.Append(std::make_unique<CountedError>("second", deaths));
  }
  EXPECT_EQ(ScopedObjectList::Innermost(), &outer);
  EXPECT_EQ(deaths, 0);
  // Handed-over objects go behind the parent's own and keep their order.
  EXPECT_EQ(Texts(outer), (std::vector<std::string>{"outer", "first", "second"}));
}

TEST(ScopedObjectListTest, ScopeWithoutHandOverDeletesItsObjects) {
  int deaths = 0;
  EXPECT_EQ(ScopedObjectList::Innermost(), nullptr);
  {
    ScopedObjectList outer(true);  // no parent to hand to
    // Asking for hand-over has no effect without an enclosing scope, so this scope deletes its
    // object at the end and the count goes from 2 to 3.
    EXPECT_FALSE(outer.HandsToParent());
    outer.Append(std::make_unique<CountedError>("kept until the end", deaths));
    {
      ScopedObjectList inner(false);
      inner.Append(std::make_unique<CountedError>("a", deaths));
      inner.Append(std::make_unique<CountedError>("b", deaths));
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(Texts(outer), (std::vector<std::string>{"kept until the end"}));
  }
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(ScopedObjectList::Innermost(), nullptr);
}

TEST(ScopedObjectListTest, HandOverPassesThroughSeveralLevels) {
  int deaths = 0;
  ScopedObjectList outer(false);
  {
    ScopedObjectList middle(true);
    {
      ScopedObjectList inner(true);
      inner.Append(std::make_unique<CountedError>("deep", deaths));
    }
    middle.Append(std::make_unique<CountedError>("middle", deaths));
  }
  // "deep" reached the middle scope when the inner one ended, before "middle" was appended, so it
  // comes first here too.
  EXPECT_EQ(Texts(outer), (std::vector<std::string>{"deep", "middle"}));
  EXPECT_EQ(deaths, 0);
}

TEST(ScopedObjectListTest, UnlinkedObjectsBelongToTheCaller) {
  int deaths = 0;
  std::unique_ptr<ErrorInfo> taken;
  {
    ScopedObjectList scope(false);
    scope.Append(std::make_unique<CountedError>("taken", deaths));
    scope.Append(std::make_unique<CountedError>("left", deaths));
    // The scope no longer deletes an unlinked object: its end raises the count to 1 for "left"
    // alone, and the reset below raises it to 2.
    taken = ScopedObjectList::Unlink(scope.First());
    EXPECT_EQ(Texts(scope), (std::vector<std::string>{"left"}));
  }
  EXPECT_EQ(deaths, 1);
  ASSERT_NE(taken, nullptr);
  EXPECT_FALSE(taken->IsLinked());
  taken.reset();
  EXPECT_EQ(deaths, 2);
}

}  // namespace
