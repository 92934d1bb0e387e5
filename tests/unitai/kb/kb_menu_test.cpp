// The conversation menu: the root answering a sentence, sentence items
// stepping through their arguments' value trees, the marked pending
// choice, and the message a finished sentence gives.

#include "unitai/kb/kb_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "config/global_config.h"
#include "tests/entities/entity_fixtures.h"
#include "unitai/kb/kb_center.h"
#include "unitai/kb/kb_topic_definition.h"

namespace kb_menu_test {
namespace {

// Builds the menu of a configured topic and walks it from the root, through the values of the
// arguments, to a finished message. The configuration lists the responses to a sentence, and for a
// response the sentence it says and the value trees of its arguments. A message made by the base
// picks the root; Child then gives the next node and leaves the present one unchanged, so a test
// can follow several paths from one node. A sentence's children come in a fixed order: finish,
// values, step up, previous argument, next argument.
constexpr const char* kTopic = R"(
class CfgTalkTopics {
  class Market {
    react = "";
    class Arguments {};
    class Sentences {
      class Offer { text = "I want %thing for %price."; speech[] = {"want", "%thing"};
        class Arguments { class thing { type = "simple"; }; class price { type = "simple"; }; }; };
      class Three { text = "%a %b %c"; speech[] = {}; class Arguments { class a { type = "simple"; }; class b { type = "simple"; }; class c { type = "simple"; }; }; };
      class Thanks { text = "Thanks."; speech[] = {"thanks"}; class Arguments {}; };
    };
    class UI {
      class Arguments {
        class Goods { value = ""; class Fruit { value = "fruit"; class Apple { value = "apple"; }; class Pear { value = "pear"; }; }; class Bread { value = "bread"; }; };
        class Prices { value = ""; class Cheap { value = "little"; }; };
      };
      class Responses {
        class Default {
          class Buy { show = "true"; text = ""; shortcuts[] = {2, 3}; sentence = "Offer";
            class Arguments { class thing { config = "GOODS"; default = "something"; text = "the %thing"; speech[] = {"the", "%thing"}; };
                              class price { config = "Prices"; default = "a price"; }; }; };
          class More { show = "more"; text = "More..."; class Thank { show = ""; text = "Thank"; sentence = "Thanks"; class Arguments {}; };
                       class Ghost { show = ""; text = "Ghost %x"; sentence = "NoSuchSentence"; class Arguments { class x {}; }; }; };
          class Triple { show = ""; text = ""; sentence = "Three"; class Arguments { class a {}; class b {}; class c {}; }; };
        };
        class OFFER { class Reply { show = ""; text = ""; sentence = "Thanks"; class Arguments {}; }; };
      };
    };
    startWithVocal[] = {};
    startWithConsonant[] = {};
    class Special {};
  };
};
)";

class KBMenuTest : public ::testing::Test {
 protected:
  KBMenuTest() {
    // Has to come before the topic is loaded, because "#Market" reads its class from this
    // configuration.
    entities_test::ParseConfig(GlobalConfig(), kTopic);
    topic_ = new KBTopicExt;
    topic_->Load("Market", "#Market", RString(), GameValue());
    base_.AddTopic(topic_);
  }
  ~KBMenuTest() override { GlobalConfig().Clear(); }

  // Makes the sentence being answered and gives the root that responds to it. The root comes back
  // in a Ref of its own, so it stays usable after the menu info is gone. A missing menu fails the
  // test and gives a null root.
  Ref<KBUIRoot> MenuFor(const char* sentence) {
    const Ref<KBMessageInfo> info = base_.CreateMessage("market", GameValue(sentence), {});
    EXPECT_TRUE(info) << sentence;
    const Ref<KBUINodeInfo> menu = base_.CreateMenuInfo(info.Get(), {});
    EXPECT_TRUE(menu && menu->root) << sentence;
    return menu ? menu->root : Ref<KBUIRoot>();
  }

  // Gives the children's kinds as numbers, in order. In the lists below 1 is finish, 2 the step
  // up, 3 a value, 4 the previous argument and 5 the next.
  static std::vector<int32_t> Kinds(const KBUINode& node) {
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < node.ChildCount(); ++i) kinds.push_back(static_cast<int32_t>(node.Child(i)->GetKind()));
    return kinds;
  }

  Ref<KBTopic> topic_;
  KBCenter base_;
};

TEST_F(KBMenuTest, TheRespondingRootOfTheSentenceAnswersWhateverTheCaseElseTheDefault) {
  // Offer has a response class of its own, OFFER, with one reply. Thanks has none and gets
  // Default, whose items Buy, More and Triple keep the order of the configuration.
  const Ref<KBUIRoot> reply = MenuFor("offer");
  ASSERT_EQ(reply->ChildCount(), 1);
  EXPECT_STREQ(reply->Child(0)->GetText().CStr(), "Thanks.") << "an empty text takes the sentence's";
  EXPECT_EQ(reply->Child(0)->GetKind(), KBUIKind::Finished);
  const Ref<KBUIRoot> other = MenuFor("Thanks");
  ASSERT_EQ(other->ChildCount(), 3);
  EXPECT_STREQ(other->Child(1)->GetText().CStr(), "More...");
  EXPECT_EQ(other->Child(0)->GetShortcuts(), (std::vector<int32_t>{2, 3}));
  EXPECT_FALSE(base_.CreateMenuInfo(nullptr, {})) << "no message, no menu";
}

