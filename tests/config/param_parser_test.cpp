#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_arena.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_class_source.h"
#include "config/param_file.h"
#include "config/param_value.h"
#include "core/strings/interned_string.h"
#include "core/strings/string_bank.h"
#include "tests/banks/pieced_stream.h"
#include "tests/config/config_fixture.h"
#include "tests/config/config_text.h"

namespace {

using vorn::test::MemberNames;
using vorn::test::ParseConfigText;
using vorn::test::ParseMessages;
using vorn::test::SaveConfigText;
using vorn::test::ScriptedEvaluators;
using Strings = std::vector<std::string>;

// "i:1", "f:1.5", "t:x", "e:x", "[...]": the kinds and values of an item list.
std::string DescribeItem(const IParamArrayValue& item);

std::string DescribeItems(const IParamArrayValue& list) {
  std::string text = "[";
  for (int i = 0; i < list.GetItemCount(); ++i) {
    if (i > 0) text += ",";
    text += DescribeItem(*list.GetItem(i));
  }
  return text + "]";
}

std::string DescribeItem(const IParamArrayValue& item) {
  if (item.IsArrayValue()) return DescribeItems(item);
  char number[64];
  if (item.IsExpression()) return std::string("e:") + item.GetValueRaw().CStr();
  if (item.IsTextValue()) return std::string("t:") + item.GetValueRaw().CStr();
  if (item.IsIntValue()) {
    std::snprintf(number, sizeof number, "i:%d", item.GetInt());
    return number;
  }
  if (item.IsFloatValue()) {
    std::snprintf(number, sizeof number, "f:%g", static_cast<double>(item.GetFloat()));
    return number;
  }
  return "?";
}

std::string DescribeArray(const ParamEntry& array) {
  std::string text = "[";
  for (int i = 0; i < array.GetSize(); ++i) {
    if (i > 0) text += ",";
    text += DescribeItem(array.GetItem(i));
  }
  return text + "]";
}

// The one fatal error of a parse that must fail, checked to hold fragment.
void ExpectSingleError(const ParseMessages& messages, const std::string& fragment) {
  const Strings errors = messages.Errors();
  ASSERT_EQ(errors.size(), 1u) << "expected an error holding: " << fragment;
  EXPECT_NE(errors[0].find(fragment), std::string::npos) << errors[0];
}

// Values

enum class Kind { Int, Int64, Float, Text, Expression };

struct ValueCase {
  const char* source;  // the text after "x="
  Kind kind;
  double number;
  const char* text;
};

TEST(ParamParserValueTest, EachValueTextBecomesTheKindItsFormSays) {
  const ValueCase cases[] = {
      {"1", Kind::Int, 1, nullptr},
      {"-7", Kind::Int, -7, nullptr},
      {"3000000000", Kind::Int64, 3000000000.0, nullptr},
      {"1.5", Kind::Float, 1.5, nullptr},
      {"1e3", Kind::Float, 1000, nullptr},
      {"0x1F", Kind::Int, 31, nullptr},
      {"0xFFFFFFFF", Kind::Int, -1, nullptr},
      {"db-20", Kind::Float, 0.1, nullptr},
      {"12abc", Kind::Text, 0, "12abc"},
      {"  two words  ", Kind::Text, 0, "two words"},
      {"", Kind::Text, 0, ""},
      {"\"12\"", Kind::Text, 0, "12"},
      {"\"say \"\"hi\"\"\"", Kind::Text, 0, "say \"hi\""},
      {"\"a\" \\n \"b\"", Kind::Text, 0, "a\nb"},
      {"\"a\"\n \\n\n \"b\"", Kind::Text, 0, "a\nb"},
      {"\"__EVAL(1)\"", Kind::Text, 0, "__EVAL(1)"},
      {"@\"a + b\"", Kind::Expression, 0, "a + b"},
      {"@ a + b", Kind::Expression, 0, "a + b"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.source);
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    ASSERT_EQ(ParseConfigText(file, std::string("x=") + c.source + ";\n"), LSOK);
    EXPECT_TRUE(messages.Errors().empty());
    const ParamEntryPtr x = file.FindEntry("x");
    ASSERT_TRUE(x.IsValid());
    switch (c.kind) {
      case Kind::Int:
        ASSERT_TRUE(x->IsIntValue());
        EXPECT_EQ(x->GetInt(), static_cast<int32_t>(c.number));
        break;
      case Kind::Int64:
        ASSERT_TRUE(x->IsInt64Value());
        EXPECT_EQ(x->GetInt64(), static_cast<int64_t>(c.number));
        break;
      case Kind::Float:
        ASSERT_TRUE(x->IsFloatValue());
        EXPECT_FLOAT_EQ(x->GetFloat(), static_cast<float>(c.number));
        break;
      case Kind::Text:
        ASSERT_TRUE(x->IsTextValue());
        EXPECT_FALSE(x->IsExpression());
        EXPECT_STREQ(x->GetValueRaw().CStr(), c.text);
        break;
      case Kind::Expression:
        ASSERT_TRUE(x->IsExpression());
        EXPECT_STREQ(x->GetValueRaw().CStr(), c.text);
        break;
    }
  }
}

TEST(ParamParserValueTest, EvalTextsAreEvaluatedBeforeTheNumberRules) {
  ScriptedEvaluators evaluators;
  evaluators.Log().numbers["(1+2)"] = 3.0f;
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file, "x = __EVAL(1+2);\na[] = {__EVAL(1+2), \"__EVAL(1+2)\"};\n"),
            LSOK);
  ASSERT_TRUE(file.FindEntry("x")->IsIntValue());
  EXPECT_EQ(file.FindEntry("x")->GetInt(), 3);
  EXPECT_EQ(DescribeArray(*file.FindEntry("a")), "[i:3,t:__EVAL(1+2)]");
  EXPECT_EQ(evaluators.Log().evaluatedStrings, (Strings{"(1+2)", "(1+2)"}));
}

TEST(ParamParserValueTest, ValuesKeepTheFileSoExpressionsUseItsEvaluator) {
  ScriptedEvaluators evaluators;
  evaluators.Log().numbers["2+3"] = 5.0f;
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file, "class A { sum = @\"2+3\"; };\n"), LSOK);
  EXPECT_EQ(file.GetEntry("A")->GetEntry("sum")->GetFloat(), 5.0f);
  // The evaluation context opened for the parse was closed again.
  EXPECT_EQ(evaluators.Log().contextsOpen, 0);
}

// A run of arena blocks lies inside its allocation wherever the heap puts
// it, a run that starts just short of a block boundary included: its first
// block then starts a whole block later.
TEST(ParamArenaTest, RunBlocksLieInsideTheRunWhereverItStarts) {
  constexpr uintptr_t kBlock = ParamArena::kBlockSize;
  const uintptr_t boundary = uintptr_t{64} * kBlock;
  for (const uintptr_t offset : {uintptr_t{0}, uintptr_t{16}, kBlock / 2, kBlock - 32, kBlock - 16,
                                 kBlock - 8}) {
    SCOPED_TRACE(offset);
    const uintptr_t run = boundary + offset;
    const uintptr_t end = ParamArena::RunBlocksEnd(run);
    const uintptr_t first = end - ParamArena::kBlocksPerRun * kBlock;
    EXPECT_EQ(first % kBlock, 0u);
    EXPECT_GT(first, run);
    EXPECT_LE(end, run + ParamArena::RunBytes());
  }
}

// Names are interned: every member named alike holds one block of the
// name, classes and the base a class names too, in any file.
TEST(ParamParserValueTest, NamesAreInterned) {
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file,
                            "class A { speed = 1; class Wheel {}; };\n"
                            "class B : A { speed = 2; class Wheel {}; };\n"
                            "class C { class A { speed = 3; }; };\n"),
            LSOK);
  const ParamEntryPtr a = file.GetEntry("A");
  const ParamEntryPtr b = file.GetEntry("B");
  const ParamEntryPtr innerA = file.GetEntry("C")->GetEntry("A");
  EXPECT_TRUE(a->GetEntry("speed")->GetName().SharesBlockWith(b->GetEntry("speed")->GetName()));
  EXPECT_TRUE(
      a->GetEntry("speed")->GetName().SharesBlockWith(innerA->GetEntry("speed")->GetName()));
  EXPECT_TRUE(a->GetEntry("Wheel")->GetName().SharesBlockWith(b->GetEntry("Wheel")->GetName()));
  EXPECT_TRUE(a->GetName().SharesBlockWith(innerA->GetName()));
  EXPECT_TRUE(a->GetName().SharesBlockWith(b->GetBase()->GetName()));

  ParamFile other("other.cpp");
  ASSERT_EQ(ParseConfigText(other, "class A { speed = 1; };\n"), LSOK);
  EXPECT_STREQ(other.GetEntry("A")->GetName().CStr(), "A");
  EXPECT_TRUE(other.GetEntry("A")->GetName().SharesBlockWith(a->GetName()));
  EXPECT_TRUE(TheStringBank().Lists(a->GetName()));
  EXPECT_TRUE(TheStringBank().Lists(a->GetEntry("speed")->GetName()));
}

