// The conversation knowledge base: topics by name whatever the case and
// through the parents, sentences worded and spoken from their arguments,
// articles agreeing with the next word, the game's argument kinds, topic
// files refused outside the data, and the saved base and messages.

#include "unitai/kb/kb_center.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "unitai/kb/kb_parameters.h"
#include "unitai/kb/kb_talk_topics_link.h"
#include "unitai/kb/kb_topic_definition.h"

namespace kb_center_test {
namespace {

using vorn::test::Slot;

// Parses a small set of talk topics into the global configuration, then checks how a knowledge
// base finds topics, words messages and restores both from a save. A topic loaded with a "#" name
// reads its class from that configuration, which lasts as long as the fixture. A test adds topics
// to a base, makes a message by topic and sentence name, sets its arguments and reads back the
// written and the spoken form. Log lines are checked through a recorder. The save test loads in
// two passes, because a message looks its topic up by name after the topics are made.
constexpr const char* kTopics = R"(
class CfgTalkTopics {
  class Chat {
    react = "chatTask";
    class Arguments {
      class Counts { class 1 { text = "one"; speech[] = {"one"}; }; class 3 { text = "a few"; speech[] = {"few"}; };
                     class N { text = "many"; speech[] = {"many"}; }; };
      class Units { textQueriedSingular = "that one"; speechQueriedSingular[] = {"that"};
                    textQueriedPlural = "those"; speechQueriedPlural[] = {"those"}; variant = "radio"; };
      class Places { class Phrases { class N { text = "near %PLACE"; speech[] = {"near", "%PLACE"}; }; };
                     class PhrasesSpecial { class D500 { text = "%DIRECTION of %PLACE"; speech[] = {"%DIRECTION", "of", "%PLACE"}; };
                                            class 100 { text = "close to %PLACE"; speech[] = {}; };
                                            class N { text = "far from %PLACE"; speech[] = {}; }; };
                     class Directions { class 0 { text = "north"; speech[] = {"north"}; }; class 90 { text = "east"; speech[] = {"east"}; }; };
                     textThis = "me"; speechThis[] = {"me"}; textQueried = "there"; speechQueried[] = {"there"}; variant = ""; };
      class Sides { class EAST { text = "the east"; speech[] = {"east"}; }; class WEST { text = "the west"; speech[] = {"west"}; }; };
    };
    class Sentences {
      class Hello { text = "Hello %who ,  how are you   today !"; speech[] = {"hello", "%who"}; class Arguments { class who { type = "simple"; }; }; };
      class Percent { text = "100%% sure %unknown here."; speech[] = {}; class Arguments {}; };
      class Offer { text = "I have %art %thing."; speech[] = {"%art", "%thing"};
                    class Arguments { class art { type = "simple"; }; class thing { type = "simple"; }; }; };
      class Count { text = "I see %n men."; speech[] = {"%n"}; class Arguments { class n { type = "amount"; config = "Counts"; }; }; };
      class Side { text = "From %s."; speech[] = {"%s"}; class Arguments { class s { type = "side"; config = "Sides"; }; }; };
      class Who { text = "I see %u."; speech[] = {"%u"}; class Arguments { class u { type = "entity"; config = "Units"; }; }; };
      class Where { text = "It is %p."; speech[] = {"%p"}; class Arguments { class p { type = "place"; config = "Places"; }; }; };
      class Odd { text = "%x"; speech[] = {}; class Arguments { class x { type = "wobbly"; }; }; };
    };
    startWithVocal[] = {"hour"};
    startWithConsonant[] = {"university"};
    class Special { class Article { textBeforeVocal = "an"; speechBeforeVocal[] = {"an"};
                                    textBeforeConsonant = "a"; speechBeforeConsonant[] = {"a"}; }; };
  };
  class Other {
    react = "";
    class Arguments {};
    class Sentences { class Bye { text = "Bye."; speech[] = {"bye"}; class Arguments {}; }; };
    startWithVocal[] = {};
    startWithConsonant[] = {};
    class Special {};
  };
};
)";

class KBCenterTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the recorder is in place while the
  // configuration is parsed.
  KBCenterTest() { entities_test::ParseConfig(GlobalConfig(), kTopics); }
  // The configuration is global and outlives the fixture. Without this the next test would parse
  // its classes on top of these.
  ~KBCenterTest() override { GlobalConfig().Clear(); }

