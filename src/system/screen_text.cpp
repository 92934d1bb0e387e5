/*
 * Keeps a stack of lists whose top one receives new entries and lines. A line is placed by calling
 * Layout for its rectangle and then NextLine, which sizes the frame from the height Layout has
 * added up.
 */
#include "src/system/screen_text.h"

#include <algorithm>

namespace zrn {

uint32_t StrHash37(const char* text) {
  if (text == nullptr) return 0;
  uint32_t hash = 0;
  // Overflow wraps modulo 2^32. "ab" gives 97 * 37 + 98 = 3687.
  for (; *text != '\0'; ++text)
    hash = hash * 37 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
  return hash;
}

ScreenText::ScreenText() {
  PushList("base", &baseFrame_);
}

ScreenText::Entry& ScreenText::Find(uint32_t hash) {
  for (Entry& entry : CurrentList().entries)
    if (entry.nameHash == hash) return entry;
  // Callers may write to what they get; the shared entry is reset each time.
  empty_ = Entry();
  return empty_;
}

// Does not look for an existing hash; with duplicates, Find keeps returning the older entry.
ScreenText::Entry& ScreenText::Add(uint32_t hash, ScreenTextWidget* text,
                                   ScreenTextWidget* second) {
  std::vector<Entry>& entries = CurrentList().entries;
  if (entries.size() == entries.capacity()) entries.reserve(entries.capacity() * 2 + 1);
  Entry added;
  added.nameHash = hash;
  added.text = text;
  added.second = second;
  entries.push_back(added);
  return entries.back();
}

ScreenTextRect ScreenText::Layout(List& list, float width, float height) {
  const ScreenTextRect rect{5.0f, list.nextLineY, width, height};
  // With a height of 20, the first line sits at 0 and the next at 25.
  list.nextLineY += height + 5.0f;
  return rect;
}

void ScreenText::NextLine(float width) {
  List& list = CurrentList();
  list.width = std::max(list.width, width + 10.0f);
  if (list.frame != nullptr) list.frame->Resize(list.width, list.nextLineY);
  layoutMode_ = kLayoutBelow;
}

void ScreenText::PushList(std::string_view name, ScreenTextFrame* frame) {
  // Held by pointer, so a List stays where it is when lists_ grows.
  auto list = std::make_unique<List>();
  list->name = name;
  list->frame = frame;
  lists_.push_back(std::move(list));
}

void ScreenText::PopList() {
  if (lists_.size() > 1) lists_.pop_back();
}

}  // namespace zrn