TEST_F(KBMenuTest, ASentenceStepsThroughItsValueTreesAndGivesItsMessageWhenFinished) {
  const Ref<KBUINode> buy = MenuFor("Thanks")->Child(0);
  // The argument being chosen is shown by its default inside the colour mark. The price has not
  // been reached and gives nothing, and the space it leaves before the full stop is dropped.
  EXPECT_STREQ(buy->GetText().CStr(), "I want <t color=\"#cc9900\">something</t> for.");
  // Finished, fruit, bread, previous argument; no step up from the root.
  EXPECT_EQ(Kinds(*buy), (std::vector<int32_t>{1, 3, 3, 4}));
  // There are four children, so index 4 is past the end and gives a null node.
  EXPECT_FALSE(buy->Child(4));
  EXPECT_FALSE(buy->CreateMessage()) << "a choice is still pending";

  // Child 0 finishes, so the values start at 1. The item's text "the %thing" wraps a chosen value
  // but not the default shown before.
  const Ref<KBUINode> fruit = buy->Child(1);
  EXPECT_STREQ(fruit->GetText().CStr(), "I want <t color=\"#cc9900\">the fruit</t> for.");
  // A value with values of its own offers them, and the step up.
  EXPECT_EQ(Kinds(*fruit), (std::vector<int32_t>{1, 3, 3, 2, 4}));
  // Below fruit, 1 is the apple and 2 the pear. The pear has no values under it, which leaves
  // finish, up and previous.
  const Ref<KBUINode> pear = fruit->Child(2);
  EXPECT_EQ(Kinds(*pear), (std::vector<int32_t>{1, 2, 4}));
  EXPECT_STREQ(pear->Child(1)->GetText().CStr(), "I want <t color=\"#cc9900\">the fruit</t> for.");

  // With two arguments the previous step goes from the first to the second.
  const Ref<KBUINode> price = pear->Child(2);
  EXPECT_STREQ(price->GetText().CStr(), "I want the pear for <t color=\"#cc9900\">a price</t>.");
  // Child 1 is the value Cheap, and child 0 of that node then closes the sentence.
  const Ref<KBUINode> cheap = price->Child(1);
  const Ref<KBUINode> done = cheap->Child(0);
  EXPECT_EQ(done->GetKind(), KBUIKind::Finished);
  EXPECT_EQ(done->ChildCount(), 0);
  EXPECT_STREQ(done->GetText().CStr(), "I want the pear for little.");
  const Ref<KBMessage> message = done->CreateMessage();
  ASSERT_TRUE(message);
  const KBMessageInfo info(RString("Market"), message);
  EXPECT_STREQ(base_.GetMessageText(info, {}).CStr(), "I want the pear for little.");
  // A plain value has no spoken words of its own, so only the item's stay.
  ASSERT_EQ(base_.GetMessageSpeech(info, {}).size(), 2u);
  EXPECT_STREQ(base_.GetMessageSpeech(info, {})[1].CStr(), "the");
  // The old nodes are left as they were.
  EXPECT_STREQ(buy->GetText().CStr(), "I want <t color=\"#cc9900\">something</t> for.");
}

TEST_F(KBMenuTest, ThreeArgumentsStepBothWaysAndEmptyOrUnknownSentencesStillBuild) {
  const Ref<KBUINode> triple = MenuFor("Thanks")->Child(2);
  // With three arguments the previous and the next are different, so both steps are offered. With
  // two they would be the same one, and just the previous is.
  EXPECT_EQ(Kinds(*triple), (std::vector<int32_t>{1, 4, 5}));
  // The cast is unchecked and relies on a step being a sentence node. The Ref from Child lives to
  // the end of the statement and keeps the node alive for the call.
  EXPECT_EQ(static_cast<const KBUISentence&>(*triple->Child(1)).CurrentArgument(), 2) << "previous from the first is the last";
  EXPECT_EQ(static_cast<const KBUISentence&>(*triple->Child(2)).CurrentArgument(), 1);

  const Ref<KBUINode> more = MenuFor("Thanks")->Child(1);
  const Ref<KBUINode> thank = more->Child(0);
  EXPECT_EQ(thank->ChildCount(), 0) << "no arguments: finished at once";
  const Ref<KBMessage> thanks = thank->CreateMessage();
  ASSERT_TRUE(thanks);
  EXPECT_TRUE(thanks->Arguments().empty());

  const Ref<KBUINode> ghost = more->Child(1);
  // The argument x has no value tree and no other argument beside it, so finishing is the one step
  // left.
  EXPECT_EQ(Kinds(*ghost), (std::vector<int32_t>{1}));
  EXPECT_STREQ(ghost->GetText().CStr(), "Ghost ") << "trailing spaces stay as one";
  EXPECT_FALSE(ghost->Child(0)->CreateMessage()) << "no sentence, no message";
}

}  // namespace
}  // namespace kb_menu_test
