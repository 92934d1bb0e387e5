// Material files' script references resolved over a real script context:
// the context's globals and constants read where the script keeps them,
// script classes' instance members bound by index and type, and what a
// material parameter may not read refused with its report.

#include "server/script_material_scope.h"

#include <gtest/gtest.h>

#include <string>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_script_scope.h"
#include "materials/material_system.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"
#include "src/system/streams.h"
#include "tests/materials/support/test_classes.h"
#include "tests/src/script/support/compile_source.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace {

// A context (current while it lives) with the scope installed and the
// plain test class registered.
class ScopeRun : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the system can take the class here. Each
  // test then starts with a fresh context and system, and the scope stays installed until the
  // destructor takes it out.
  ScopeRun() {
    zrn::InstallMaterialScriptScope(&ServerMaterialScriptScope());
    auto plain = std::make_unique<zrn::test::PlainClass>(system_);
    // The plain pointer is taken before the move, which leaves `plain` empty. The system owns the
    // class from then on, and the tests use `plain_` only to name its parameter rows.
    plain_ = plain.get();
    system_.RegisterClass(std::move(plain));
  }
  ~ScopeRun() override {
    // This body runs before the members are destroyed, so the materials give up their references
    // while the system and the context still exist.
    for (zrn::Material* material : held_) material->Release();
    zrn::InstallMaterialScriptScope(nullptr);
  }

  // Registers a variable of `count` elements and returns its storage. The cast checks nothing, so
  // T has to fit the script type: a "vector" is reached as three floats, and two vectors as six.
  template <typename T>
  T* Global(const char* name, const char* typeName, uint32_t count = 1) {
    return static_cast<T*>(context_.RegisterEnumValue(name, context_.FindType(typeName), 0, count));
  }
  // Wraps `body` in a file with one material of the plain class. The returned pointer is borrowed:
  // the fixture holds the reference until the test ends. A null result is passed on and not held.
  zrn::Material* Parse(const std::string& body, const char* name = "t/s.emat") {
    const std::string text = "material \"x\" : MatPlain\n{\n" + body + "\n}\n";
    zrn::CBufferInputStream stream(text.data(), text.size());
    zrn::Material* const material =
        zrn::ParseMaterialFile(system_, zrn::ResourceName::FromName(name), stream);
    if (material != nullptr) held_.push_back(material);
    return material;
  }

  // Declared before the system, so it is built first and destroyed last.
  zrn::ScriptContext context_{zrn::CreateStaticBuffer(1 << 16, false)};
  zrn::IMaterialSystem system_{nullptr, nullptr, false};
  zrn::test::PlainClass* plain_ = nullptr;
  std::vector<zrn::Material*> held_;
};

// The material is parsed once and the variable is changed afterwards, so the second read can only
// give 2.5 if it goes to the script's storage.
TEST_F(ScopeRun, AGlobalIsReadWhereTheScriptKeepsItEachTimeTheMaterialAsks) {
  float* const wet = Global<float>("gWet", "float");
  int32_t* const packed = Global<int32_t>("gPacked", "int");
  ASSERT_NE(wet, nullptr);
  ASSERT_NE(packed, nullptr);
  *wet = 0.25f;
  *packed = 0x40FF8000;

  // The capture starts before the parse, because a reference that does not resolve is reported
  // while the file is read.
  zrn::test::EngineLogCapture log;
  zrn::Material* const material = Parse("Scale (gWet)\nTint (gPacked)\nCount (gPacked)");
  ASSERT_NE(material, nullptr);
  EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
  EXPECT_FLOAT_EQ(material->GetParamFloat(plain_->floatRow, -1.0f), 0.25f);
  *wet = 2.5f;
  EXPECT_FLOAT_EQ(material->GetParamFloat(plain_->floatRow, -1.0f), 2.5f)
      << "the value is the script's, not a copy";
  EXPECT_EQ(material->GetParamInt(plain_->intRow, -1), 0x40FF8000);
  float colour[4] = {};
  // The default of nines lies outside every expected channel, so a fallback would show. 0x40FF8000
  // holds the bytes 00, 80, FF, 40 from the lowest up, which gives 0, 128/255, 1 and 64/255.
  material->GetParamColor(colour, plain_->colorRow, {9, 9, 9, 9});
  EXPECT_NEAR(colour[0], 0.0f, 1e-6f) << "a single int is a packed colour, low byte first";
  EXPECT_NEAR(colour[1], 128.0f / 255.0f, 1e-3f);
  EXPECT_NEAR(colour[2], 1.0f, 1e-6f);
  EXPECT_NEAR(colour[3], 64.0f / 255.0f, 1e-3f);
}

