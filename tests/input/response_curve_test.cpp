/*
 * Checks the response curves that turn an input value into an output value, from their
 * configuration text to Apply and Invert. FromText parses one array and lets ActionResponseCurve
 * build the curve, so parsing and evaluation are tested together. Definitions that cannot be used
 * are checked by the lines that recorder_ catches and by the identity curve that takes their
 * place. The shared identity curve has a test without the fixture, since it needs neither a file
 * nor a log.
 */
#include "input/response_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_array.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A curve made from the text of one configuration array member "curve".
class ResponseCurveTest : public ::testing::Test {
 protected:
  // Several tests count log lines, so logging is switched on here whatever an earlier test left,
  // and the former state is put back at the end.
  ResponseCurveTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~ResponseCurveTest() override { SetLogsSilenced(silenced_); }

  // The parsed file is kept in file_ and stays alive after the return. The next call replaces it,
  // which frees the file behind the curve made before.
  Ref<IActionResponseCurve> FromText(const std::string& array) {
    const std::string text = "curve[]=" + array + ";\n";
    file_ = std::make_unique<ParamFile>("curve.cpp");
    // The stream reads from the text's own buffer; text outlives both streams, which end with this
    // function.
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(file_->ParseStream(in), LSOK) << text;
    const ParamEntryPtr entry = file_->FindEntry("curve");
    EXPECT_TRUE(entry) << text;
    return ActionResponseCurve::CreateFromEntry(*entry);
  }

  std::unique_ptr<ParamFile> file_;
  RecordingFrameFunctions recorder_;

 private:
  bool silenced_;
};

