// The action classes of an index, a door, a ladder, a surface entry and a
// script: the class each type number makes with its defaults, equality and
// order by the class's own fields, clones, and the parameter bytes they
// carry, read back whole or refused.

#include "entities/action_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/diagnostics.h"
#include "entities/action_params.h"
#include "entities/entity_user_actions.h"

namespace action_classes_test {
namespace {

// Holds a pointer because a std::type_info cannot be copied. The objects that typeid refers to
// live until the program ends.
struct ClassCase {
  int32_t type;
  const std::type_info* made;
};

TEST(ActionClasses, EachTypeNumberMakesItsClassWithTheDefaults) {
  // Several rows sit on both sides of a change of class: 48 and 49, 60 and 61, 97 to 101, and 106
  // and 107. A range in CreateAction that is shifted by one number fails here.
  const ClassCase kCases[] = {
      {0, &typeid(ActionBasic)},      {1, &typeid(ActionBasic)},
      {3, &typeid(ActionIndex)},      {30, &typeid(ActionIndex)},
      {59, &typeid(ActionIndex)},     {60, &typeid(ActionIndex)},
      {97, &typeid(ActionIndex)},     {101, &typeid(ActionIndex)},
      {106, &typeid(ActionIndex)},    {61, &typeid(ActionHouseDoor)},
      {65, &typeid(ActionHouseDoor)}, {45, &typeid(ActionLadderPos)},
      {48, &typeid(ActionLadderPos)}, {49, &typeid(ActionLadder)},
      {98, &typeid(ActionSurface)},   {99, &typeid(ActionScript)},
      {100, &typeid(ActionCrafting)}, {107, &typeid(ActionBasic)},
      {139, &typeid(ActionBasic)},
  };
  for (const ClassCase& c : kCases) {
    const Ref<Action> action = CreateAction(c.type);
    // Stops the test on a null result, since the next check dereferences the action.
    ASSERT_NE(action.Get(), nullptr) << c.type;
    EXPECT_EQ(typeid(*action), *c.made) << c.type;
    EXPECT_EQ(action->Type(), c.type);
    EXPECT_EQ(action->Target(), nullptr);
    EXPECT_FALSE(action->fromGUI || action->processed);
  }
  // The Ref is kept in a variable because door refers into the object it holds. A temporary Ref
  // would let go of the action at the end of the statement. The same holds for the three pairs
  // below.
  const Ref<Action> doorAction = CreateAction(62);
  const auto& door = static_cast<const ActionHouseDoor&>(*doorAction);
  EXPECT_EQ(door.Index(), -1);
  // The index defaults to -1 but the operation to 0, so a default door cannot be told from one
  // given operation 0.
  EXPECT_EQ(door.DoorOperation(), 0);
  const Ref<Action> ladderAction = CreateAction(46);
  const auto& ladder = static_cast<const ActionLadderPos&>(*ladderAction);
  EXPECT_EQ(ladder.Index(), -1);
  EXPECT_EQ(ladder.LadderPosition(), -1);
  const Ref<Action> surfaceAction = CreateAction(98);
  const auto& surface = static_cast<const ActionSurface&>(*surfaceAction);
  EXPECT_EQ(surface.Index(), -1);
  EXPECT_EQ(surface.Surface().GetLength(), 0);
  const Ref<Action> scriptAction = CreateAction(99);
  const auto& script = static_cast<const ActionScript&>(*scriptAction);
  EXPECT_EQ(script.Id(), 0);
  EXPECT_TRUE(script.ScriptParams().empty());
}

struct EqualityCase {
  const char* what;
  Ref<Action> a;
  Ref<Action> b;
  bool equal;
};

TEST(ActionClasses, EqualityTakesTheClassFieldsOnly) {
  const Vector3 here(1.0f, 2.0f, 3.0f);
  const Vector3 there(7.0f, 8.0f, 9.0f);
  // Every action here has a null target, so only type and fields can make a pair differ. Types 3
  // and 30 share a class and an index of 2, yet the type number keeps them apart. The position of
  // a surface and everything a script carries beyond its type are left out of equality.
  const EqualityCase kCases[] = {
      {"same index", Ref<Action>(new ActionIndex(3, nullptr, 2)),
       Ref<Action>(new ActionIndex(3, nullptr, 2)), true},
      {"other index", Ref<Action>(new ActionIndex(3, nullptr, 2)),
       Ref<Action>(new ActionIndex(3, nullptr, 1)), false},
      {"other type", Ref<Action>(new ActionIndex(3, nullptr, 2)),
       Ref<Action>(new ActionIndex(30, nullptr, 2)), false},
      {"door operation", Ref<Action>(new ActionHouseDoor(61, nullptr, 0, 0)),
       Ref<Action>(new ActionHouseDoor(61, nullptr, 0, 1)), false},
      {"ladder end", Ref<Action>(new ActionLadderPos(45, nullptr, 1, 0)),
       Ref<Action>(new ActionLadderPos(45, nullptr, 1, 1)), false},
      {"surface at two places", Ref<Action>(new ActionSurface(nullptr, "grass", 1, here)),
       Ref<Action>(new ActionSurface(nullptr, "grass", 1, there)), true},
      {"surface name case", Ref<Action>(new ActionSurface(nullptr, "grass", 1, here)),
       Ref<Action>(new ActionSurface(nullptr, "Grass", 1, here)), false},
      {"surface entry", Ref<Action>(new ActionSurface(nullptr, "grass", 1, here)),
       Ref<Action>(new ActionSurface(nullptr, "grass", 2, here)), false},
      {"scripts with other texts", Ref<Action>(new ActionScript(nullptr, "Open", 1, {1})),
       Ref<Action>(new ActionScript(nullptr, "Close", 2, {})), true},
  };
  for (const EqualityCase& c : kCases) {
    // Both directions are asked, so equality must be symmetric. Compare has to agree with it by
    // returning 0 for exactly the equal pairs.
    EXPECT_EQ(c.a->IsEqual(c.b.Get()), c.equal) << c.what;
    EXPECT_EQ(c.b->IsEqual(c.a.Get()), c.equal) << c.what;
    EXPECT_EQ(c.a->Compare(*c.b) == 0, c.equal) << c.what;
    // This asks for the exact negation, not just the opposite sign: if one direction gives 1, the
    // other must give -1.
    EXPECT_EQ(c.a->Compare(*c.b), -c.b->Compare(*c.a)) << c.what;
  }
  EXPECT_FALSE(CreateAction(3)->IsEqual(nullptr));
}

TEST(ActionClasses, AClonesFieldsAndFromGuiButIsNeverProcessed) {
  Ref<Action> kinds[] = {
      Ref<Action>(new ActionIndex(3, nullptr, 4)),
      Ref<Action>(new ActionHouseDoor(63, nullptr, 2, 1)),
      Ref<Action>(new ActionLadder(49, nullptr, 3)),
      Ref<Action>(new ActionLadderPos(47, nullptr, 3, 1)),
      Ref<Action>(new ActionSurface(nullptr, "sand", 2, Vector3(1.0f, 0.0f, 2.0f))),
      Ref<Action>(new ActionScript(nullptr, "Sit", 5, {9, 8, 7}))};
  for (const Ref<Action>& action : kinds) {
    // Both flags are raised on the original, so the copy shows which one Clone carries over and
    // which one it resets.
    action->processed = true;
    action->fromGUI = true;
    const Ref<Action> copy = action->Clone();
    EXPECT_EQ(typeid(*copy), typeid(*action));
    EXPECT_TRUE(copy->IsEqual(action.Get()));
    // The bytes and IsEqual cover for each other. The bytes hold a script's text and values and a
    // surface's position, which IsEqual skips, while IsEqual sees the door operation, which the
    // bytes leave out.
    EXPECT_EQ(copy->WriteParams(), action->WriteParams());
    EXPECT_TRUE(copy->fromGUI);
    EXPECT_FALSE(copy->processed);
  }
}

TEST(ActionClasses, TheParameterBytesHaveTheClassLengths) {
  const ActionSurface surface(nullptr, "concrete", 1, Vector3(1.0f, 2.0f, 3.0f));
  // Name length, characters, index, then three floats: 4 + 8 + 4 + 12 = 28 bytes. No closing zero
  // is written after the name, and an empty name still costs its 4 length bytes.
  EXPECT_EQ(surface.WriteParams().size(), 4u + 8u + 4u + 12u);
  EXPECT_EQ(ActionSurface().WriteParams().size(), 4u + 0u + 4u + 12u);
  const ActionScript script(nullptr, "Light", 3, std::vector<uint8_t>(10, 1));
  // Text length, the 5 characters of "Light", the id, the count of values, then the values: 27
  // bytes.
  EXPECT_EQ(script.WriteParams().size(), 4u + 5u + 4u + 4u + 10u);
  EXPECT_EQ(ActionIndex(3, nullptr, 2).WriteParams().size(), 4u);
  // The door operation stays with the building that offers the door.
  EXPECT_EQ(ActionHouseDoor(63, nullptr, 2, 1).WriteParams(),
            ActionIndex(3, nullptr, 2).WriteParams());
  EXPECT_EQ(ActionLadderPos(45, nullptr, 1, 0).WriteParams().size(), 8u);

  // Little-endian, no padding: the surface's name length leads.
  const std::vector<uint8_t> bytes = surface.WriteParams();
  EXPECT_EQ(bytes[0], 8);
  EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 4, "concrete", 8), 0);
  // The index follows directly on the name: 4 length bytes plus 8 characters put it at offset 12,
  // where its lowest byte holds the 1.
  EXPECT_EQ(bytes[12], 1);
}

