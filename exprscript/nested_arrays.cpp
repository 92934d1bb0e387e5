/*
 * Writes, compares and copies arrays that may hold other arrays, using an explicit path of open
 * arrays instead of recursion, so nesting costs heap memory and not call stack. Each walk loops on
 * the innermost open entry: it takes the next element, enters it when it is an array and leaves
 * the entry once its elements run out. The path also tells whether an array is already open, which
 * is how a cycle is caught, and it limits depth and visited elements.
 */
#include "exprscript/nested_arrays.h"

#include <new>
#include <unordered_set>
#include <vector>

#include "core/diagnostics.h"
#include "exprscript/game_data_core.h"

namespace {

// The arrays open in one walk, outermost first, with a set of them for the
// cycle test and the element budget.
template <class Open>
class WalkPath {
 public:
  bool Empty() const { return open_.empty(); }
  Open& Top() { return open_.back(); }
  bool IsOpen(const GameArrayType* elements) const { return openLists_.contains(elements); }

  // False, with one report line, when the array may not be entered.
  bool Enter(const Open& open, const GameArrayType* elements) {
    if (static_cast<int>(open_.size()) >= kMaxValueNesting) return Stop();
    // This may move the stored entries, so a reference taken from Top() is dead after Enter; the
    // walks advance next before they call it.
    open_.push_back(open);
    openLists_.insert(elements);
    return true;
  }
  // Must get the same pointer as the matching Enter, or the set and the path drift apart.
  void Leave(const GameArrayType* elements) {
    openLists_.erase(elements);
    open_.pop_back();
  }
  // Counts one element; false when the walk has visited too many.
  bool Visit() { return ++visited_ <= kMaxWalkedElements || Stop(); }

 private:
  static bool Stop() {
    ErrF("Array nesting too deep or too large, walk stopped");
    return false;
  }

