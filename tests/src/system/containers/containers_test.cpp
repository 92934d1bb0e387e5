/*
 * Checks two property containers against one class description. PropertySet stores just the
 * entries that were set and falls back on an ancestor, while BaseSource has a slot for each
 * declared property and no chain. Layout declares the class, and the indices it hands out are the
 * keys the tests use. Values go in through the pointers of the Ref accessors or as text, and come
 * back by index or by name. Containers are reference counted, so a test either wraps one in Held
 * or calls Release itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/system/containers/base_source.h"
#include "src/system/containers/property_set.h"

namespace zrn {
namespace {

// Properties 0..10 are Floats named f0..f10, then one of each other kind.
class Layout {
 public:
  // The loop has to run first: the tests use literal indices, such as 7 for f7, and these match
  // only while the Floats take the first eleven places.
  Layout() : reflected_("Layout") {
    for (int i = 0; i <= 10; ++i)
      Add(kPropertyFloat, ("f" + std::to_string(i)).c_str(), "");
    // The default "4" differs from zero so that a test can tell the declared default from an empty
    // own value.
    count = Add(kPropertyInt, "count", "4");
    flag = Add(kPropertyBool, "flag", "");
    text = Add(kPropertyString, "text", "");
    position = Add(kPropertyVector3, "position", "");
    transform = Add(kPropertyMatrix34, "transform", "");
    nested = Add(kPropertyObject, "nested", nullptr);
    weights = Add(kPropertyArray + kPropertyFloat, "weights", nullptr);
    ids = Add(kPropertyArray + kPropertyInt, "ids", nullptr);
    // The entry with a null name ends the table. Text equal to a name stands for its number, so
    // "Medium" sets 2.
    const PropertyChoice quality[] = {{"Copy", nullptr, 0}, {"Fastest", nullptr, 1},
                                      {"Medium", nullptr, 2}, {"Best", nullptr, 3},
                                      {nullptr, nullptr, 0}};
    BaseVariableDef definition("");
    mode = reflected_.AddVariable(std::move(BaseVariableDef::InitWithPairs(
        definition, kPropertyInt, "mode", 0, "0", "combobox", nullptr, nullptr, quality, 0)));
    name = Add(kPropertyResourceName, "name", "");
  }
  // Containers are built on this pointer, so the Layout has to outlive them.
  const ReflectedClass* Class() const { return &reflected_; }

  int32_t count, flag, text, position, transform, nested, weights, ids, mode, name;

 private:
  // Returns the index that AddVariable assigns, which is the key for all index accessors.
  int32_t Add(int32_t type, const char* propertyName, const char* defaultText) {
    return reflected_.AddVariable(BaseVariableDef(type, propertyName, 3, defaultText, "editbox",
                                                  nullptr, nullptr, nullptr, 0));
  }
  ReflectedClass reflected_;
};

// gtest constructs a new fixture for each test, so no test sees another's class. The member
// layout_ is destroyed after the locals of the test body, so each Held releases its container
// while the class still exists.
class Containers : public ::testing::Test {
 protected:
  Layout layout_;
};

// A reference-counted holder that releases on scope exit.
template <typename Container>
struct Held {
  // Takes over the reference the container is created with; the destructor gives back that one
  // reference and no more.
  explicit Held(const ReflectedClass* reflected) : container(new Container(reflected)) {}
  ~Held() { container->Release(); }
  Container* operator->() const { return container; }
  Container& operator*() const { return *container; }
  Container* container;
};

// Writes through GetFloatRef in mixed order and then reads, walks and clears, with an ancestor
// that sets only index 7.
TEST_F(Containers, SparseEntriesStaySortedAndInsertAtTheirPlace) {
  Held<PropertySet> ancestor(layout_.Class());
  *ancestor->GetFloatRef(7) = 70.0f;
  Held<PropertySet> set(layout_.Class());
  ASSERT_TRUE(set->SetAncestor(ancestor.container));
  // 2 has to go before 9 and 5 between them, so both a front and a middle insertion happen.
  for (int32_t index : {9, 2, 5}) *set->GetFloatRef(index) = static_cast<float>(index);
  // 1 lies below the smallest stored index and 10 above the largest, so the search must miss
  // cleanly at both ends.
  EXPECT_FALSE(set->HasOwnProperty(1));
  EXPECT_FALSE(set->HasOwnProperty(10));
  EXPECT_TRUE(set->HasProperty(7)) << "the ancestor sets it";
  EXPECT_EQ(set->GetFloat(7), 70.0f);

  // Asking for the reference creates the entry, here between 5 and 9. From then on it hides the
  // ancestor's 70.
  float* const own = set->GetFloatRef(7);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(*own, 0.0f) << "a new own value is empty, not the inherited one";
  std::vector<int32_t> visited;
  ContainerIterator it;
  // First puts the lowest own index into it.index, and Next gives the following one or -1, which
  // ends the loop.
  for (set->First(it); it.index >= 0; it.index = set->Next(it.index)) visited.push_back(it.index);
  EXPECT_EQ(visited, (std::vector<int32_t>{2, 5, 7, 9}));
  EXPECT_EQ(set->Next(-1), -1) << "the end stays the end";

  set->ClearProperty(5);
  EXPECT_FALSE(set->HasOwnProperty(5));
  EXPECT_EQ(set->GetFloat(9), 9.0f);
  set->ClearProperty(7);
  EXPECT_EQ(set->GetFloat("f7"), 70.0f) << "the ancestor's value shows again";
}

// A class wider than 64 properties: entries on both sides of 64, and high
// indices that share their bit modulo 64 (6, 70, 134; 63, 127), read through
// the set's own type and through the container interface.
TEST(WideSparseSets, FindEveryEntryOnBothSidesOf64) {
  // The default is -1 because entry 0 holds 0.0: with a default of 0, losing that entry would go
  // unnoticed.
  ReflectedClass wide("Wide");
  for (int i = 0; i < 200; ++i)
    wide.AddVariable(BaseVariableDef(kPropertyFloat, "f" + std::to_string(i), 3, "-1", "",
                                     nullptr, nullptr, nullptr, 0));
  // The ancestor holds ten times the index, so 1340 instead of 134 would show that the set's own
  // entry was missed.
  Held<PropertySet> ancestor(&wide);
  Held<PropertySet> set(&wide);
  ASSERT_TRUE(set->SetAncestor(ancestor.container));
  *ancestor->GetFloatRef(134) = 1340.0f;
  *ancestor->GetFloatRef(6) = 60.0f;
  // 70 is 64 + 6 and 134 is 2 * 64 + 6, so all three map to bit 6; 63 and 127 both map to bit 63.
  for (int32_t index : {127, 70, 0, 199, 63, 64, 6, 134})
    *set->GetFloatRef(index) = static_cast<float>(index);
  const BaseContainer& asContainer = *set.container;
  // The last three rows were not set. 198 is 3 * 64 + 6, so its bit is taken by 6, 70 and 134, and
  // yet it must read the default.
  const struct {
    int32_t index;
    float value;
  } reads[] = {{0, 0.0f},  {6, 6.0f},   {63, 63.0f},   {64, 64.0f}, {70, 70.0f},
               {127, 127.0f}, {134, 134.0f}, {199, 199.0f}, {5, -1.0f}, {65, -1.0f},
               {198, -1.0f}};
  for (const auto& read : reads) {
    EXPECT_EQ(set->GetFloat(read.index), read.value) << read.index;
    EXPECT_EQ(asContainer.GetFloat(read.index), read.value) << read.index;
  }
  std::vector<int32_t> visited;
  ContainerIterator it;
  for (set->First(it); it.index >= 0; it.index = set->Next(it.index)) visited.push_back(it.index);
  EXPECT_EQ(visited, (std::vector<int32_t>{0, 6, 63, 64, 70, 127, 134, 199}));

  // After both clears 134 still needs bit 6, so a clear must not drop a bit that another entry
  // uses.
  set->ClearProperty(6);
  set->ClearProperty(70);
  EXPECT_EQ(set->GetFloat(6), 60.0f) << "the ancestor's value shows again";
  EXPECT_EQ(set->GetFloat(134), 134.0f) << "an entry sharing the cleared bit stays";
  EXPECT_FALSE(set->HasOwnProperty(70));
  EXPECT_EQ(set->GetFloat(63), 63.0f);
  EXPECT_EQ(set->GetFloat(64), 64.0f);
  // With no declaration there is no -1 to answer, so the result is plain zero, or the caller's
  // default when one is given.
  EXPECT_EQ(set->GetFloat(1000), 0.0f) << "an index the class does not declare";
  EXPECT_EQ(set->GetFloat(-3, 5.0f), 5.0f);
}

TEST_F(Containers, AChildReadsTheAncestorUntilItHasItsOwnValue) {
  Held<PropertySet> base(layout_.Class());
  *base->GetIntRef(layout_.count) = 12;
  Held<PropertySet> child(layout_.Class());
  child->SetAncestor(base.container);
  EXPECT_EQ(child->GetInt(layout_.count), 12);
  EXPECT_EQ(child->GetInt("count", 99), 12) << "a value anywhere in the chain beats the default";
  // Called only for its effect: the new own value 0 hides both the inherited 12 and the declared
  // 4.
  child->GetIntRef(layout_.count);
  EXPECT_EQ(child->GetInt(layout_.count), 0);

  Held<PropertySet> unset(layout_.Class());
  EXPECT_EQ(unset->GetInt(layout_.count), 4) << "the declared default";
  EXPECT_EQ(unset->GetInt(layout_.count, 99), 99) << "the caller's default";
  EXPECT_STREQ(unset->GetString(layout_.text), "") << "an empty default is the empty text";
  // child already leads to base, so accepting this would make a lookup walk in circles. A refused
  // call leaves the ancestor as it was, here null.
  EXPECT_FALSE(base->SetAncestor(child.container)) << "a cycle is refused";
  EXPECT_EQ(base->GetAncestor(), nullptr);
  EXPECT_FALSE(child->SetAncestor(child.container));
}

TEST_F(Containers, WrongKindsAndUnknownNamesAnswerDefaultsAndIndexNothing) {
  // Both kinds go through the same checks by way of the base class. The loop owns each container
  // and releases it at the end of its round.
  for (BaseContainer* container :
       {static_cast<BaseContainer*>(new PropertySet(layout_.Class())),
        static_cast<BaseContainer*>(new BaseSource(layout_.Class()))}) {
    *container->GetIntRef(layout_.count) = 5;
    // The stored 5 is an Int, so a Float read gives a default and does not reinterpret the bits.
    EXPECT_EQ(container->GetFloat(layout_.count), 0.0f) << container->GetClassName();
    EXPECT_EQ(container->GetFloat(layout_.count, 2.5f), 2.5f);
    EXPECT_EQ(container->GetMatrix44(layout_.flag), PropertyMatrix44{}) << "no read past a Bool";
    EXPECT_EQ(container->GetFloatRef(layout_.count), nullptr);
    EXPECT_EQ(container->GetInt("missing"), 0);
    EXPECT_EQ(container->GetInt("missing", 7), 7);
    EXPECT_EQ(container->GetFloatRef(1000), nullptr);
    EXPECT_EQ(container->GetIntArray("missing"), nullptr);
    EXPECT_EQ(container->GetFloatArray(layout_.ids), nullptr);
    // These two calls have no expectation of their own; the test passes if they leave memory alone
    // for indices outside the class.
    container->SetFromText(-1, "1");
    container->ClearProperty(1000);
    container->Release();
  }
}

TEST_F(Containers, TextFormsDifferBetweenTheTwoContainers) {
  // PropertySet takes "true" in lower case only, BaseSource in each of the three spellings. Text
  // such as "yes" is false in both.
  const struct {
    const char* text;
    bool sparse;
    bool dense;
  } bools[] = {{"1", true, true},      {"true", true, true}, {"True", false, true},
               {"TRUE", false, true},  {"0", false, false},  {"yes", false, false}};
  for (const auto& c : bools) {
    Held<PropertySet> set(layout_.Class());
    Held<BaseSource> source(layout_.Class());
    set->SetFromText(layout_.flag, c.text);
    source->SetFromText(layout_.flag, c.text);
    EXPECT_EQ(set->GetBool(layout_.flag), c.sparse) << c.text;
    EXPECT_EQ(source->GetBool(layout_.flag), c.dense) << c.text;
  }
  Held<BaseSource> source(layout_.Class());
  source->SetFromText(layout_.mode, "Medium");
  EXPECT_EQ(source->GetInt(layout_.mode), 2);
  // "7" is no choice name, so it is read as a number, even though the table ends at 3.
  source->SetFromText(layout_.mode, "7");
  EXPECT_EQ(source->GetInt(layout_.mode), 7);
  // Text does not set a matrix here: the three nines are ignored and the result is the identity.
  source->SetFromText(layout_.transform, "9 9 9");
  EXPECT_EQ(source->GetMatrix34(layout_.transform),
            (PropertyMatrix34{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  // Missing components become 0.
  source->SetFromText(layout_.position, "1 2");
  EXPECT_EQ(source->GetVector3(layout_.position), (PropertyVector3{1, 2, 0}));
  // The digits in braces are the hexadecimal id: 1A2B is 6699.
  source->SetFromText(layout_.name, "{1A2B}ui/a.layout");
  EXPECT_EQ(source->GetResourceName(layout_.name).Id(), 0x1A2Bu);

  Held<PropertySet> set(layout_.Class());
  set->SetFromText(layout_.position, "");
  EXPECT_EQ(set->GetVector3(layout_.position), (PropertyVector3{0, 0, 0}));
  // Appends an element first, since the later count of 0 would prove nothing on an array that was
  // empty all along.
  PropertyArrayAppend(*set->GetFloatArrayRef(layout_.weights), kPropertyArray + kPropertyFloat);
  set->SetFromText(layout_.weights, "1 2");
  EXPECT_EQ(set->GetFloatArray(layout_.weights)->count, 0u) << "an array becomes empty";
  set->SetFromText(layout_.transform, "anything");
  EXPECT_TRUE(set->HasOwnProperty(layout_.transform));
}

TEST_F(Containers, CopiesFlattenOrKeepTheChain) {
  Held<PropertySet> base(layout_.Class());
  *base->GetFloatRef(1) = 1.0f;
  Held<PropertySet> set(layout_.Class());
  set->SetAncestor(base.container);
  *set->GetFloatRef(2) = 2.0f;
  set->SetName("copied");

  Held<BaseSource> flat(layout_.Class());
  // A source has no ancestor to ask, so the copy must take the visible value of index 1 from base
  // as well as the own value of index 2.
  flat->CopyFrom(*set);
  EXPECT_EQ(flat->GetFloat(1), 1.0f) << "inherited values flatten into a source";
  EXPECT_EQ(flat->GetFloat(2), 2.0f);
  EXPECT_EQ(flat->Name(), "copied");

  Held<PropertySet> otherBase(layout_.Class());
  *otherBase->GetFloatRef(3) = 3.0f;
  Held<PropertySet> copy(layout_.Class());
  // The ancestor is set before the copy to show that CopyFrom keeps the target's chain and does
  // not take over base.
  copy->SetAncestor(otherBase.container);
  copy->CopyFrom(*set);
  EXPECT_FALSE(copy->HasOwnProperty(1)) << "only own values are copied";
  EXPECT_EQ(copy->GetFloat(2), 2.0f);
  EXPECT_EQ(copy->GetAncestor(), otherBase.container);
  EXPECT_EQ(copy->GetFloat(3), 3.0f);
}

// Counts how often the nested container is destroyed.
int gNestedDestroyed = 0;
// Lets a test see the moment of destruction, which a reference count cannot show once the object
// is gone.
class CountedSet final : public PropertySet {
 public:
  using PropertySet::PropertySet;
  ~CountedSet() override { ++gNestedDestroyed; }
};

TEST_F(Containers, CopiedObjectsHoldOneReferenceEach) {
  // The counter is global and keeps its value between tests in one process.
  gNestedDestroyed = 0;
  auto* const nested = new CountedSet(layout_.Class());
  auto* const first = new PropertySet(layout_.Class());
  *first->GetObjectRef(layout_.nested) = nested;  // takes over the creator's reference
  auto* const second = new BaseSource(layout_.Class());
  // The count goes from 1 to 2, one for each holder. Releasing first brings it to 1, and releasing
  // second destroys the object.
  second->CopyFrom(*first);
  EXPECT_EQ(nested->RefCount(), 2);
  EXPECT_EQ(second->GetObject(layout_.nested), nested);
  first->Release();
  EXPECT_EQ(gNestedDestroyed, 0);
  EXPECT_EQ(nested->RefCount(), 1);
  second->Release();
  EXPECT_EQ(gNestedDestroyed, 1);
}

TEST_F(Containers, UnsetArraysAnswerByFormAndLookup) {
  Held<BaseSource> source(layout_.Class());
  // In a source, the index form answers the declared empty array while the name form answers null.
  // An unset PropertySet answers null to both.
  const PropertyArray* const byIndex = source->GetIntArray(layout_.ids);
  ASSERT_NE(byIndex, nullptr) << "the declared default";
  EXPECT_EQ(byIndex->count, 0u);
  EXPECT_EQ(source->GetIntArray("ids"), nullptr);
  Held<PropertySet> set(layout_.Class());
  EXPECT_EQ(set->GetIntArray(layout_.ids), nullptr);
  EXPECT_EQ(set->GetIntArray("ids"), nullptr);

  Held<PropertySet> child(layout_.Class());
  child->SetAncestor(set.container);
  // The element goes into set, not child, so finding 42 from child proves that the search climbs
  // the chain.
  PropertyArray& ids = *set->GetIntArrayRef(layout_.ids);
  *static_cast<int32_t*>(PropertyArrayAppend(ids, kPropertyArray + kPropertyInt)) = 42;
  const PropertyArray* const found = FindIntArray(*child, "ids");
  ASSERT_NE(found, nullptr) << "found through the chain";
  EXPECT_EQ(*static_cast<const int32_t*>(found->elements), 42);
  EXPECT_EQ(FindFloatArray(*child, "ids"), nullptr) << "another array kind";
  EXPECT_EQ(FindIntArray(*child, "count"), nullptr) << "not an array";
}

TEST_F(Containers, ClearingKeepsEveryLaterOperationSafe) {
  // Locals are destroyed in reverse order, so being declared before source keeps this class alive
  // until the source is released.
  ReflectedClass small("Small");  // outlives the source
  Held<BaseSource> source(layout_.Class());
  source->SetFromText(layout_.text, "kept?");
  source->ClearAll();
  EXPECT_FALSE(source->HasProperty(layout_.text));
  // Writing after ClearAll shows that the slots are still usable, not merely empty.
  source->SetFromText(layout_.text, "again");
  EXPECT_STREQ(source->GetString(layout_.text), "again");
  ContainerIterator it;
  source->First(it);
  EXPECT_EQ(it.index, layout_.text);

  small.AddVariable(BaseVariableDef(kPropertyString, "only", 0, "", "", nullptr, nullptr, nullptr, 0));
  // The slots are rebuilt for the new class, leaving one. The old index of text now lies outside
  // it and gives the caller's default.
  source->SetClass(&small);
  EXPECT_EQ(source->SlotCount(), 1u);
  EXPECT_STREQ(source->GetString("only"), "");
  EXPECT_EQ(source->GetString(layout_.text, "none"), std::string("none"));
}

// Compares type information along the base chain: a source is an Item but not a PropertySet,
// although both containers share BaseContainer.
TEST(ContainerKinds, AnswerTheirClassAndBases) {
  ReflectedClass empty("Empty");
  PropertySet* const set = new PropertySet(&empty, "s");
  BaseSource* const source = new BaseSource(&empty);
  EXPECT_STREQ(set->GetClassName(), "PropertySet");
  EXPECT_STREQ(source->GetClassName(), "BaseSource");
  EXPECT_TRUE(set->IsKindOf(&BaseContainer::kTypeInfo));
  EXPECT_TRUE(source->IsKindOf(&Item::kTypeInfo));
  EXPECT_FALSE(source->IsKindOf(&PropertySet::kTypeInfo));
  EXPECT_EQ(set->Name(), "s");
  set->Release();
  source->Release();
}

}  // namespace
}  // namespace zrn
