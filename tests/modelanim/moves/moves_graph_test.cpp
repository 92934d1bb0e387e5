// The moves graph read from a moves class, and the cheapest-path search
// with its heap order and early stop.

#include "modelanim/moves/motion_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/modelanim/moves/moves_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace moves_test {
namespace {

using vorn::test::Slot;

// Counts the contexts alive, so that a test sees the search let go of one.
class CountedContext final : public ActionContextBase {
 public:
  // The count is held by reference and written again on destruction, so the int has to outlive
  // whatever still holds the context.
  explicit CountedContext(int& alive) : alive_(alive) { ++alive_; }
  ~CountedContext() override { --alive_; }
  LSError Serialize(ParamArchive&) override { return LSOK; }

 private:
  int& alive_;
};

std::vector<std::string> Names(const MotionType& type, const MovePath& path) {
  std::vector<std::string> names;
  for (const MoveRequest& request : path) names.push_back(type.GetMoveName(request.move));
  return names;
}

std::string Moves(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += "class " + name + ": Default {};\n";
  return text;
}

// Costs are kept as thousandths in 16 bits. 0.0005 gives 0.5 and goes to the even 0, 0.0015 gives
// 1.5 and goes to the even 2. 40 gives 40000 and stops at 32767. 5000000 gives 5e9, past a 32-bit
// int too, so the limit has to be applied before the value is narrowed.
TEST(MoveEdgeCost, ThousandthsRoundToEvenAndClampTo16Bits) {
  struct Case {
    float cost;
    int16_t stored;
  } cases[] = {{0.0004f, 0}, {0.0005f, 0}, {0.0015f, 2}, {40.0f, 32767}, {5000000.0f, 32767},
               {-0.5f, -500}, {-50.0f, -32768}, {1.25f, 1250}};
  for (const Case& c : cases) EXPECT_EQ(MoveEdge::CostFromConfig(c.cost), c.stored) << c.cost;
}

// Several lists feed one table of edges, and their order decides the result. The Interpolations
// member links A, B and C both ways at 0.5, a later row sets A to B alone to 7, E copies A's
// transitions through connectAs, and transitionsDisabled then takes edges away, also those that
// came from a state's own class.
TEST(MovesGraph, TransitionListsBuildInOrderAndLaterStepsOverwriteOrRemove) {
  LoadedMoves moves(MovesClassText(Moves({"A", "B", "C", "D"}) + R"(
      class E: Default { connectAs = "A"; connectFrom[] = {"B", 2, "C"}; };
      class F: Default { interpolateWith[] = {"A", 0.5, "Nothing", 1}; ignoreMinPlayTime[] = {"A"}; };)",
                                   R"(
      class Interpolations { walking[] = {0.5, "A", "B", "C"}; };
      transitionsSimple[] = {"A", "D", 3, "B", "D", 1, "Nope", "D", 1};
      transitionsInterpolated[] = {"A", "B", 7};
      transitionsDisabled[] = {"F", "A", "E", "D"};)"));
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  const MovesTypeBase& type = moves.Load();
  const auto id = [&](const char* name) { return type.GetMoveId(name); };

  // Three moves have 3 * 2 = 6 ordered pairs. A move paired with itself must not count, and A to B
  // still counts because the row that overwrote it is interpolated too.
  int interpolations = 0;
  for (const char* from : {"A", "B", "C"}) {
    for (const char* to : {"A", "B", "C"}) {
      if (type.FindEdge(id(from), id(to)).kind == MoveEdgeKind::Interpolated) ++interpolations;
    }
  }
  EXPECT_EQ(interpolations, 6) << "three moves in one member";
  EXPECT_FLOAT_EQ(type.FindEdge(id("A"), id("B")).Cost(), 7.0f) << "the later row wins";
  EXPECT_FLOAT_EQ(type.FindEdge(id("B"), id("A")).Cost(), 0.5f);
  EXPECT_EQ(type.FindEdge(id("A"), id("D")).kind, MoveEdgeKind::Simple);

  EXPECT_EQ(type.FindEdge(id("B"), id("E")).kind, MoveEdgeKind::Simple) << "the one whole pair of connectFrom";
  EXPECT_EQ(type.FindEdge(id("E"), id("B")).kind, MoveEdgeKind::Interpolated) << "copied from A";
  EXPECT_EQ(type.FindEdge(id("E"), id("B")).ignoreMinPlayTime, 0);
  EXPECT_EQ(type.FindEdge(id("C"), id("E")).kind, MoveEdgeKind::Interpolated) << "C reaches A, so E";
  EXPECT_EQ(type.FindEdge(id("E"), id("D")).kind, MoveEdgeKind::None) << "connectAs then disabled";
  EXPECT_EQ(type.FindEdge(id("F"), id("A")).kind, MoveEdgeKind::None) << "interpolateWith then disabled";
  EXPECT_EQ(type.FindEdge(id("A"), id("F")).kind, MoveEdgeKind::Interpolated);
  EXPECT_EQ(type.FindEdge(id("A"), id("F")).ignoreMinPlayTime, 0) << "A's list is empty";
  // B reaches D for 1 and A for 3, yet A is the answer, so the cost does not decide here.
  EXPECT_EQ(type.FindSimplePredecessor(id("D")), id("A"));
  EXPECT_EQ(type.FindSimplePredecessor(id("A")), -1);
  // An id of -1 has to give an empty edge and not index the table.
  EXPECT_EQ(type.FindEdge(id("A"), -1).Target(), -1);

  // The full list is compared, so an extra line fails too. Its order shows that the rows of
  // transitionsSimple are read before the lists inside the states E and F.
  const std::vector<std::string> lines = log.Texts(Slot::LstF);
  const std::vector<std::string> expected = {
      "Bad simple transition from Nope to D",
      "/TestMoves/States/E.connectFrom: item count not multiple of 2 (is 3)",
      "  /TestMoves/States/F.interpolateWith: Bad move Nothing",
  };
  EXPECT_EQ(lines, expected);
}

// The mark belongs to one direction: B lists A, so B to A is marked, while A to B from the same
// Interpolations member is not. A listed name that matches no move does not spoil the mark on A.
TEST(MovesGraph, IgnoreMinPlayTimeMarksTheTransitionsOfItsMove) {
  LoadedMoves moves(MovesClassText(Moves({"A", "C"}) + R"(
      class B: Default { ignoreMinPlayTime[] = {"A", "nothing"}; interpolateTo[] = {"C", 1}; };)",
                                   R"(class Interpolations { pair[] = {1, "A", "B"}; };
                                      transitionsInterpolated[] = {"B", "C", 1};)"));
  const MovesTypeBase& type = moves.Load();
  const auto id = [&](const char* name) { return type.GetMoveId(name); };
  EXPECT_EQ(type.FindEdge(id("B"), id("A")).ignoreMinPlayTime, 1);
  EXPECT_EQ(type.FindEdge(id("A"), id("B")).ignoreMinPlayTime, 0);
  EXPECT_EQ(type.FindEdge(id("B"), id("C")).ignoreMinPlayTime, 0);
}

struct PathCase {
  const char* name;
  const char* transitions;
  const char* start;
  const char* wanted;
  bool found;
  // Names in lower case, without the start move. Empty both for a failed search and for a start
  // that is already the wanted move.
  std::vector<std::string> path;
};

// The search returns the first way that reaches the wanted move, which need not be the cheapest.
// In the first case B waits at 1 and C at 3, so B is popped first and reaches D for 11, although
// the way by C costs 4. In the second, expanding A already reaches D for 5, and the way by B for 1
// is not taken.
TEST(MovesPathSearch, FollowsTheHeapOrderAndStopsAtTheFirstReach) {
  const PathCase cases[] = {
      {"the first popped neighbour decides", R"("A","B",1, "A","C",3, "B","D",10, "C","D",1)", "A", "D", true,
       {"b", "d"}},
      {"a direct transition wins", R"("A","D",5, "A","B",0.5, "B","D",0.5)", "A", "D", true, {"d"}},
      {"a longer chain", R"("A","B",1, "B","C",1, "C","D",1)", "A", "D", true, {"b", "c", "d"}},
      {"negative costs sum", R"("A","B",1, "A","C",2, "C","B",-3, "B","D",1, "C","D",5)", "A", "D", true,
       {"b", "d"}},
      {"unreachable", R"("B","C",1)", "A", "C", false, {}},
      {"the start has no transitions", R"("B","D",1)", "A", "D", false, {}},
      {"the current move", R"("A","B",1)", "A", "A", true, {}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedMoves moves(MovesClassText(Moves({"A", "B", "C", "D"}),
                                     std::string("transitionsSimple[] = {") + c.transitions + "};"));
    const MovesTypeBase& type = moves.Load();
    int alive = 0;
    MovePath path;
    // A leftover entry shows that the search empties the path first; the unreachable case would
    // otherwise hand it back.
    path.Add(MoveRequest(0));
    EXPECT_EQ(type.FindPath(path, type.GetMoveId(c.start), MoveRequest(type.GetMoveId(c.wanted), new CountedContext(alive))),
              c.found);
    EXPECT_EQ(Names(type, path), c.path);
    if (!path.Empty()) {
      EXPECT_NE(path[path.Size() - 1].context.Get(), nullptr) << "the wanted request keeps its context";
      EXPECT_EQ(path[0].context.Get(), path.Size() == 1 ? path[0].context.Get() : nullptr);
    }
    // The temporary request is gone by now, so a found path holds the last reference, and clearing
    // it has to bring the count to 0.
    path.Clear();
    EXPECT_EQ(alive, 0) << "kept in the path or released";
  }
}

// From S, A costs 1, and once round through B it costs 1 + 1 - 5 = -3, so each further turn is
// cheaper and the way back from W can circle between B and A. The search has to end with false, an
// empty path and one line.
TEST(MovesPathSearch, NoneMovesAndNegativeLoopsAnswerFalse) {
  LoadedMoves moves(MovesClassText(Moves({"S", "A", "B", "W"}),
                                   R"(transitionsSimple[] = {"S","A",1, "A","B",1, "B","A",-5, "B","W",1};)"));
  const MovesTypeBase& type = moves.Load();
  MovePath path;
  EXPECT_FALSE(type.FindPath(path, type.GetMoveId("S"), MoveRequest(-1)));
  EXPECT_FALSE(type.FindPath(path, -1, MoveRequest(type.GetMoveId("W"))));

  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  int alive = 0;
  EXPECT_FALSE(type.FindPath(path, type.GetMoveId("S"), MoveRequest(type.GetMoveId("W"), new CountedContext(alive))));
  EXPECT_TRUE(path.Empty());
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"Moves TestMoves: no path from s to w, the transitions loop through negative costs"});
}

// A chain has one way through, so the length is known: 1500 moves give 1499 steps, as the start is
// left out and the first step is M1.
TEST(MovesPathSearch, LargeGraphsGoBeyondTheInlineBuffers) {
  std::string states;
  std::string transitions;
  constexpr int kMoves = 1500;
  for (int i = 0; i < kMoves; ++i) {
    states += "class M" + std::to_string(i) + ": Default {};\n";
    if (i + 1 < kMoves) transitions += "\"M" + std::to_string(i) + "\",\"M" + std::to_string(i + 1) + "\",1,";
  }
  transitions.pop_back();
  LoadedMoves moves(MovesClassText(states, "transitionsSimple[] = {" + transitions + "};"));
  const MovesTypeBase& type = moves.Load();
  MovePath path;
  ASSERT_TRUE(type.FindPath(path, type.GetMoveId("M0"), MoveRequest(type.GetMoveId("M1499"))));
  EXPECT_EQ(path.Size(), kMoves - 1);
  EXPECT_EQ(path[0].move, type.GetMoveId("M1"));
}

}  // namespace
}  // namespace moves_test