// Names are told apart by their bytes whatever their length: names that
// share their first 8 or 16 bytes, or one that is the start of another, each
// keep their own member, in every class they come back in; a name read again
// in the same body is found.
TEST(ParamParserValueTest, NamesThatShareTheirStartStayApart) {
  const std::string prefix = "abcdefghijklmnopqrst";
  Strings names;
  for (size_t length = 1; length <= prefix.size(); ++length) {
    names.push_back(prefix.substr(0, length));
    names.push_back(prefix.substr(0, length - 1) + "Z");
  }
  std::string body;
  for (size_t i = 0; i < names.size(); ++i) body += names[i] + " = " + std::to_string(i) + ";\n";
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file, "class A {\n" + body + "};\nclass B {\n" + body + "};\n"), LSOK);
  for (const char* owner : {"A", "B"}) {
    const ParamEntryPtr holder = file.GetEntry(owner);
    ASSERT_EQ(holder->GetEntryCount(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      const ParamEntryPtr member = holder->GetEntryByIndex(static_cast<int>(i));
      EXPECT_EQ(member->GetName().CStr(), names[i]);
      EXPECT_EQ(member->GetInt(), static_cast<int>(i));
      EXPECT_EQ(holder->GetEntry(names[i].c_str())->GetInt(), static_cast<int>(i));
    }
  }
  for (const std::string& name :
       {prefix.substr(0, 8), prefix.substr(0, 16), prefix.substr(0, 17)}) {
    SCOPED_TRACE(name);
    ParamFile twice("cfg.cpp");
    std::string error;
    twice.ReturnSyntaxErrorsTo(&error);
    EXPECT_EQ(ParseConfigText(twice, "class C {\n" + body + name + " = 1;\n};\n"), LSStructure);
    const std::string expected = "cfg.cpp/C." + name + ": Member already defined.";
    ASSERT_GE(error.size(), expected.size()) << error;
    EXPECT_EQ(error.substr(error.size() - expected.size()), expected);
  }
}

// Repeated value texts are read into one block; a value changed later gets
// its own text and leaves the others as they were.
TEST(ParamParserValueTest, RepeatedTextsShareABlockUntilOneIsChanged) {
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file,
                            "class A { m = \"wheel\"; t = wheel; e = @\"wheel\"; "
                            "l[] = {\"wheel\", wheel}; };\n"
                            "class B { m = \"wheel\"; };\n"),
            LSOK);
  const ParamEntryPtr a = file.GetEntry("A");
  const ParamEntryPtr b = file.GetEntry("B");
  const RString first = a->GetEntry("m")->GetValueRaw();
  EXPECT_TRUE(first.SharesBlockWith(b->GetEntry("m")->GetValueRaw()));
  EXPECT_TRUE(first.SharesBlockWith(a->GetEntry("t")->GetValueRaw()));
  EXPECT_TRUE(first.SharesBlockWith(a->GetEntry("e")->GetValueRaw()));
  EXPECT_TRUE(first.SharesBlockWith(a->GetEntry("l")->GetItem(0).GetValueRaw()));
  EXPECT_TRUE(first.SharesBlockWith(a->GetEntry("l")->GetItem(1).GetValueRaw()));

  b->GetEntry("m")->SetValue("tyre");
  a->GetEntry("l")->SetValue(1, "rim");
  EXPECT_STREQ(b->GetEntry("m")->GetValueRaw().CStr(), "tyre");
  EXPECT_STREQ(a->GetEntry("l")->GetItem(1).GetValueRaw().CStr(), "rim");
  EXPECT_STREQ(a->GetEntry("m")->GetValueRaw().CStr(), "wheel");
  EXPECT_STREQ(a->GetEntry("t")->GetValueRaw().CStr(), "wheel");
  EXPECT_STREQ(a->GetEntry("l")->GetItem(0).GetValueRaw().CStr(), "wheel");
}

// Equal leaf items of a text, and nested arrays of the same items, are one
// node held by every array that has it; changing an item through one array
// gives that array an item of its own of the same kind and leaves the others
// as they were.
TEST(ParamParserArrayTest, EqualItemsShareANodeUntilOneIsChanged) {
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file,
                            "a[] = {1, 1, 2.5, \"x\", @\"y\", x, {1}};\n"
                            "class B { b[] = {1, 2.5, \"x\", @\"y\", {1}}; };\n"),
            LSOK);
  const ParamEntryPtr a = file.GetEntry("a");
  const ParamEntryPtr b = file.GetEntry("B")->GetEntry("b");
  EXPECT_EQ(&a->GetItem(0), &a->GetItem(1));
  EXPECT_EQ(&a->GetItem(0), &b->GetItem(0));
  EXPECT_EQ(&a->GetItem(0), a->GetItem(6).GetItem(0));
  EXPECT_EQ(&a->GetItem(2), &b->GetItem(1));
  EXPECT_EQ(&a->GetItem(3), &b->GetItem(2));
  EXPECT_EQ(&a->GetItem(3), &a->GetItem(5));
  EXPECT_EQ(&a->GetItem(4), &b->GetItem(3));
  EXPECT_EQ(&a->GetItem(6), &b->GetItem(4));
  EXPECT_EQ(a->GetItem(0).RefCounter(), 4);

  a->SetValue(1, 7.25f);
  a->SetValue(2, 3);
  a->SetValue(3, "z");
  b->SetValue(3, "w");
  EXPECT_EQ(DescribeArray(*a), "[i:1,i:7,f:3,t:z,e:y,t:x,[i:1]]");
  EXPECT_EQ(DescribeArray(*b), "[i:1,f:2.5,t:x,e:w,[i:1]]");
  EXPECT_EQ(a->GetItem(0).RefCounter(), 3);
}

// A value's text ends at a zero byte, whatever follows it on the line.
TEST(ParamParserValueTest, TextsEndAtAZeroByte) {
  ParamFile file("cfg.cpp");
  const char raw[] = "a = \"x\0yz\"; b = \"x\0yz\"; c = x\0v; l[] = {\"x\0u\", \"x\"};\n";
  ASSERT_EQ(ParseConfigText(file, std::string(raw, sizeof raw - 1)), LSOK);
  for (const char* name : {"a", "b", "c"})
    EXPECT_STREQ(file.GetEntry(name)->GetValueRaw().CStr(), "x");
  EXPECT_STREQ(file.GetEntry("l")->GetItem(0).GetValueRaw().CStr(), "x");
  EXPECT_STREQ(file.GetEntry("l")->GetItem(1).GetValueRaw().CStr(), "x");
}

// Texts repeated in one file share a block at every length up to the
// longest the parser pools, across the steps in which it hashes them; a
// text that differs only in its last byte keeps its own.
TEST(ParamParserValueTest, RepeatedTextsShareABlockUpToThePooledLength) {
  for (const size_t length : {1, 7, 8, 9, 16, 17, 256, 257}) {
    SCOPED_TRACE(length);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    std::string other = text;
    other.back() = other.back() == 'z' ? 'y' : 'z';
    ParamFile file("cfg.cpp");
    ASSERT_EQ(ParseConfigText(
                  file, "a = \"" + text + "\"; b = \"" + text + "\"; c = \"" + other + "\";\n"),
              LSOK);
    const RString a = file.GetEntry("a")->GetValueRaw();
    const RString b = file.GetEntry("b")->GetValueRaw();
    const RString c = file.GetEntry("c")->GetValueRaw();
    EXPECT_EQ(std::string(a.CStr()), text);
    EXPECT_EQ(std::string(b.CStr()), text);
    EXPECT_EQ(std::string(c.CStr()), other);
    EXPECT_EQ(a.SharesBlockWith(b), length <= 256);
    EXPECT_FALSE(a.SharesBlockWith(c));
  }
}

// A quoted text read straight from the stream's piece and the same text
// read through the general path (here after a value that misses its ";")
// share one block, in members and items alike.
TEST(ParamParserValueTest, TextsReadEitherWayShareABlock) {
  for (const size_t length : {1, 4, 8, 9, 16, 17, 256}) {
    SCOPED_TRACE(length);
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    ASSERT_EQ(ParseConfigText(file, "class C { a = \"" + text + "\"; b = \"" + text +
                                        "\" };\nl[] = {\"" + text + "\", @\"e\"};\n"),
              LSOK);
    const ParamEntryPtr c = file.GetEntry("C");
    const RString a = c->GetEntry("a")->GetValueRaw();
    const RString b = c->GetEntry("b")->GetValueRaw();
    const RString item = file.GetEntry("l")->GetItem(0).GetValueRaw();
    EXPECT_EQ(std::string(b.CStr()), text);
    EXPECT_TRUE(a.SharesBlockWith(b));
    EXPECT_TRUE(a.SharesBlockWith(item));
  }
}

