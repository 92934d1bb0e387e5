// Conversation topics of character types: one shared topic per (name,
// class) whatever the letter case, a topic per class, the knowledge base a
// type's "TalkTopics" builds, and the player reaction script a topic names.

#include "game/characters/man/kb_topic.h"

#include <gtest/gtest.h>

#include <string>

#include "game/characters/man/talk_topics_link.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace man_type_test {
namespace {

// Topics live as long as the program: each test names its own.
inline constexpr const char* kTopicClasses = R"(
  class CfgTalkTopics {
    class Greeting { react = "greetReact"; };
    class Farewell { react = "byeReact"; };
    class Escaping { react = "escapeReact"; reactPlayer = "..\..\outside.sqs"; };
    class Rooted { react = "rootReact"; reactPlayer = "\C:\windows\system.ini"; };
    class Missing { react = "missingReact"; reactPlayer = "scripts\no_such_topic_script.sqs"; };
  };
)";

TEST_F(ManTypeTest, TypesShareATopicOfOneNameAndClassAndKeepTopicsOfOtherClassesApart) {
  // The second type repeats the first topic in capitals, key and class alike, and gives the class
  // Farewell to a topic of another name. The third has no topics at all.
  UseMen(R"(
    class Friendly: ManBase { class TalkTopics { shareHello = "Greeting"; shareBye = "Farewell"; }; };
    class Shouty: ManBase { class TalkTopics { SHAREHELLO = "GREETING"; otherHello = "Farewell"; }; };
    class Silent: ManBase {};)",
         kTopicClasses);
  const ManType* const friendly = Man("Friendly");
  const ManType* const shouty = Man("Shouty");
  ASSERT_TRUE(friendly->talkTopics);
  ASSERT_TRUE(shouty->talkTopics);
  EXPECT_EQ(friendly->talkTopics->TopicCount(), 2);
  KBTopic* const hello = friendly->talkTopics->FindTopic("sharehello");
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(shouty->talkTopics->FindTopic("shareHello"), hello) << "one topic object for both types";
  // Both topics use the class Farewell; the different names alone keep them apart.
  EXPECT_NE(shouty->talkTopics->FindTopic("otherHello"), friendly->talkTopics->FindTopic("shareBye"));
  // A topic built from a class has that class's name behind a # in place of a file name.
  EXPECT_STREQ(hello->filename.CStr(), "#Greeting");
  EXPECT_STREQ(hello->handlerAI.CStr(), "greetReact");
  EXPECT_TRUE(hello->handlerPlayer.IsNull()) << "no reactPlayer, no handler";
  EXPECT_STREQ(hello->GetClassName(), "KBTopicExt");
  EXPECT_FALSE(Man("Silent")->talkTopics) << "an empty TalkTopics leaves none";
}

TEST_F(ManTypeTest, PlayerReactionScriptsOutsideTheDataAreRefusedAndMissingOnesGiveNothing) {
  // Three ways for a player script to fail: a path that climbs out with "..", a rooted path, and a
  // relative path with no file behind it.
  UseMen(R"(
    class Wary: ManBase { class TalkTopics { escapeTopic = "Escaping"; rootTopic = "Rooted"; lostTopic = "Missing"; }; };)",
         kTopicClasses);
  const ManType* const wary = Man("Wary");
  ASSERT_TRUE(wary->talkTopics);
  for (const char* topic : {"escapeTopic", "rootTopic", "lostTopic"}) {
    const KBTopic* const found = wary->talkTopics->FindTopic(topic);
    // A bad script costs the topic only its player handler. The topic itself is still made and can
    // be found.
    ASSERT_NE(found, nullptr) << topic;
    EXPECT_TRUE(found->handlerPlayer.IsNull()) << topic;
  }
  EXPECT_TRUE(Logged("Invalid path (only relative paths supported)"));
}

TEST(KBTopicBank, KeysCompareNameThenClassWithoutCase) {
  vorn::test::GlobalConfigScope global;
  moves_test::ParseInto(global.Config(), "class CfgTalkTopics { class Alpha { react = \"a\"; }; class Beta { react = \"b\"; }; };");
  KBTopicBank bank;
  // The reference is held so that the later lookups can be compared with it by address.
  const Ref<KBTopicExt> first = bank.Get(RString("topic"), RString("Alpha"));
  EXPECT_EQ(bank.Get(RString("TOPIC"), RString("alpha")).Get(), first.Get());
  EXPECT_NE(bank.Get(RString("topic"), RString("Beta")).Get(), first.Get());
  EXPECT_NE(bank.Get(RString("other"), RString("Alpha")).Get(), first.Get());
  // Four further names were not added: the capitalised pair fell on the first topic, leaving
  // topic/Alpha, topic/Beta and other/Alpha. The last two count although nothing outside the bank
  // holds them.
  EXPECT_EQ(bank.Size(), 3);
}

}  // namespace
}  // namespace man_type_test