  // A topic of the configuration class, as the type bank makes them.
  static Ref<KBTopic> Topic(const char* name, const char* className, bool game = true) {
    // The extended topic knows the game's argument kinds, such as amount, side, entity and place.
    // The plain one logs them as unknown.
    Ref<KBTopic> topic = game ? Ref<KBTopic>(new KBTopicExt) : Ref<KBTopic>(new KBTopic);
    // The "#" marks the rest as a class under CfgTalkTopics, so "#Chat" reads the class Chat.
    // Without it the same argument is a file name, as in the topic file test.
    topic->Load(name, RString::Concat("#", className), RString("chatTask"), GameValue());
    return topic;
  }

  // The short form of an argument, [name, value]. The parameter's kind has to find the words
  // itself, so 2 for an amount becomes "a few"; the longer form also carries the text and the
  // spoken words.
  static GameValue Pair(const char* name, const GameValue& value) {
    GameArrayType items;
    items.Add(GameValue(name));
    items.Add(value);
    return GameValue(std::move(items));
  }

  vorn::test::ReportLogOpen logOpen_;
  // Made anew with the fixture but not emptied within a test, so a line stays found long after the
  // call that wrote it.
  vorn::test::RecordingFrameFunctions recorded_;
};

TEST_F(KBCenterTest, TopicsAreOnePerNameWhateverTheCaseAndLookupsGoOnInTheParents) {
  KBCenter type;
  type.AddTopic(Topic("Chat", "Chat"));
  type.AddTopic(Topic("Shared", "Other"));
  KBCenter own;
  const Ref<KBTopic> first = Topic("greeting", "Chat");
  own.AddTopic(first);
  const Ref<KBTopic> replacing = Topic("GREETING", "Other");
  own.AddTopic(Topic("last", "Other"));
  // The order is now last, GREETING: the old topic is taken out and the new one appended, not put
  // in the old place.
  own.AddTopic(replacing);
  ASSERT_EQ(own.TopicCount(), 2) << "the name in other letters replaces the topic";
  EXPECT_EQ(own.Topics().back().Get(), replacing.Get()) << "and the new one comes last";
  EXPECT_EQ(own.FindTopic("Greeting"), replacing.Get());

  const KBCenter* const parents[] = {&type};
  EXPECT_EQ(own.FindTopic("shared"), nullptr) << "no parents given, none searched";
  ASSERT_NE(own.FindTopic("shared", parents), nullptr);
  // Two own topics and two of the parent's. The combined index runs last, GREETING, Chat, Shared,
  // so 2 is the parent's first topic and 4 is one past the end.
  EXPECT_EQ(own.TopicCount(parents), 4);
  EXPECT_STREQ(own.TopicAt(parents, 2)->name.CStr(), "Chat") << "own topics first, then the parent's";
  // An index out of range gives null and an error line.
  EXPECT_EQ(own.TopicAt(parents, 4), nullptr);
  EXPECT_TRUE(recorded_.Contains(Slot::ErrF, "Topic index of out range"));
  // Removal ignores the case of letters as lookup does, and a name that is not there changes
  // nothing, so GREETING is what remains.
  own.RemoveTopic("LAST");
  own.RemoveTopic("nothing");
  EXPECT_EQ(own.TopicCount(), 1);
}