// Parsed members point at the names their file keeps: a name stays readable
// while the tree lives, even when every holder of it outside the tree lets
// go, and a copy taken from the tree outlives it.
TEST(ParamParserFileTest, NamesStayWithTheTreeAndCopiesOutliveIt) {
  auto outside = std::make_unique<InternedString>("Zq7OnlyHere");
  auto outsideMember = std::make_unique<InternedString>("zq7Member");
  RString copied;
  RString copiedClass;
  RString copiedNested;
  {
    ParamFile file("cfg.cpp");
    ASSERT_EQ(ParseConfigText(file,
                              "class Zq7OnlyHere { zq7Member = 1; s = \"t\"; };\n"
                              "class B : Zq7OnlyHere { zq7Member = 2; };\n"),
              LSOK);
    outside.reset();
    outsideMember.reset();
    const ParamEntryPtr a = file.GetEntry("Zq7OnlyHere");
    EXPECT_STREQ(a->GetName().CStr(), "Zq7OnlyHere");
    EXPECT_STREQ(a->GetEntry("zq7Member")->GetName().CStr(), "zq7Member");
    EXPECT_EQ(file.GetEntry("B")->GetBase()->GetName(), "Zq7OnlyHere");
    copied = file.GetEntry("B")->GetEntry("zq7Member")->GetName();
    copiedClass = a->GetName();
    copiedNested = file.GetEntry("B")->GetBase()->GetName();
  }
  EXPECT_STREQ(copied.CStr(), "zq7Member");
  EXPECT_STREQ(copiedClass.CStr(), "Zq7OnlyHere");
  EXPECT_STREQ(copiedNested.CStr(), "Zq7OnlyHere");
}

// A parsed member given a new name keeps it for the rest of its life,
// whatever happens to the text it came from; numbers, texts, arrays and
// classes alike.
TEST(ParamParserFileTest, AParsedMemberKeepsANewName) {
  for (const char* member : {"i", "s", "l", "C"}) {
    SCOPED_TRACE(member);
    ParamFile file("cfg.cpp");
    ASSERT_EQ(ParseConfigText(file, "class A { i = 1; s = \"t\"; l[] = {1}; class C {}; };\n"),
              LSOK);
    {
      const RString renamed(("renamed_" + std::string(member)).c_str());
      file.GetEntry("A")->GetEntry(member)->SetSharedName(renamed);
    }
    const std::string wanted = "renamed_" + std::string(member);
    {
      const ParamEntryPtr found = file.GetEntry("A")->GetEntry(wanted.c_str());
      ASSERT_TRUE(found);
      EXPECT_EQ(std::string(found->GetName().CStr()), wanted);
      EXPECT_EQ(MemberNames(*file.GetEntry("A")->GetClassInterface()).size(), 4u);
    }
    ASSERT_EQ(ParseConfigText(file, "class A { i = 2; };\n"), LSOK);
    EXPECT_EQ(file.GetEntry("A")->GetEntry("i")->GetInt(), 2);
  }
}

// Taking a parsed tree apart lets go of every text and item its members
// hold, with number members, which hold nothing, between them at every
// level; in a tree large enough that the numbers fill blocks of their own.
TEST(ParamParserFileTest, TakingATreeApartLetsGoOfItsTextsAndItems) {
  constexpr int kClasses = 3000;
  std::string text = "n = 1;\n";
  for (int i = 0; i < kClasses; ++i) {
    const std::string k = std::to_string(i);
    text += "class A" + k + " { i = 1; s = \"only in A" + k +
            "\"; f = 1.5;\n  class B { j = 2; l[] = {1, \"only in l" + k +
            "\"}; k = 3000000000; t = \"only in B" + k + "\"; };\n  g = 2; };\n";
  }
  text += "m = 2.5;\n";
  std::vector<RString> texts;
  std::vector<Ref<IParamArrayValue>> items;
  {
    ParamFile file("cfg.cpp");
    ASSERT_EQ(ParseConfigText(file, text), LSOK);
    for (const int i : {0, kClasses / 2, kClasses - 1}) {
      const ParamEntryPtr a = file.GetEntry(("A" + std::to_string(i)).c_str());
      texts.push_back(a->GetEntry("s")->GetValueRaw());
      texts.push_back(a->GetEntry("B")->GetEntry("t")->GetValueRaw());
      items.emplace_back(
          const_cast<IParamArrayValue*>(&a->GetEntry("B")->GetEntry("l")->GetItem(1)));
    }
    for (const RString& held : texts) EXPECT_EQ(held.BlockRefCount(), 2);
    for (const Ref<IParamArrayValue>& held : items) EXPECT_EQ(held->RefCounter(), 2);
  }
  for (const RString& held : texts) EXPECT_EQ(held.BlockRefCount(), 1);
  for (const Ref<IParamArrayValue>& held : items) EXPECT_EQ(held->RefCounter(), 1);
  EXPECT_STREQ(texts.back().CStr(), ("only in B" + std::to_string(kClasses - 1)).c_str());
  EXPECT_STREQ(items.back()->GetValueRaw().CStr(),
               ("only in l" + std::to_string(kClasses - 1)).c_str());
}

// The texts a parse reads lie in its file's memory; one taken from the tree
// (a member's text, an item's, or the same text shared by both) stays
// readable after the file is gone, in a small file and in one large enough
// to fill whole runs of blocks, and the memory goes with the last of them,
// on another thread (ASan tells a text read after its memory went, or
// memory never given back).
TEST(ParamParserFileTest, TextsTakenFromATreeOutliveItOnAnyThread) {
  for (const int classes : {1, 6000}) {
    SCOPED_TRACE(classes);
    std::string text;
    for (int i = 0; i < classes; ++i) {
      const std::string n = std::to_string(i);
      text += "class C" + n + " { t = \"text " + n + "\"; e = @\"expr " + n +
              "\"; u = plain" + n + "; l[] = {\"item " + n + "\", \"text " + n + "\"}; };\n";
    }
    std::vector<RString> held;
    {
      ParamFile file("cfg.cpp");
      ASSERT_EQ(ParseConfigText(file, text), LSOK);
      const ParamEntryPtr last = file.GetEntry(("C" + std::to_string(classes - 1)).c_str());
      held.push_back(last->GetEntry("t")->GetValueRaw());
      held.push_back(last->GetEntry("e")->GetValueRaw());
      held.push_back(last->GetEntry("u")->GetValueRaw());
      held.push_back(last->GetEntry("l")->GetItem(0).GetValueRaw());
      held.push_back(last->GetEntry("l")->GetItem(1).GetValueRaw());
      EXPECT_TRUE(held[0].SharesBlockWith(held[4]));
    }
    const std::string n = std::to_string(classes - 1);
    const std::vector<std::string> wanted = {"text " + n, "expr " + n, "plain" + n, "item " + n,
                                             "text " + n};
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(std::string(held[i].CStr()), wanted[i]);
    std::thread([&held] { held.clear(); }).join();
  }
}