TEST(ActionClasses, EveryClassComesBackEqualFromItsBytes) {
  // The values include an index of -1, an id of -7 and a byte of 255, so a lost sign or a narrowed
  // byte would show up.
  Ref<Action> kinds[] = {
      Ref<Action>(new ActionIndex(30, nullptr, 6)),
      Ref<Action>(new ActionIndex(101, nullptr, -1)),
      Ref<Action>(new ActionHouseDoor(61, nullptr, 3)),
      Ref<Action>(new ActionLadder(49, nullptr, 2)),
      Ref<Action>(new ActionLadderPos(48, nullptr, 2, 1)),
      Ref<Action>(new ActionSurface(nullptr, "grass", 0, Vector3(-4.5f, 1.0f, 2.25f))),
      Ref<Action>(new ActionScript(nullptr, "Read", -7, {0, 1, 2, 255})),
      Ref<Action>(new ActionBasic(5, nullptr))};
  for (const Ref<Action>& action : kinds) {
    // The bytes do not contain the type number. The reader must know it already and create an
    // object of the right class before handing over the bytes.
    const Ref<Action> back = CreateAction(action->Type());
    ASSERT_TRUE(back->ReadParams(action->WriteParams())) << action->Type();
    EXPECT_TRUE(back->IsEqual(action.Get())) << action->Type();
    EXPECT_EQ(back->WriteParams(), action->WriteParams()) << action->Type();
  }
  // Neither equality nor a matching rewrite shows that the accessor returns the right coordinate.
  // z is the last float in the bytes, so it also depends on every field before it being read at
  // full length.
  ActionSurface surface;
  ASSERT_TRUE(surface.ReadParams(
      ActionSurface(nullptr, "mud", 1, Vector3(1.0f, 2.0f, 3.0f)).WriteParams()));
  EXPECT_EQ(surface.Position().z, 3.0f);
}