TEST_F(ScopeRun, VectorsAndArraysAnswerTheirKindAndCount) {
  float* const sun = Global<float>("gSun", "vector");
  float* const weights = Global<float>("gWeights", "float", 4);
  ASSERT_NE(sun, nullptr);
  ASSERT_NE(weights, nullptr);
  sun[0] = 0.5f, sun[1] = 0.25f, sun[2] = 0.125f;
  // Fills in 0.1, 0.2, 0.3 and 0.4; the last one is the alpha checked at the end.
  for (int i = 0; i < 4; ++i) weights[i] = 0.1f * static_cast<float>(i + 1);

  const zrn::MaterialScriptScope& scope = ServerMaterialScriptScope();
  const zrn::ScriptValueRef* const vector = scope.FindGlobal("gSun");
  ASSERT_NE(vector, nullptr);
  EXPECT_EQ(vector->baseType, zrn::ScriptValueRef::kVector);
  EXPECT_FALSE(vector->isArray) << "one vector is no array";
  EXPECT_EQ(vector->source->ValueKind(), zrn::kSourceVector);
  const zrn::ScriptValueRef* const array = scope.FindGlobal("gWeights");
  ASSERT_NE(array, nullptr);
  EXPECT_TRUE(array->isArray);
  EXPECT_EQ(array->elements, 4);
  EXPECT_EQ(array->source->ValueKind(), zrn::kSourceFloatArray);
  // Compares the addresses, not the contents: a second lookup has to return the very record the
  // first one did.
  EXPECT_EQ(scope.FindGlobal("gSun"), vector) << "one record per variable";

  zrn::Material* const material = Parse("Tint (gSun)");
  ASSERT_NE(material, nullptr);
  float colour[4] = {};
  material->GetParamColor(colour, plain_->colorRow, {9, 9, 9, 9});
  EXPECT_FLOAT_EQ(colour[0], 0.5f);
  EXPECT_FLOAT_EQ(colour[2], 0.125f);
  EXPECT_FLOAT_EQ(colour[3], 1.0f) << "a vector reads as an opaque colour";
  // Parsed under the same default file name as before, while the next read still goes through the
  // first pointer. The alpha changes from 1 to 0.4 only if the second parse reached that same
  // material.
  Parse("Tint (gWeights)");
  material->GetParamColor(colour, plain_->colorRow, {9, 9, 9, 9});
  EXPECT_FLOAT_EQ(colour[3], 0.4f) << "four floats are a whole colour";
}

// A matrix asks for sixteen floats and the variable has six. The neighbour is filled with 99, so a
// read that ran on into it would show in the matrix.
TEST_F(ScopeRun, AReadWiderThanItsVariableStopsAtTheVariablesEnd) {
  float* const pair = Global<float>("gPair", "vector", 2);
  float* const after = Global<float>("gAfter", "float", 16);
  ASSERT_NE(pair, nullptr);
  ASSERT_NE(after, nullptr);
  // Writes 2 to 7 across both vectors, values that differ from the identity's 0 and 1.
  for (int i = 0; i < 6; ++i) pair[i] = static_cast<float>(i + 2);
  for (int i = 0; i < 16; ++i) after[i] = 99.0f;

  zrn::Material* const material = Parse("Transform (gPair)");
  ASSERT_NE(material, nullptr);
  float matrix[16] = {};
  material->GetParamMatrix(matrix, plain_->matrixRow);
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(matrix[i], static_cast<float>(i + 2));
  // In a 4 by 4 matrix the diagonal lies at 0, 5, 10 and 15, so from index 6 on only 10 and 15 are
  // 1.
  for (int i = 6; i < 16; ++i)
    EXPECT_FLOAT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f)
        << i << ": two vectors fill six floats, the identity the rest";
}