// Texts set on parsed text and expression members, in a small tree and in
// one large enough that its texts lie in blocks of their own: a member reads
// what was set on it last, holds one text however often it is set, and lets
// go of it when it is removed or its tree goes.
TEST(ParamParserFileTest, ATextSetOnAParsedMemberIsHeldOnceUntilTheMemberGoes) {
  for (const int classes : {1, 3000}) {
    SCOPED_TRACE(classes);
    std::string text;
    for (int i = 0; i < classes; ++i) {
      const std::string k = std::to_string(i);
      text += "class A" + k + " { s = \"first " + k + "\"; e = @\"x\"; u = word; n = 1; };\n";
    }
    RString removed;
    RString kept;
    {
      ParamFile file("cfg.cpp");
      ASSERT_EQ(ParseConfigText(file, text), LSOK);
      ParamClass* const a = file.GetEntry("A0")->GetClassInterface();
      ASSERT_NE(a, nullptr);
      const ParamEntryPtr s = a->GetEntry("s");
      s->SetValue(7);
      EXPECT_STREQ(s->GetValueRaw().CStr(), "7");
      s->SetValue(int64_t{5000000000});
      EXPECT_STREQ(s->GetValueRaw().CStr(), "5000000000");
      s->SetValue(2.5f);
      EXPECT_FLOAT_EQ(s->GetFloat(), 2.5f);
      s->SetValue(s->GetValueRaw().CStr());
      EXPECT_FLOAT_EQ(s->GetFloat(), 2.5f);
      a->GetEntry("u")->SetValue("other");
      EXPECT_STREQ(a->GetEntry("u")->GetValueRaw().CStr(), "other");
      if (classes > 1) {
        EXPECT_STREQ(file.GetEntry("A1")->GetEntry("u")->GetValueRaw().CStr(), "word");
      }

      const std::string longText(1000, 'z');
      s->SetValue(longText.c_str());
      const size_t afterOne = file.GetMemoryUsed();
      for (int round = 0; round < 200; ++round) s->SetValue((longText + "!").c_str());
      EXPECT_LT(file.GetMemoryUsed(), afterOne + 100);
      removed = s->GetValueRaw();
      EXPECT_EQ(removed.BlockRefCount(), 2);
      a->DeleteMember("s");
      EXPECT_EQ(removed.BlockRefCount(), 1);

      const ParamEntryPtr e = a->GetEntry("e");
      e->SetValue("y + 1");
      EXPECT_TRUE(e->IsExpression());
      EXPECT_STREQ(e->GetValueRaw().CStr(), "y + 1");
      kept = e->GetValueRaw();
      EXPECT_EQ(kept.BlockRefCount(), 2);
    }
    EXPECT_EQ(kept.BlockRefCount(), 1);
    EXPECT_STREQ(removed.CStr(), (std::string(1000, 'z') + "!").c_str());
    EXPECT_STREQ(kept.CStr(), "y + 1");
  }
}

// Members removed from a parsed tree, members added to it by hand and a
// second parse into the same file: each node is destroyed exactly once,
// whether the parser built it or not.
TEST(ParamParserFileTest, ParsedAndAddedMembersComeAndGoTogether) {
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file,
                            "class A { x = 1; s = \"t\"; l[] = {1, {2, \"u\"}}; "
                            "class N { y = 2; }; };\nz = 3;\n"),
            LSOK);
  ParamClass* const a = file.GetEntry("A")->GetClassInterface();
  ASSERT_NE(a, nullptr);
  a->DeleteMember("l");
  a->DeleteMember("N");
  a->AddInt("added", 7);
  a->AddClass("Made")->Add("v", "w");
  file.DeleteMember("z");
  EXPECT_EQ(MemberNames(*a), (Strings{"x", "s", "added", "Made"}));
  EXPECT_EQ(file.GetEntry("A")->GetEntry("Made")->GetEntry("v")->GetValueRaw(), "w");
  ASSERT_EQ(ParseConfigText(file, "q[] = {\"r\"};\n"), LSOK);
  EXPECT_EQ(MemberNames(file), (Strings{"q"}));
  EXPECT_STREQ(file.GetEntry("q")->GetItem(0).GetValueRaw().CStr(), "r");
}

// The member and item lists the parser finishes are kept with the tree's
// nodes; they grow, shrink and go away afterwards like any other list.
TEST(ParamParserFileTest, FinishedListsStayEditable) {
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file,
                            "class A { x = 1; l[] = {1, {2, \"u\"}, 3}; "
                            "class B { y = 2; }; };\n"),
            LSOK);
  ParamClass* const a = file.GetEntry("A")->GetClassInterface();
  ASSERT_NE(a, nullptr);
  const ParamEntryPtr list = a->GetEntry("l");
  list->AddValue(4);
  list->DeleteValue(0);
  list->SetValue(5, "far");
  EXPECT_EQ(DescribeArray(*list), "[[i:2,t:u],i:3,i:4,t:,t:,t:far]");
  a->AddInt("z", 3);
  a->DeleteMember("x");
  a->GetEntry("B")->GetClassInterface()->Add("w", "v");
  EXPECT_EQ(MemberNames(*a), (Strings{"l", "B", "z"}));
  EXPECT_EQ(MemberNames(*a->GetEntry("B")->GetClassInterface()), (Strings{"y", "w"}));
  EXPECT_EQ(a->GetEntry("z")->GetInt(), 3);
}

// A tree that fills many of its file's blocks: items held from anywhere in
// it stay readable after the file is gone, while the members and lists
// placed between and around the blocks go with the file, whether the file
// goes on the thread that parsed it or on another (ASan tells memory given
// back too early, or never).
TEST(ParamParserFileTest, ItemsHeldFromALargeTreeOutliveTheFile) {
  constexpr int kClasses = 6000;
  std::string text;
  for (int i = 0; i < kClasses; ++i) {
    const std::string n = std::to_string(i);
    text += "class C" + n + " { v = " + n + "; t = \"text " + n + "\"; l[] = {" + n + ", {\"x" + n +
            "\", 1.5}}; class D { w = 1; m[] = {2}; }; };\n";
  }
  const std::vector<int> picked = {0, 1, kClasses / 2, kClasses - 1};
  for (const bool elsewhere : {false, true}) {
    SCOPED_TRACE(elsewhere ? "taken apart on another thread" : "taken apart where parsed");
    std::vector<Ref<IParamArrayValue>> held;
    {
      auto file = std::make_unique<ParamFile>("cfg.cpp");
      ASSERT_EQ(ParseConfigText(*file, text), LSOK);
      for (const int i : picked) {
        const ParamEntryPtr list = file->GetEntry(("C" + std::to_string(i)).c_str())->GetEntry("l");
        ASSERT_EQ(list->GetSize(), 2);
        for (int k = 0; k < 2; ++k)
          held.emplace_back(const_cast<IParamArrayValue*>(&list->GetItem(k)));
      }
      EXPECT_EQ(file->GetEntry("C4321")->GetEntry("t")->GetValueRaw(), "text 4321");
      if (elsewhere) {
        std::thread([&file] { file.reset(); }).join();
      } else {
        file.reset();
      }
    }
    for (size_t p = 0; p < picked.size(); ++p) {
      const std::string n = std::to_string(picked[p]);
      EXPECT_EQ(DescribeItem(*held[2 * p]), "i:" + n);
      EXPECT_EQ(DescribeItem(*held[2 * p + 1]), "[t:x" + n + ",f:1.5]");
    }
  }
}

// Missing ";"

TEST(ParamParserValueTest, AMissingSemicolonKeepsTheValueWithAWarning) {
  struct Case {
    const char* text;
    Strings members;
    std::string warning;
  };
  const Case cases[] = {
      {"x=5\ny=6;\n", {"x", "y"}, "File , line 1: 'cfg.cpp.x': Missing ';' at the end of line"},
      {"x=\"a\" y=2;\n", {"x", "y"}, "File , line 1: 'cfg.cpp.x': Missing ';' at the end of line"},
      {"class A { x = 5 };\n", {"A"}, "File , line 1: 'cfg.cpp/A.x': Missing ';' prior '}'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    ASSERT_EQ(ParseConfigText(file, c.text), LSOK);
    EXPECT_EQ(MemberNames(file), c.members);
    EXPECT_EQ(messages.Lines(), Strings{c.warning});
  }
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file, "x=\"a\" y=2;\n"), LSOK);
  EXPECT_STREQ(file.FindEntry("x")->GetValueRaw().CStr(), "a");
  EXPECT_EQ(file.FindEntry("y")->GetInt(), 2);
}

TEST(ParamParserValueTest, AnUnquotedValueAtTheEndOfInputIsAnError) {
  ParamFile file("cfg.cpp");
  ParseMessages messages;
  EXPECT_EQ(ParseConfigText(file, "a=1;\nx=5"), LSStructure);
  ExpectSingleError(messages, "'cfg.cpp.x': '\xff' encountered instead of ';'");
  EXPECT_EQ(MemberNames(file), Strings{"a"});
}

// Arrays

