// The transitions of a moves class. Later steps overwrite or remove what
// earlier ones made, so their order matters.

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "modelanim/moves/member_path.h"
#include "modelanim/moves/moves_type.h"

namespace {

// Lives for one LoadGraph call. It keeps references to the type and to the caller's entry pointer,
// so both must outlive it, and it writes its edges straight into the type.
class MovesGraphReader {
 public:
  MovesGraphReader(MovesTypeBase& type, const ParamEntryPtr& movesClass)
      : type_(type), movesClass_(movesClass) {}

  void Read() {
    const ParamEntryPtr states = movesClass_->GetEntry("States");
    // Both per-move tables are filled before the first edge, because interpolated edges ask
    // Ignores for their flag as they are set.
    ReadMoveClasses(states);
    ReadIgnoreLists();
    ReadInterpolations();
    ReadTransitions("transitionsInterpolated", MoveEdgeKind::Interpolated);
    ReadTransitions("transitionsSimple", MoveEdgeKind::Simple);
    for (int32_t move = 0; move < type_.MoveCount(); ++move) ReadConnections(move);
    // A separate pass after the connections of the whole list, since it fills gaps only and must
    // see which edges are already there. It goes in index order, so copies made for a lower move
    // are visible to the later ones.
    for (int32_t move = 0; move < type_.MoveCount(); ++move) ConnectAs(move);
    // Last, so that a disabled pair also loses an edge that connectAs copied.
    ReadDisabled();
  }

 private:
  // Rows of a list, whole rows only; a count that is no multiple is reported.
  int RowsOf(const ParamEntryPtr& list, int rowSize) const {
    const int count = list->GetSize();
    if (count % rowSize != 0) {
      LstF("%s: item count not multiple of %d (is %d)", MemberPath(list).CStr(), rowSize, count);
    }
    // The incomplete row at the end is dropped: 7 items in rows of 3 give 2 rows, and the last
    // item is not read.
    return count / rowSize;
  }

  // A name that is not a move gives a negative id, which callers have to expect.
  int32_t MoveOf(const IParamArrayValue& item) const { return type_.GetMoveId(item.GetValue().CStr()); }

  bool Ignores(int32_t from, int32_t to) const {
    if (from < 0 || from >= ignore_.Size()) return false;
    for (const int32_t move : ignore_[from]) {
      if (move == to) return true;
    }
    return false;
  }

  void ReadMoveClasses(const ParamEntryPtr& states) {
    // Sized even when there is no States class; the slots then stay null, and the later steps skip
    // a move whose slot is null.
    moveClasses_.Resize(type_.MoveCount());
    if (!states->IsClass()) return;
    for (int32_t move = 0; move < type_.MoveCount(); ++move) {
      moveClasses_[move] = states->FindEntry(type_.GetMoveName(move));
    }
  }

  void ReadIgnoreLists() {
    ignore_.Resize(type_.MoveCount());
    for (int32_t move = 0; move < type_.MoveCount(); ++move) {
      if (!moveClasses_[move]) continue;
      const ParamEntryPtr list = moveClasses_[move]->FindEntry("ignoreMinPlayTime");
      if (!list || !list->IsArray()) continue;
      const int count = list->GetSize();
      // An unknown name is stored as a negative id. It matches nothing, because Ignores is asked
      // about known target moves.
      for (int i = 0; i < count; ++i) ignore_[move].Add(MoveOf(list->GetItem(i)));
    }
  }

  // In each member array item 0 is the cost and the rest are moves, connected with one another in
  // both directions. Names that are not moves are left out without a report.
  void ReadInterpolations() {
    const ParamEntryPtr interpolations = movesClass_->GetEntry("Interpolations");
    if (!interpolations->IsClass()) return;
    const int count = interpolations->GetEntryCount();
    AutoArray<int32_t> moves;
    for (int i = 0; i < count; ++i) {
      const ParamEntryPtr member = interpolations->GetEntryByIndex(i);
      if (!member->IsArray() || member->GetSize() < 1) continue;
      const float cost = member->GetItem(0).GetFloat();
      moves.Clear();
      for (int item = 1; item < member->GetSize(); ++item) {
        const int32_t move = MoveOf(member->GetItem(item));
        if (move >= 0) moves.Add(move);
      }
      for (int a = 0; a < moves.Size(); ++a) {
        for (int b = 0; b < moves.Size(); ++b) {
          // Three moves A, B and C give six edges, one for each ordered pair; the ignore flag is
          // looked up per direction and may differ between the two.
          if (a == b) continue;
          type_.SetEdge(moves[b], moves[a], MoveEdgeKind::Interpolated, cost, Ignores(moves[b], moves[a]));
        }
      }
    }
  }

  // Rows are from, to and cost, so row 2 is read from items 6, 7 and 8. A row with an unknown move
  // is reported and skipped, and the rows after it still count.
  void ReadTransitions(const char* name, MoveEdgeKind kind) {
    const ParamEntryPtr list = movesClass_->GetEntry(name);
    if (!list->IsArray()) return;
    const int rows = RowsOf(list, 3);
    for (int row = 0; row < rows; ++row) {
      const RString fromName = list->GetItem(3 * row).GetValue();
      const RString toName = list->GetItem(3 * row + 1).GetValue();
      const int32_t from = type_.GetMoveId(fromName.CStr());
      const int32_t to = type_.GetMoveId(toName.CStr());
      if (from < 0 || to < 0) {
        LstF("Bad %s transition from %s to %s", kind == MoveEdgeKind::Interpolated ? "ipol" : "simple",
             fromName.CStr(), toName.CStr());
        continue;
      }
      // Simple edges are set without the flag, even if the source move lists the target under
      // ignoreMinPlayTime.
      const bool ignore = kind == MoveEdgeKind::Interpolated && Ignores(from, to);
      type_.SetEdge(from, to, kind, list->GetItem(3 * row + 2).GetFloat(), ignore);
    }
  }

