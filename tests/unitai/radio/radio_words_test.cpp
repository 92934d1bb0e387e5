// Radio sentences: the weighted choice among a sentence's variants, the
// condition values weights see, spelled texts, the words and the display
// text of a sentence with its parameters, and the voices of CfgVoice.

#include "unitai/radio/radio_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "unitai/radio/basic_speaker.h"
#include "unitai/radio/radio_message_text.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Flattens the list to plain strings in spoken order, so that a test compares a whole sentence
// with one EXPECT_EQ. Pauses and the words class are dropped here and are checked on the list
// itself.
std::vector<std::string> WordsOf(const RadioWordList& list) {
  std::vector<std::string> words;
  for (const RadioWord& word : list.Words()) words.emplace_back(word.word.CStr());
  return words;
}

// Logging is switched on for the length of each test because many expectations look for lines in
// recorded_; with logs silenced they would have nothing to find. The earlier setting is put back
// afterwards, so other tests in the same program are not affected.
class RadioWordsTest : public ::testing::Test {
 protected:
  // silenced_ takes the old setting in the initializer, before the body changes it. Swapping the
  // two would store false and lose the setting to restore.
  RadioWordsTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~RadioWordsTest() override { SetLogsSilenced(silenced_); }

  void Use(const std::string& text) { entities_test::ParseConfig(config_, text); }

  bool silenced_;
  ParamFile config_;
  // The message whose condition values the weight expressions read. For it InsideLocation comes
  // out as 0 and DistanceToUnit as 1, which the "Where" case depends on.
  RadioMessageText message_{RString("hello"), nullptr, 1.0f};
  RecordingFrameFunctions recorded_;
};

TEST_F(RadioWordsTest, TheVariantDrawWalksTheWeightsInOrder) {
  // versions[] is a flat list of pairs, a variant's class name and then its weight as an
  // expression in text. A weight can therefore be a number, a named condition value or, as in
  // "Bad", something that does not parse.
  Use("class Protocol { class Hello { versions[] = {\"A\", \"1\", \"B\", \"3\"}; class A {}; class B {}; };"
      " class Where { versions[] = {\"Inside\", \"InsideLocation\", \"Near\", \"DistanceToUnit\"};"
      "   class Inside {}; class Near {}; };"
      " class Odd { versions[] = {\"A\", \"1\", \"B\"}; class A {}; };"
      " class Bad { versions[] = {\"A\", \"1 +\", \"B\", \"0\"}; class A {}; class B {}; };"
      " class Hop { sentences[] = {\"Hop\", \"1\"}; }; };");
  const ParamEntryPtr protocol = config_.FindEntry("Protocol");
  struct Case {
    const char* sentence;
    float r;
    const char* chosen;  // null: none
  } const cases[] = {
      {"Hello", 0.5f, "B"},  // rest 2 - 1 = 1 > 0: the last pair
      {"Hello", 0.2f, "A"},  // rest 0.8 - 1 <= 0
      {"Where", 0.5f, "Near"},  // InsideLocation weighs 0, DistanceToUnit 1
      {"Odd", 0.5f, nullptr},
      {"Bad", 0.5f, nullptr},  // the only weight left is 0
      {"Hop", 0.5f, nullptr},  // a sentence naming itself ends
  };
  // The draw r is scaled by the sum of the weights, and each weight is then taken off in turn
  // until the rest is no longer positive. For "Hello" the sum is 1 + 3 = 4, so r = 0.5 starts at 2
  // and r = 0.2 at 0.8. For "Where" the sum is 0 + 1, the start is 0.5, "Inside" takes nothing off
  // and "Near" ends the walk.
  for (const Case& c : cases) {
    const ParamEntryPtr variant = SelectSentenceVariant(message_, protocol->FindEntry(c.sentence), protocol, c.r);
    if (c.chosen == nullptr) {
      EXPECT_FALSE(variant) << c.sentence;
    } else {
      // A missing variant has to end the test here, since the next line reads its name.
      ASSERT_TRUE(variant) << c.sentence;
      EXPECT_STREQ(variant->GetName().CStr(), c.chosen) << c.sentence;
    }
  }
  // Both faulty sentences also leave a line naming them. An odd list is refused as a whole,
  // although its first pair "A", "1" is complete, while a bad expression is reported with its own
  // text.
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Sentence Odd - size of variants should be even"));
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Error in expression 1 + - sentence Bad"));
}

