// The marker commands over the process's marker list and a network that
// records what the plain forms send: creation and its checks, the first
// match by name in any case, getters of missing markers, the setters'
// clamps and refusals, the list's and the texts' limits, the map grid of a
// null object and the stored map-click handler.

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "bindings/commands/handlers/marker_commands.h"
#include "bindings/commands/values/game_types.h"
#include "missions/records/mission_marker.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "world/mission_markers.h"

namespace vorn::test {
namespace {

// Runs the marker commands against the process-wide marker list and checks both what the list
// holds and what was sent. Most tests pass script text through Text and Run; those that need
// infinities, NaN or malformed operands call the handlers directly. The recorder installs itself
// as the marker network for as long as the fixture lives and notes the names it is given. Its
// state value decides whether the plain forms send at all, and a test may change it between
// scripts. Since the list outlives a test, the fixture empties it before and after each one.
class RecordingMarkerNetwork final : public ScriptMarkerNetwork {
 public:
  RecordingMarkerNetwork() : previous_(InstallScriptMarkerNetwork(this)) {}
  ~RecordingMarkerNetwork() override { InstallScriptMarkerNetwork(previous_); }
  // A copy would not install itself, yet its destructor would still put the previous network back
  // and so unhook the original early.
  RecordingMarkerNetwork(const RecordingMarkerNetwork&) = delete;
  RecordingMarkerNetwork& operator=(const RecordingMarkerNetwork&) = delete;

  int32_t ComponentState() override { return state; }
  // Called when a setter changes a marker as well as when one is created, so the same name can
  // appear here several times.
  void MarkerCreate(const MissionMarker& marker) override { created.emplace_back(marker.name.CStr()); }
  void MarkerDelete(const char* name) override { deleted.emplace_back(name); }

  // Past the mission's reception: the client sends.
  int32_t state = 10;
  std::vector<std::string> created;
  std::vector<std::string> deleted;

 private:
  ScriptMarkerNetwork* previous_;
};

class MarkerCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override { TheMissionMarkers().Clear(); }
  void TearDown() override {
    TheMissionMarkers().Clear();
    // The click handler belongs to the process just as the list does, so a value stored by one
    // test must not reach the next.
    TheMapClickHandler() = {};
    GameCommandsTest::TearDown();
  }
  MissionMarker& Only() {
    EXPECT_EQ(TheMissionMarkers().Size(), 1);
    return TheMissionMarkers()[0];
  }

