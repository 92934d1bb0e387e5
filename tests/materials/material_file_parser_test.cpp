// Material files read into their parse source and applied to the material:
// the header and its class, key lines by type, the engine-wide options,
// texture and modifier lines, script references, every report and what
// follows it, and the bounds a file from a mod cannot pass.

#include "materials/material_file_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_file_source.h"
#include "materials/material_script_scope.h"
#include "materials/material_system.h"
#include "src/physics/material_type_names.h"
#include "src/system/streams.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/materials/support/test_classes.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

using test::EngineLogCapture;
using test::FakeMaterialRenderer;
using test::PlainClass;

// Feeds short material texts through MaterialSource::Parse and checks three results of the same
// run: the variables and modifiers gathered in the source, the values the material reads back, and
// the reports in the captured log. Most tests build a MaterialFileRun, which owns all three and
// installs the script scope and physics constants the file's words are looked up in. Tables of
// cases make a fresh run per row, so that no variable or log line carries over. The last two tests
// go through the system's file parser and ParseMaterialFile instead, where only the material is
// left to look at.
constexpr const char* kFile = "t/a.emat";

// Script values a file may name: globals of each kind and one class with a
// member.
class TestScope final : public MaterialScriptScope {
 public:
  TestScope() {
    // The last two arguments are the array mark and the element count. gFloats is the one array,
    // four floats long, and the reference cases bind it to the colour Tint.
    Add(globals_, "gFloat", ScriptValueRef::kFloat, false, 1);
    Add(globals_, "gVector", ScriptValueRef::kVector, false, 1);
    Add(globals_, "gFloats", ScriptValueRef::kFloat, true, 4);
    Add(globals_, "gInt", ScriptValueRef::kInt, false, 1);
    Add(members_, "Speed", ScriptValueRef::kFloat, false, 1);
  }
  bool IsClass(std::string_view name) const override { return name == "Car"; }
  const ScriptValueRef* FindMember(std::string_view className,
                                   std::string_view member) const override {
    // Members answer only under the class Car, so (Car Speed) resolves while the same member under
    // another class name gives null.
    return className == "Car" ? Find(members_, member) : nullptr;
  }
  const ScriptValueRef* FindGlobal(std::string_view name) const override {
    return Find(globals_, name);
  }
  // Gives the very object a bound variable has to point at, so tests can compare addresses. A name
  // in neither map makes at() throw, so a misspelt name cannot pass as a null source.
  const ValueSource* SourceOf(const std::string& name) const {
    return globals_.count(name) != 0 ? globals_.at(name).source.get()
                                     : members_.at(name).source.get();
  }

 private:
  // The ref points into its own entry, at the characters of name and at the object source owns. An
  // entry must therefore stay where it was built, which std::map grants: adding later names never
  // moves existing nodes.
  struct Entry {
    std::string name;
    std::unique_ptr<ValueSource> source;
    ScriptValueRef ref;
  };
  static void Add(std::map<std::string, Entry, std::less<>>& into, const char* name, int32_t type,
                  bool array, int32_t elements) {
    // The entry is created inside the map and filled there. Filling a local one and moving it in
    // would leave ref with the address of the local's name, since a short string keeps its
    // characters inside the string object.
    Entry& entry = into[name];
    entry.name = name;
    entry.source = std::make_unique<ValueSource>();
    entry.ref = ScriptValueRef{entry.name.c_str(), type, array, elements, entry.source.get()};
  }
  static const ScriptValueRef* Find(const std::map<std::string, Entry, std::less<>>& in,
                                    std::string_view name) {
    // std::less<> lets find take the string_view directly, without building a std::string for the
    // lookup.
    const auto at = in.find(name);
    return at != in.end() ? &at->second.ref : nullptr;
  }
  std::map<std::string, Entry, std::less<>> globals_;
  std::map<std::string, Entry, std::less<>> members_;
};

// Two constants on either side of what fits in one byte: 3 does, 300 does not. Files name them in
// SurfParm lines as wood and huge, without the prefix and in small letters.
class TypeNames final : public MaterialTypeNames {
 public:
  // Writes value only for a known name; on false the caller's value is untouched.
  bool Find(std::string_view name, int32_t& value) const override {
    if (name == "MATERIAL_WOOD")
      value = 3;
    else if (name == "MATERIAL_HUGE")
      value = 300;
    else
      return false;
    return true;
  }
  void ForEachConstant(
      const std::function<void(const std::string&, int32_t)>& visit) const override {
    // These pairs repeat the ones in Find. A constant added to one belongs in the other too, or a
    // lookup and a walk over the constants would disagree.
    visit("MATERIAL_WOOD", 3);
    visit("MATERIAL_HUGE", 300);
  }
};

// One parse: a material system with the plain class, the script values and
// the physics constants, and the engine log of the parse.
class MaterialFileRun {
 public:
  MaterialFileRun() : system_(&renderer_, nullptr, false) {
    auto plain = std::make_unique<PlainClass>(system_);
    // The raw pointer is taken before the move, since the system owns the class from then on.
    // Tests use plain_ for its row numbers.
    plain_ = plain.get();
    system_.RegisterClass(std::move(plain));
    // Neither install takes a system, so the scope and the names are not tied to this run's. Keep
    // one run alive at a time, as the tests do by giving each its own block or loop pass.
    InstallMaterialScriptScope(&scope_);
    InstallMaterialTypeNames(&typeNames_);
  }
  ~MaterialFileRun() {
    InstallMaterialScriptScope(nullptr);
    InstallMaterialTypeNames(nullptr);
    // One release for each Parse that gave a material. This happens in the destructor's body,
    // while system_ and its classes still exist, because members are destroyed only after the body
    // ends.
    for (Material* material : held_) material->Release();
  }