TEST_F(RadioWordsTest, TextsAreSpelledCharacterByCharacter) {
  RadioPauses pauses;
  pauses.inNumber = 0.1f;
  RadioWordList list;
  // The pause argument belongs to the last word only; words before it get pauses.inNumber. Here
  // "bravo" is followed by 0.1 and "two2" by 0.5, and the dash adds neither a word nor a pause of
  // its own.
  SpellText(list, "B-2", 0.5f, pauses);
  EXPECT_EQ(WordsOf(list), (std::vector<std::string>{"bravo", "two2"}));
  EXPECT_FLOAT_EQ(list.Words()[0].pause, 0.1f);
  EXPECT_FLOAT_EQ(list.Words()[1].pause, 0.5f);
  EXPECT_TRUE(recorded_.Texts(Slot::LstF).empty()) << "punctuation is silent";

  RadioWordList spaced;
  // A space is dropped from the words as the dash was, but it is reported. The log was empty up to
  // this point, so the single "Character" entry can only come from this call.
  SpellText(spaced, "a b", 0.5f, pauses);
  EXPECT_EQ(WordsOf(spaced), (std::vector<std::string>{"alpha", "bravo"}));
  EXPECT_EQ(recorded_.Texts(Slot::LstF), (std::vector<std::string>{"Character"}));
}

TEST_F(RadioWordsTest, ASentencesWordsTakeItsParametersAndEndWithTheMark) {
  // The two sentences differ in how they end. In "Stop" the unknown "%q" cuts the sentence off, so
  // neither "now" nor the closing mark follows. "Full" only has entries that are passed over: the
  // one starting with an apostrophe, the empty one, and "%9", for which there is no parameter.
  Use("class Protocol { class Stop { speech[] = {\"go\", \"%1\", \"%q\", \"now\"}; };"
      " class Full { speech[] = {\"go\", \"%1\", \"'quiet\", \"\", \"%9\", \"now\"}; wordsClass = \"Loud\"; }; };");
  const ParamEntryPtr protocol = config_.FindEntry("Protocol");
  // One text parameter gives several words, because it is spelled: "ab3" becomes "alpha", "bravo",
  // "three2".
  const SentenceParams params{Ref<SentenceParam>(new SentenceParamText("ab3"))};
  RadioPauses pauses;
  pauses.afterWord = 0.2f;
  RadioWordList stopped;
  BuildSentenceWords(stopped, protocol->FindEntry("Stop"), params, pauses);
  EXPECT_EQ(WordsOf(stopped), (std::vector<std::string>{"go", "alpha", "bravo", "three2"}));
  RadioWordList full;
  BuildSentenceWords(full, protocol->FindEntry("Full"), params, pauses);
  EXPECT_EQ(WordsOf(full), (std::vector<std::string>{"go", "alpha", "bravo", "three2", "now", "xmit"}));
  // afterWord was set to 0.2, so a pause of 0 shows that the closing "xmit" does not take the
  // ordinary pause after a word.
  EXPECT_FLOAT_EQ(full.Words().back().pause, 0.0f);
  EXPECT_STREQ(full.WordsClass().CStr(), "Loud");

  const SentenceParams two{Ref<SentenceParam>(new SentenceParamText("first")),
                           Ref<SentenceParam>(new SentenceParamWordText("w", "second"))};
  // Parameters count from 1. "%1.1" is consumed whole and gives the first parameter, "%7" has no
  // parameter and gives nothing, and the lone "%" is dropped. The spaces on both sides of "%7%"
  // stay, which is why two stand before DONE. The result is in capitals.
  EXPECT_STREQ(FormatSentenceText("%2 then %1.1, %7% done", two).CStr(), "SECOND THEN FIRST,  DONE");
  const std::string longText(3000, 'x');
  // Longer text is cut at 2047 characters instead of being refused.
  EXPECT_EQ(std::string(FormatSentenceText(longText.c_str(), two).CStr()).size(), 2047u);
}

TEST(RadioClockTest, APositionIsNamedByItsHourSeenFromTheListener) {
  Matrix4 listener;
  // With the identity orientation the listener looks along +z, so 50 m further along z is straight
  // ahead and 50 m further along x is to the right.
  listener.orientation.SetIdentity();
  listener.position = Vector3(100.0f, 0.0f, 100.0f);
  struct Case {
    Vector3 at;
    int32_t hour;
  } const cases[] = {
      {{100.0f, 0.0f, 150.0f}, 12},  // ahead: atan2 0 gives 0, named "at12"
      {{150.0f, 0.0f, 100.0f}, 3},
      {{100.0f, 0.0f, 50.0f}, 6},  // behind
      {{50.0f, 0.0f, 100.0f}, 9},
  };
  for (const Case& c : cases) {
    SentenceParams params;
    // The direction is added as a parameter, and its speech is the word "at" with the hour. An
    // hour covers 30 degrees: the offset (50, 0, 0) lies at 90 degrees and gives 3, and the
    // opposite offset at -90 degrees wraps round to 9.
    AddClockDirection(params, c.at, &listener);
    RadioWordList words;
    params[0]->AddSpeech(words, RadioPauses{}, 1);
    EXPECT_EQ(words.Words()[0].word.CStr(), "at" + std::to_string(c.hour)) << c.hour;
  }
  // Without a local player every position is ahead.
  SentenceParams params;
  // The same point was hour 6 for the listener above, so "at12" here comes from the null listener
  // and not from the position.
  AddClockDirection(params, Vector3(100.0f, 0.0f, 50.0f), nullptr);
  RadioWordList words;
  params[0]->AddSpeech(words, RadioPauses{}, 1);
  EXPECT_STREQ(words.Words()[0].word.CStr(), "at12");
}