TEST(ParamParserArrayTest, ItemListsFollowTheItemRules) {
  struct Case {
    const char* list;
    const char* items;
  };
  const Case cases[] = {
      {"{}", "[]"},
      {"{1,2,}", "[i:1,i:2]"},
      {"{,}", "[t:]"},
      {"{1,{2,3},\"x\"}", "[i:1,[i:2,i:3],t:x]"},
      {"{{}, {{4}}}", "[[],[[i:4]]]"},
      {"{3000000000}", "[f:3e+09]"},
      {"{1.5, db-20, 0x10, 12abc}", "[f:1.5,f:0.1,i:16,t:12abc]"},
      {"{@\"a+b\", @c}", "[e:a+b,e:c]"},
      {"{ two words , \"q\" \\n \"r\" }", "[t:two words,t:q\nr]"},
      {"{1\n , 2\n}", "[i:1,i:2]"},
      {"{1,\n#line 5 \"x.h\"\n2}", "[i:1,i:2]"},
      {"{1\n#line 5 \"x.h\"\n,2}", "[i:1,i:2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    ASSERT_EQ(ParseConfigText(file, std::string("a[] = ") + c.list + ";\n"), LSOK);
    EXPECT_TRUE(messages.Errors().empty());
    EXPECT_TRUE(messages.Lines().empty());
    const ParamEntryPtr a = file.FindEntry("a");
    ASSERT_TRUE(a.IsValid() && a->IsArray());
    EXPECT_EQ(DescribeArray(*a), c.items);
  }
}

TEST(ParamParserArrayTest, ASemicolonBetweenItemsWorksWithAWarning) {
  ParamFile file("cfg.cpp");
  ParseMessages messages;
  ASSERT_EQ(ParseConfigText(file, "a[] = {1; 2};\n"), LSOK);
  EXPECT_EQ(DescribeArray(*file.FindEntry("a")), "[i:1,i:2]");
  EXPECT_EQ(messages.Lines(),
            Strings{"File , line 1: Config: ';' used as a separator in the array"});
}

TEST(ParamParserArrayTest, MalformedArraysAreFatal) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"a [] = {};", "'cfg.cpp.a': '[' encountered instead of '='"},
      // Appending with "+=" is not part of the language.
      {"a[] += {1};", "Config: cfg.cpp.a: '+' encountered instead of '='"},
      {"a[x] = {1};", "Config: cfg.cpp.a: 'x' encountered instead of ']'"},
      {"a[] = 1;", "Config: '1' encountered instead of '{'"},
      {"a[] = {1\n2};", "Config: '2' after 1"},
      {"a[] = {\"a\" x};", "Config: 'x' encountered instead of ','"},
      {"a[] = {1,2", "EOF encountered."},
      {"a[] = {1} x", "cfg.cpp.a: 'x' encountered instead of ';'"},
      {"a[] = {#pragma\n};", "Config: Wrong # directive"},
      {"a[] = {1\n#pragma\n};", "Config: Wrong # directive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    EXPECT_EQ(ParseConfigText(file, std::string("before = 1;\n") + c.text), LSStructure);
    ExpectSingleError(messages, c.error);
    // The statement that failed is not in the tree; what came before is.
    EXPECT_EQ(MemberNames(file), Strings{"before"});
  }
}

// A file set to return its syntax errors hands back the first one, file and
// line included, instead of passing it to the fatal funnel; later errors and
// input after the end do not replace it.
TEST(ParamParserErrorTest, SyntaxErrorsCanBeReturnedInsteadOfBeingFatal) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"a = 1;\nb = ;;{\nc = ;;\n", "File , line 2: "},
      {"a = 1;\n};\nb = ;;\n", "Config cfg.cpp: some input after EndOfFile."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParamFile file("cfg.cpp");
    std::string firstError;
    file.ReturnSyntaxErrorsTo(&firstError);
    ParseMessages messages;
    EXPECT_EQ(ParseConfigText(file, c.text), LSStructure);
    EXPECT_TRUE(messages.Errors().empty());
    EXPECT_EQ(firstError.rfind(c.error, 0), 0u) << firstError;
  }
}

// Classes

TEST(ParamParserClassTest, ClassesLinkBasesFoundThroughEnclosingClasses) {
  ParamFile file("cfg.cpp");
  ParseMessages messages;
  ASSERT_EQ(ParseConfigText(file,
                            "class Base { x = 1; };\n"
                            "class CfgX {\n"
                            "  class Derived : base { y = 2; };\n"
                            "  class Fwd;\n"
                            "  delete Gone;\n"
                            "  class Inner { class Deep: Derived {}; };\n"
                            "};\n"),
            LSOK);
  EXPECT_TRUE(messages.Errors().empty());
  const ParamClass* const base = file.GetEntry("Base")->GetClassInterface();
  const ParamClass* const cfg = file.GetEntry("CfgX")->GetClassInterface();
  const ParamClass* const derived = cfg->GetEntry("Derived")->GetClassInterface();
  EXPECT_EQ(MemberNames(*cfg), (Strings{"Derived", "Fwd", "Gone", "Inner"}));
  EXPECT_EQ(derived->GetBaseClass(), base);
  EXPECT_EQ(derived->GetParentClass(), cfg);
  EXPECT_EQ(derived->GetEntry("x")->GetInt(), 1);
  EXPECT_FALSE(cfg->GetEntryByIndex(1)->IsDefined());
  EXPECT_FALSE(cfg->GetEntryByIndex(1)->IsDelete());
  EXPECT_TRUE(cfg->GetEntryByIndex(2)->IsDelete());
  // Declared and deleted classes are members like any other: their enclosing
  // class is locked and named in their paths.
  EXPECT_EQ(cfg->GetEntryByIndex(1)->GetClassInterface()->GetParentClass(), cfg);
  EXPECT_EQ(cfg->GetEntryByIndex(2)->GetClassInterface()->GetParentClass(), cfg);
  EXPECT_STREQ(cfg->GetEntryByIndex(2)->GetContext().CStr(), "cfg.cpp/CfgX/Gone/");
  EXPECT_EQ(cfg->GetLockCount(), 4u);
  const ParamEntryPtr deep = cfg->GetEntry("Inner")->GetEntry("Deep");
  EXPECT_EQ(deep->GetClassInterface()->GetBaseClass(), derived);
  EXPECT_STREQ(deep->GetContext().CStr(), "cfg.cpp/CfgX/Inner/Deep/");
}

TEST(ParamParserClassTest, ClassStatementErrorsAreFatal) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"class A : B {};\nclass B {};", "cfg.cpp.A: Undefined base class 'B'"},
      {"v = 1;\nclass A : v {};", "cfg.cpp.A: 'v' is not class"},
      {"class A;\nclass A {};", "cfg.cpp.A: Member already defined."},
      {"a = 1;\nA = 2;", "cfg.cpp.A: Member already defined."},
      {"class A {};\nclass a {};", "cfg.cpp.a: Member already defined."},
      {"class A {};\nclass A {};", "cfg.cpp.A: Member already defined."},
      {"class A { x = 1;", "cfg.cpp/A/: Missing '}'"},
      {"class A x", "cfg.cpp.A: 'x' encountered instead of '{'"},
      {"delete A x;", "cfg.cpp.A: 'x' encountered instead of ';'"},
      {"x 5;", "'cfg.cpp.x': '5' encountered instead of '='"},
      {"#include \"x.h\"\n", "cfg.cpp/: Wrong # directive"},
      {"#line x \"x.h\"\n", "cfg.cpp/: Wrong # directive"},
      {"enum A", "cfg.cpp/: '\xff' encountered instead of '{'"},
      {"enum { A, B ;", "cfg.cpp/: ';' encountered instead of '}'"},
      {"__EXEC x", "cfg.cpp/: 'x' encountered instead of '('"},
      {"__EXEC(a b", "cfg.cpp/: '\xff' encountered instead of ')'"},
      {"x = \"abc", "Config: End of input inside quotes after abc"},
      {"x = \"ab\ncd\";", "Config: End of line encountered after ab"},
      {"x = \"a\" \\t \"b\";", "Config: Unsupported escape sequence \\t after a"},
      {"x = \"a\" \\n b;", "Config: '\"' expected after a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    EXPECT_EQ(ParseConfigText(file, c.text), LSStructure);
    ExpectSingleError(messages, c.error);
  }
}

// Words and quoted texts are scanned many bytes a step: each must end at
// its first foreign byte wherever that falls in a step.
TEST(ParamParserClassTest, WordsAndQuotedTextsEndWhereverTheyFallInTheText) {
  const std::string wordChars = "aZ9_qM0z";
  const std::string textChars = "ab c/d'e\\f";
  for (int indent = 0; indent < 17; ++indent) {
    SCOPED_TRACE(indent);
    std::string text;
    Strings names;
    Strings texts;
    for (int n = 1; n <= 40; ++n) {
      std::string name = "w";
      for (int i = 1; i < n; ++i) name += wordChars[static_cast<size_t>(i) % wordChars.size()];
      name += std::to_string(n);
      std::string value;
      for (int i = 0; i < n; ++i) value += textChars[static_cast<size_t>(i) % textChars.size()];
      std::string quoted = value;
      quoted.insert(static_cast<size_t>(n) / 2, "\"\"");
      value.insert(static_cast<size_t>(n) / 2, "\"");
      text += std::string(static_cast<size_t>(indent), ' ') + name + "=\"" + quoted + "\";\n";
      names.push_back(name);
      texts.push_back(value);
    }
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    ASSERT_EQ(ParseConfigText(file, text), LSOK);
    ASSERT_EQ(MemberNames(file), names);
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(file.GetEntry(names[i].c_str())->GetValueRaw().CStr(), texts[i]);
  }
  // The bytes just outside the ranges of word characters end a word.
  for (const char stop : {'/', ':', '@', '`', '{', '.', '-', '\x7f', '\x80', '\xdf', '\xff'}) {
    for (size_t at = 1; at <= 20; ++at) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(stop) << " at " << at);
      const std::string word = std::string("abcdefghijklmnopqrstuvwxyz").substr(0, at);
      ParamFile file("cfg.cpp");
      ParseMessages messages;
      EXPECT_EQ(ParseConfigText(file, word + stop + "bcdefghijklmnopqrstuvwxyz = 1;"), LSStructure);
      ExpectSingleError(messages,
                        "'cfg.cpp." + word + "': '" + stop + "' encountered instead of '='");
    }
  }
}