TEST_F(KBCenterTest, WrittenAndSpokenFormsFillPlaceholdersAndNormaliseSpaces) {
  KBCenter base;
  base.AddTopic(Topic("Chat", "Chat"));
  // Hello is stored with spare spaces: runs of them shrink to one, and the space before a comma or
  // "!" goes. A placeholder without an argument, or one the sentence does not declare, gives
  // nothing, so "sure %unknown here" becomes "sure here". "%%" gives a single percent sign.
  struct Case {
    const char* sentence;
    const char* who;  // null: no argument
    const char* text;
    std::vector<std::string> speech;
  } const cases[] = {
      {"Hello", "Anna", "Hello Anna, how are you today!", {"hello", "anna-word"}},
      {"Hello", nullptr, "Hello, how are you today!", {"hello"}},
      {"Percent", nullptr, "100% sure here.", {}},
  };
  for (const Case& c : cases) {
    const Ref<KBMessageInfo> info = base.CreateMessage("chat", GameValue(c.sentence), {});
    ASSERT_TRUE(info) << c.sentence;
    if (c.who != nullptr) {
      // The long form has four items: name, value, text and spoken words. The simple kind takes
      // the words as given, so the text "Anna" and the spoken "anna-word" may differ. The name WHO
      // finds the parameter who.
      GameArrayType argument;
      argument.Add(GameValue("WHO"));
      argument.Add(GameValue(1.0f));
      argument.Add(GameValue(c.who));
      argument.Add(KBStringsValue({RString("anna-word")}));
      EXPECT_EQ(KBCenter::SetMessageArgument(*info, GameValue(std::move(argument))), 0);
    }
    // The two forms are built separately from one argument: %who becomes its text here and its
    // word list in the speech. An unset argument adds no word to the speech, not an empty one.
    EXPECT_STREQ(base.GetMessageText(*info, {}).CStr(), c.text) << c.sentence;
    std::vector<std::string> spoken;
    for (const RString& word : base.GetMessageSpeech(*info, {})) spoken.emplace_back(word.CStr());
    EXPECT_EQ(spoken, c.speech) << c.sentence;
  }
  // An unknown sentence or topic gives a null message, so the result has to be tested before use.
  EXPECT_FALSE(base.CreateMessage("chat", GameValue("NoSuchSentence"), {}));
  EXPECT_FALSE(base.CreateMessage("nothing", GameValue("Hello"), {}));

  // An array value rewords the sentence and keeps its arguments' kinds.
  GameArrayType derived;
  // Three items: the sentence to start from, its new text and its new spoken words. The parameter
  // n still has the amount kind over Counts, so 2 is worded "a few" inside the new sentence.
  derived.Add(GameValue("count"));
  derived.Add(GameValue("Exactly %n."));
  derived.Add(KBStringsValue({RString("exactly"), RString("%n")}));
  const Ref<KBMessageInfo> reworded = base.CreateMessage("Chat", GameValue(std::move(derived)), {});
  ASSERT_TRUE(reworded);
  EXPECT_EQ(KBCenter::SetMessageArgument(*reworded, Pair("n", GameValue(2.0f))), 0);
  EXPECT_STREQ(base.GetMessageText(*reworded, {}).CStr(), "Exactly a few.");
  // A name the sentence has no parameter for is refused with -1.
  EXPECT_EQ(KBCenter::SetMessageArgument(*reworded, Pair("missing", GameValue(2.0f))), -1);
  EXPECT_FALSE(base.CreateMessage("nothing", GameValue("Hello"), {}));
}