TEST_F(ResponseCurveTest, CurvesMapValuesAsDefined) {
  struct Case {
    const char* curve;
    float x;
    float zoom;
    float expected;
  };
  // A gamma curve is factor * x^exponent, held to 1: 0.5^2 is 0.25, and 2 gives 1, not 4. A ramp
  // starts at the origin: 0.25 is halfway to (0.5, 0.2) and gives 0.1, 0.75 is halfway on to (1,
  // 1) and gives 0.6. In the zoom curve each group is a zoom followed by its ramp's points. The
  // nearest zoom's ramp is used without blending: 1.9 takes the ramp of zoom 1, 2.5 that of zoom
  // 3.
  const Case cases[] = {
      {R"({"Gamma", 1, 2})", 0.5f, 1.0f, 0.25f},
      {R"({"Gamma", 1, 2})", 2.0f, 1.0f, 1.0f},
      {R"({"gamma", 2, 1})", 0.25f, 1.0f, 0.5f},
      {R"({"LinRamp", 0.5, 0.2, 1, 1})", 0.25f, 1.0f, 0.1f},
      {R"({"LinRamp", 0.5, 0.2, 1, 1})", 0.75f, 1.0f, 0.6f},
      {R"({"LinRamp", 0.5, 0.2, 1, 1})", 3.0f, 1.0f, 1.0f},
      // A last unpaired item is ignored.
      {R"({"LinRamp", 0.5, 0.2, 1, 1, 7})", 3.0f, 1.0f, 1.0f},
      {R"({"LinRamp"})", 0.7f, 1.0f, 0.0f},
      // Two points on one x: their segment reads its upper y there.
      {R"({"LinRamp", 0, 0.5, 1, 1})", 0.0f, 1.0f, 0.5f},
      {R"({"LinRamp", 0.5, 0.2, 0.5, 0.8, 1, 1})", 0.5f, 1.0f, 0.2f},
      {R"({"LinRampZoom", {1, 1, 0.5}, {3, 1, 2}})", 1.0f, 0.5f, 0.5f},
      {R"({"LinRampZoom", {1, 1, 0.5}, {3, 1, 2}})", 1.0f, 1.0f, 0.5f},
      {R"({"LinRampZoom", {1, 1, 0.5}, {3, 1, 2}})", 1.0f, 1.9f, 0.5f},
      {R"({"LinRampZoom", {1, 1, 0.5}, {3, 1, 2}})", 1.0f, 2.5f, 2.0f},
      {R"({"LinRampZoom", {1, 1, 0.5}, {3, 1, 2}})", 1.0f, 7.0f, 2.0f},
      // Without ramps the zoom curve is the identity.
      {R"({"LinRampZoom"})", 0.3f, 1.0f, 0.3f},
      {R"({"Spline", 1, 2})", 0.3f, 1.0f, 0.3f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(FromText(c.curve)->Apply(c.x, c.zoom), c.expected, 1e-6f)
        << c.curve << " at " << c.x;
  }
}

TEST_F(ResponseCurveTest, InvertWalksTheSameRamp) {
  const Ref<IActionResponseCurve> ramp = FromText(R"({"LinRamp", 0.5, 0.2, 1, 1})");
  EXPECT_NEAR(ramp->Invert(0.1f, 1.0f), 0.25f, 1e-6f);
  EXPECT_NEAR(ramp->Invert(0.6f, 1.0f), 0.75f, 1e-6f);
  // An output above the ramp's last y gives the last x.
  EXPECT_NEAR(ramp->Invert(5.0f, 1.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(FromText(R"({"Gamma", 1, 2})")->Invert(0.25f, 1.0f), 0.5f, 1e-6f);
}

TEST_F(ResponseCurveTest, ReportsWhatItCannotReadAsDefined) {
  struct Case {
    const char* curve;
    std::vector<std::string> lines;
  };
  // The first ramp goes back in x, the second falls in y; both are reported with the two points
  // concerned. 1e999 does not fit a float, and the whole curve is then refused with the same line
  // as an unknown name.
  const Case cases[] = {
      {R"({"LinRamp", 0.5, 0.5, 0.4, 0.8})", {"Function not monotone, 0.5,0.5..0.4,0.8"}},
      {R"({"LinRamp", 0.5, 0.5, 1, 0.4})", {"Function not monotone, 0.5,0.5..1,0.4"}},
      {R"({"Spline", 1, 2})", {"Unknown response curve Spline - using identity"}},
      {R"({})", {"Unknown response curve  - using identity"}},
      {R"({"Gamma", 1, 1e999})", {"Unknown response curve Gamma - using identity"}},
      {R"({"LinRamp", 0.5, 0.2, 1e999, 1})", {"Unknown response curve LinRamp - using identity"}},
      {R"({"LinRamp", 0.5, 0.2, 1, 1})", {}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the lines compared come from this curve alone.
    recorder_.Clear();
    const Ref<IActionResponseCurve> curve = FromText(c.curve);
    EXPECT_EQ(recorder_.Texts(Slot::LstF), c.lines) << c.curve;
  }
  // The non-monotone ramp keeps both points: past both it reads the last.
  const Ref<IActionResponseCurve> bent = FromText(R"({"LinRamp", 0.5, 0.5, 0.4, 0.8})");
  // 0.45 lies before the first point's x of 0.5, so the segment from the origin to (0.5, 0.5)
  // answers.
  EXPECT_NEAR(bent->Apply(0.45f, 1.0f), 0.45f, 1e-6f);
  EXPECT_NEAR(bent->Apply(0.6f, 1.0f), 0.8f, 1e-6f);
  // A refused number leaves the identity.
  EXPECT_EQ(FromText(R"({"Gamma", 1, 1e999})")->Apply(0.3f, 1.0f), 0.3f);
}

TEST_F(ResponseCurveTest, LongDefinitionsAreCutWithOneLine) {
  std::string ramp = R"({"LinRamp")";
  // Point i is (i, i), so the value read far past the end tells which point was kept last: 256 of
  // the 300.
  for (int i = 1; i <= 300; ++i) ramp += "," + std::to_string(i) + "," + std::to_string(i);
  ramp += "}";
  recorder_.Clear();
  const Ref<IActionResponseCurve> cut = FromText(ramp);
  EXPECT_EQ(recorder_.Texts(Slot::LstF).size(), 1u);
  EXPECT_FLOAT_EQ(cut->Apply(1000.0f, 1.0f), 256.0f);

  std::string zoom = R"({"LinRampZoom")";
  // Ramp i belongs to zoom i and gives i at x = 1. Zoom 100 picks the last ramp kept, so 16 of the
  // 20 remain.
  for (int i = 1; i <= 20; ++i) zoom += ",{" + std::to_string(i) + ",1," + std::to_string(i) + "}";
  zoom += "}";
  recorder_.Clear();
  const Ref<IActionResponseCurve> zooms = FromText(zoom);
  EXPECT_EQ(recorder_.Texts(Slot::LstF).size(), 1u);
  EXPECT_FLOAT_EQ(zooms->Apply(1.0f, 100.0f), 16.0f);
}

TEST_F(ResponseCurveTest, ApplyKeepsTheSignAndScales) {
  const Ref<IActionResponseCurve> gamma = FromText(R"({"Gamma", 1, 2})");
  // The curve sees the size without the sign: 0.5^2 is 0.25, times the scale 2 is 0.5, and the
  // minus comes back afterwards. A null curve just scales, -0.5 * 2 = -1.
  EXPECT_FLOAT_EQ(ApplyResponseCurve(-0.5f, gamma.Get(), 2.0f, 1.0f), -0.5f);
  EXPECT_FLOAT_EQ(ApplyResponseCurve(0.5f, gamma.Get(), 2.0f, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(ApplyResponseCurve(-0.5f, nullptr, 2.0f, 1.0f), -1.0f);
  EXPECT_FLOAT_EQ(ApplyResponseCurve(0.7f, GetIdentityResponseCurve(), 1.0f, 3.0f), 0.7f);
}

TEST_F(ResponseCurveTest, DegenerateDefinitionsStayFinite) {
  // These reach the spots where plain arithmetic leaves the finite range: a zero exponent has no
  // inverse, a negative one has no value at 0, and products of 3e38 exceed the largest float,
  // about 3.4e38.
  const char* const curves[] = {R"({"Gamma", 0, 0})", R"({"Gamma", -1, -2})", R"({"Gamma"})",
                                R"({"LinRamp", 1e38, -1e38, 3e38, 3e38})",
                                R"({"Gamma", 3e38, 3e38})"};
  for (const char* text : curves) {
    const Ref<IActionResponseCurve> curve = FromText(text);
    for (const float x : {0.0f, 0.5f, 1.0f, -1.0f, 3e38f}) {
      EXPECT_TRUE(std::isfinite(curve->Apply(x, 1.0f))) << text << " at " << x;
      EXPECT_TRUE(std::isfinite(curve->Invert(x, 1.0f))) << text << " at " << x;
    }
  }
}

// Callers get a plain pointer. A Ref that takes and drops it must not delete the instance, or the
// last call would use a freed curve.
TEST(IdentityResponseCurveTest, OneSharedInstanceOutlivesItsHolders) {
  IActionResponseCurve* const identity = GetIdentityResponseCurve();
  EXPECT_EQ(identity, GetIdentityResponseCurve());
  { const Ref<IActionResponseCurve> held(identity); }
  EXPECT_FLOAT_EQ(GetIdentityResponseCurve()->Apply(0.3f, 1.0f), 0.3f);
}

}  // namespace