  // Parses the text under the name into source_; the run gives the
  // material's reference back.
  Material* Parse(const std::string& text, const char* name = kFile) {
    CBufferInputStream stream(text.data(), text.size());
    // Parsing into the member source_ keeps the variables and modifiers readable after the
    // material has been applied. A test can so tell a value that was read wrongly from one that
    // was applied wrongly.
    Material* const material = source_.Parse(system_, ResourceName::FromName(name), stream);
    if (material != nullptr) held_.push_back(material);
    return material;
  }
  // Null for a key the source does not hold. The variable belongs to source_, so the pointer lasts
  // no longer than the run.
  const MaterialSource::MatSrcVar* Var(const char* name) const {
    const int32_t index = source_.FindVar(name);
    return index >= 0 ? source_.Vars()[static_cast<size_t>(index)].get() : nullptr;
  }
  std::string Text(const char* name) const {
    const MaterialSource::MatSrcVar* const var = Var(name);
    return var != nullptr ? std::string(var->text) : std::string("<none>");
  }
  const MaterialSource::MatSrcVarTexture* Texture(const char* name) const {
    const MaterialSource::MatSrcVar* const var = Var(name);
    // The type is checked before the cast: only a variable of type 9, the type texture rows are
    // declared with, is taken as a MatSrcVarTexture. A key of another kind gives null like a
    // missing one.
    return var != nullptr && var->type == 9
               ? static_cast<const MaterialSource::MatSrcVarTexture*>(var)
               : nullptr;
  }
  // Counts the lines that contain the text, not its occurrences. Part of a report is enough to
  // match, so a text that also begins a longer report counts that one too.
  size_t Count(const std::string& text) const {
    const std::vector<std::string> lines = log_.Texts();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
      return line.find(text) != std::string::npos;
    }));
  }
  std::string Log() const {
    std::string all;
    for (const std::string& line : log_.Texts()) all += line + "\n";
    return all;
  }

  // The order of these members matters: they are built from the top and destroyed from the bottom.
  // renderer_ must exist before system_ takes its address and must still be there when system_
  // goes. scope_ and typeNames_ go before the system, but the destructor's body has uninstalled
  // both by then.
  EngineLogCapture log_;
  FakeMaterialRenderer renderer_;
  IMaterialSystem system_;
  PlainClass* plain_;
  TestScope scope_;
  TypeNames typeNames_;
  MaterialSource source_;
  std::vector<Material*> held_;
};

// A whole file of the plain class around the given lines.
std::string PlainFile(const std::string& lines) {
  return "material \"x\" : MatPlain\n{\n" + lines + "\n}\n";
}

TEST(MaterialFiles, TheFileNamesTheMaterialAndItsClassFillsIt) {
  MaterialFileRun run;
  Material* const material =
      run.Parse("// a crate\nmaterial \"Other\" : MatPlain\n{\nScale 2.5\nCount 7\nSort mark\n}\n");
  ASSERT_NE(material, nullptr) << run.Log();
  EXPECT_STREQ(material->NameText(), kFile) << "the quoted name is not used";
  EXPECT_FALSE(run.system_.HasMaterial("Other"));
  EXPECT_EQ(material->GetClass(), run.plain_);
  EXPECT_FLOAT_EQ(material->GetParamFloat(run.plain_->floatRow, 0), 2.5f);
  EXPECT_EQ(material->GetParamInt(run.plain_->intRow, 0), 7);
  // The file says mark; the option's choices turn the word into the number 2.
  EXPECT_EQ(material->SortGroup(), 2);
  EXPECT_NE(material->GetFlags() & kMatPrepared, 0u) << "applied at the closing brace";
  // The text opens with a comment line, so this also shows that comments are skipped without a
  // report.
  EXPECT_EQ(run.log_.Texts(), std::vector<std::string>()) << "a clean file reports nothing";
}

// A class with a row of an engine-wide option's name.
class SortRowClass final : public PlainClass {
 public:
  explicit SortRowClass(IMaterialSystem& owner) : PlainClass(owner, "MatSortRow") {
    // The system has an option called Sort as well, so a file's Sort 5 could land in either of two
    // places: in this row as 5.0, or in the material's sort group.
    sortRow = AddParameter(MaterialVarDef(1, 0, "Sort", 4, "0", "slider", "0 10 1", ""));
  }
  uint32_t sortRow;
};