TEST_F(KBCenterTest, ASpecialWordAgreesWithTheSoundOfTheNextWord) {
  KBCenter base;
  base.AddTopic(Topic("Chat", "Chat"));
  // The exception lists win over the first letter and are searched whatever the case: "hour" and
  // "HOUR" take "an", while "university" takes "a" in spite of its u. For other words the first
  // letter decides, and a capital A is not taken as a vowel, so "apple" gives "an" but "Apple"
  // gives "a".
  struct Case {
    const char* thing;
    const char* article;
  } const cases[] = {
      {"apple", "an"}, {"hour", "an"}, {"university", "a"}, {"Apple", "a"}, {"pear", "a"}, {"HOUR", "an"},
  };
  for (const Case& c : cases) {
    const Ref<KBMessageInfo> info = base.CreateMessage("Chat", GameValue("Offer"), {});
    ASSERT_TRUE(info);
    // Set on the message directly, past the conversion its parameter would make. The text
    // "#article" refers to the class Article under Special and is a mark to be replaced, not words
    // to show.
    info->Message()->SetArgument("art", GameValue(), "#article", {});
    info->Message()->SetArgument("thing", GameValue(), c.thing, {RString(c.thing)});
    // Has to run after both arguments are set, because the article depends on the thing that
    // follows it, and before the forms are read, because it rewrites the argument's text and
    // spoken words in the message.
    base.ApplySpecials(*info, {});
    EXPECT_STREQ(info->Message()->FindArgument("art")->text.CStr(), c.article) << c.thing;
    // Offer's spoken form begins with %art, so its first word is the article.
    EXPECT_EQ(base.GetMessageSpeech(*info, {}).front(), RString(c.article)) << c.thing;
  }
  // A sentence without the special's placeholder leaves it as it was.
  const Ref<KBMessageInfo> alone = base.CreateMessage("Chat", GameValue("Hello"), {});
  // Hello has no %art, so there is no following word to agree with and the mark stays in the
  // argument.
  alone->Message()->SetArgument("art", GameValue(), "#article", {});
  base.ApplySpecials(*alone, {});
  EXPECT_STREQ(alone->Message()->FindArgument("art")->text.CStr(), "#article");
}