  RecordingMarkerNetwork network_;
};

TEST_F(MarkerCommandsTest, CreateMarkerAnswersTheNameOnceAndSendsOnce) {
  EXPECT_EQ(Text("createMarker [\"m1\", [100, 200, 5]]"), "\"m1\"");
  EXPECT_EQ(Text("createMarker [\"m1\", [1, 2]]"), "\"\"");
  EXPECT_EQ(network_.created, (std::vector<std::string>{"m1"}));
  // Names compare without case; the name is kept as written.
  EXPECT_EQ(Text("createMarkerLocal [\"M1\", [3, 4]]"), "\"\"");
  EXPECT_EQ(Text("createMarkerLocal [\"Camp\", [3, 4]]"), "\"Camp\"");
  EXPECT_EQ(TheMissionMarkers().Size(), 2);
  // "Camp" came from the local form: the list grew to two while the count of sent markers stayed
  // at one.
  EXPECT_EQ(network_.created.size(), 1u);
  // The height is never read back.
  EXPECT_EQ(Text("getMarkerPos \"M1\""), "[100,200,0]");
  EXPECT_EQ(Text("markerPos \"camp\""), "[3,4,0]");
}

// Builds a script array without going through the parser: Array({"m", Array({0.0f, 0.0f})}) stands
// for ["m", [0, 0]]. The items are copied, as an initializer list gives only const access.
GameValue Array(std::initializer_list<GameValue> items) {
  GameArrayType elements;
  for (const GameValue& item : items) elements.Add(item);
  return GameValue(std::move(elements));
}

// Handed to the handlers as values, so the tests do not depend on how script text would spell
// them.
const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using UnaryHandler = GameValue (*)(GameState*, const GameValue&);
using BinaryHandler = GameValue (*)(GameState*, const GameValue&, const GameValue&);

struct BadCreateCase {
  const char* what;
  UnaryHandler handler;
  GameValue operand;
  // The local form answers nil for a bad array; the plain one always a
  // string.
  bool nil;
  EvalError error;
};

// Nil is the local form's answer only when the outer array is wrong, by its length or by the type
// of the name. Once those pass, a bad position answers an empty string there too, as the text
// position case shows.
TEST_F(MarkerCommandsTest, BadCreationOperandsLeaveTheListAlone) {
  const BadCreateCase cases[] = {
      {"one item, local", &CreateMarkerLocal, Array({"m"}), true, EvalDim},
      {"one item", &CreateMarker, Array({"m"}), false, EvalDim},
      {"number name", &CreateMarkerLocal, Array({1.0f, Array({0.0f, 0.0f})}), true, EvalType},
      {"text position", &CreateMarkerLocal, Array({"m", "here"}), false, EvalType},
      {"four numbers", &CreateMarker, Array({"m", Array({0.0f, 0.0f, 0.0f, 0.0f})}), false, EvalDim},
      {"infinite x", &CreateMarker, Array({"m", Array({kInfinity, 0.0f})}), false, EvalGen},
  };
  for (const BadCreateCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A handler called directly leaves its error in the state. Without the reset, the first case's
    // EvalDim could make the second pass by itself.
    State().SetError(EvalOK, SourceDocPos());
    const GameValue result = c.handler(&State(), c.operand);
    EXPECT_EQ(Error(), c.error) << ErrorText();
    if (c.nil) {
      EXPECT_TRUE(result.IsNilOrEmpty());
    } else {
      ASSERT_EQ(result.GetType(), GameString);
      EXPECT_EQ(std::string(result.GetString().CStr()), "");
    }
    EXPECT_EQ(TheMissionMarkers().Size(), 0);
  }
  EXPECT_TRUE(network_.created.empty());
}

// One setter given a number that is not finite, then the script that reads the property back and
// the default it must still show.
struct NotFiniteCase {
  const char* what;
  BinaryHandler handler;
  GameValue operand;
  const char* read;
  const char* unchanged;
};

TEST_F(MarkerCommandsTest, NumbersThatAreNotFiniteChangeNothing) {
  const NotFiniteCase cases[] = {
      {"alpha NaN", &SetMarkerAlpha, GameValue(kNaN), "markerAlpha \"m\"", "1"},
      {"alpha infinite", &SetMarkerAlphaLocal, GameValue(kInfinity), "markerAlpha \"m\"", "1"},
      {"size", &SetMarkerSize, Array({3.0f, kInfinity}), "markerSize \"m\"", "[1,1]"},
      {"direction", &SetMarkerDir, GameValue(-kInfinity), "markerDir \"m\"", "0"},
      {"position", &SetMarkerPosLocal, Array({kNaN, 8.0f}), "markerPos \"m\"", "[0,0,0]"},
  };
  // One marker serves all the cases, since none of them may change it.
  Run("createMarkerLocal [\"m\", [0, 0]]");
  for (const NotFiniteCase& c : cases) {
    SCOPED_TRACE(c.what);
    State().SetError(EvalOK, SourceDocPos());
    c.handler(&State(), GameValue("m"), c.operand);
    // The error is checked before Text evaluates another script. In the size case the finite 3 is
    // not stored either: the pair is taken whole or not at all.
    EXPECT_EQ(Error(), EvalGen) << ErrorText();
    EXPECT_EQ(Text(c.read), c.unchanged);
  }
  // Three of the cases use plain forms, so this shows that a refused value is not sent either.
  EXPECT_TRUE(network_.created.empty());
}

// A missing marker reads differently from a fresh one: its size is [0,0] instead of [1,1] and its
// shape, colour and brush are empty instead of named. Setting or deleting it is no error.
TEST_F(MarkerCommandsTest, AMissingMarkerReadsNeutralValuesAndSendsNothing) {
  EXPECT_EQ(Text("[markerAlpha \"x\", markerDir \"x\", markerSize \"x\", getMarkerPos \"x\"]"),
            "[1,0,[0,0],[0,0,0]]");
  EXPECT_EQ(Text("[markerText \"x\", markerType \"x\", markerColor \"x\", markerBrush \"x\", "
                 "markerShape \"x\"]"),
            "[\"\",\"\",\"\",\"\",\"\"]");
  Run("deleteMarker \"x\"; \"x\" setMarkerText \"t\"; \"x\" setMarkerAlpha 0.5");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  EXPECT_TRUE(network_.created.empty());
  EXPECT_TRUE(network_.deleted.empty());
}

// The refused setters in the other tests are checked against these values, such as the [1,1] still
// read after a bad size.
TEST_F(MarkerCommandsTest, NewMarkersCarryTheDefaults) {
  Run("createMarkerLocal [\"m\", [0, 0]]");
  EXPECT_EQ(Text("[markerAlpha \"m\", markerDir \"m\", markerSize \"m\", markerShape \"m\", "
                 "markerColor \"m\", markerBrush \"m\", markerText \"m\", markerType \"m\"]"),
            "[1,0,[1,1],\"ICON\",\"Default\",\"Solid\",\"\",\"\"]");
}

struct SetterCase {
  const char* script;
  EvalError error;
  const char* read;
  const char* expected;
};

// A value out of range is clamped (alpha 2 becomes 1, -3 becomes 0), but a direction is kept as
// given, 725 included. An unknown shape is accepted without an error and then reads as empty. A
// wrong item count is EvalGen for a size and EvalDim for a position.
TEST_F(MarkerCommandsTest, SettersClampRefuseAndResolve) {
  const SetterCase cases[] = {
      {"\"m\" setMarkerAlpha 2", EvalOK, "markerAlpha \"m\"", "1"},
      {"\"m\" setMarkerAlpha -3", EvalOK, "markerAlpha \"m\"", "0"},
      {"\"m\" setMarkerAlphaLocal 0.25", EvalOK, "markerAlpha \"m\"", "0.25"},
      {"\"m\" setMarkerShape \"circle\"", EvalOK, "markerShape \"m\"", "\"\""},
      {"\"m\" setMarkerShape \"ellipse\"", EvalOK, "markerShape \"m\"", "\"ELLIPSE\""},
      {"\"m\" setMarkerSize [3, 4]", EvalOK, "markerSize \"m\"", "[3,4]"},
      {"\"m\" setMarkerSize [3]", EvalGen, "markerSize \"m\"", "[1,1]"},
      {"\"m\" setMarkerSizeLocal [3, \"4\"]", EvalGen, "markerSize \"m\"", "[1,1]"},
      {"\"m\" setMarkerDir 725", EvalOK, "markerDir \"m\"", "725"},
      {"\"m\" setMarkerPos [7, 8, 9]", EvalOK, "markerPos \"m\"", "[7,8,0]"},
      {"\"m\" setMarkerPos [7]", EvalDim, "markerPos \"m\"", "[0,0,0]"},
      {"\"M\" setMarkerText \"label\"", EvalOK, "markerText \"m\"", "\"label\""},
      {"\"m\" setMarkerType \"flag\"", EvalOK, "markerType \"m\"", "\"flag\""},
      {"\"m\" setMarkerColorLocal \"ColorRed\"", EvalOK, "markerColor \"m\"", "\"ColorRed\""},
      {"\"m\" setMarkerBrush \"Grid\"", EvalOK, "markerBrush \"m\"", "\"Grid\""},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.script);
    // A fresh marker for each case, so a refused setter must read back the default and not a value
    // left by the case before.
    TheMissionMarkers().Clear();
    Run("createMarkerLocal [\"m\", [0, 0]]");
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << ErrorText();
    EXPECT_EQ(Text(c.read), c.expected);
  }
  // The last case set only the brush, so the marker still has the type number of a new one.
  EXPECT_EQ(TheMissionMarkers()[0].markerType, 0);
  Run("\"m\" setMarkerShape \"circle\"");
  // An unknown shape is stored as the smallest 32-bit integer. It is written as a subtraction
  // because 2147483648 does not fit an int, so negating it would give a wider type.
  EXPECT_EQ(Only().markerType, -2147483647 - 1);
}

