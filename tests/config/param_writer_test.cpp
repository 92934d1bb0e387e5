#include <gtest/gtest.h>

#include <string>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "config/param_value.h"
#include "tests/config/config_text.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::ParseConfigText;
using vorn::test::SaveConfigText;
using vorn::test::TempDir;

TEST(ParamWriterTest, AClassIsWrittenWithItsBaseTabsAndTheLineEnd) {
  ParamFile file("cfg.cpp");
  ParamClass* const a = file.AddClass("A");
  ParamClass* const b = file.AddClass("B");
  b->SetBase(a);
  b->AddInt("x", 1);
  EXPECT_EQ(SaveConfigText(*b), "class B: A\r\n{\r\n\tx=1;\r\n};\r\n");
  EXPECT_EQ(SaveConfigText(file, 0, "\n"), "class A\n{\n};\nclass B: A\n{\n\tx=1;\n};\n");
  b->AddClass("Inner")->AddFloat("f", 0.5f);
  EXPECT_EQ(SaveConfigText(*b, 1, "\n"),
            "\tclass B: A\n\t{\n\t\tx=1;\n\t\tclass Inner\n\t\t{\n\t\t\tf=0.5;\n\t\t};\n\t};\n");
}

TEST(ParamWriterTest, EachMemberKindHasItsForm) {
  struct Case {
    const char* name;
    void (*add)(ParamClass&);
    const char* text;
  };
  const Case cases[] = {
      {"text", [](ParamClass& c) { c.Add("x", "plain"); }, "x=\"plain\";\n"},
      {"quote doubled", [](ParamClass& c) { c.Add("x", "say \"hi\""); }, "x=\"say \"\"hi\"\"\";\n"},
      {"line feed", [](ParamClass& c) { c.Add("x", "a\nb"); }, "x=\"a\" \\n \"b\";\n"},
      {"carriage return dropped", [](ParamClass& c) { c.Add("x", "a\r\nb"); },
       "x=\"a\" \\n \"b\";\n"},
      {"expression",
       [](ParamClass& c) { c.AddEntry(std::make_unique<ParamValueExpression>("x", "a + \"b\"")); },
       "x=@\"a + \"\"b\"\"\";\n"},
      {"float", [](ParamClass& c) { c.AddFloat("x", 0.1f); }, "x=0.1;\n"},
      {"whole float", [](ParamClass& c) { c.AddFloat("x", 3.0f); }, "x=3;\n"},
      {"large float", [](ParamClass& c) { c.AddFloat("x", 1e10f); }, "x=1e+10;\n"},
      {"int", [](ParamClass& c) { c.AddInt("x", -5); }, "x=-5;\n"},
      {"int64", [](ParamClass& c) { c.AddInt64("x", 9007199254740993LL); },
       "x=9007199254740993;\n"},
      {"declaration", [](ParamClass& c) { c.AddClass("F", false, true); }, "class F;\n"},
      {"deletion", [](ParamClass& c) { c.AddEntry(std::make_unique<ParamClassDelete>("G")); },
       "delete G;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamFile file("cfg.cpp");
    c.add(file);
    EXPECT_EQ(SaveConfigText(file, 0, "\n"), c.text);
  }
}

TEST(ParamWriterTest, NumericArraysStayOnTheirLineOthersSpreadOverLines) {
  struct Case {
    const char* name;
    void (*fill)(ParamEntry&);
    const char* level0;
    const char* level1;
  };
  const Case cases[] = {
      {"integers",
       [](ParamEntry& a) {
         a.AddValue(1);
         a.AddValue(2);
         a.AddValue(3);
       },
       "a[]={1,2,3};\n", "\ta[]={1,2,3};\n"},
      {"empty", [](ParamEntry&) {}, "a[]={};\n", "\ta[]={};\n"},
      {"floats",
       [](ParamEntry& a) {
         a.AddValue(0.5f);
         a.AddValue(3.0f);
       },
       "a[]={0.5,3};\n", "\ta[]={0.5,3};\n"},
      {"number texts",
       [](ParamEntry& a) {
         a.AddValue("12");
         a.AddValue("-1.5e3");
       },
       "a[]={\"12\",\"-1.5e3\"};\n", "\ta[]={\"12\",\"-1.5e3\"};\n"},
      {"text", [](ParamEntry& a) { a.AddValue("a"); }, "a[]=\n{\n\t\"a\"\n};\n",
       "\ta[]=\n\t{\n\t\t\"a\"\n\t};\n"},
      {"mixed",
       [](ParamEntry& a) {
         a.AddValue(1);
         a.AddValue("x");
       },
       "a[]=\n{\n\t1,\n\t\"x\"\n};\n", "\ta[]=\n\t{\n\t\t1,\n\t\t\"x\"\n\t};\n"},
      {"empty text", [](ParamEntry& a) { a.AddValue(""); }, "a[]=\n{\n\t\"\"\n};\n",
       "\ta[]=\n\t{\n\t\t\"\"\n\t};\n"},
      {"nested",
       [](ParamEntry& a) {
         a.AddValue(1);
         IParamArrayValue* const inner = a.AddArrayValue();
         inner->AddValue(2);
         inner->AddValue(3);
         inner->AddArrayValue()->AddValue("t");
       },
       "a[]=\n{\n\t1,\n\t\n\t{\n\t\t2,\n\t\t3,\n\t\t\n\t\t{\n\t\t\t\"t\"\n\t\t}\n\t}\n};\n",
       nullptr},
      {"nested numbers", [](ParamEntry& a) { a.AddArrayValue()->AddValue(2); },
       "a[]=\n{\n\t{2}\n};\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamFile file("cfg.cpp");
    c.fill(*file.AddArray("a"));
    EXPECT_EQ(SaveConfigText(file, 0, "\n"), c.level0);
    if (c.level1 != nullptr) {
      EXPECT_EQ(SaveConfigText(file, 1, "\n"), c.level1);
    }
  }
}

TEST(ParamWriterTest, ArrayItemsKeepTheirKindsForm) {
  ParamFile file("cfg.cpp");
  ASSERT_EQ(ParseConfigText(file, "a[] = {@\"x+1\", \"q\"\"uote\", 2.25};\n"), LSOK);
  EXPECT_EQ(SaveConfigText(file, 0, "\n"), "a[]=\n{\n\t@\"x+1\",\n\t\"q\"\"uote\",\n\t2.25\n};\n");
}

// Files

TEST(ParamWriterFileTest, SaveWritesTheWholeFileWithWindowsLineEnds) {
  TempDir dir;
  const std::string path = dir.File("out.cpp").string();
  ParamFile file("cfg.cpp");
  file.AddClass("A")->AddInt("x", 1);
  file.AddFloat("f", 2.5f);
  ASSERT_EQ(file.Save(path.c_str()), LSOK);
  EXPECT_EQ(TempDir::Read(path), "class A\r\n{\r\n\tx=1;\r\n};\r\nf=2.5;\r\n");

  // Saving again replaces the file.
  file.DeleteMember("A");
  ASSERT_EQ(file.Save(path.c_str()), LSOK);
  EXPECT_EQ(TempDir::Read(path), "f=2.5;\r\n");
}

TEST(ParamWriterFileTest, AFileThatCannotBeWrittenGivesAnError) {
  TempDir dir;
  ParamFile file("cfg.cpp");
  file.AddInt("x", 1);
  EXPECT_NE(file.Save(dir.File("no/such/folder/out.cpp").string().c_str()), LSOK);
}

}  // namespace