  // Reads rows of another move and a cost. The callback decides direction and kind, so the five
  // connection lists share the same checks and reports.
  template <class Connect>
  void ReadPairs(const ParamEntry& moveClass, const char* name, Connect connect) {
    const ParamEntryPtr list = moveClass.GetEntry(name);
    if (!list->IsArray()) return;
    const int rows = RowsOf(list, 2);
    for (int row = 0; row < rows; ++row) {
      const RString otherName = list->GetItem(2 * row).GetValue();
      const int32_t other = type_.GetMoveId(otherName.CStr());
      if (other < 0) {
        LstF("  %s: Bad move %s", MemberPath(list).CStr(), otherName.CStr());
        continue;
      }
      connect(other, list->GetItem(2 * row + 1).GetFloat());
    }
  }

  // The lists are applied in this order, so where two of them name the same pair, the later call
  // to SetEdge comes from the later list.
  void ReadConnections(int32_t move) {
    if (!moveClasses_[move]) return;
    const ParamEntry& moveClass = *moveClasses_[move];
    constexpr MoveEdgeKind kSimple = MoveEdgeKind::Simple;
    constexpr MoveEdgeKind kInterpolated = MoveEdgeKind::Interpolated;
    // The other move is the source here; in connectTo below it is the target.
    ReadPairs(moveClass, "connectFrom", [&](int32_t other, float cost) {
      type_.SetEdge(other, move, kSimple, cost, false);
    });
    ReadPairs(moveClass, "connectTo", [&](int32_t other, float cost) {
      type_.SetEdge(move, other, kSimple, cost, false);
    });
    ReadPairs(moveClass, "interpolateWith", [&](int32_t other, float cost) {
      // Two edges with one cost, each with the ignore flag of its own source move.
      type_.SetEdge(move, other, kInterpolated, cost, Ignores(move, other));
      type_.SetEdge(other, move, kInterpolated, cost, Ignores(other, move));
    });
    ReadPairs(moveClass, "interpolateTo", [&](int32_t other, float cost) {
      type_.SetEdge(move, other, kInterpolated, cost, Ignores(move, other));
    });
    ReadPairs(moveClass, "interpolateFrom", [&](int32_t other, float cost) {
      type_.SetEdge(other, move, kInterpolated, cost, Ignores(other, move));
    });
  }

  // Lets a move borrow the transitions of a model move, outgoing ones first and then incoming
  // ones. An edge the move already has wins over the model's.
  void ConnectAs(int32_t move) {
    if (!moveClasses_[move]) return;
    const int32_t model = type_.GetMoveId(moveClasses_[move]->GetEntry("connectAs")->GetValueString().CStr());
    // An entry that names no known move means there is no model to copy.
    if (model < 0) return;
    for (int32_t to = 0; to < type_.MoveCount(); ++to) {
      const MoveEdge edge = type_.FindEdge(model, to);
      if (edge.kind != MoveEdgeKind::None && type_.FindEdge(move, to).kind == MoveEdgeKind::None) {
        // Kind and cost are copied but the ignore flag is not: the copy is set with false whatever
        // the model's edge had.
        type_.SetEdge(move, to, edge.kind, edge.Cost(), false);
      }
    }
    for (int32_t from = 0; from < type_.MoveCount(); ++from) {
      const MoveEdge edge = type_.FindEdge(from, model);
      if (edge.kind != MoveEdgeKind::None && type_.FindEdge(from, move).kind == MoveEdgeKind::None) {
        type_.SetEdge(from, move, edge.kind, edge.Cost(), false);
      }
    }
  }

  // Rows are from and to without a cost. One direction is removed per row, so cutting a pair both
  // ways takes two rows.
  void ReadDisabled() {
    const ParamEntryPtr list = movesClass_->GetEntry("transitionsDisabled");
    if (!list->IsArray()) return;
    const int rows = RowsOf(list, 2);
    for (int row = 0; row < rows; ++row) {
      const RString fromName = list->GetItem(2 * row).GetValue();
      const RString toName = list->GetItem(2 * row + 1).GetValue();
      const int32_t from = type_.GetMoveId(fromName.CStr());
      const int32_t to = type_.GetMoveId(toName.CStr());
      if (from < 0 || to < 0) {
        LstF("Bad disabled transition from %s to %s", fromName.CStr(), toName.CStr());
        continue;
      }
      type_.RemoveEdge(from, to);
    }
  }

  MovesTypeBase& type_;
  // A reference to the caller's pointer, not a counted copy of its own.
  const ParamEntryPtr& movesClass_;
  // Indexed by move id; null for a move without a class in States.
  AutoArray<ParamEntryPtr> moveClasses_;
  // Indexed by the source move id; holds the targets from its ignoreMinPlayTime list.
  AutoArray<AutoArray<int32_t>> ignore_;
};

}  // namespace

void MovesTypeBase::LoadGraph(const ParamEntryPtr& movesClass) {
  // Names come first because the reader turns them into move ids, and the graph is sized before
  // edges are set in it. Trimming waits until the last edge has been added or removed.
  LoadNames(movesClass, name_.CStr());
  SizeGraph();
  MovesGraphReader(*this, movesClass).Read();
  TrimGraph();
}