TEST(MaterialFiles, AClassRowHidesTheOptionOfItsNameAndAHandMadeSourceAppliesAlike) {
  MaterialFileRun run;
  auto owned = std::make_unique<SortRowClass>(run.system_);
  // The reference is taken before the pointer is moved away; the system keeps the object alive
  // afterwards.
  SortRowClass& sortRow = *owned;
  ASSERT_TRUE(run.system_.RegisterClass(std::move(owned)));
  Material* const parsed =
      run.Parse("material \"x\" : MatSortRow\n{\nSort 5\nSortBias 3\nScale 2\n}\n");
  ASSERT_NE(parsed, nullptr) << run.Log();
  // The fallback of -1 differs from both 5 and the row's default 0, so a row that was never set
  // could not pass.
  EXPECT_FLOAT_EQ(parsed->GetParamFloat(sortRow.sortRow, -1), 5.0f) << "the class's own row";
  EXPECT_EQ(parsed->SortGroup(), 0) << "the option of that name is not set";
  EXPECT_EQ(parsed->SortBias(), 3) << "an option the class has no row for still is";

  // Vars made without the reader carry no resolved key: found by name.
  Material* const made = run.system_.GetOrCreateMaterial(ResourceName::FromName("t/b.emat"));
  ASSERT_TRUE(made->SetClass(&sortRow));
  MaterialSource source;
  // Apply needs a bound material and class to write to and returns false without them. The class
  // given here is also where the row named Sort is found.
  source.Bind(ResourceName::FromName("t/b.emat"), made, &sortRow);
  // The null stands where a list of choices would go. These texts are plain numbers and need no
  // word looked up.
  source.SetVarText(1, "Sort", "5", nullptr);
  source.SetVarText(8, "SortBias", "3", nullptr);
  source.SetVarText(1, "Scale", "2", nullptr);
  ASSERT_TRUE(source.Apply());
  EXPECT_FLOAT_EQ(made->GetParamFloat(sortRow.sortRow, -1), 5.0f);
  EXPECT_EQ(made->SortGroup(), 0);
  EXPECT_EQ(made->SortBias(), 3);
  EXPECT_FLOAT_EQ(made->GetParamFloat(sortRow.floatRow, 0), 2.0f);
  // GetOrCreateMaterial gave this reference to the test itself, so held_ does not know of it and
  // the run would not release it.
  made->Release();
}