TEST_F(KBCenterTest, GameKindsChooseTheirPhrasesAndTheRestArePlain) {
  KBCenter base;
  base.AddTopic(Topic("Chat", "Chat"));
  // Counts has the classes 1, 3 and N. An amount takes the lowest numbered class that is not below
  // it, and N beyond the last one: 2 goes up to class 3, while 5 passes both numbers.
  struct Case {
    float amount;
    const char* text;
  } const cases[] = {{1.0f, "one"}, {2.0f, "a few"}, {3.0f, "a few"}, {5.0f, "many"}};
  for (const Case& c : cases) {
    const Ref<KBMessageInfo> info = base.CreateMessage("Chat", GameValue("Count"), {});
    ASSERT_EQ(KBCenter::SetMessageArgument(*info, Pair("n", GameValue(c.amount))), 0);
    EXPECT_STREQ(base.GetMessageText(*info, {}).CStr(), (std::string("I see ") + c.text + " men.").c_str()) << c.amount;
  }
  const Ref<KBMessageInfo> count = base.CreateMessage("Chat", GameValue("Count"), {});
  EXPECT_EQ(KBCenter::SetMessageArgument(*count, Pair("n", GameValue("two"))), -1) << "an amount is a number";

  // Without the game's side values no value is a side; names still are.
  const KBMessageTemplate* const side = KBTopicDefinition::Of(*base.FindTopic("Chat")).FindTemplate("side");
  ASSERT_NE(side, nullptr);
  const KBParameter* const sides = side->FindParameter("s");
  // One argument serves several conversions. A successful one overwrites the text, so a text check
  // belongs to the conversion just before it.
  KBArgument argument;
  EXPECT_FALSE(sides->ArgumentFromText(argument, RString("UNKNOWN")));
  EXPECT_STREQ(argument.name.CStr(), "s") << "a failed conversion still names the argument";
  // The classes under Sides are matched whatever the case: "west" finds WEST and takes its text.
  EXPECT_TRUE(sides->ArgumentFromText(argument, RString("west")));
  EXPECT_STREQ(argument.text.CStr(), "the west");
  EXPECT_FALSE(sides->ArgumentFromValue(argument, GameValue(1.0f)));

  // The queried entity, one or many, and a class that names no type.
  const KBParameter* const units = KBTopicDefinition::Of(*base.FindTopic("Chat")).FindTemplate("who")->FindParameter("U");
  ASSERT_NE(units, nullptr);
  // "$" stands for the queried entity and "*$" for several of them, which picks the plural words
  // of Units. The mark is understood as a bare text and as a text value.
  EXPECT_TRUE(units->ArgumentFromText(argument, RString("*$")));
  EXPECT_STREQ(argument.text.CStr(), "those");
  EXPECT_TRUE(units->ArgumentFromValue(argument, GameValue("$")));
  EXPECT_STREQ(argument.text.CStr(), "that one");
  EXPECT_FALSE(units->ArgumentFromValue(argument, GameValue(3.0f))) << "no text, no entity";
  EXPECT_FALSE(units->ArgumentFromText(argument, RString("NoSuchClassAnywhere")));

  // Places by distance from the speaker: a direction only when far off.
  const KBParameter* const places = KBTopicDefinition::Of(*base.FindTopic("Chat")).FindTemplate("where")->FindParameter("p");
  ASSERT_NE(places, nullptr);
  // Distances count from the origin here: (30, 40) is 50 away and takes class 100, (300, 400) is
  // 500 away and takes D500, and 3000 is beyond both and takes N. The D500 phrase adds the nearest
  // direction, by the angle from z towards x: (300, 400) is about 37 degrees, so north, and (400,
  // 10) about 89, so east. The marker "." is worded by textThis as "me", and "$" by textQueried as
  // "there".
  struct PlaceCase {
    float x, z;
    const char* marker;
    const char* text;  // null: no phrase
  } const placeCases[] = {
      {30.0f, 40.0f, ".", "close to me"},
      {300.0f, 400.0f, ".", "north of me"},
      {400.0f, 10.0f, "$", "east of there"},
      {3000.0f, 0.0f, "$", "far from there"},
      {0.0f, 0.0f, "", nullptr},
  };
  for (const PlaceCase& c : placeCases) {
    // The value is nested: the position as [x, z], then a number, then the marker. The inner array
    // is moved into the outer one, so it has to be filled first.
    GameArrayType xz;
    xz.Add(GameValue(c.x));
    xz.Add(GameValue(c.z));
    GameArrayType place;
    place.Add(GameValue(std::move(xz)));
    place.Add(GameValue(100.0f));
    place.Add(GameValue(c.marker));
    // New for every case, so a text left by an earlier place cannot pass for this one's.
    KBArgument spot;
    EXPECT_EQ(places->ArgumentFromValue(spot, GameValue(std::move(place))), c.text != nullptr) << c.x;
    if (c.text != nullptr) {
      EXPECT_STREQ(spot.text.CStr(), c.text) << c.x;
    }
  }

  // The sentence Odd is read along with the topic's others, so its unknown kind is logged although
  // no message is made from it. The other sentences still work.
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Unknown argument type: wobbly"));
  // A plain topic knows no game kinds.
  KBCenter plain;
  // The same class read by a plain topic. The check below looks for "amount", a kind the extended
  // topic knows, because the recorder still holds the earlier line about "wobbly".
  plain.AddTopic(Topic("PlainChat", "Chat", false));
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Unknown argument type: amount"));
}

TEST_F(KBCenterTest, TopicFilesAreReadOnceAndRefusedOutsideTheData) {
  const char* const fileName = "kb_center_test_topic.bikb";
  {
    // The inner block closes the stream, so the text is written out before a topic opens the file.
    std::ofstream file(fileName);
    // A topic file holds the body of a topic: Sentences and the rest stand at the top level with
    // no class around them.
    file << "class Sentences { class Yes { text = \"Yes, %who.\"; speech[] = {\"yes\"};"
            " class Arguments { class who { type = \"simple\"; }; }; }; };\n"
            "class Arguments {}; startWithVocal[] = {}; startWithConsonant[] = {}; class Special {};\n";
  }
  // A path that climbs out with ".." and one with a drive letter are refused, while a plain name
  // that does not exist gets a different line. Such a topic can still be added to a base; it just
  // has no sentences.
  struct Case {
    const char* file;
    int sentences;
    const char* line;  // null: none
  } const cases[] = {
      {fileName, 1, nullptr},
      {"..\\outside.bikb", 0, "is refused"},
      {"C:\\windows\\topic.bikb", 0, "is refused"},
      {"no_such_topic_file.bikb", 0, "cannot be read"},
  };
  for (const Case& c : cases) {
    Ref<KBTopic> topic = new KBTopic;
    topic->Load("fileTopic", c.file, RString(), GameValue());
    KBCenter base;
    base.AddTopic(topic);
    EXPECT_EQ(static_cast<int>(KBTopicDefinition::Of(*topic).Templates().size()), c.sentences) << c.file;
    if (c.line != nullptr) {
      EXPECT_TRUE(recorded_.Contains(Slot::LstF, c.line)) << c.file;
    }
  }
  // The loop uses EXPECT and not ASSERT, so a failing case still gets here and the file is
  // removed.
  std::remove(fileName);
}