TEST_F(RadioWordsTest, AMissingVoiceFallsBackToTheDefaultThenTheFirst) {
  // "Plain" shows both kinds of folder: a plain name is put under "voice\", while a leading
  // backslash is removed and the rest is used as it stands.
  Use("class CfgVoice { default = \"Plain\"; voices[] = {\"First\"};"
      " class Plain { protocol = \"Protocol\"; directories[] = {\"plain\\\", \"\\abs\\\"}; };"
      " class First { protocol = \"FirstProtocol\"; directories[] = {}; }; };"
      "class Protocol { class Words { hello[] = {\"hello\"}; named[] = {\"\\sounds\\named.ogg\"};"
      "   empty[] = {}; class Loud { hello[] = {\"HELLO\"}; }; }; };");
  const BasicSpeaker plain(config_, "Plain");
  EXPECT_STREQ(plain.Protocol().CStr(), "Protocol");
  ASSERT_EQ(plain.Directories().Size(), 2);
  EXPECT_STREQ(plain.Directories()[0].CStr(), "voice\\plain\\");
  EXPECT_STREQ(plain.Directories()[1].CStr(), "abs\\");
  // A voice that is found leaves no line, so the patch lines checked below belong to the failed
  // lookups.
  EXPECT_TRUE(recorded_.Texts(Slot::LstF).empty());

  const BasicSpeaker patched(config_, "Nobody");
  EXPECT_STREQ(patched.Protocol().CStr(), "Protocol");
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Speaker Nobody not found, patched to default Plain"));

  ParamFile noDefault;
  entities_test::ParseConfig(noDefault, "class CfgVoice { voices[] = {\"First\"}; class First { protocol = \"P1\"; }; };");
  EXPECT_STREQ(BasicSpeaker(noDefault, "Nobody").Protocol().CStr(), "P1");
  // The two spaces are intended. Without a default entry the name that is looked up and reported
  // is empty, and then the first name in voices[] is used.
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Speaker  not found, patched to first First"));
  ParamFile none;
  EXPECT_TRUE(BasicSpeaker(none, "Nobody").Protocol().IsEmpty());
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "No speaker configuration found."));

  // Words: the folder and ".wss", a whole path, the words class first.
  EXPECT_STREQ(plain.WordFile("hello", "", "").CStr(), "voice\\plain\\hello.wss");
  // The class "Loud" inside Words is searched before Words itself, so the same key now gives the
  // file name in capitals.
  EXPECT_STREQ(plain.WordFile("hello", "Loud", "").CStr(), "voice\\plain\\HELLO.wss");
  // The leading backslash makes this a path of its own: no voice folder is put in front, and the
  // extension it already has is kept.
  EXPECT_STREQ(plain.WordFile("named", "", "").CStr(), "sounds\\named.ogg");
  EXPECT_TRUE(plain.WordFile("empty", "", "").IsEmpty());
  EXPECT_TRUE(plain.WordFile("missing", "", "").IsEmpty());
  EXPECT_TRUE(recorded_.Contains(Slot::LstF, "Protocol Protocol: Missing word missing"));

  // The sound option "singleVoice" takes the second folder; a voice with
  // fewer keeps what it has.
  EXPECT_STREQ(plain.WordFile("hello", "", "", true).CStr(), "abs\\hello.wss");
  ParamFile folders;
  entities_test::ParseConfig(folders, "class CfgVoice { class One { directories[] = {\"one\\\"}; };"
                                      " class None { directories[] = {}; }; };");
  struct FolderCase {
    const char* voice;
    bool singleVoice;
    const char* folder;
  };
  // "One" has a single folder and returns it with either setting; "None" has an empty list and
  // gives an empty string.
  for (const FolderCase& c : {FolderCase{"One", false, "voice\\one\\"}, FolderCase{"One", true, "voice\\one\\"},
                              FolderCase{"None", true, ""}}) {
    EXPECT_STREQ(BasicSpeaker(folders, c.voice).WordFolder(c.singleVoice).CStr(), c.folder) << c.voice;
  }

  // A word that is a file is looked for in the mission's folder first.
  vorn::test::TempDir mission;
  // The slash at the end is needed because the mission folder is joined directly to the word's
  // file name.
  const std::string folder = mission.Path().string() + "/";
  // This must run before the file is created: it shows that without a file in the mission folder
  // the bare path is returned.
  EXPECT_STREQ(plain.WordFile("\\own", "", folder.c_str()).CStr(), "own.wss");
  // The unnamed stream is closed at the end of this statement, so the file exists by the next
  // lookup.
  std::ofstream(folder + "own.wss") << "x";
  EXPECT_STREQ(plain.WordFile("\\own", "", folder.c_str()).CStr(), (folder + "own.wss").c_str());
}

}  // namespace