// Uses the actions' own integer writer, so a case built from it is refused for its content and not
// for a different byte order.
std::vector<uint8_t> Int(int32_t value) {
  std::vector<uint8_t> out;
  WriteIntParam(out, value);
  return out;
}

// Puts hand-made fields one after another in the given order, with nothing between them.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

struct RefusedCase {
  const char* what;
  int32_t type;
  std::vector<uint8_t> bytes;
};

TEST(ActionClasses, ShortLongOrCorruptBytesAreRefusedAndChangeNothing) {
  // Twelve zero bytes stand for a valid position. Cases with a bad name add it so that the name is
  // the only thing wrong with them.
  const std::vector<uint8_t> position(12, 0);
  // Each input breaks one rule. "An index and more" is refused for its 4 unread bytes, so input
  // must be used up. The name past the bytes claims 40 characters where 2 follow. The two cases
  // above a cap supply all the bytes they announce, so only the cap can refuse them. The count of
  // -4 must not turn into a huge unsigned number.
  const RefusedCase kCases[] = {
      {"no index", 3, {}},
      {"half an index", 3, {1, 0}},
      {"an index and more", 3, Join({Int(1), Int(2)})},
      {"one ladder word", 45, Int(1)},
      {"a name past the bytes", 98, Join({Int(40), {'a', 'b'}})},
      {"a negative name length", 98, Join({Int(-1), Int(0), position})},
      {"a name above the cap", 98,
       Join({Int(static_cast<int32_t>(kMaxActionTextParam) + 1),
             std::vector<uint8_t>(kMaxActionTextParam + 1, 'a'), Int(0), position})},
      {"a zero byte in the name", 98, Join({Int(2), {'a', 0}, Int(0), position})},
      {"no position", 98, Join({Int(1), {'a'}, Int(0)})},
      {"script values past the bytes", 99, Join({Int(0), Int(1), Int(100), {1, 2}})},
      {"script values above the cap", 99,
       Join({Int(0), Int(1), Int(static_cast<int32_t>(kMaxActionScriptParams) + 1),
             std::vector<uint8_t>(kMaxActionScriptParams + 1, 0)})},
      {"a negative value count", 99, Join({Int(0), Int(1), Int(-4)})},
  };
  for (const RefusedCase& c : kCases) {
    const Ref<Action> action = CreateAction(c.type);
    // The state before the read is kept as bytes. A reader that filled in some fields before it
    // met the bad one would give different bytes afterwards.
    const std::vector<uint8_t> before = action->WriteParams();
    EXPECT_FALSE(action->ReadParams(c.bytes)) << c.what;
    EXPECT_EQ(action->WriteParams(), before) << c.what;
  }
  // At the caps themselves the bytes are taken.
  ActionScript script;
  // The cap is inclusive: exactly kMaxActionScriptParams values pass, and one more is refused
  // above. The text length of 0 shows that an empty text is accepted too.
  EXPECT_TRUE(
      script.ReadParams(Join({Int(0), Int(1), Int(static_cast<int32_t>(kMaxActionScriptParams)),
                              std::vector<uint8_t>(kMaxActionScriptParams, 3)})));
  EXPECT_EQ(script.ScriptParams().size(), kMaxActionScriptParams);
}

