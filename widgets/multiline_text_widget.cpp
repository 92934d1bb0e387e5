#include "widgets/multiline_text_widget.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "src/system/containers/base_container.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo MultilineTextWidget::kTypeInfo{"MultilineTextWidget"};
const TypeInfo MultilineTextWidgetClass::kTypeInfo{"MultilineTextWidgetClass"};

namespace {

bool IsBreak(char16_t c) {
  return c == u' ' || c == u'-' || c == u':' || c == u'|';
}

// What the one-pass wrap does with a character below kFontDenseCodes.
enum class WrapCharClass : uint8_t { kGlyph, kBreak, kBar, kOther };

}  // namespace

MultilineTextWidgetClass::MultilineTextWidgetClass() {
  AddAttribute(kPropertyBool, "wrap", "Wrap text at the end of line", "checkbox", "false");
  AddAttribute(kPropertyInt, "lines", "Line count", "spinbox", "5");
}

const TypeInfo* MultilineTextWidget::GetClassType() const {
  return &MultilineTextWidgetClass::kTypeInfo;
}

void MultilineTextWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  WidgetLock lock(GetManager());
  SetFlags(TextFlagsOf(source), true);
  SetRenderFont(nullptr);
  LoadFontFace(source, StyleOf(source));
  Update();
  LoadOffsets(source);
  const int32_t mode =
      source.GetBool("wrap", false) ? kTextModeWrap | kTextModeRebuild : kTextModeRebuild;
  SetTextAndLayout(source.GetString("text", ""), mode, nullptr);
  SetLineCount(source.GetInt("lines", 5));
}

int32_t MultilineTextWidget::SetTextFormatted(const char* text, const char* const* arguments) {
  WidgetLock lock(GetManager());
  return SetTextAndLayout(text, kTextModeWrap | kTextModeRebuild, arguments);
}

int32_t MultilineTextWidget::SetTextExact(const char* text) {
  return SetTextFormatted(text, nullptr);
}

int32_t MultilineTextWidget::SetText(const char* text) {
  return SetTextFormatted(text, nullptr);
}

void MultilineTextWidget::ClearText() {
  WidgetLock lock(GetManager());
  for (std::u16string& line : lines_) line.clear();
}

void MultilineTextWidget::ClearLines(int32_t first, int32_t count) {
  if (first < 0 || count <= 0 || first > kMultilineMaxLines || count > kMultilineMaxLines) return;
  WidgetLock lock(GetManager());
  const auto end = static_cast<size_t>(first + count);
  if (lines_.size() < end) lines_.resize(end);
  for (size_t index = static_cast<size_t>(first); index < end; ++index) lines_[index].clear();
}

// ---- Layout -------------------------------------------------------------------

float MultilineTextWidget::Width(size_t start, size_t count) {
  if (count == 0) return 0.0f;
  // The wrap asks for ever longer runs from one start: each is measured on
  // from the last instead of from the start again.
  if (!run_ || runStart_ != start) {
    run_.emplace(*renderFont_, text_.c_str() + start, text_.size() - start, 1.0f);
    runStart_ = start;
  }
  return static_cast<float>(run_->Width(count));
}

void MultilineTextWidget::StoreLine(size_t index, size_t start, size_t count, bool hyphen) {
  if (lines_.size() <= index) lines_.resize(index + 1);
  size_t first = start;
  size_t end = start + count;
  while (first < end && text_[first] == u' ') ++first;
  while (end > first && text_[end - 1] == u' ') --end;
  const size_t room = kMultilineMaxLineLength - (hyphen ? 1 : 0);
  std::u16string& line = lines_[index];
  line.assign(text_, first, std::min(end - first, room));
  if (hyphen) line += u'-';
}

bool MultilineTextWidget::Hyphenate(size_t& start, size_t end, float available, size_t& index) {
  const char16_t dash[] = u"-";
  int32_t size[2] = {0, 0};
  renderFont_->GetTextSize(dash, 1, size, 1.0f);
  const auto dashWidth = static_cast<float>(size[0]);
  while (start < end && index < kMultilineMaxLines) {
    // Pieces are never longer than a line holds, so the search stays short.
    const size_t remaining = std::min(end - start, kMultilineMaxLineLength - 1);
    size_t k = 0;
    while (k <= remaining && Width(start, k) + dashWidth <= available) ++k;
    const size_t take = std::min(k > 0 ? k - 1 : 0, remaining);
    if (take == 0) return false;
    StoreLine(index++, start, take, true);
    start += take;
  }
  return true;
}