// A class body of n members "m0 = 0;" ... with the extra statements after them.
std::string BodyWith(int n, const std::string& extra) {
  std::string text = "class C {\n";
  for (int i = 0; i < n; ++i) text += "m" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  return text + extra + "};\n";
}

TEST(ParamParserClassTest, DuplicateNamesAreFoundInBodiesOfEverySize) {
  struct Case {
    int members;  // a body of 32 or more members is indexed while it is read
    const char* extra;
    const char* error;  // null: the text parses
  };
  const Case cases[] = {
      {3, "M1 = 9;\n", "cfg.cpp/C.M1: Member already defined."},
      {40, "M1 = 9;\n", "cfg.cpp/C.M1: Member already defined."},
      {40, "class m39 {};\n", "cfg.cpp/C.m39: Member already defined."},
      {3, "class X;\ndelete x;\n", "cfg.cpp/C.x: Member already defined."},
      // "az" and "c8" fold to the same hash and are still two names.
      {0, "az = 1;\nc8 = 2;\n", nullptr},
      {3, "az = 1;\nc8 = 2;\n", nullptr},
      {40, "az = 1;\nc8 = 2;\n", nullptr},
      {40, "az = 1;\nC8 = 2;\nAZ = 3;\n", "cfg.cpp/C.AZ: Member already defined."},
      // A nested body has members of its own; the enclosing body's are
      // checked again after it.
      {3, "class N { m0 = 1; m1 = 2; };\nm2 = 5;\n", "cfg.cpp/C.m2: Member already defined."},
      {3, "class N { class D { x = 1; }; };\nM0 = 5;\n", "cfg.cpp/C.M0: Member already defined."},
      {3, "class N { m0 = 1; class D { m0 = 1; }; m0 = 2; };\n",
       "cfg.cpp/C/N.m0: Member already defined."},
  };
  for (const Case& c : cases) {
    const std::string text = BodyWith(c.members, c.extra);
    SCOPED_TRACE(text);
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    if (c.error == nullptr) {
      ASSERT_EQ(ParseConfigText(file, text), LSOK);
      const ParamEntryPtr body = file.GetEntry("C");
      EXPECT_EQ(body->GetEntry("az")->GetInt(), 1);
      EXPECT_EQ(body->GetEntry("c8")->GetInt(), 2);
      EXPECT_EQ(body->GetEntryCount(), c.members + 2);
      EXPECT_TRUE(messages.Errors().empty());
    } else {
      EXPECT_EQ(ParseConfigText(file, text), LSStructure);
      ExpectSingleError(messages, c.error);
    }
  }
}

TEST(ParamParserFileTest, ALargeFileParsedAgainHoldsOnlyTheNewText) {
  std::string first;
  std::string second;
  for (int i = 0; i < 100; ++i)
    first += "m" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  for (int i = 50; i < 150; ++i)
    second += "M" + std::to_string(i) + " = " + std::to_string(-i) + ";\n";
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file, first), LSOK);
  ParseMessages messages;
  ASSERT_EQ(ParseConfigText(file, second), LSOK);
  EXPECT_TRUE(messages.Errors().empty());
  EXPECT_EQ(file.GetEntryCount(), 100);
  EXPECT_FALSE(file.FindEntry("m10"));
  EXPECT_EQ(file.FindEntry("m60")->GetInt(), -60);
  EXPECT_EQ(file.FindEntry("m149")->GetInt(), -149);
}

// A body long enough to be read through a member index: the index must
// refuse a name already there in any case, find bases by it, and hold every
// member at its place once the body is read.
TEST(ParamParserClassTest, ALongBodyFindsItsMembersAndBasesThroughItsIndex) {
  std::string body = "class Outer {\n";
  for (int i = 0; i < 80; ++i) {
    const std::string n = std::to_string(i);
    body += "class C" + n + (i == 0 ? std::string() : " : c" + std::to_string(i / 2)) + " { v = " +
            n + "; };\nm" + n + " = " + n + ";\n";
  }
  {
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    ASSERT_EQ(ParseConfigText(file, body + "};\n"), LSOK);
    EXPECT_TRUE(messages.Errors().empty());
    const ParamClass* const outer = file.GetEntry("Outer")->GetClassInterface();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetEntryCount(), 160);
    for (int i = 0; i < 80; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(std::string(outer->GetEntryByIndex(2 * i + 1)->GetName().CStr()), "m" + n);
      EXPECT_EQ(outer->FindEntry(("M" + n).c_str())->GetInt(), i);
      const ParamClass* const c = outer->FindEntry(("c" + n).c_str())->GetClassInterface();
      ASSERT_NE(c, nullptr);
      const ParamClass* const base = c->GetBaseClass();
      if (i == 0) {
        EXPECT_EQ(base, nullptr);
      } else {
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(std::string(base->GetName().CStr()), "C" + std::to_string(i / 2));
      }
    }
  }
  for (const char* repeated : {"M70 = 1;", "class c75 {};", "class C3;"}) {
    SCOPED_TRACE(repeated);
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    EXPECT_EQ(ParseConfigText(file, body + repeated + "\n};\n"), LSStructure);
    ASSERT_EQ(messages.Errors().size(), 1u);
    EXPECT_NE(messages.Errors()[0].find("Member already defined."), std::string::npos);
  }
}

TEST(ParamParserClassTest, AMemberWithoutEqualsLogsTheRestOfItsLine) {
  ParamFile file("cfg.cpp");
  ParseMessages messages;
  EXPECT_EQ(ParseConfigText(file, "x 5 and more\nnext = 1;\n"), LSStructure);
  EXPECT_EQ(messages.Lines(), Strings{"Error context 5 and more"});
  ExpectSingleError(messages, "File , line 1: 'cfg.cpp.x': '5' encountered instead of '='");
}

TEST(ParamParserClassTest, AFailedClassIsDiscardedAndTheTreeKeepsWhatCameBefore) {
  ParamFile file("cfg.cpp");
  ParseMessages messages;
  EXPECT_EQ(
      ParseConfigText(file, "class Keep { a = 1; };\nclass B : Keep { c = 2; d 3; };\nf = 4;\n"),
      LSStructure);
  EXPECT_EQ(MemberNames(file), Strings{"Keep"});
  // The discarded class gave its lock on its base back.
  EXPECT_EQ(file.GetEntry("Keep")->GetClassInterface()->GetLockCount(), 1u);
}

TEST(ParamParserClassTest, AccessLevelsComeFromTheMemberThenFromBasesAndEnclosingClasses) {
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file,
                            "class A { access = 1; class B {}; };\n"
                            "class C : A {};\n"
                            "class D { class E {}; };\n"
                            "class F { Access = 2; };\n"),
            LSOK);
  const auto level = [&](const char* path) { return file.FindClassByPath(path)->GetAccess(); };
  EXPECT_EQ(level("A"), 1);
  EXPECT_EQ(level("A/B"), 1);
  EXPECT_EQ(level("C"), 1);
  EXPECT_EQ(level("D"), -1);
  EXPECT_EQ(level("D/E"), -1);
  // Only the exact name sets the level.
  EXPECT_EQ(level("F"), -1);

  // The first level set late in the text: the classes finished before it
  // keep none, the ones after it take it through bases and enclosing classes.
  ParamFile late("cfg.cpp");
  ASSERT_EQ(ParseConfigText(late,
                            "class A { class B {}; };\n"
                            "class G { class H {}; access = 2; class I {}; };\n"
                            "class J : G { class K {}; };\n"
                            "class L : A {};\n"),
            LSOK);
  const auto lateLevel = [&](const char* path) { return late.FindClassByPath(path)->GetAccess(); };
  EXPECT_EQ(lateLevel("A"), -1);
  EXPECT_EQ(lateLevel("A/B"), -1);
  EXPECT_EQ(lateLevel("G/H"), -1);
  EXPECT_EQ(lateLevel("G"), 2);
  EXPECT_EQ(lateLevel("G/I"), 2);
  EXPECT_EQ(lateLevel("J"), 2);
  EXPECT_EQ(lateLevel("J/K"), 2);
  EXPECT_EQ(lateLevel("L"), -1);
}