TEST(ActionClasses, AReferenceWithoutCreatorIsNoObject) {
  std::vector<uint8_t> bytes;
  WriteObjectRef(bytes, nullptr);
  EXPECT_EQ(bytes, std::vector<uint8_t>(12, 0));
  // Appended behind the null reference, so one reader must take both in turn. The id needs more
  // than 32 bits, so its upper half is 1 and a reader that dropped it would fail.
  WriteNetworkIdParam(bytes, NetworkId(3, int64_t{0x0102030405}));
  ActionParamReader reader(bytes);
  // Starts as a real id, so it ends up null only if the read overwrites it.
  NetworkId none(9, 9);
  NetworkId some;
  ASSERT_TRUE(ReadObjectRef(reader, none));
  ASSERT_TRUE(ReadObjectRef(reader, some));
  // Two references of 12 bytes each use up all 24 bytes.
  EXPECT_TRUE(reader.Done());
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(some, NetworkId(3, int64_t{0x0102030405}));

  // The creator is 0 but the id is 5. A zero creator alone makes the reference null, whatever the
  // id says, and the value that some still holds from the first read must be replaced.
  const std::vector<uint8_t> creatorless = Join({Int(0), Int(5), Int(0)});
  ActionParamReader second(creatorless);
  ASSERT_TRUE(ReadObjectRef(second, some));
  EXPECT_TRUE(some.IsNull());
}

TEST(ActionClasses, AScriptActionShowsItsOwnTextTwice) {
  std::vector<RString> params;
  ASSERT_TRUE(ActionScript(nullptr, "Sit down", 1).GetTextParams(params));
  ASSERT_EQ(params.size(), 2u);
  EXPECT_STREQ(params[0].CStr(), "Sit down");
  EXPECT_STREQ(params[1].CStr(), "Sit down");
  // A get-in into cargo names its target, and there is none.
  params.clear();
  EXPECT_FALSE(ActionIndex(3, nullptr, 0).GetTextParams(params));
  // A surface no table lists has no text.
  EXPECT_FALSE(ActionSurface(nullptr, "nowhere", 0).GetTextParams(params));
}

}  // namespace
}  // namespace action_classes_test