// The steps of Wrap where a line's width only grows with its length: a line
// fits at a break as long as it fits at every character before it, so each
// line is measured once, character by character, up to the first character
// where it no longer fits, remembering the last break passed. The widths
// are TextRunWidth's at scale 1: the first character its glyph's spacing
// alone, every later one its bearing and then its spacing.
template <bool kWithBearings>
bool MultilineTextWidget::WrapPlainLines(float limit, int32_t& result) {
  // The font's spacing and the breaks by code, for this text's one pass.
  std::array<float, kFontDenseCodes> steps;
  std::array<float, kFontDenseCodes> bearings;
  std::array<WrapCharClass, kFontDenseCodes> classes;
  const std::span<const IRenderFont::DenseGlyph> dense = renderFont_->DenseGlyphs();
  for (uint32_t c = 0; c < kFontDenseCodes; ++c) {
    const IRenderFont::DenseGlyph& glyph = dense[c];
    steps[c] = glyph.advance + glyph.extra;
    bearings[c] = glyph.bearing;
    classes[c] = glyph.kind != IRenderFont::DenseKind::kGlyph ? WrapCharClass::kOther
                 : c == u'|'                                  ? WrapCharClass::kBar
                 : IsBreak(static_cast<char16_t>(c))          ? WrapCharClass::kBreak
                                                              : WrapCharClass::kGlyph;
  }
  const char16_t* const text = text_.data();
  const size_t length = text_.size();
  struct Piece {
    size_t start;
    size_t count;
  };
  std::array<Piece, kMultilineMaxLines> pieces;
  size_t stored = 0;
  const auto finish = [&](int32_t answer) {
    for (size_t index = 0; index < stored; ++index) {
      StoreLine(index, pieces[index].start, pieces[index].count, false);
    }
    result = answer;
    return true;
  };
  size_t lineStart = 0;
  while (true) {
    size_t lastBreak = lineStart;
    float pen = 0.0f;
    size_t at = lineStart;
    // A line longer than it may hold does not fit at its next break either.
    const size_t end = std::min(length, lineStart + kMultilineMaxLineLength + 1);
    bool bar = false;
    for (; at < end; ++at) {
      // Whether the line up to here fits, as a break here would ask.
      if (!(pen < limit)) break;
      const uint32_t c = text[at];
      if (c >= kFontDenseCodes) return false;
      const WrapCharClass kind = classes[c];
      if (kind >= WrapCharClass::kBar) [[unlikely]] {
        if (kind == WrapCharClass::kOther) return false;
        bar = true;
        break;
      }
      if (kind == WrapCharClass::kBreak) lastBreak = at;
      if (kWithBearings && at != lineStart) pen += bearings[c];
      pen += steps[c];
    }
    if (bar) {
      pieces[stored++] = {lineStart, at - lineStart};
      if (stored == kMultilineMaxLines) return finish(kMultilineMaxLines);
      lineStart = at + 1;
      continue;
    }
    if (at == length && pen < limit && length - lineStart <= kMultilineMaxLineLength) {
      const auto index = static_cast<int32_t>(stored);
      if (lineStart != length) pieces[stored++] = {lineStart, length - lineStart};
      return finish(index);
    }
    // The line does not fit at its next break: it ends at the last one
    // passed, unless that is where it starts and its word needs hyphens.
    if (lastBreak == lineStart) return false;
    pieces[stored++] = {lineStart, lastBreak - lineStart};
    if (stored == kMultilineMaxLines) return finish(kMultilineMaxLines);
    lineStart = lastBreak;
  }
}

bool MultilineTextWidget::WrapPlain(float available, int32_t& result) {
  const IRenderFont& font = *renderFont_;
  // A width is measured whole (truncated): it fits while the pen is below
  // the next whole number above the room, exactly so for rooms far below
  // the float's whole-number range.
  if (font.HasKerning() || !font.DenseForwardOnly() || !(available < 8388608.0f)) return false;
  const float limit = std::floor(available) + 1.0f;
  return font.DenseWithoutBearings() ? WrapPlainLines<false>(limit, result)
                                     : WrapPlainLines<true>(limit, result);
}