// The end of the text

TEST(ParamParserFileTest, AStrayClosingBraceOnlyAtTheEndIsAccepted) {
  {
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    EXPECT_EQ(ParseConfigText(file, "a = 1;\n};\n\n"), LSOK);
    EXPECT_TRUE(messages.Errors().empty());
    EXPECT_EQ(MemberNames(file), Strings{"a"});
  }
  ParamFile file("cfg.cpp");
  ParseMessages messages;
  EXPECT_EQ(ParseConfigText(file, "a = 1;\n}\nb = 2;\n"), LSStructure);
  EXPECT_EQ(messages.Errors(), Strings{"Config cfg.cpp: some input after EndOfFile."});
}

TEST(ParamParserFileTest, ParsingReplacesWhatTheFileHeld) {
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file, "a = 1;\n"), LSOK);
  ASSERT_EQ(ParseConfigText(file, "b = 2;\n"), LSOK);
  EXPECT_EQ(MemberNames(file), Strings{"b"});
  EXPECT_STREQ(file.GetName().CStr(), "cfg.cpp");
}

// Streams whose pieces end anywhere

// Serves its text in pieces of a fixed size, so that words, values, quotes
// and the bytes a parser looks ahead at fall across piece ends.
class SmallPieceStream final : public QIStream {
 public:
  SmallPieceStream(std::string text, uint64_t pieceSize)
      : text_(std::move(text)), pieceSize_(pieceSize) {}

  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer&, uint64_t position) override {
    if (position >= text_.size()) return PosQIStreamBuffer(new QIStreamBuffer(), position, 0);
    const uint64_t length = std::min<uint64_t>(pieceSize_, text_.size() - position);
    Ref<QIStreamBuffer> piece(new QIStreamBuffer(length));
    std::memcpy(piece->GetWritableData(), text_.data() + position, static_cast<size_t>(length));
    return PosQIStreamBuffer(piece, position, length);
  }
  bool PreloadBuffer(RequestableObject*, std::unique_ptr<RequestableObject::RequestContext>,
                     int32_t, uint64_t, uint64_t) override {
    return true;
  }
  uint64_t GetDataSize() const override { return text_.size(); }
  std::unique_ptr<QIStream> Clone() const override { return nullptr; }

 private:
  std::string text_;
  uint64_t pieceSize_;
};

TEST(ParamParserFileTest, PieceEndsAnywhereInTheTextChangeNothing) {
  const std::string text =
      "class Base { scope = 0; };\n"
      "class CfgLong : Base\n{\n"
      "  displayName = \"a \"\"quoted\"\" name\" \\n \"second line\";\n"
      "  speed = -12.75; big = 3000000000; hex = 0x1F; loud = db-10; odd = 1.2.3;\n"
      "  cond = @\"damage < 0.5\";\n"
      "  list[] = {1, 2.5, \"t\", {db-5, word, @\"x\"}, , 7};\n"
      "  class Inner : Base { value = some text here; };\n"
      "};\n"
      "class Empty {};;\n"
      "class M { v = 5 };\n"
      "tail = last;";
  ParamFile whole("cfg.cpp");
  std::string error;
  whole.ReturnSyntaxErrorsTo(&error);
  ASSERT_EQ(ParseConfigText(whole, text), LSOK) << error;
  const std::string expected = SaveConfigText(whole);
  for (const uint64_t pieceSize : {1u, 2u, 3u, 5u, 8u, 13u}) {
    SCOPED_TRACE(pieceSize);
    ParamFile file("cfg.cpp");
    SmallPieceStream in(text, pieceSize);
    ASSERT_EQ(file.ParseStream(in), LSOK);
    EXPECT_EQ(SaveConfigText(file), expected);
    EXPECT_TRUE(in.IsEof());
  }
}

// The common statements are read straight from the stream's piece when they
// lie in it whole; every form close to them reads as it does one byte at a
// time: the same result, tree, lines logged and first error.
TEST(ParamParserFileTest, StatementsReadWholeOrByteByByteAgree) {
  using std::string_literals::operator""s;
  const std::string statements[] = {
      "a = 1;", "a=1;", "a = 1 ;", "a =\t-2.5e3  ;", "a = x y ;", "a = 3000000000;",
      "a = \"t\";", "a = \"t\" ;", "a = \"\";", "a = \"\"\"\";", "a = \"t\"\"u\";",
      "a = \"t\" \\n \"u\";", "a = \"t\" \\x;", "a = @\"x < 1\";", "a = @ \"x\";", "a = @x;",
      "a = \"t\"x;", "a = 1}", "a = 1\n;", "a = ;", "a = \"t\nu\";", "a = \"t\"", "a = 1",
      "a = \"x\0y\";"s, "a = x\0y;"s, "a 1;", "a = 1;;", "a = \"t\"\n;",
      "l[] = {1, 2};", "l[] = {1 , \"t\" , x y };", "l[] = {\"t\"\"u\", \"a\" \\n \"b\"};",
      "l[] = {,};", "l[] = {};", "l[] = {1;2};", "l[] = {\"t\"x};", "l[] = {1\n, 2};",
      "l[] = {@\"e\", \"q\"};", "l[] = {{1, \"t\"}, {}};", "l[] = {1 2};", "l[] = {\"t\"",
      "l[] = {\"x\0y\", z\0w};"s, "l[] = {\"t\" \\x};", "l[] = {db-10, 0x1F, 1.5e2};",
      "a = 1.25e3;", "a = 2E-3 ;", "a = 1e23;", "a = 3e;", "a = db-5;", "a = -.5\t;",
      "a = \"a text of seventeen\";", "a = \"sixteen bytes ok\" ;", "a = 1 2\0;"s,
      "l[] = {1.25e3, 2E-3 , 1e99999, 3e, db+5, -.5 };", "l[] = {1\0, \"t\0\"};"s,
      "l[] = {\"a text of seventeen\", \"sixteen bytes ok\"};",
      "class E {};", "class E;", "class E : Z {};", "class E : {};", "class {};",
      "class F {}; class E : F { x = 1; };", "class F {}; class E:F{};", "x = 1; class E : x {};",
      "a[]= {1};", "a [] = {1};", "a\n[] = {1};",
      // A line marker whose error the parse goes on after, up to the next value.
      "#line \"7\0x\na = 1;"s, "#line \"7\0x\nl[] = {1};"s,
  };
  for (const std::string& statement : statements) {
    for (const std::string& text :
         {statement, "class C {\n  " + statement + "\n  b = 2;\n};\nd = 3;\n"}) {
      SCOPED_TRACE(text);
      std::string wholeError;
      std::string wholeTree;
      Strings wholeLines;
      LSError wholeResult = LSOK;
      {
        ParseMessages messages;
        ParamFile file("cfg.cpp");
        file.ReturnSyntaxErrorsTo(&wholeError);
        wholeResult = ParseConfigText(file, text);
        wholeTree = SaveConfigText(file);
        wholeLines = messages.Lines();
      }
      ParseMessages messages;
      ParamFile file("cfg.cpp");
      std::string error;
      file.ReturnSyntaxErrorsTo(&error);
      QIPreprocessedStream in(std::make_unique<vorn::test::PiecedStream>(text, 1));
      EXPECT_EQ(file.ParseStream(in), wholeResult);
      EXPECT_EQ(error, wholeError);
      EXPECT_EQ(SaveConfigText(file), wholeTree);
      EXPECT_EQ(messages.Lines(), wholeLines);
    }
  }
}

TEST(ParamParserFileTest, InputAfterTheEndIsFoundAcrossPieceEnds) {
  for (const uint64_t pieceSize : {1u, 2u, 4u, 64u}) {
    SCOPED_TRACE(pieceSize);
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    std::string error;
    file.ReturnSyntaxErrorsTo(&error);
    SmallPieceStream in("a = 1;\n}\nb = 2;\n", pieceSize);
    EXPECT_EQ(file.ParseStream(in), LSStructure);
    EXPECT_EQ(error, "Config cfg.cpp: some input after EndOfFile.");
    EXPECT_EQ(MemberNames(file), Strings{"a"});
  }
}

// Line markers

TEST(ParamParserLineTest, MessagesNameTheFileAndLineOfTheLatestLineMarker) {
  ParamFile file("cfg.cpp");
  ParseMessages messages;
  EXPECT_EQ(ParseConfigText(file,
                            "#line 1 \"cfg.cpp\"\n"
                            "a = 1;\n"
                            "#line 10 \"orig.hpp\"\n"
                            "b = 2;\n"
                            "c = 3\n"
                            "d 4;\n"),
            LSStructure);
  EXPECT_EQ(messages.Lines(),
            (Strings{"File orig.hpp, line 11: 'cfg.cpp.c': Missing ';' at the end of line",
                     "Error context 4;"}));
  EXPECT_EQ(messages.Errors(),
            Strings{"File orig.hpp, line 12: 'cfg.cpp.d': '4' encountered instead of '='"});
}