// One file per case; what the source holds, the material shows and the log
// says afterwards.
TEST(MaterialFiles, HeaderAndKeyLines) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> reports;  // each exactly once
    // Runs after the reports have been counted. An ASSERT inside it leaves the lambda and not the
    // test, so the remaining cases still run.
    std::function<void(MaterialFileRun&, Material*)> check;
  };
  const auto applied = [](MaterialFileRun&, Material* m) {
    ASSERT_NE(m, nullptr);
    // kMatPrepared is the mark that the gathered keys were applied. A material alone proves
    // little, as a file that breaks off after its header gives one too.
    EXPECT_NE(m->GetFlags() & kMatPrepared, 0u);
  };
  // For files whose header was good enough to make the material but whose parse stopped, or ran
  // out, before a closing brace could apply the keys.
  const auto unapplied = [](MaterialFileRun&, Material* m) {
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetFlags() & kMatPrepared, 0u);
  };
  // An empty report list asks nothing of the log; it does not claim that the log is empty. For the
  // packed colours, each byte is divided by 255, lowest first: 0xFF8040 gives 0x40 = 64, 64/255 =
  // 0.2510, then 0x80 = 128, 0.5020, then 0xFF, 1.0000. 0x12.5 stops at the point, so 0x12 = 18
  // gives 0.0706 and the two higher bytes are 0. The overlong number becomes all ones, hence
  // 1.0000 three times.
  const Case cases[] = {
      {"the brace belongs on its own line",
       "material \"x\" : MatPlain {\nScale 2\n}\n",
       {"Expecting '{' in t/a.emat"},
       unapplied},
      {"null means no class: only the options are keys",
       "material \"x\" : null\n{\nScale 2\nSortBias 3\n}\n",
       {"Unknown material keyword Scale in t/a.emat"},
       [](MaterialFileRun&, Material* m) {
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->GetClass(), nullptr);
         // With no class there are no rows, so Scale is reported as unknown, but the options
         // belong to the system and still reach the material.
         EXPECT_EQ(m->SortBias(), 3);
       }},
      {"NULL as well",
       "material \"x\" : NULL\n{\nSortBias -3\n}\n",
       {},
       [](MaterialFileRun&, Material* m) {
         ASSERT_NE(m, nullptr);
         EXPECT_EQ(m->GetClass(), nullptr);
         EXPECT_EQ(m->SortBias(), -3);
       }},
      {"a colour of four tokens keeps the first",
       "material \"x\" : MatPlain\n{\nTint 1 0 0 1\n}\n",
       {},
       [](MaterialFileRun& t, Material* m) {
         // The text holds only the first token, yet the material below gets all four numbers. The
         // text alone is therefore not the whole value of a colour written as separate tokens.
         EXPECT_EQ(t.Text("Tint"), "1");
         float c[4];
         // Nines as the fallback make a colour that was never set stand out from the expected one.
         m->GetParamColor(c, t.plain_->colorRow, {9, 9, 9, 9});
         EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{1, 0, 0, 1}));
       }},
      {"a colour in one quoted string is whole",
       "material \"x\" : MatPlain\n{\nTint \"0.5 0.25 0 1\"\n}\n",
       {},
       [](MaterialFileRun& t, Material* m) {
         float c[4];
         m->GetParamColor(c, t.plain_->colorRow, {9, 9, 9, 9});
         EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{0.5f, 0.25f, 0, 1}));
       }},
      {"a packed colour: the lowest byte first",
       "material \"x\" : MatPlain\n{\nTint 0xFF8040\n}\n",
       {},
       [](MaterialFileRun& t, Material*) { EXPECT_EQ(t.Text("Tint"), "0.2510 0.5020 1.0000"); }},
      {"a packed colour in small letters",
       "material \"x\" : MatPlain\n{\nTint 0xabcdef\n}\n",
       {},
       [](MaterialFileRun& t, Material*) { EXPECT_EQ(t.Text("Tint"), "0.9373 0.8039 0.6706"); }},
      {"a packed colour read up to its point",
       "material \"x\" : MatPlain\n{\nTint 0x12.5\n}\n",
       {},
       [](MaterialFileRun& t, Material*) { EXPECT_EQ(t.Text("Tint"), "0.0706 0.0000 0.0000"); }},
      {"a packed colour too long for its word reads as all ones",
       "material \"x\" : MatPlain\n{\nTint 0x123456789ABCDEF0123\n}\n",
       {},
       [](MaterialFileRun& t, Material*) { EXPECT_EQ(t.Text("Tint"), "1.0000 1.0000 1.0000"); }},
      {"sort bias limited above",
       "material \"x\" : MatPlain\n{\nSortBias 300\n}\n",
       {},
       [](MaterialFileRun&, Material* m) { EXPECT_EQ(m->SortBias(), 127); }},
      {"sort bias limited below",
       "material \"x\" : MatPlain\n{\nSortBias -200\n}\n",
       {},
       [](MaterialFileRun&, Material* m) { EXPECT_EQ(m->SortBias(), -128); }},
      {"a cull word that is no choice changes nothing",
       "material \"x\" : MatPlain\n{\nCull both\n}\n",
       {},
       [](MaterialFileRun&, Material* m) { EXPECT_NE(m->GetFlags() & kMatSingleSided, 0u); }},
      {"cull none is double-sided",
       "material \"x\" : MatPlain\n{\nCull none\n}\n",
       {},
       [](MaterialFileRun&, Material* m) { EXPECT_EQ(m->GetFlags() & kMatSingleSided, 0u); }},
      {"pass mask words clear their passes",
       "material \"x\" : MatPlain\n{\nPassMask noambient nolight\n}\n",
       {},
       [](MaterialFileRun&, Material* m) { EXPECT_EQ(m->PassMask() & 0xD0, 0x80); }},
      {"a pass mask word that is no choice",
       "material \"x\" : MatPlain\n{\nPassMask noenvironment nolight\n}\n",
       {"Unknown passmask keyword 'noenvironment' in t/a.emat'"},
       [](MaterialFileRun&, Material* m) { EXPECT_EQ(m->PassMask() & 0x50, 0x10); }},
      {"surface words accumulate; a physics constant is the physical material",
       "material \"x\" : MatPlain\n{\nSurfParm nonsolid\nSurfParm dust\nSurfParm wood\n"
       "SurfParm bogus\n}\n",
       {"Unknown flag switch 'bogus' in t/a.emat"},
       [](MaterialFileRun& t, Material* m) {
         // nonsolid and dust add one bit each, 0x40000 and 0x80000, over separate SurfParm lines.
         // The mask leaves out the top byte, which belongs to the physical material, so that wood
         // does not disturb the comparison.
         EXPECT_EQ(m->SurfaceFlags() & 0xFFFFFF, 0x40000u | 0x80000u);
         // The word wood matches MATERIAL_WOOD and ends up in a PhysMaterial variable, though the
         // file never writes that key.
         EXPECT_EQ(t.Text("PhysMaterial"), "wood");
       }},
      {"a physics constant beyond the top byte is no surface word",
       "material \"x\" : MatPlain\n{\nSurfParm huge\n}\n",
       {"Unknown flag switch 'huge' in t/a.emat"},
       [](MaterialFileRun& t, Material* m) {
         // 300 does not fit in one byte, so huge is refused like a word nobody knows: no
         // PhysMaterial variable is made and no surface bit is set.
         EXPECT_EQ(t.Var("PhysMaterial"), nullptr);
         EXPECT_EQ(m->SurfaceFlags(), 0u);
       }},
      {"a bad boolean is stored and reads false",
       "material \"x\" : MatPlain\n{\nFlag yes\n}\n",
       {"Bad boolean value 'yes' in t/a.emat. Only true/false is allowed!"},
       [](MaterialFileRun& t, Material* m) {
         // The report does not drop the key. The text stays as written, and it is the reading of
         // it that gives 0.
         EXPECT_EQ(t.Text("Flag"), "yes");
         EXPECT_EQ(m->GetParamBool(t.plain_->boolRow), 0);
       }},
      {"a repeated key keeps one variable, the last text",
       "material \"x\" : MatPlain\n{\nScale 1\nScale 3\n}\n",
       {},
       [](MaterialFileRun& t, Material*) {
         EXPECT_EQ(t.source_.Vars().size(), 1u);
         EXPECT_EQ(t.Text("Scale"), "3");
       }},
      {"a second header returns the material unapplied",
       "material \"x\" : MatPlain\n{\nScale 2\nmaterial \"y\"\n}\n",
       {"Out of sequence (last material t/a.emat)"},
       unapplied},
      {"a file without its closing brace is not applied",
       "material \"x\" : MatPlain\n{\nScale 2\n",
       {},
       unapplied},
      {"an unknown class: its lines are ignored and the brace resets",
       "material \"x\" : MatNothing\n{\nBogus 1\n}\n",
       {"Unknown material class MatNothing in t/a.emat"},
       [](MaterialFileRun& t, Material* m) {
         ASSERT_NE(m, nullptr);
         // The class is reported once and the lines between the braces pass in silence. The
         // prepared mark shows that the closing brace still finished the material.
         EXPECT_EQ(t.Count("Bogus"), 0u) << "not even reported";
         EXPECT_NE(m->GetFlags() & kMatPrepared, 0u);
       }},
      {"the header's argument in parentheses",
       "material \"x\" : MatPlain ( anything )\n{\nScale 2\n}\n",
       {},
       applied},
      {"parentheses without their token",
       "material \"x\" : MatPlain ( )\n{\n}\n",
       {"Unexpected error in t/a.emat"},
       unapplied},
      {"a class name is required after the colon",
       "material \"x\" :\n{\n}\n",
       {"Expecting ':' in t/a.emat!"},
       unapplied},
      {"a key without its value ends the parse",
       "material \"x\" : MatPlain\n{\nScale\nCount 3\n}\n",
       {"Unexpecting error in t/a.emat"},
       [](MaterialFileRun& t, Material* m) {
         ASSERT_NE(m, nullptr);
         // Count stands on the line after the broken one, so its absence shows that reading
         // stopped there. A failed texture line is milder: the line after it is still read.
         EXPECT_EQ(t.Var("Count"), nullptr);
         EXPECT_EQ(m->GetFlags() & kMatPrepared, 0u);
       }},
      {"keys before the header are out of sequence",
       "Scale 2\nmaterial \"x\" : MatPlain\n{\nScale 3\n}\n",
       {"Out of sequence (material t/a.emat)"},
       [](MaterialFileRun& t, Material*) { EXPECT_EQ(t.Text("Scale"), "3"); }},
      {"a key no class or option knows",
       "material \"x\" : MatPlain\n{\nShininess 3\n}\n",
       {"Unknown material keyword Shininess in t/a.emat"},
       applied},
      {"a pointer cannot be set from a file",
       "material \"x\" : MatPlain\n{\nOwner 3\n}\n",
       {"Can't set 'Owner' variable in t/a.emat"},
       [](MaterialFileRun& t, Material*) { EXPECT_EQ(t.Var("Owner"), nullptr); }},
      {"a reference binds the value to a global",
       "material \"x\" : MatPlain\n{\nScale (gFloat)\nTint (gFloats)\nCount (gInt)\n}\n",
       {},
       [](MaterialFileRun& t, Material*) {
         // Bindings are compared by address, as the variable must point at the scope's own object.
         // A float array is accepted for the colour and an int for Count, while a later case shows
         // a float refused for Count.
         EXPECT_EQ(t.Var("Scale")->source, t.scope_.SourceOf("gFloat"));
         EXPECT_EQ(t.Var("Tint")->source, t.scope_.SourceOf("gFloats"));
         EXPECT_EQ(t.Var("Count")->source, t.scope_.SourceOf("gInt"));
       }},
      {"a reference to a class member",
       "material \"x\" : MatPlain\n{\nScale (Car Speed)\n}\n",
       {},
       [](MaterialFileRun& t, Material*) {
         // Speed is no global, so this also fails if the parser had looked up the member's name
         // without its class.
         EXPECT_EQ(t.Var("Scale")->source, t.scope_.SourceOf("Speed"));
       }},
      {"a reference of a type the parameter cannot read",
       "material \"x\" : MatPlain\n{\nCount (gFloat)\n}\n",
       {"Incompatible parameter gFloat in t/a.emat"},
       [](MaterialFileRun& t, Material*) { EXPECT_EQ(t.Var("Count"), nullptr); }},
      {"a reference that names nothing",
       "material \"x\" : MatPlain\n{\nScale (gNothing)\n}\n",
       {"No variable or constant 'gNothing'", "Incompatible parameter in t/a.emat"},
       [](MaterialFileRun& t, Material*) { EXPECT_EQ(t.Var("Scale"), nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new run for each case starts the report counts at zero and leaves no material or key from
    // the case before.
    MaterialFileRun run;
    Material* const material = run.Parse(c.text);
    for (const std::string& report : c.reports)
      EXPECT_EQ(run.Count(report), 1u) << report << "\n" << run.Log();
    c.check(run, material);
  }
}

TEST(MaterialFiles, TextureLines) {
  struct Case {
    const char* what;
    const char* line;
    std::vector<std::string> names;  // empty: the line fails
    std::vector<std::string> options;
    float rate;
    // Null for the lines that succeed; those must leave the log empty. A failing line must give
    // its report exactly once.
    const char* report;
  };
  // anim counts as an option word as well as giving the rate, and options keep the order in which
  // they first appear: clamp alpha clamp is held as clamp, alpha. The rate is cut to a whole
  // number, so 2.9 becomes 2. A rate bound to gFloat stays 0 here, since its number comes from the
  // script value.
  const Case cases[] = {
      {"two names, an animation and an option",
       "ColorMap \"t/a.edds\", \"t/b.edds\" anim(10) clamp",
       {"t/a.edds", "t/b.edds"},
       {"anim", "clamp"},
       10,
       nullptr},
      {"the rate drops its fraction",
       "ColorMap \"t/a.edds\" anim ( 2.9 )",
       {"t/a.edds"},
       {"anim"},
       2,
       nullptr},
      {"names without commas, then the options stored once",
       "ColorMap \"a\" \"b\" clamp alpha clamp",
       {"a", "b"},
       {"clamp", "alpha"},
       0,
       nullptr},
      {"a special name must be a choice",
       "ColorMap $nowhere",
       {},
       {},
       0,
       "Unknown special texture name $nowhere"},
      {"an option must be a word", "ColorMap \"a\" 5", {}, {}, 0, "Expected string type, got '5'"},
      {"a comma needs a name or option after it",
       "ColorMap \"a\",",
       {},
       {},
       0,
       "Unexpected end of line"},
      {"no name at all", "ColorMap clamp", {}, {}, 0, "Can't set 'ColorMap' variable"},
      {"an animation bound to a script value",
       "ColorMap \"a\" anim(gFloat)",
       {"a"},
       {"anim"},
       0,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialFileRun run;
    // Even the failing lines give a material: a bad texture line is reported and left out, and the
    // file goes on.
    ASSERT_NE(run.Parse(PlainFile(c.line)), nullptr) << run.Log();
    const MaterialSource::MatSrcVarTexture* const texture = run.Texture("ColorMap");
    if (c.names.empty()) {
      EXPECT_EQ(texture, nullptr);
      EXPECT_EQ(run.Count(c.report), 1u) << run.Log();
      continue;
    }
    ASSERT_NE(texture, nullptr) << run.Log();
    std::vector<std::string> names;
    for (const ResourceName& name : texture->names) names.emplace_back(name.Name());
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(std::vector<std::string>(texture->words.begin(), texture->words.end()), c.options);
    EXPECT_EQ(texture->rate, c.rate);
    EXPECT_EQ(run.log_.Texts(), std::vector<std::string>());
  }
  // The table has no column for the script value behind a rate, and its runs are gone by now, so
  // the line is parsed once more to check the binding.
  MaterialFileRun run;
  run.Parse(PlainFile("ColorMap \"a\" anim(gFloat)"));
  EXPECT_EQ(run.Texture("ColorMap")->source, run.scope_.SourceOf("gFloat"));
}

// A texture row that may name the frame copy, as render-target rows do.
TEST(MaterialFiles, SpecialTextureNames) {
  class Targets final : public PlainClass {
   public:
    explicit Targets(IMaterialSystem& owner) : PlainClass(owner, "MatTargets") {
      // The list at the end makes $frame a choice of this row. An unquoted $ name that is no
      // choice is refused, as $nowhere is for ColorMap.
      AddParameter(MaterialVarDef(9, 0, "Target", 0, "", "texture", nullptr, "", {{"$frame", 0}}));
    }
  };
  // Three rules, one per line. An unquoted special name replaces the names before it, so "a" is
  // gone. It cannot be animated. In quotes a $ name is an ordinary texture name, which is why
  // $quoted passes without being a choice.
  const struct {
    const char* line;
    const char* name;  // null: the line fails
    const char* report;
  } cases[] = {
      {"Target \"a\" $frame", "$frame", nullptr},
      {"Target $frame anim(5)", nullptr, "Can't animate special texture '$frame'"},
      {"Target \"$quoted\"", "$quoted", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MaterialFileRun run;
    // Must come before Parse: the header looks the class up by name, and the lines of an unknown
    // class are ignored.
    run.system_.RegisterClass(std::make_unique<Targets>(run.system_));
    run.Parse(std::string("material \"x\" : MatTargets\n{\n") + c.line + "\n}\n");
    const MaterialSource::MatSrcVarTexture* const texture = run.Texture("Target");
    if (c.name == nullptr) {
      EXPECT_EQ(texture, nullptr);
      EXPECT_EQ(run.Count(c.report), 1u) << run.Log();
      continue;
    }
    ASSERT_NE(texture, nullptr) << run.Log();
    ASSERT_EQ(texture->names.size(), 1u) << "a special name stands alone";
    EXPECT_STREQ(texture->names[0].Name(), c.name);
  }
}

TEST(MaterialFiles, ModifierLines) {
  MaterialFileRun run;
  // Seven lines, of which three are kept: SCALE, shift and sin. The function word may be written
  // in either case, but the key may not: TCMod SCALE is taken and TCMOD scale is refused.
  ASSERT_NE(run.Parse(PlainFile("TCMod SCALE 0 0 2 2\n"
                                "TCMOD scale 1 1 1 1\n"
                                "TCMod scale 1 1 1 1 1\n"
                                "TCMod shift -0.5 gFloat\n"
                                "TCMod rotate 90 5x\n"
                                "VCMod sin 1 2\n"
                                "TCMod twist 1")),
            nullptr);
  EXPECT_EQ(run.Count("Unimplemented function 'TCMOD' in t/a.emat"), 1u) << run.Log();
  // This one comes from twist, a function the key does not know. The text names the key, not the
  // function.
  EXPECT_EQ(run.Count("Unimplemented function 'TCMod' in t/a.emat"), 1u);
  EXPECT_EQ(run.Count("Too much values for vcmod/tcmod in t/a.emat"), 1u);
  // The line with five values gives two reports, the one about too many values and this general
  // one. The second comes from 5x, which starts like a number but is none and names no global
  // either.
  EXPECT_EQ(run.Count("Error in parameters in t/a.emat"), 2u) << "the fifth value, the bad one";
  const auto& modifiers = run.source_.Modifiers();
  ASSERT_EQ(modifiers.size(), 3u) << run.Log();
  // The source keeps the scale as read, kind 6 with all four values. The same modifier is kind 7
  // in the material at the end of this test, so the change is made when the source is applied, not
  // while reading.
  EXPECT_EQ(modifiers[0].kind, 6);
  EXPECT_EQ(modifiers[0].values.size(), 4u);
  EXPECT_EQ(modifiers[1].kind, 8);
  // Numbers stay as text in the source; a value bound to a script global has its source set
  // instead.
  EXPECT_EQ(modifiers[1].values[0].text, "-0.5");
  EXPECT_EQ(modifiers[1].values[1].source, run.scope_.SourceOf("gFloat"));
  EXPECT_EQ(modifiers[1].values[1].type, 1);
  EXPECT_EQ(modifiers[2].kind, 2);
  ASSERT_EQ(run.held_.size(), 1u);
  EXPECT_EQ(run.held_[0]->Modifiers()[0].kind, 7) << "a scale about 0 needs no centre";
}

// The transforms a file's modifiers give, read back from the material.
TEST(MaterialFiles, ModifiersTransformTheCoordinates) {
  struct Case {
    const char* what;
    const char* lines;
    float u, v;
    float wantU, wantV;
  };
  // Scale about (0.5, 0.5): u = (0.25 - 0.5) * 2 + 0.5 = 0 and v = (1 - 0.5) * 2 + 0.5 = 1.5. With
  // two lines, the later one acts on the coordinate first: u = 0.25 * 2 + 0.5 = 1, where shifting
  // first would give (0.25 + 0.5) * 2 = 1.5. Rotating by 90 takes (u, v) to (-v, u), so (0.2, 0.7)
  // becomes (-0.7, 0.2).
  const Case cases[] = {
      {"scale about the centre", "TCMod scale 0.5 0.5 2 2", 0.25f, 1, 0, 1.5f},
      {"shift, then scale", "TCMod shift 0.5 0\nTCMod scale 0 0 2 2", 0.25f, 0.5f, 1, 1},
      {"rotate 90", "TCMod rotate 90 0 0", 0.2f, 0.7f, -0.7f, 0.2f},
      {"none", "", 0.3f, 0.6f, 0.3f, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialFileRun run;
    Material* const material = run.Parse(PlainFile(c.lines));
    ASSERT_NE(material, nullptr);
    float set0[8], set1[8];
    material->BuildTexCoordMatrices(set0, set1);
    // Each set is two rows of four: the factors of u and v, a third factor not needed for a flat
    // coordinate, and the offset. The offsets are therefore at 3 and 7.
    EXPECT_NEAR(set0[0] * c.u + set0[1] * c.v + set0[3], c.wantU, 1e-5f);
    EXPECT_NEAR(set0[4] * c.u + set0[5] * c.v + set0[7], c.wantV, 1e-5f);
    const float identity[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_TRUE(std::equal(set1, set1 + 8, identity)) << "the second set is untouched";
  }
}

// A file from a mod cannot make the parse hold more than its bounds.
TEST(MaterialFiles, BoundsOfOneFile) {
  {
    MaterialFileRun run;
    std::string names;
    // One name more than the 128 allowed. The whole variable is lost then, rather than cut to its
    // first 128 names.
    for (int i = 0; i < 129; ++i) names += " \"n" + std::to_string(i) + "\"";
    run.Parse(PlainFile("ColorMap" + names + "\nNormalMap \"kept\""));
    EXPECT_EQ(run.Texture("ColorMap"), nullptr);
    EXPECT_EQ(run.Count("t/a.emat(3): error: More than 128 texture names for 'ColorMap'"), 1u)
        << run.Log();
    EXPECT_EQ(run.log_.Texts().size(), 1u) << "one report for the line";
    EXPECT_NE(run.Texture("NormalMap"), nullptr) << "the next line is read";
  }
  {
    MaterialFileRun run;
    std::string options;
    // One word more than the 32 allowed.
    for (int i = 0; i < 33; ++i) options += " o" + std::to_string(i);
    run.Parse(PlainFile("ColorMap \"a\"" + options));
    EXPECT_EQ(run.Count("More than 32 words for 'ColorMap' in t/a.emat"), 1u) << run.Log();
    EXPECT_EQ(run.log_.Texts().size(), 1u);
    const MaterialSource::MatSrcVarTexture* const texture = run.Texture("ColorMap");
    // Either outcome is accepted, no variable or an emptied one. What must not remain is a line
    // applied in part.
    EXPECT_TRUE(texture == nullptr || (texture->names.empty() && texture->words.empty()));
  }
  {
    MaterialFileRun run;
    std::string lines;
    // 300 modifiers against a limit of 256: the first 256 stay, and the 44 after them share a
    // single report, so a long file cannot flood the log.
    for (int i = 0; i < 300; ++i) lines += "TCMod shift 1 " + std::to_string(i) + "\n";
    run.Parse(PlainFile(lines));
    EXPECT_EQ(run.source_.Modifiers().size(), 256u);
    EXPECT_EQ(run.Count("More than 256 modifiers in t/a.emat: the rest are ignored"), 1u);
  }
  {
    // Keys of the plain class only repeat; a class with many rows shows the
    // bound on distinct keys.
    MaterialFileRun run;
    IMaterialSystem& system = run.system_;
    class Wide final : public PlainClass {
     public:
      explicit Wide(IMaterialSystem& owner) : PlainClass(owner, "MatWide") {
        // Four rows more than the 4096 keys a file may hold, so K0 to K4095 are kept and K4096 to
        // K4099 are ignored under one report.
        for (int i = 0; i < 4100; ++i) {
          names_.push_back("K" + std::to_string(i));
          AddParameter(MaterialVarDef(1, 0, names_.back().c_str(), 0, "0", "editbox", nullptr, ""));
        }
      }
      std::vector<std::string> names_;
    };
    system.RegisterClass(std::make_unique<Wide>(system));
    std::string lines = "material \"x\" : MatWide\n{\n";
    for (int i = 0; i < 4100; ++i) lines += "K" + std::to_string(i) + " 1\n";
    // K1 comes again once the source is full. The limit counts distinct keys, so this line still
    // changes the variable already held.
    run.Parse(lines + "K1 2\n}\n");
    EXPECT_EQ(run.source_.Vars().size(), 4096u);
    EXPECT_EQ(run.Count("More than 4096 keys in t/a.emat: the rest are ignored"), 1u) << run.Log();
    EXPECT_EQ(run.Text("K1"), "2") << "a key already held is still updated";
  }
  {
    MaterialFileRun run;
    // The blanks alone are one byte over the limit, and the text before them is a well-formed
    // file, so its size is the only reason to refuse it.
    const std::string big(MaterialFileLimits::kMaxFileBytes + 1, ' ');
    EXPECT_EQ(run.Parse("material \"x\"\n{\n}\n" + big), nullptr);
    // The whole log is compared, so the size is all that is reported. The check after it shows
    // that a refused file leaves no material behind under its name.
    EXPECT_EQ(run.log_.Texts(),
              std::vector<std::string>{
                  "Material file t/a.emat is larger than 1048576 bytes: not loaded"});
    EXPECT_FALSE(run.system_.HasMaterial(kFile));
  }
}

TEST(MaterialFiles, MessagesThatEndTheParseWithoutAMaterial) {
  // All three fail before a quoted name has been read, so no material is made. Once the name is
  // read the material exists, even when the rest of the header is bad, as the header cases show.
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"}\n", "Out of sequence (material t/a.emat)"},
      {"material x\n{\n}\n", "Expecting a quoted material name after 'material' in t/a.emat"},
      {"material\n", "Expecting a quoted material name after 'material' in t/a.emat"},
  };
  for (const auto& c : cases) {
    MaterialFileRun run;
    EXPECT_EQ(run.Parse(c.text), nullptr) << c.text;
    EXPECT_EQ(run.Count(c.report), 1u) << run.Log();
    EXPECT_FALSE(run.system_.HasMaterial(kFile));
  }
}

TEST(MaterialFiles, AClassThatRefusesTheMaterialGetsNothingApplied) {
  MaterialFileRun run;
  class Refusing final : public PlainClass {
   public:
    explicit Refusing(IMaterialSystem& owner) : PlainClass(owner, "MatRefuses") {}
    // The class is known and has all the plain rows, but says no to the material itself. That sets
    // this case apart from an unknown class name.
    bool ValidateMaterial(Material&) override { return false; }
  };
  run.system_.RegisterClass(std::make_unique<Refusing>(run.system_));
  Material* const material = run.Parse("material \"x\" : MatRefuses\n{\nSortBias 4\nBogus 1\n}\n");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(run.Count("Can't set material class MatRefuses for t/a.emat"), 1u) << run.Log();
  EXPECT_EQ(run.Count("Unknown material keyword Bogus"), 1u) << "the lines are still read";
  // SortBias is an option that needs no class, and its line drew no report, yet it stays 0: after
  // a refusal the closing brace applies nothing at all. With an unknown class name the material
  // does end up prepared.
  EXPECT_EQ(material->SortBias(), 0);
  EXPECT_EQ(material->GetFlags() & kMatPrepared, 0u);
}

TEST(MaterialFiles, TheSystemLoadsAMaterialFileOnce) {
  MaterialFileRun run;
  const std::string text = PlainFile("Scale 4");
  // Stands in for reading from disk: it gives the same text for whatever name the system asks for,
  // so the name that reaches ParseMaterialFile is what the material is filed under.
  run.system_.SetFileParser([](IMaterialSystem& system, const char* name) -> Material* {
    static const std::string file = PlainFile("Scale 4");
    CBufferInputStream stream(file.data(), file.size());
    return ParseMaterialFile(system, ResourceName::FromName(name), stream);
  });
  Material* const first = run.system_.GetMaterial(ResourceName::FromName("t/b.emat"), 0, true);
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->GetParamFloat(run.plain_->floatRow, 0), 4.0f);
  // The same name in capitals must find the same material. Both calls give a reference, even
  // though they return one object, so two releases follow.
  Material* const again = run.system_.GetMaterial(ResourceName::FromName("T/B.EMAT"), 0, true);
  EXPECT_EQ(again, first) << "found by name, not parsed again";
  again->Release();
  first->Release();
}

// A file read through ParseMaterialFile hands its texture names to the
// material: the material holds them all, in order, and its release gives
// back every name exactly once.
TEST(MaterialFiles, AParsedFileHandsItsTextureNamesToTheMaterial) {
  MaterialFileRun run;
  // Taken after the run is set up, so names held by the system and its class are in the starting
  // count and do not disturb the difference.
  const int64_t namesBefore = ResourceNameRef::LiveCount();
  const std::string file =
      PlainFile("ColorMap \"t/a_co.edds\", \"t/b_co.edds\" anim(10)\nNormalMap \"t/a_nm.edds\"");
  CBufferInputStream stream(file.data(), file.size());
  // Only the material comes back from this call and no source stays with the test, so the names
  // counted afterwards are those the material itself keeps.
  Material* const material =
      ParseMaterialFile(run.system_, ResourceName::FromName("t/hand.emat"), stream);
  ASSERT_NE(material, nullptr) << run.Log();
  // A row without a value gives an empty list. An entry without a name is shown as (none), because
  // building a std::string from a null pointer is undefined.
  const auto names = [&](uint32_t row) {
    std::vector<std::string> texts;
    const MaterialValue* const value = material->Value(row);
    if (value == nullptr) return texts;
    for (const TextureEntry& entry : value->entries)
      texts.emplace_back(entry.name.Name() != nullptr ? entry.name.Name() : "(none)");
    return texts;
  };
  EXPECT_EQ(names(run.plain_->colorMapRow),
            (std::vector<std::string>{"t/a_co.edds", "t/b_co.edds"}));
  EXPECT_EQ(names(run.plain_->normalMapRow), (std::vector<std::string>{"t/a_nm.edds"}));
  // Two names for ColorMap, one for NormalMap and the material's own make four. A higher count
  // would mean that reading the file left a reference behind.
  EXPECT_EQ(ResourceNameRef::LiveCount(), namesBefore + 4) << "three texture names and the file's";
  // This material is not in held_, so the test gives the reference back itself, while the run's
  // system is still alive.
  material->Release();
  EXPECT_EQ(ResourceNameRef::LiveCount(), namesBefore);
}

}  // namespace
}  // namespace zrn