// Saves the base and a message in one archive, then loads both into a
// fresh base as the unit save does.
struct Saved {
  std::string text;
};

// Both objects go under "Unit" in one archive, the base before the message, because on loading the
// message finds its topic in that base. A save error fails the test but does not stop it.
Saved SaveAll(KBCenter& base, Ref<KBMessageInfo>& info) {
  ParamArchiveSave archive(1);
  class Record final : public SerializeClass {
   public:
    Record(KBCenter& base, Ref<KBMessageInfo>& info) : base_(base), info_(info) {}
    LSError Serialize(ParamArchive& archive) override {
      // A failure in the base ends the record, so no message follows a base that was not
      // completed.
      if (const LSError e = base_.Serialize(archive); e != LSOK) return e;
      return SerializeKBMessageInfo(archive, "event", info_, KBMessageLookup{&base_, {}, RString("unit")});
    }

   private:
    KBCenter& base_;
    Ref<KBMessageInfo>& info_;
  } record(base, info);
  EXPECT_EQ(archive.SerializeObject("Unit", record, 1), LSOK);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out));
  // Copies the stream's bytes by their length before the stream goes out of scope.
  return Saved{std::string(out.GetData(), out.GetTotal())};
}

// Walks the same base and message in both passes of the archive. The hook runs between them, which
// lets a test change the base after its topics are made and before the message looks for its own.
LSError LoadAll(const Saved& saved, KBCenter& base, Ref<KBMessageInfo>& info,
                const std::function<void(KBCenter&)>& betweenPasses = nullptr) {
  // Searching backwards from position 0 tests the start of the text alone. A text without the
  // version gets it in front, so "class Unit" becomes "version=1;class Unit".
  const std::string text = saved.text.rfind("version", 0) == 0 ? saved.text : "version=1;" + saved.text;
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad archive;
  EXPECT_TRUE(archive.LoadStream(in));
  // The pass has to be set before the record is walked, and the record has to use the names and
  // the order it was saved with.
  for (int32_t pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    class Record final : public SerializeClass {
     public:
      Record(KBCenter& base, Ref<KBMessageInfo>& info) : base_(base), info_(info) {}
      LSError Serialize(ParamArchive& archive) override {
        if (const LSError e = base_.Serialize(archive); e != LSOK) return e;
        return SerializeKBMessageInfo(archive, "event", info_, KBMessageLookup{&base_, {}, RString("unit")});
      }

     private:
      KBCenter& base_;
      Ref<KBMessageInfo>& info_;
    } record(base, info);
    // Stops at the first failing pass and hands its code on, so a test can expect a particular
    // error.
    if (const LSError e = archive.SerializeObject("Unit", record, 1); e != LSOK) return e;
    if (pass == 1 && betweenPasses) betweenPasses(base);
  }
  return LSOK;
}