TEST_F(ScopeRun, AClassMemberIsBoundByItsIndexAndTypeForTheDrawnObject) {
  const zrn::test::CompiledModule compiled = zrn::test::CompileSource(
      context_, nullptr,
      {{"car.c", "class Car\n{\n\tint m_Gear;\n\tfloat m_Speed;\n\tstring m_Name;\n};\n"}});
  ASSERT_TRUE(compiled.ok) << (compiled.errors.empty() ? "" : compiled.errors.front());

  const zrn::MaterialScriptScope& scope = ServerMaterialScriptScope();
  EXPECT_TRUE(scope.IsClass("Car"));
  EXPECT_FALSE(scope.IsClass("Boat"));
  const zrn::ScriptValueRef* const speed = scope.FindMember("Car", "m_Speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->baseType, zrn::ScriptValueRef::kFloat);
  EXPECT_NE(speed->source->flags & zrn::ValueSource::kMemberVariable, 0u);
  const zrn::MemberVariable* const member =
      context_.FindClass("Car", true)->FindVariable("m_Speed");
  // The index and type are compared with the context's own record of the member, so the test does
  // not depend on how the class is laid out.
  EXPECT_EQ(speed->source->variableIndex, member->memberIndex);
  EXPECT_EQ(speed->source->expectedType, member->type);
  EXPECT_EQ(scope.FindMember("Car", "m_Name"), nullptr) << "a string is no material value";
  EXPECT_EQ(scope.FindMember("Car", "m_Wheels"), nullptr);

  // Two words name a class and its member, where one word names a global.
  zrn::Material* const material = Parse("Scale (Car m_Speed)");
  ASSERT_NE(material, nullptr);
  // The answer is 1 and not the -1 passed in: the reference did resolve, so the row is set, and
  // only the object to read from is absent.
  EXPECT_FLOAT_EQ(material->GetParamFloat(plain_->floatRow, -1.0f), 1.0f)
      << "with no object drawn the member reads its kind's default";
}

// What a parameter may not read, and what names nothing.
TEST_F(ScopeRun, IncompatibleOrUnknownReferencesAreReportedAndLeaveTheDefault) {
  *Global<int32_t>("gGear", "int") = 5;
  *Global<float>("gWet", "float") = 3.5f;
  // `report` is a part of the expected text, looked for in each captured message.
  struct Case {
    const char* line;
    const char* file;
    const char* report;
  } const cases[] = {
      {"Scale (gGear)", "t/a.emat", "Incompatible parameter gGear in t/a.emat"},
      {"Count (gWet)", "t/b.emat", "Incompatible parameter gWet in t/b.emat"},
      {"Scale (gNothing)", "t/c.emat", "No variable or constant 'gNothing'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new capture for each case, so that an earlier case's report cannot satisfy a later one.
    zrn::test::EngineLogCapture log;
    zrn::Material* const material = Parse(c.line, c.file);
    // A reference that is refused does not fail the file: the material is still made.
    ASSERT_NE(material, nullptr);
    bool reported = false;
    for (const std::string& text : log.Texts())
      reported |= text.find(c.report) != std::string::npos;
    EXPECT_TRUE(reported) << (log.Texts().empty() ? "no report" : log.Texts().front());
    // Both rows are read in each case. The default of -7 differs from the 5 and the 3.5 the
    // variables hold, so a value that slipped through would be seen.
    EXPECT_EQ(material->GetParamInt(plain_->intRow, -7), -7) << "the row is left unset";
    EXPECT_EQ(material->GetParamFloat(plain_->floatRow, -7.0f), -7.0f);
  }
}

// A plain test without the fixture, so no context lives here. The names are ones the tests above
// register, which would show a record that outlived its context.
TEST(ServerMaterialScriptScope, WithoutAScriptContextNothingResolves) {
  const zrn::MaterialScriptScope& scope = ServerMaterialScriptScope();
  EXPECT_FALSE(scope.IsClass("Car"));
  EXPECT_EQ(scope.FindGlobal("gWet"), nullptr);
  EXPECT_EQ(scope.FindMember("Car", "m_Speed"), nullptr);
}

}  // namespace
