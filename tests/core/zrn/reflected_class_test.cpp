/*
 * Exercises the reflection layer, from single variable definitions up to the module that registers
 * classes and creates items. A definition is built on its own and gets its default value and its
 * category when a class adds it, so the tests go through AddVariable before they ask for either.
 * Items come from factories kept in collections, which a module searches by class name or by type.
 * The current category is shared between classes, which is why the tests that set one reset it
 * when they finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/zrn/generic_class.h"
#include "core/zrn/module.h"
#include "core/zrn/short_string.h"

namespace zrn {
namespace {

// ---- Default values by type code ---------------------------------------------

struct DefaultCase {
  int32_t type;
  const char* text;
  uint32_t size;  // 0: no default value
  // Components to compare from the start of the value. Left empty for types whose value is not
  // checked as floats.
  std::vector<float> floats;
};

class DefaultValues : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultValues, FollowTheTypeCode) {
  const DefaultCase& c = GetParam();
  GenericClass<BaseVariableDef> reflected("Test");
  const int32_t index = reflected.AddVariable(
      BaseVariableDef(c.type, "value", 0, c.text, "editbox", nullptr, nullptr, nullptr, 0));
  const void* const value = reflected.Variable(index)->DefaultValue();
  // Size 0 marks a type without a default. Returning here keeps the null pointer away from the
  // checks that follow.
  if (c.size == 0) {
    EXPECT_EQ(value, nullptr) << "type " << c.type;
    return;
  }
  ASSERT_NE(value, nullptr) << "type " << c.type;
  EXPECT_EQ(PropertyValueSize(c.type), c.size) << "type " << c.type;
  const auto* const floats = static_cast<const float*>(value);
  // Rows that list no floats skip this loop, so an int or object value is not read through the
  // float pointer.
  for (size_t i = 0; i < c.floats.size(); ++i)
    EXPECT_FLOAT_EQ(floats[i], c.floats[i]) << "type " << c.type << " component " << i;
}

// Text is used only as far as the type has components: "1 2 3" fills the two of a Vector2, and "1
// 2" leaves the third of a Vector3 at 0. The matrix types start as identity whatever the text
// says. An array takes 24 bytes whether it holds floats or objects, while arrays of textures,
// Plain4 values or resource names have no default, and neither has the unknown code 99.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultValues,
    ::testing::Values(
        DefaultCase{kPropertyFloat, "2.5", 4, {2.5f}}, DefaultCase{kPropertyFloat, "", 4, {0.0f}},
        DefaultCase{kPropertyVector2, "1 2 3", 8, {1, 2}},
        DefaultCase{kPropertyVector3, "1 2", 12, {1, 2, 0}},
        DefaultCase{kPropertyVector4, "4 3 2 1", 16, {4, 3, 2, 1}},
        DefaultCase{kPropertyColor, "0.5", 16, {0.5f, 0, 0, 0}},
        DefaultCase{
            kPropertyMatrix44, "9 9 9", 64, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        DefaultCase{kPropertyMatrix34, "", 48, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
        DefaultCase{kPropertyInt, "", 4, {}}, DefaultCase{kPropertyTexture, "x", 0, {}},
        DefaultCase{kPropertyHandle, "x", 8, {}}, DefaultCase{kPropertyPlain4, "x", 0, {}},
        DefaultCase{kPropertyObject, "", 8, {}},
        DefaultCase{kPropertyArray + kPropertyFloat, "1 2", 24, {}},
        DefaultCase{kPropertyArray + kPropertyObject, "", 24, {}},
        DefaultCase{kPropertyArray + kPropertyTexture, "", 0, {}},
        DefaultCase{kPropertyArray + kPropertyPlain4, "", 0, {}},
        DefaultCase{kPropertyArray + kPropertyResourceName, "", 0, {}},
        DefaultCase{99, "1", 0, {}}));

// A plain test can share this suite name because the parameterised cases are registered as
// Table/DefaultValues.
TEST(DefaultValues, BoolsIntsAndTexts) {
  GenericClass<BaseVariableDef> reflected("Test");
  const struct {
    int32_t type;
    const char* text;
  } definitions[] = {{kPropertyBool, "TRUE"},   {kPropertyBool, "true"},
                     {kPropertyBool, "1"},      {kPropertyInt, "-12"},
                     {kPropertyInt, "abc"},     {kPropertyInt, "99999999999"},
                     {kPropertyString, "hello"}};
  // Added in table order to an empty class, so the index used in the checks is the row's position
  // in the table.
  for (const auto& d : definitions)
    reflected.AddVariable(
        BaseVariableDef(d.type, "", 0, d.text, "editbox", nullptr, nullptr, nullptr, 0));
  const auto boolAt = [&](int32_t i) {
    return *static_cast<const uint8_t*>(reflected.Variable(i)->DefaultValue()) != 0;
  };
  const auto intAt = [&](int32_t i) {
    return *static_cast<const int32_t*>(reflected.Variable(i)->DefaultValue());
  };
  EXPECT_FALSE(boolAt(0)) << "the comparison is exact";
  EXPECT_TRUE(boolAt(1));
  EXPECT_TRUE(boolAt(2));
  EXPECT_EQ(intAt(3), -12);
  EXPECT_EQ(intAt(4), 0);
  EXPECT_EQ(intAt(5), INT32_MAX) << "saturated, not wrapped";
  EXPECT_STREQ(static_cast<const ShortString*>(reflected.Variable(6)->DefaultValue())->Chars(),
               "hello");
}

// ---- Definitions in a class --------------------------------------------------

TEST(ReflectedClassDefinitions, IndexCategoryNamesAndChoices) {
  // The current category outlives the class that set it. Without this reset, one left behind by
  // other code would be given to the first variable here.
  VariableCategories::ResetCurrentCategory();
  GenericClass<BaseVariableDef> reflected("Test");
  // Reading stops at the first entry whose name is empty or null, so a plain array of choices
  // needs such an end entry. The third one here only ends the list and its value 3 is not stored.
  const PropertyChoice choices[] = {{"low", nullptr, 1}, {"high", "H", 2}, {"", nullptr, 3}};
  EXPECT_EQ(reflected.AddVariable(BaseVariableDef(kPropertyInt, "level", 0, "1", "combobox",
                                                  nullptr, "Level", choices, 0)),
            0);
  // Both names enter the list although no variable is added between the two calls. Choosing "Look"
  // again later goes back to index 0 instead of adding a third entry.
  reflected.SetCategory("Look");
  reflected.SetCategory("Feel");
  EXPECT_EQ(reflected.AddVariable(BaseVariableDef(kPropertyFloat, "", 0, "2", "slider", "0 9 1",
                                                  nullptr, nullptr, 0)),
            1);
  reflected.SetCategory("Look");
  // Choices given as pairs come in a container that knows its size, so this form needs no end
  // entry.
  EXPECT_EQ(reflected.AddVariable(BaseVariableDef(
                kPropertyInt, "mode", 0, "0", "combobox", nullptr, nullptr,
                std::vector<std::pair<std::string, int32_t>>{{"PC", 0}, {"PS4", 3}}, 0)),
            2);

  const BaseVariableDef& level = *reflected.Variable(0);
  // This variable was added before a category was named. It carries index 0, which "Look" took
  // afterwards.
  EXPECT_EQ(level.Category(), 0);
  ASSERT_EQ(level.Choices().size(), 2u) << "read up to the first unnamed choice";
  EXPECT_STREQ(level.Choices()[1].name, "high");
  EXPECT_STREQ(level.Choices()[1].second, "H");
  EXPECT_EQ(reflected.Variable(1)->Category(), 1);
  EXPECT_EQ(reflected.Variable(1)->Range(), "0 9 1");
  EXPECT_EQ(reflected.Variable(1)->DefaultText() != nullptr, true);
  EXPECT_EQ(reflected.Variable(2)->Category(), 0);
  EXPECT_EQ(reflected.Variable(2)->Choices()[1].value, 3);
  EXPECT_EQ(reflected.Categories(), (std::vector<std::string>{"Look", "Feel"}));

  EXPECT_EQ(reflected.FindVariable("level"), 0);
  EXPECT_EQ(reflected.FindVariable("mode"), 2);
  EXPECT_EQ(reflected.FindVariable(""), -1) << "an unnamed definition is numbered, not found";
  // The unnamed float cannot be looked up, but it still counts as a property.
  EXPECT_EQ(reflected.PropertyCount(), 3u);
  VariableCategories::ResetCurrentCategory();
}

TEST(ReflectedClassDefinitions, InitWithPairsRefillsTheDefinition) {
  // The two arrays try both ways of ending a list, a null name and an empty one. With the empty
  // name in front, "Later" is not reached and no choices result.
  const PropertyChoice modes[] = {{"Copy", nullptr, 0}, {"Best", nullptr, 3}, {nullptr, nullptr, 9}};
  const PropertyChoice unnamedFirst[] = {{"", nullptr, 1}, {"Later", nullptr, 2}};
  BaseVariableDef definition(kPropertyFloat, "old", 1, "5", "slider", "0 1 1", "Old", modes, 7);
  GenericClass<BaseVariableDef> reflected("Test");
  reflected.SetCategory("Look");
  // The moved-from object is used again in the next step. That works because InitWithPairs refills
  // the definition and does not build on what it held before.
  reflected.AddVariable(std::move(definition));

  // Returns the object it was given. The flags value 0x100000000 needs 33 bits, so it also shows
  // that flags are not cut to 32.
  BaseVariableDef& filled = BaseVariableDef::InitWithPairs(
      definition, kPropertyInt, "mode", 3, "2", "combobox", nullptr, "Mode", modes, 0x100000000);
  EXPECT_EQ(&filled, &definition);
  EXPECT_EQ(filled.Type(), kPropertyInt);
  EXPECT_EQ(filled.Name(), "mode");
  EXPECT_EQ(filled.Precision(), 3);
  EXPECT_EQ(filled.Flags(), 0x100000000u);
  // Refilling also drops the category and the default value. Both come back when the definition
  // joins a class.
  EXPECT_EQ(filled.Category(), BaseVariableDef::kNoCategory);
  EXPECT_EQ(filled.DefaultValue(), nullptr) << "made when it joins a class";
  ASSERT_EQ(filled.Choices().size(), 2u) << "up to the entry without a name";
  EXPECT_EQ(filled.Choices()[1].value, 3);
  EXPECT_TRUE(BaseVariableDef::InitWithPairs(definition, kPropertyInt, "m", 0, "", "", nullptr,
                                             nullptr, unnamedFirst, 0)
                  .Choices()
                  .empty());
  EXPECT_TRUE(BaseVariableDef::InitWithPairs(definition, kPropertyInt, "m", 0, "", "", nullptr,
                                             nullptr, nullptr, 0)
                  .Choices()
                  .empty());

  // A category chosen by another class lies outside this one's list.
  GenericClass<BaseVariableDef> other("Other");
  // Two names bring the shared current index to 1, while the first class has a single category and
  // so only index 0 is valid there.
  other.SetCategory("A");
  other.SetCategory("B");
  reflected.AddVariable(BaseVariableDef(kPropertyInt, "x", 0, "", "", nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(reflected.Variable(1)->Category(), 1);
  // The variable keeps the raw index 1, but CategoryOf checks it against the list of this class
  // and answers with none. Code that wants to index Categories() needs this call rather than
  // Category().
  EXPECT_EQ(reflected.CategoryOf(*reflected.Variable(1)), BaseVariableDef::kNoCategory);
  EXPECT_EQ(reflected.CategoryOf(*reflected.Variable(0)), 0);
  VariableCategories::ResetCurrentCategory();
}

TEST(ReflectedClassDefinitions, MissingDefaultTextIsNoDefault) {
  GenericClass<BaseVariableDef> reflected("Test");
  reflected.AddVariable(BaseVariableDef(kPropertyArray + kPropertyObject, "list", 0, nullptr,
                                        "object", nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(reflected.Variable(0)->DefaultText(), nullptr);
  // The text is null and yet a value exists, so neither can be judged from the other.
  ASSERT_NE(reflected.Variable(0)->DefaultValue(), nullptr) << "an array starts empty";
}

// ---- Items, factories and modules --------------------------------------------

class Widget : public Item {
 public:
  // The address of this object is the identity of the class, which is what IsKindOf compares. The
  // text inside plays no part there.
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    // Passing on to the base lets a Widget also answer to the types that Item accepts.
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "Widget"; }
};
const TypeInfo Widget::kTypeInfo{"Widget"};

// Does not override IsKindOf or GetClassName and so inherits the answers of Item. The tests
// recognise a Gadget by the address of its type info instead.
class Gadget : public Item {
 public:
  static const TypeInfo kTypeInfo;
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
};
const TypeInfo Gadget::kTypeInfo{"Gadget"};

// Makes Widgets but claims to be another class, to tell collections apart.
class OtherWidgetFactory final : public ItemFactory {
 public:
  Item* Create() const override {
    Item* const made = new Widget();
    // The name is the mark by which the module test sees which collection made the item, since
    // class name and type info equal those of the plain Widget factory.
    made->SetName("from the newer collection");
    return made;
  }
  const char* GetClassName() const override { return "Widget"; }
  const TypeInfo* GetTypeInfo() const override { return &Widget::kTypeInfo; }
};

TEST(ItemNames, SettingItsOwnNameChangesNothing) {
  Item* const item = new Item("first");
  // The argument comes from the item itself. A setter that cleared its text before reading the
  // argument could lose the name.
  item->SetName(item->Name());
  EXPECT_EQ(item->Name(), "first");
  item->SetName("second");
  EXPECT_EQ(item->Name(), "second");
  item->AddRef();
  EXPECT_EQ(item->Release(), 1);
  // Release returns the count that is left. At 0 the item is gone, so the pointer must not be used
  // after this.
  EXPECT_EQ(item->Release(), 0);
}

TEST(ClassFactories, CreateByNameAndTypeOncePerType) {
  ClassFactoryCollection collection;
  collection.AddFactory(FactoryT<Gadget>::Instance());
  collection.AddFactory(FactoryT<Widget>::Instance());
  collection.AddFactory(FactoryT<Widget>::Instance());
  EXPECT_EQ(collection.FactoryCount(), 2u) << "a type already present is not added";

  // Despite its name, this returns a newly made item and not a factory. The caller owns one
  // reference to it, hence the Release after each successful lookup.
  Item* const byName = collection.FindFactory("Widget");
  ASSERT_NE(byName, nullptr);
  EXPECT_TRUE(byName->IsKindOf(&Widget::kTypeInfo));
  byName->Release();
  EXPECT_EQ(collection.FindFactory("widget"), nullptr) << "case counts";
  Item* const byType = collection.FindFactoryByType(&Gadget::kTypeInfo);
  ASSERT_NE(byType, nullptr);
  EXPECT_EQ(byType->GetTypeInfo(), &Gadget::kTypeInfo);
  byType->Release();
  // The lookup wants the exact type. Widget is a kind of Item, yet its factory does not answer for
  // Item's own type.
  EXPECT_EQ(collection.FindFactoryByType(&Item::kTypeInfo), nullptr);
}

TEST(ModuleFactories, LinkedCollectionsAnswerNewestFirstThenTheModule) {
  Module* const module = new Module("factories");
  module->AddFactory(FactoryT<Gadget>::Instance());
  ClassFactoryCollection older;
  older.AddFactory(FactoryT<Widget>::Instance());
  const OtherWidgetFactory other;
  ClassFactoryCollection newer;
  newer.AddFactory(other);
  module->LinkFactories(older);
  module->LinkFactories(newer);

  // Both linked collections can make a Widget, so the name of the result shows which of them was
  // asked first.
  Item* const widget = module->CreateByName("Widget");
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->Name(), "from the newer collection");
  widget->Release();
  Item* const gadget = module->CreateByType(&Gadget::kTypeInfo);
  ASSERT_NE(gadget, nullptr) << "the module's own collection comes last";
  gadget->Release();
  EXPECT_EQ(module->CreateByName("Nothing"), nullptr);

  GenericClass<BaseVariableDef> reflected("Project");
  // This overload takes a reference: the class stays a local of the test, and the module is
  // released before that local goes out of scope.
  EXPECT_TRUE(module->RegisterClass(reflected));
  EXPECT_FALSE(module->RegisterClass(reflected));
  EXPECT_EQ(module->FindClass("Project"), &reflected);
  EXPECT_EQ(module->FindClass("project"), nullptr);
  EXPECT_TRUE(module->IsKindOf(&Item::kTypeInfo));
  module->Release();
}

// A class the module's table owns; it counts its deletions.
class OwnedClass final : public GenericClass<BaseVariableDef> {
 public:
  OwnedClass(std::string name, bool owned, std::vector<const void*>& deleted)
      : GenericClass(std::move(name)), owned_(owned), deleted_(deleted) {}
  // Records the address rather than the name, because the test compares the order of deletion by
  // address.
  ~OwnedClass() override { deleted_.push_back(this); }
  bool IsOwnedByModule() const override { return owned_; }

 private:
  bool owned_;
  // Belongs to the test and has to outlive the instances, including those that the module deletes.
  std::vector<const void*>& deleted_;
};

TEST(ModuleClasses, OwnedClassesGoWithTheModuleLastAddressFirst) {
  // Declared outside the block so that it still exists when the module's destructor deletes its
  // classes and they write to it.
  std::vector<const void*> deleted;
  std::vector<const void*> made;
  {
    Module module("classes");
    for (const char* name : {"A", "B", "C"}) {
      auto reflected = std::make_unique<OwnedClass>(name, true, deleted);
      // The address has to be noted before the move, which leaves the unique_ptr null.
      made.push_back(reflected.get());
      EXPECT_TRUE(module.RegisterClass(std::move(reflected)));
    }
    EXPECT_FALSE(module.RegisterClass(std::make_unique<OwnedClass>("A", true, deleted)))
        << "a second class of a registered name is refused";
    EXPECT_FALSE(module.RegisterClass(std::make_unique<OwnedClass>("D", false, deleted)))
        << "a class the module may not own is refused";
    // The two refused objects, the second "A" and "D", are destroyed with the temporaries that
    // held them. Clearing the list afterwards leaves only the module's own deletions to compare.
    EXPECT_EQ(deleted.size(), 2u) << "refused classes go with their argument";
    deleted.clear();
    ASSERT_EQ(module.RegisteredClasses().size(), 3u);
    EXPECT_EQ(module.RegisteredClasses()[0], made[0]) << "kept in registration order";
    EXPECT_EQ(module.RegisteredClasses()[2], made[2]);
    // Goes through the overload that takes a reference, so a refusal deletes nothing and the
    // module's entry stays as it is.
    EXPECT_FALSE(module.RegisterClass(*module.RegisteredClasses()[1]))
        << "the same object is refused a second time";
  }
  // Deletion runs from the highest address to the lowest, not in registration order, so the noted
  // addresses are sorted the same way before the comparison. std::greater gives a total order even
  // for pointers to unrelated objects, which the plain operator does not promise.
  std::sort(made.begin(), made.end(), std::greater<const void*>());
  EXPECT_EQ(deleted, made);
}

}  // namespace
}  // namespace zrn