int32_t MultilineTextWidget::Wrap(float available) {
  if (int32_t result = 0; WrapPlain(available, result)) return result;
  run_.reset();
  const size_t length = text_.size();
  size_t lineStart = 0;
  size_t scan = 0;
  size_t lastBreak = 0;
  size_t index = 0;
  while (index < kMultilineMaxLines) {
    while (scan < length && !IsBreak(text_[scan])) ++scan;
    const bool fits = scan - lineStart <= kMultilineMaxLineLength &&
                      Width(lineStart, scan - lineStart) <= available;
    if (fits) {
      if (scan >= length) {
        if (lineStart != scan) StoreLine(index, lineStart, scan - lineStart, false);
        return static_cast<int32_t>(index);
      }
      if (text_[scan] == u'|') {
        StoreLine(index++, lineStart, scan - lineStart, false);
        lineStart = lastBreak = ++scan;
      } else {
        lastBreak = scan++;
      }
    } else if (lineStart != lastBreak) {
      StoreLine(index++, lineStart, lastBreak - lineStart, false);
      lineStart = lastBreak;
    } else if (!Hyphenate(lineStart, scan, available, index)) {
      // Too narrow for any piece: the rest is shown cut at the width.
      size_t fitting = 0;
      while (lineStart + fitting < length && fitting < kMultilineMaxLineLength &&
             Width(lineStart, fitting + 1) <= available) {
        ++fitting;
      }
      StoreLine(index, lineStart, fitting, false);
      return static_cast<int32_t>(index + 1);
    } else {
      lastBreak = lineStart;
    }
  }
  return kMultilineMaxLines;
}

int32_t MultilineTextWidget::Layout() {
  WidgetLock lock(GetManager());
  if (!renderFont_) return 0;
  if ((textMode_ & kTextModeRebuild) != 0) {
    for (std::u16string& line : lines_) line.clear();
  }
  if (text_.empty()) return 0;
  if ((textMode_ & kTextModeWrap) == 0) {
    if (lines_.empty()) lines_.resize(1);
    lines_[0] = text_;
    return 1;
  }
  const float available = GetScreenSize()[0] - static_cast<float>(textOffset_[0]);
  if (available <= 0.0f) return 0;
  return Wrap(available);
}

// ---- Drawing ------------------------------------------------------------------

void MultilineTextWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || !renderFont_) return;
  IRenderFont& font = *renderFont_;
  const uint32_t flags = GetFlags();
  const auto [screenX, screenY] = GetScreenPos();
  const auto [screenW, screenH] = GetScreenSize();
  const float advance = static_cast<float>(textSpacing_[1] + font.LineHeight());
  size_t line = 0;
  float y = screenY;
  if ((flags & VCENTER) != 0) {
    const auto filled = [](const std::u16string& text) { return !text.empty(); };
    const auto first = std::find_if(lines_.begin(), lines_.end(), filled);
    if (first == lines_.end()) return;
    const auto last = std::find_if(lines_.rbegin(), lines_.rend(), filled);
    line = static_cast<size_t>(first - lines_.begin());
    const auto lastIndex = static_cast<size_t>(lines_.rend() - last - 1);
    y = screenY + (screenH - static_cast<float>(lastIndex - line + 1) * advance) / 2.0f;
  }
  y += static_cast<float>(textOffset_[1]);
  if (line >= lines_.size()) return;
  bool begun = false;
  for (; y < screenY + screenH && line < lines_.size(); ++line, y += advance) {
    const std::u16string& text = lines_[line];
    if (text.empty()) continue;
    if (!begun) {
      if (!BeginBatch(*draw)) return;
      begun = true;
    }
    float x = screenX;
    const auto count = static_cast<int32_t>(text.size());
    if ((flags & CENTER) != 0) {
      x = screenX + (screenW - static_cast<float>(TextWidth(text.c_str(), count, 1.0f))) / 2.0f;
    }
    if ((flags & RALIGN) != 0) {
      x = screenX + screenW - static_cast<float>(TextWidth(text.c_str(), count, 1.0f));
    }
    font.RenderText(draw->target, std::trunc(static_cast<float>(textOffset_[0]) + x), std::trunc(y),
                    text.c_str(), count, draw->color, 0, 1.0f, 1.0f);
  }
  if (begun) font.EndText(draw->target);
  if (draw->renderInterface != nullptr) draw->renderInterface->BeginDraw();
}

}  // namespace zrn