// The array is judged even when no marker has the name; a valid setter on a missing marker raises
// nothing. Both one item and three are refused, so a size takes exactly two.
TEST_F(MarkerCommandsTest, SetMarkerSizeChecksItsArrayForAnyName) {
  for (const char* script : {"\"nobody\" setMarkerSize [1]", "\"nobody\" setMarkerSizeLocal [1, \"b\"]",
                             "\"nobody\" setMarkerSize [1, 2, 3]"}) {
    SCOPED_TRACE(script);
    Run(script);
    EXPECT_EQ(Error(), EvalGen) << ErrorText();
  }
}

TEST_F(MarkerCommandsTest, OnlyThePlainFormsSendAndOnlyOnceTheMissionIsThere) {
  Run("createMarkerLocal [\"m\", [0, 0]]; \"m\" setMarkerTextLocal \"a\"; \"m\" setMarkerDirLocal 3");
  EXPECT_TRUE(network_.created.empty());
  // Just below the point where sending starts. The plain forms still change the list, "early"
  // being added and deleted again, but the network hears nothing.
  network_.state = 7;
  Run("createMarker [\"early\", [0, 0]]; \"m\" setMarkerText \"b\"; deleteMarker \"early\"");
  EXPECT_EQ(TheMissionMarkers().Size(), 1);
  EXPECT_EQ(Text("markerText \"m\""), "\"b\"");
  EXPECT_TRUE(network_.created.empty());
  EXPECT_TRUE(network_.deleted.empty());
  // The lowest state at which the plain forms send.
  network_.state = 8;
  Run("\"M\" setMarkerText \"c\"; \"m\" setMarkerShape \"RECTANGLE\"; deleteMarker \"M\"");
  // One entry for the text and one for the shape: each plain setter sends the marker again.
  EXPECT_EQ(network_.created, (std::vector<std::string>{"m", "m"}));
  // The name as the marker keeps it.
  EXPECT_EQ(network_.deleted, (std::vector<std::string>{"m"}));
  EXPECT_EQ(TheMissionMarkers().Size(), 0);
}