  std::vector<Open> open_;
  std::unordered_set<const GameArrayType*> openLists_;
  int64_t visited_ = 0;
};

// The array a value holds, or null.
const GameArrayType* HeldArray(const GameValue& value) {
  if (value.IsInline()) return nullptr;
  const GameData* const data = value.GetData();
  return data != nullptr && data->IsArray() ? &data->GetArray() : nullptr;
}

struct OpenText {
  const GameArrayType* elements;
  int next;
};

bool AppendWithin(std::string& text, const char* piece, size_t length) {
  // Subtracting avoids an overflow in the sum; it relies on the text not being over the limit
  // already.
  if (length > kMaxStringLength - text.size()) return false;
  text.append(piece, length);
  return true;
}

// An array a = [1, a] gives "[1,...]", and an empty one gives "[]". On failure the text keeps what
// was appended so far.
EvalError AppendArrayTextWalk(const GameArrayType& root, std::string& text) {
  WalkPath<OpenText> path;
  if (!AppendWithin(text, "[", 1)) return EvalGen;
  path.Enter({&root, 0}, &root);
  while (!path.Empty()) {
    OpenText& top = path.Top();
    if (top.next == top.elements->Size()) {
      if (!AppendWithin(text, "]", 1)) return EvalGen;
      path.Leave(top.elements);
      continue;
    }
    // Tested before next is advanced, so the first element gets no comma.
    if (top.next > 0 && !AppendWithin(text, ",", 1)) return EvalGen;
    const GameValue& element = UnwrapSwitches((*top.elements)[top.next++]);
    if (!path.Visit()) return EvalDim;
    if (const GameArrayType* inner = HeldArray(element)) {
      if (path.IsOpen(inner)) {
        if (!AppendWithin(text, "...", 3)) return EvalGen;
        continue;
      }
      if (!path.Enter({inner, 0}, inner)) return EvalDim;
      if (!AppendWithin(text, "[", 1)) return EvalGen;
      continue;
    }
    const RString piece = element.GetText();
    if (!AppendWithin(text, piece.CStr(), piece.GetLength())) return EvalGen;
  }
  return EvalOK;
}

struct OpenPair {
  const GameArrayType* left;
  const GameArrayType* right;
  int next;
};

bool IsArrayValue(const GameValue& value) {
  return HeldArray(value) != nullptr;
}

struct OpenCopy {
  const GameArrayType* source;
  // Stays valid because the parent's copy is sized in full at the start and its slots hold the
  // inner copies.
  GameArrayType* copy;
  int next;
};

// A new array of the source's size, all elements empty, held by value.
GameArrayType* StartCopy(const GameArrayType& source, GameValue& value) {
  Ref<GameDataArray> copy = new GameDataArray();
  GameArrayType* const elements = &copy->GetArray();
  elements->Resize(source.Size());
  value = GameValue(Ref<GameData>(copy.Get()));
  return elements;
}

GameValue NotCloned(const GameValue& element) {
  ErrF("Data not cloned: %s", element.GetDebugText().CStr());
  return GameValue(new GameDataNil(GameAny));
}

EvalError CompareArraysWalk(const GameArrayType& left, const GameArrayType& right, bool& equal) {
  // Stays false until the whole walk is done, so an early EvalOK means the arrays differ.
  equal = false;
  if (&left == &right) {
    equal = true;
    return EvalOK;
  }
  if (left.Size() != right.Size()) return EvalOK;
  WalkPath<OpenPair> path;
  path.Enter({&left, &right, 0}, &left);
  while (!path.Empty()) {
    OpenPair& top = path.Top();
    if (top.next == top.left->Size()) {
      path.Leave(top.left);
      continue;
    }
    const GameValue& a = (*top.left)[top.next];
    const GameValue& b = (*top.right)[top.next];
    ++top.next;
    if (!path.Visit()) return EvalDim;
    if (!IsArrayValue(a) || !IsArrayValue(b)) {
      if (!a.IsEqualTo(b)) return EvalOK;
      continue;
    }
    const GameArrayType* const innerLeft = HeldArray(a);
    const GameArrayType* const innerRight = HeldArray(b);
    if (innerLeft == innerRight) continue;
    // Only left arrays are tracked. Meeting an open one counts as different, not as an error: a =
    // [a] and b = [b] compare unequal.
    if (innerLeft->Size() != innerRight->Size() || path.IsOpen(innerLeft)) return EvalOK;
    if (!path.Enter({innerLeft, innerRight, 0}, innerLeft)) return EvalDim;
  }
  equal = true;
  return EvalOK;
}

EvalError CopyArrayWalk(const GameArrayType& source, Ref<GameData>& copy) {
  // Set only at the end; on an early return the root value releases the partial copy.
  copy = nullptr;
  GameValue root;
  WalkPath<OpenCopy> path;
  path.Enter({&source, StartCopy(source, root), 0}, &source);
  while (!path.Empty()) {
    OpenCopy& top = path.Top();
    if (top.next == top.source->Size()) {
      path.Leave(top.source);
      continue;
    }
    const int index = top.next++;
    const GameValue& element = (*top.source)[index];
    // The slot in the copy is already empty, and such elements do not count towards the budget.
    if (element.IsNull()) continue;
    if (!path.Visit()) return EvalDim;
    GameValue& target = (*top.copy)[index];
    if (const GameArrayType* inner = HeldArray(element)) {
      // A cycle ends in a nil: a = [1, a] copies as [1, nil]. An array held twice side by side is
      // no cycle and gets two separate copies.
      if (path.IsOpen(inner)) {
        target = NotCloned(element);
        continue;
      }
      GameArrayType* const innerCopy = StartCopy(*inner, target);
      if (!path.Enter({inner, innerCopy, 0}, inner)) return EvalDim;
      continue;
    }
    if (element.IsInline()) {
      target = element;
      continue;
    }
    Ref<GameData> cloned = element.GetData()->Clone();
    target = cloned.IsNull() ? NotCloned(element) : GameValue(std::move(cloned));
  }
  copy = Ref<GameData>(root.GetData());
  return EvalOK;
}

}  // namespace

// The walks' own memory (their paths, the text, the copies) is what a
// script can make large: running out of it stops the walk with GEN.
EvalError AppendArrayText(const GameArrayType& elements, std::string& text) {
  try {
    return AppendArrayTextWalk(elements, text);
  } catch (const std::bad_alloc&) {
    return EvalGen;
  }
}

EvalError CompareArrays(const GameArrayType& left, const GameArrayType& right, bool& equal) {
  try {
    return CompareArraysWalk(left, right, equal);
  } catch (const std::bad_alloc&) {
    equal = false;
    return EvalGen;
  }
}

EvalError CopyArray(const GameArrayType& source, Ref<GameData>& copy) {
  try {
    return CopyArrayWalk(source, copy);
  } catch (const std::bad_alloc&) {
    copy = nullptr;
    return EvalGen;
  }
}

// The result refers to the value passed in or into a switch it holds, so it must not outlive that
// value.
const GameValue& UnwrapSwitches(const GameValue& value) {
  const GameValue* current = &value;
  while (current->GetType() == GameSwitch) {
    current = &static_cast<const GameDataSwitch*>(current->GetData())->tested;
  }
  return *current;
}
