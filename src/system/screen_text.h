#pragma once
// The bookkeeping under the engine's on-screen debug lines: lists of
// entries keyed by the hash of their name, the lookup of an entry, and the
// placement of one line below the other inside a list's frame. The widgets
// themselves are the widget manager's and the script host makes them; a
// list only resizes its frame, through the narrow frame interface.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zrn {

// The frame widget of a list; the default one has no widget behind it.
class ScreenTextFrame {
 public:
  virtual ~ScreenTextFrame() = default;
  virtual void Resize(float width, float height) {}
};

// A text widget of an entry, owned by the widget manager.
class ScreenTextWidget;

struct ScreenTextRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// 0 for a null text, else h = h * 37 + c over the characters (signed).
uint32_t StrHash37(const char* text);

class ScreenText {
 public:
  static constexpr uint32_t kNoHash = 0xFFFFFFFF;
  // Places each line below the previous one; the only mode anything sets.
  static constexpr int32_t kLayoutBelow = 0;

  struct Entry {
    uint32_t nameHash = kNoHash;
    ScreenTextWidget* text = nullptr;
    ScreenTextWidget* second = nullptr;
    int32_t secondWidth = 0;
    bool placed = false;
  };

  struct List {
    ScreenTextFrame* frame = nullptr;
    std::vector<Entry> entries;
    std::string name;
    float nextLineY = 0.0f;
    float width = 0.0f;
  };

  // The base list exists from the start, with a frame that has no widget.
  ScreenText();

  List& CurrentList() { return *lists_.back(); }
  // The current list's first entry with the hash, else the shared empty
  // entry. Valid until the next Add to that list.
  Entry& Find(uint32_t hash);
  Entry& Add(uint32_t hash, ScreenTextWidget* text, ScreenTextWidget* second);
  // The rectangle of the next line of the list.
  ScreenTextRect Layout(List& list, float width, float height);
  // Closes the line just placed in the current list: the list is at least
  // width + 10 wide and its frame follows.
  void NextLine(float width);

  // Further lists on top of the base one; the base list is never popped.
  void PushList(std::string_view name, ScreenTextFrame* frame);
  void PopList();
  size_t ListCount() const { return lists_.size(); }
  int32_t LayoutMode() const { return layoutMode_; }

 private:
  ScreenTextFrame baseFrame_;
  std::vector<std::unique_ptr<List>> lists_;
  Entry empty_;
  int32_t layoutMode_ = kLayoutBelow;
};

}  // namespace zrn