TEST_F(KBCenterTest, ABaseAndItsMessagesLoadBackAndAMessageOfARemovedTopicFails) {
  KBCenter base;
  base.AddTopic(Topic("Chat", "Chat"));
  // A plain topic beside an extended one shows that the class of a topic is saved with it and that
  // the order is kept.
  base.AddTopic(Topic("Plain", "Other", false));
  Ref<KBMessageInfo> info = base.CreateMessage("Chat", GameValue("Hello"), {});
  info->Message()->SetArgument("who", GameValue(7.0f), "Bert", {RString("bert")});
  const Saved saved = SaveAll(base, info);

  KBCenter loaded;
  Ref<KBMessageInfo> back;
  ASSERT_EQ(LoadAll(saved, loaded, back), LSOK) << saved.text;
  ASSERT_EQ(loaded.TopicCount(), 2);
  EXPECT_STREQ(loaded.Topics()[0]->GetClassName(), "KBTopicExt");
  EXPECT_STREQ(loaded.Topics()[1]->GetClassName(), "KBTopic");
  EXPECT_STREQ(loaded.Topics()[0]->handlerAI.CStr(), "chatTask");
  ASSERT_TRUE(back && back->Message());
  EXPECT_STREQ(loaded.GetMessageText(*back, {}).CStr(), "Hello Bert, how are you today!");
  // The value 7 is saved beside the text and the spoken words, so it comes back as a number.
  EXPECT_FLOAT_EQ(back->Message()->FindArgument("WHO")->value.GetScalar(), 7.0f);

  KBCenter removed;
  Ref<KBMessageInfo> lost;
  // The first pass makes the topics and the hook then removes Chat. The second pass looks for it
  // by name and fails with a structure error, so a message is not left without its topic.
  EXPECT_EQ(LoadAll(saved, removed, lost, [](KBCenter& b) { b.RemoveTopic("chat"); }), LSStructure);
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Topic Chat not found"));

  // A topic saved without its class is dropped with the error line.
  const Saved damaged{"version=1;class Unit { class topics { items=2; class Item0 { name=\"x\"; };"
                      " class Item1 { typeInfoName=\"KBTopic\"; name=\"Kept\"; filename=\"#Other\"; }; }; };"};
  KBCenter partial;
  Ref<KBMessageInfo> none;
  // Item0 has no typeInfoName, so there is no class to make it from; Item1 is complete. Loading
  // goes on past the bad item and ends well with one topic of the two. The missing event is no
  // error either.
  ASSERT_EQ(LoadAll(damaged, partial, none), LSOK);
  ASSERT_EQ(partial.TopicCount(), 1);
  EXPECT_STREQ(partial.Topics()[0]->name.CStr(), "Kept");
  EXPECT_TRUE(recorded_.Contains(Slot::ErrF, "Error"));
}

}  // namespace
}  // namespace kb_center_test

namespace kb_center_test {
namespace {

TEST_F(KBCenterTest, ATypesKnowledgeBaseFromTheLinkHoldsItsTopicsContents) {
  KBTalkTopicsLink link;
  // The link is a local object installed in a global place. The former one goes back before the
  // first ASSERT, since a failing ASSERT returns at once and would leave the global pointing at a
  // destroyed object.
  TalkTopicsLink* const previous = InstallTalkTopicsLink(&link);
  const Ref<TalkKnowledgeBase> made = TheTalkTopicsLink().MakeKnowledgeBase();
  // Given here are the topic's name and its class alone, so the handler checked below comes from
  // react in the configuration.
  made->AddTopic(Ref<KBTopic>(CreateConfigTopic(RString("linkedChat"), RString("Chat")).Get()));
  InstallTalkTopicsLink(previous);
  // The link hands out the general interface. The cast gives null if the object behind it is not a
  // KBCenter.
  const auto* const base = dynamic_cast<const KBCenter*>(made.Get());
  ASSERT_NE(base, nullptr) << "the link makes the units' knowledge bases";
  KBTopic* const topic = base->FindTopic("LINKEDCHAT");
  ASSERT_NE(topic, nullptr);
  EXPECT_STREQ(topic->handlerAI.CStr(), "chatTask");
  EXPECT_NE(KBTopicDefinition::Of(*topic).FindTemplate("hello"), nullptr);
  EXPECT_FALSE(recorded_.Contains(Slot::LstF, "no knowledge base is present"));
}

}  // namespace
}  // namespace kb_center_test