TEST_F(MarkerCommandsTest, DeleteRemovesOnlyTheFirstMatch) {
  MissionMarker first;
  first.name = "Twin";
  first.text = "first";
  MissionMarker second = first;
  second.name = "twin";
  second.text = "second";
  // Added straight to the list, because createMarker refuses a name that differs only in case.
  TheMissionMarkers().Add(first);
  TheMissionMarkers().Add(second);
  EXPECT_EQ(Text("markerText \"TWIN\""), "\"first\"");
  Run("deleteMarkerLocal \"TWIN\"");
  // With the first gone, the same name now finds the second, so a deletion stops after one match.
  EXPECT_EQ(Text("markerText \"TWIN\""), "\"second\"");
}

TEST_F(MarkerCommandsTest, TextsAreCutOnACharacterBoundaryAndTheListIsCapped) {
  // 1,023 bytes and a two-byte character: the character does not fit.
  const std::string longName = std::string(1023, 'n') + "\xC3\xA9" + "tail";
  MissionMarkers& markers = TheMissionMarkers();
  Run(("createMarkerLocal [\"" + longName + "\", [0, 0]]; \"" + longName + "\" setMarkerTextLocal \"" +
       longName + "\"")
          .c_str());
  // The setter was given the uncut name and still found the marker, so a long name works for
  // lookup as well as for creation.
  ASSERT_EQ(markers.Size(), 1);
  // A cut inside the two-byte character would leave its first byte at the end of the name.
  EXPECT_EQ(std::string(markers[0].name.CStr()), std::string(1023, 'n'));
  EXPECT_EQ(std::string(markers[0].text.CStr()), std::string(1023, 'n'));

  // The plain forms send and delete the marker under the name it keeps.
  Run(("deleteMarkerLocal \"" + longName + "\"; createMarker [\"" + longName + "2\", [0, 0]]; deleteMarker \"" + longName + "2\"").c_str());
  // The added "2" lies beyond the cut, so both long names become the same one. That is why the
  // first marker had to be deleted before this creation could succeed.
  EXPECT_EQ(network_.created, (std::vector<std::string>{std::string(1023, 'n')}));
  EXPECT_EQ(network_.deleted, (std::vector<std::string>{std::string(1023, 'n')}));
  network_.created.clear();

  markers.Clear();
  MissionMarker filler;
  // Fills the list directly with nameless markers, which the command's check for names already
  // taken would not allow.
  for (int i = 0; i < kMaxScriptMarkers; ++i) markers.Add(filler);
  EXPECT_EQ(Text("createMarker [\"one too many\", [0, 0]]"), "\"\"");
  EXPECT_EQ(markers.Size(), kMaxScriptMarkers);
  EXPECT_TRUE(network_.created.empty());
}

TEST_F(MarkerCommandsTest, MapGridOfNothingIsEmptyAndTheClickHandlerIsOnlyStored) {
  EXPECT_EQ(Text("mapGridPosition objNull"), "\"\"");
  EXPECT_EQ(Text("mapGridPosition [1]"), "error 22");
  Run("onMapSingleClick \"hint 'clicked'\"");
  // The text is kept with its inner quotes as written.
  EXPECT_EQ(std::string(TheMapClickHandler().handler.GetString().CStr()), "hint 'clicked'");
  EXPECT_TRUE(TheMapClickHandler().parameters.IsNilOrEmpty());
  Run("[1, 2] onMapSingleClick {true}");
  // The form with a left operand keeps that operand as the handler's parameters; the form without
  // one, above, leaves them empty.
  EXPECT_EQ(std::string(TheMapClickHandler().parameters.GetText().CStr()), "[1,2]");
}

}  // namespace
}  // namespace vorn::test