TEST(ParamParserLineTest, LineMarkersInsideValuesAndArraysCount) {
  ParamFile file("cfg.cpp");
  ParseMessages messages;
  EXPECT_EQ(ParseConfigText(file,
                            "a[] = {1,\n"
                            "#line 20 \"arr.h\"\n"
                            "2,\n"
                            "\"3\" x};\n"),
            LSStructure);
  EXPECT_EQ(messages.Errors(),
            Strings{"File arr.h, line 21: Config: 'x' encountered instead of ','"});
}

}  // namespace

namespace param_parser_test {

// The stream as the parser met it before it scanned whole pieces: one line
// at a time, a refill at each line's end.
class LinePiecesStream final : public QIPreprocessedStream {
 public:
  using QIPreprocessedStream::QIPreprocessedStream;
  ScanWindow GetScanWindow() const override { return QIStream::GetScanWindow(); }
  void Consume(uint64_t n) override { QIStream::Consume(n); }
};

// Every message of parsing the text, reports and log lines, in order.
Strings MessagesOfParsing(std::unique_ptr<QIStream> in) {
  ParamFile file("cfg.cpp");
  ParseMessages messages;
  file.ParseStream(*in);
  Strings all = messages.Errors();
  const Strings lines = messages.Lines();
  all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

}  // namespace param_parser_test

namespace {

TEST(ParamParserLineTest, MessagesNameTheSameLineHoweverTheTextIsCut) {
  using param_parser_test::LinePiecesStream;
  using param_parser_test::MessagesOfParsing;
  using vorn::test::PiecedStream;
  const std::string texts[] = {
      "a = 1;\n\n\nb 2;\n",
      "class A {\n",
      "class A {",
      "class A {\n  x = 1;\n\n",
      "class B {};\n\nclass B {};\n",
      "class B {};\nclass B {}\n;\n",
      "x[] = {1,\n2,\n\n3 x\n4};",
      "x[] = {1,\n2\n};\ny = 2\nz = 3;\n",
      "a = \"one\"\n  \\n\n  \"two\" b = 1;\n",
      "a = 5\n\n;\nb = 6\n\nc;\n",
      "a = 5\n#line 40 \"m.h\"\n;\nb = 6\n\nc;\n",
      "#line 5 \"h.h\"\nclass C\n\n{ c = 1; };\nclass C {};\n",
      "enum {\nA,\nB = 2\nC };\n",
      "delete X\n y;\n",
      "class D : \nNone {};\n",
      "a = \"open\n",
      "}\nx = 1;\n",
      // The first character of a line read and put back before the message.
      "#\nx = 1;\n",
      "class A {\n a = \"x\"\n};\n",
  };
  for (const std::string& text : texts) {
    const auto memory = [&text] {
      return std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    };
    const Strings expected =
        MessagesOfParsing(std::make_unique<LinePiecesStream>(memory()));
    EXPECT_FALSE(expected.empty()) << text;
    EXPECT_EQ(MessagesOfParsing(std::make_unique<QIPreprocessedStream>(memory())), expected)
        << text;
    for (const uint64_t pieceSize : {1u, 2u, 7u}) {
      EXPECT_EQ(MessagesOfParsing(std::make_unique<QIPreprocessedStream>(
                                            std::make_unique<PiecedStream>(text, pieceSize))),
                expected)
          << text << " in pieces of " << pieceSize;
    }
  }
}

// Evaluator statements

TEST(ParamParserEvaluatorTest, EnumItemsCountOnFromTheLastValueAndAddNoMember) {
  ScriptedEvaluators evaluators;
  evaluators.Log().numbers["5"] = 5.0f;
  evaluators.Log().numbers["2.5"] = 2.5f;
  evaluators.Log().numbers["3.5"] = 3.5f;
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file,
                            "enum { X, Y = 5, Z };\n"
                            "enum Named { P = 2.5, Q, R = 3.5 };;\n"
                            "after = 1;\n"),
            LSOK);
  const std::map<std::string, float> expected = {{"X", 0.0f}, {"Y", 5.0f}, {"Z", 6.0f},
                                                 {"P", 2.0f}, {"Q", 3.0f}, {"R", 4.0f}};
  EXPECT_EQ(evaluators.Log().variables, expected);
  EXPECT_EQ(MemberNames(file), Strings{"after"});
}

TEST(ParamParserEvaluatorTest, ExecRunsItsTextAndAddsNoMember) {
  ScriptedEvaluators evaluators;
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file, "__EXEC(counter = 1);;\n__EXEC ( \"f(x)\" )\nafter = 1;\n"),
            LSOK);
  EXPECT_EQ(evaluators.Log().executed, (Strings{"counter = 1", "f(x)"}));
  EXPECT_EQ(MemberNames(file), Strings{"after"});
}

// Script run while a file is read may remove values read before it: a text
// read afterwards is whole, whether or not a value that went held it too.
TEST(ParamParserEvaluatorTest, TextsOfValuesThatScriptRemovedStayWholeForLaterValues) {
  ScriptedEvaluators evaluators;
  ParamFile file("cfg.cpp");
  evaluators.Log().onExecute = [&file](const char*) {
    file.GetEntry("A")->DeleteMember("x");
    file.GetEntry("A")->GetEntry("l")->DeleteValue(0);
  };
  ASSERT_EQ(ParseConfigText(file,
                            "class A { x = \"wheel\"; l[] = {\"rim\"}; };\n__EXEC(drop);\n"
                            "y = \"wheel\";\nz[] = {\"rim\"};\n"),
            LSOK);
  EXPECT_STREQ(file.GetEntry("y")->GetValueRaw().CStr(), "wheel");
  EXPECT_STREQ(file.GetEntry("z")->GetItem(0).GetValueRaw().CStr(), "rim");
  EXPECT_EQ(MemberNames(*file.GetEntry("A")->GetClassInterface()), Strings{"l"});
}

// Nesting

std::string NestedClasses(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "class C" + std::to_string(i) + " {\n";
  text += "x = 1;\n";
  for (int i = 0; i < depth; ++i) text += "};\n";
  return text;
}

std::string NestedArray(int depth) {
  return "a[] = " + std::string(depth, '{') + "1" + std::string(depth, '}') + ";\n";
}

TEST(ParamParserNestingTest, DeepNestingIsAFatalErrorNotAStackOverflow) {
  {
    ParamFile file("cfg.cpp");
    EXPECT_EQ(ParseConfigText(file, NestedClasses(100)), LSOK);
    EXPECT_EQ(ParseConfigText(file, NestedArray(100)), LSOK);
  }
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {NestedClasses(1000), "Classes nested deeper than 128 levels in cfg.cpp/C0/C1/"},
      {NestedArray(1000), "Config: Arrays nested deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    ParamFile file("cfg.cpp");
    ParseMessages messages;
    EXPECT_EQ(ParseConfigText(file, c.text), LSStructure);
    ExpectSingleError(messages, c.error);
  }
}

// Class sources

class UnloadingSource final : public IParamClassSource {
 public:
  bool RequestRegion(int32_t, uint32_t) override { return true; }
  void Load(ParamClass&) override {}
  bool ReadBaseName(RString&, const ParamClassPlaceholder&) override { return true; }
  ParamFile* GetFile() const override { return nullptr; }
  RString GetOwnerName() const override { return RString("addon"); }
  RString GetOwnerDescription() const override { return RString("addon:file"); }
  RString GetSourceName() const override { return RString("file.bin"); }
  void SetOwnerName(const char*) override {}
  bool CanUnload() const override { return true; }
};

TEST(ParamParserFileTest, ClassesOfTextKeepTheirOwnerButNeverUnload) {
  const Ref<IParamClassSource> source(new UnloadingSource());
  ParamFile file("cfg.cpp");
  auto memory = std::make_unique<QIStrStream>("class A { class B {}; };", 24);
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(file.ParseStream(in, source.Get()), LSOK);
  const ParamEntryPtr b = file.FindClassByPath("A/B");
  IParamClassSource* const attached = b->GetSource();
  ASSERT_NE(attached, nullptr);
  EXPECT_FALSE(attached->CanUnload());
  EXPECT_STREQ(attached->GetOwnerName().CStr(), "addon");
  EXPECT_STREQ(attached->GetSourceName().CStr(), "(file.bin - no unload)");
  EXPECT_EQ(file.GetUnloadListCount(), 0);
}

}  // namespace
