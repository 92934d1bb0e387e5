/*
 * Turns text with "|" line breaks and {tag} elements into placed text and image segments, and
 * draws the part of them that is scrolled into view. Layout runs BuildSegments, which sends tags
 * through EmitTag, then centres the lines if asked and lets UpdateVisibleRange pick the index
 * ranges that Draw and DrawImages walk. Segment positions are relative to the widget; screen
 * position and contentOffset_ are added only at drawing, so scrolling needs no new layout. Font,
 * flags and offsets have to be set before the text, because layout measures with them.
 */
#include "widgets/rich_text_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/system/containers/base_container.h"
#include "src/system/engine_log.h"
#include "src/system/wide_string.h"
#include "widgets/widget_localize.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"
#include "widgets/widget_xml.h"

namespace zrn {

const TypeInfo RichTextWidget::kTypeInfo{"RichTextWidget"};
const TypeInfo RichTextWidgetClass::kTypeInfo{"RichTextWidgetClass"};

// ---- Tags -----------------------------------------------------------------------

const std::string* RichTextTag::Find(std::string_view attribute) const {
  // The search runs to the end, so the last of several equal names wins: value='a' value='b'
  // answers "b". The pointer refers into the tag and is good only while its attributes stay
  // unchanged.
  const std::string* found = nullptr;
  for (const auto& [name, value] : attributes) {
    if (name == attribute) found = &value;
  }
  return found;
}

// Takes the text between the braces. For example, text value="Hi" color="255,0,0" gives the name
// "text" and two attributes. Malformed input is skipped, not reported.
RichTextTag ParseRichTextTag(std::string_view content) {
  RichTextTag tag;
  size_t at = 0;
  const auto blank = [&content](size_t i) { return content[i] == ' '; };
  const auto keep = [](std::string& into, char c, size_t cap) {
    // Characters past the cap are read but dropped, so an overlong name or value is shortened and
    // parsing still goes on at the right place.
    if (into.size() < cap) into += c;
  };
  while (at < content.size() && blank(at)) ++at;
  while (at < content.size() && !blank(at)) keep(tag.name, content[at++], RichTextTag::kMaxName);
  while (at < content.size()) {
    while (at < content.size() && blank(at)) ++at;
    std::string name;
    while (at < content.size() && content[at] != '=' && !blank(at)) {
      keep(name, content[at++], RichTextTag::kMaxName);
    }
    while (at < content.size() && blank(at)) ++at;
    // A word without "=" is dropped, and the blanks after it are already skipped, so the next
    // round starts at the following word.
    if (at >= content.size() || content[at] != '=') continue;
    ++at;
    while (at < content.size() && content[at] != '"' && content[at] != '\'') ++at;
    if (at >= content.size()) break;
    ++at;
    std::string value;
    // Either quote mark ends the value, whichever one opened it, so a value can contain neither.
    // Without a closing mark it runs to the end of the tag.
    while (at < content.size() && content[at] != '"' && content[at] != '\'') {
      keep(value, content[at++], RichTextTag::kMaxValue);
    }
    if (at < content.size()) ++at;
    // Empty values are not stored, so value="" looks to Find like a missing attribute.
    if (!name.empty() && !value.empty()) tag.attributes.emplace_back(name, value);
  }
  return tag;
}

// Reads red, green, blue, alpha and packs them with alpha on top: "255,0,0" gives 0xFFFF0000.
// Components that are missing or unreadable keep 255, so "10,20" gives 0xFF0A14FF, and values
// outside 0 to 255 are clamped.
uint32_t ParseRichTextColor(const std::string& text) {
  int rgba[4] = {255, 255, 255, 255};
  std::sscanf(text.c_str(), "%d,%d,%d,%d", &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  const auto byte = [](int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); };
  return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

// ---- Class and setters --------------------------------------------------------

RichTextWidgetClass::RichTextWidgetClass() {
  AddAttribute(kPropertyBool, "wrap", "Wrap text at the end of line", "checkbox", "false");
  AddAttribute(kPropertyInt, "lines", "Line count", "spinbox", "5");
}

const TypeInfo* RichTextWidget::GetClassType() const {
  return &RichTextWidgetClass::kTypeInfo;
}

int32_t RichTextWidget::SetTextFormatted(const char* text, const char* const* arguments) {
  return SetTextAndLayout(text, kTextModeWrap | kTextModeRebuild, arguments);
}

int32_t RichTextWidget::SetTextExact(const char* text) {
  return SetTextFormatted(text, nullptr);
}

int32_t RichTextWidget::SetText(const char* text) {
  return SetTextFormatted(text, nullptr);
}

// Removes the segments but leaves text_ alone, which Layout relies on when it calls this just
// before reading the text. Layout already holds the lock then, so WidgetLock must allow nesting.
// The visible range is not reset either; the drawing loops check the sizes for that reason.
void RichTextWidget::ClearText() {
  WidgetLock lock(GetManager());
  textSegments_.clear();
  imageSegments_.clear();
  lineTotal_ = 0;
}

void RichTextWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  WidgetLock lock(GetManager());
  SetFlags(TextFlagsOf(source), true);
  Update();
  // The earlier font is dropped first, so it does not stay in use if the new face cannot be
  // loaded.
  SetRenderFont(nullptr);
  LoadFontFace(source, StyleOf(source));
  LoadOffsets(source);
  SetTextAndLayout(source.GetString("text", ""), source.GetBool("wrap", false) ? kTextModeWrap : 0,
                   nullptr);
  SetLineCount(source.GetInt("lines", 5));
}

// ---- Layout -------------------------------------------------------------------

struct RichTextWidget::Builder {
  // The right limit for x, which itself starts at the left offset. Since Layout subtracts that
  // offset from the width, it acts as a margin on both sides: a width of 200 and an offset of 10
  // place content from 10 to 190.
  float available;
  float advance;
  float startX;
  int32_t lineId;
  float x;
  float y;
  uint32_t color;
  void NewLine() {
    ++lineId;
    x = startX;
    y += advance;
  }
  // At x 0 nothing overflows: an item wider than the widget stays there, as moving it down would
  // only leave an empty line above it.
  bool Overflows(float width) const { return x + width > available && x > 0.0f; }
};

float RichTextWidget::LineAdvance() const {
  return static_cast<float>(textSpacing_[1] + (renderFont_ ? renderFont_->LineHeight() : 0));
}

bool RichTextWidget::ImageFromTag(const RichTextTag& tag, ImageSegment& out) const {
  const std::string* const id = tag.Find("id");
  if (id == nullptr) return false;
  WidgetManager* const manager = GetManager();
  ImageSet* set = nullptr;
  const ImageRecord* image = nullptr;
  // Only "set:" references can be resolved, and only through a manager. Any other id falls through
  // to the failure below.
  if (id->starts_with("set:") && manager != nullptr) {
    image = manager->ParseImageReference(*id, &set);
    if (image == nullptr || set == nullptr) {
      EngineLog(kLogError, kWidgetLogChannel, "ImageWidget::LoadImageFile can't set image '%s'",
                id->c_str());
    }
  }
  if (image == nullptr || set == nullptr) {
    EngineLog(kLogError, kWidgetLogChannel, "ImageWidget::LoadImageFile can't load '%s'",
              id->c_str());
    return false;
  }
  out.texture = TextureRef::Share(set->GetTexture());
  // The record is kept as a plain pointer and read again by DrawImages, so it has to live as long
  // as the segment.
  out.image = image;
  out.width = image->width;
  out.height = image->height;
  const float line = renderFont_ ? renderFont_->LineHeightF() : 0.0f;
  // Images taller than a line shrink to it and keep their proportions: 64 by 32 at a line height
  // of 16 becomes 32 by 16. The width has to be computed first, while the old height is still
  // there. Smaller images are not enlarged.
  if (out.height > line && out.height > 0.0f) {
    out.width = out.width * line / out.height;
    out.height = line;
  }
  return true;
}

// Both ends are inclusive, and the caller passes at least one character. A tag that cannot be
// resolved adds nothing and leaves the builder where it was.
void RichTextWidget::EmitTag(Builder& builder, size_t start, size_t end) {
  RichTextTag tag =
      ParseRichTextTag(WidgetTextUtf8(std::u16string_view(text_).substr(start, end - start + 1)));
  // A tag that is neither image nor text goes to the handler, and if that accepts it the tag is
  // looked at again, which lets a handler turn its own tag into a built-in one. The limit ends the
  // loop for a handler that accepts without ever doing so.
  for (int32_t retry = 0; retry < kMaxTagRetries; ++retry) {
    if (tag.name == "image") {
      ImageSegment image{};
      if (!ImageFromTag(tag, image)) return;
      if (builder.Overflows(image.width)) builder.NewLine();
      image.lineId = builder.lineId;
      image.x = builder.x;
      // Centres the image in the line: an advance of 20 and a height of 16 put it 2 below the
      // line's top.
      image.y = builder.y + (builder.advance / 2.0f - image.height / 2.0f);
      builder.x += image.width;
      imageSegments_.push_back(std::move(image));
      return;
    }
    if (tag.name == "text") {
      const std::string* const value = tag.Find("value");
      if (value == nullptr) return;
      const std::string* const color = tag.Find("color");
      // Position and line stay 0 until the width is known, because the overflow test may still
      // start a new line. The localized text is placed as one piece and not broken at blanks.
      TextSegment segment{0, 0,
                          0, LocalizeText(value->c_str(), nullptr),
                          0, color != nullptr ? ParseRichTextColor(*color) : builder.color,
                          0};
      segment.width = static_cast<float>(
          TextWidth(segment.text.c_str(), static_cast<int32_t>(segment.text.size()), 1.0f));
      if (builder.Overflows(segment.width)) builder.NewLine();
      segment.lineId = builder.lineId;
      segment.x = builder.x;
      segment.y = builder.y;
      builder.x += segment.width;
      textSegments_.push_back(std::move(segment));
      return;
    }
    if (tagHandler_ == nullptr || !tagHandler_->HandleTag(tag)) return;
  }
}

// Scans the text once with three states: between items (start is kNone), inside a tag, or inside a
// text run that began at start. Lines break at "|" and at the last blank before the limit. With
// characters 10 wide and 60 available, "aa bb cc" grows to 50 at "aa bb"; " cc" would make 80, so
// the run ends at the blank and "cc" starts the next line.
void RichTextWidget::BuildSegments(float available) {
  const auto left = static_cast<float>(textOffset_[0]);
  Builder builder{available, LineAdvance(), left, 0, left, static_cast<float>(textOffset_[1]),
                  GetColor()};
  const size_t length = text_.size();
  // Reading past the end gives a zero character, so the last run is closed by the same terminator
  // branch as the others. That is why the loop includes i == length.
  const auto at = [this, length](size_t i) -> char16_t { return i < length ? text_[i] : u'\0'; };
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t start = kNone;
  bool tag = false;
  float runWidth = 0.0f;
  size_t wordStart = 0;
  size_t i = 0;
  while (i <= length) {
    const char16_t c = at(i);
    if (start == kNone) {
      if (c == u'\0') break;
      if (c == u'|') {
        // Reached for a "|" that does not close a run, so "a||b" leaves an empty line between the
        // two: the first mark ends the run "a", the second is handled here.
        builder.NewLine();
        ++i;
        continue;
      }
      if (c == u'{') {
        start = ++i;
        tag = true;
        continue;
      }
      if (c == u' ' && builder.x == 0.0f) {
        ++i;
        continue;
      }
      start = wordStart = i;
      tag = false;
      runWidth = 0.0f;
    }
    // The last character of the finished run, inclusive; kNone means nothing is to be stored. The
    // next variable holds where to read on when that is not simply the current position.
    size_t end = kNone;
    size_t resume = kNone;
    bool newLineAfter = false;
    bool breakBefore = false;
    if (tag) {
      if (c == u'\0') break;  // a tag without its brace shows nothing
      if (c != u'}') {
        ++i;
        continue;
      }
      // An empty pair of braces is skipped, which also keeps i - 1 from falling before start.
      if (i > start) EmitTag(builder, start, i - 1);
    } else {
      const bool terminator = c == u'\0' || c == u'{' || c == u'}' || c == u'|';
      if (!terminator && c != u' ') {
        ++i;
        continue;
      }
      // After the first word, wordStart points at the blank in front of the word, so each measured
      // piece brings its own blank and the pieces add up to the run's width.
      const float word = static_cast<float>(
          TextWidth(text_.c_str() + wordStart, static_cast<int32_t>(i - wordStart), 1.0f));
      runWidth += i > wordStart ? word : 0.0f;
      if (builder.x + runWidth <= available) {
        if (!terminator) {
          // The run fits up to here, so this blank becomes the latest place where the line may
          // break.
          wordStart = i++;
          continue;
        }
        end = i - 1;
        newLineAfter = c == u'|';
      } else if (wordStart != start) {
        // The run is cut at the last blank that fitted. The word that did not fit is taken off the
        // width again and read anew from its first letter, without the blank, on the next line.
        end = wordStart;
        runWidth -= word;
        newLineAfter = true;
        resume = wordStart + 1;
      } else {
        while (start < i && text_[start] == u' ') ++start;
        end = std::min(i, length - 1);
        (c == u'|' ? newLineAfter : breakBefore) = true;
        // The blank at i is the segment's: reading it again could repeat forever.
        if (c == u' ') resume = i + 1;
      }
      // i == start only when a run starts on a terminator: nothing to show.
      if (end != kNone && i > 0 && end + 1 > start) {
        // A word wider than the widget starts a line of its own; at a line's
        // start it already has one.
        if (!newLineAfter &&
            (builder.Overflows(runWidth) || (breakBefore && builder.x != builder.startX))) {
          builder.NewLine();
        }
        textSegments_.push_back({builder.lineId, builder.x, builder.y,
                                 text_.substr(start, end - start + 1), runWidth, builder.color, 0});
        if (newLineAfter) {
          builder.NewLine();
        } else {
          // The next run or tag continues on the same line directly behind this one.
          builder.x += runWidth;
        }
      }
    }
    start = kNone;
    if (resume != kNone) {
      i = resume;
    } else if (c == u'\0') {
      break;
    } else if (c == u'}' || c == u'|' || tag) {
      // An opening brace is not stepped over: the next round has to see it to start the tag. A
      // closing brace without a tag is skipped here and not shown.
      ++i;
    }
  }
  // A line opened by a final break but left empty is not counted. With no left offset, "a|" gives
  // 1 line and "a|b" gives 2; an empty text still counts as 1.
  lineTotal_ = builder.lineId > 0 && builder.x == 0.0f ? builder.lineId : builder.lineId + 1;
}

// Sums the widths on a line and then moves all its segments by the same shift, so their distances
// stay as built. One text 80 wide at x 0 with 200 available moves by 60. Lines without segments
// are passed over.
void RichTextWidget::CentreLines(float available) {
  for (int32_t line = 0; line < lineTotal_; ++line) {
    float width = 0.0f;
    float firstX = 0.0f;
    bool any = false;
    const auto visit = [&](const auto& segment) {
      if (segment.lineId != line) return;
      if (!any) firstX = segment.x;
      any = true;
      width += segment.width;
    };
    for (const TextSegment& segment : textSegments_) visit(segment);
    for (const ImageSegment& segment : imageSegments_) visit(segment);
    const float shift = (available - width) / 2.0f - firstX;
    if (!any || shift == 0.0f) continue;
    for (TextSegment& segment : textSegments_) segment.x += segment.lineId == line ? shift : 0.0f;
    for (ImageSegment& segment : imageSegments_) segment.x += segment.lineId == line ? shift : 0.0f;
  }
}

int32_t RichTextWidget::Layout() {
  WidgetLock lock(GetManager());
  // Without a font nothing can be measured, and the return comes before ClearText, so the earlier
  // segments stay. The return for a missing width comes after it and leaves the widget empty.
  if (!renderFont_) return 0;
  ClearText();
  const float available = GetScreenSize()[0] - static_cast<float>(textOffset_[0]);
  if (available <= 0.0f) return 0;
  BuildSegments(available);
  if ((GetFlags() & CENTER) != 0) CentreLines(available);
  // Has to follow the building, since the ranges are indices into the new segment lists.
  UpdateVisibleRange(false);
  return lineTotal_ - 1;
}

// ---- Scrolling ----------------------------------------------------------------

void RichTextWidget::SetContentOffset(float offset, bool snap) {
  WidgetLock lock(GetManager());
  contentOffset_ = offset;
  UpdateVisibleRange(snap);
}

// Picks the segments between the scroll offset and the widget's bottom edge, relying on their
// being stored from top to bottom. The ranges start out covering everything; first is inclusive,
// end exclusive.
void RichTextWidget::UpdateVisibleRange(bool snap) {
  firstText_ = firstImage_ = 0;
  endText_ = static_cast<uint32_t>(textSegments_.size());
  endImage_ = static_cast<uint32_t>(imageSegments_.size());
  contentHeight_ = 0.0f;
  const float screenHeight = GetScreenSize()[1];
  // Snapping changes contentOffset_ inside the loop, so the lower edge for text is tested against
  // the offset as it was asked for.
  const float asked = contentOffset_;
  float bottom = 0.0f;
  float lastText = 0.0f;
  for (uint32_t index = 0; index < textSegments_.size(); ++index) {
    const TextSegment& segment = textSegments_[index];
    const IRenderFont* const font = GetSegmentFont(segment.fontIndex);
    if (font == nullptr) continue;
    const float segmentBottom = segment.y + font->LineHeightF();
    lastText = segmentBottom;
    // True for the first segment whose bottom lies below the offset. Others on the same line fail,
    // as bottom has moved past the offset by then, so the range starts at the line's first
    // segment.
    if (bottom <= contentOffset_ && contentOffset_ < segmentBottom) {
      firstText_ = index;
      if (snap) contentOffset_ = contentOffset_ > segment.y ? segmentBottom : segment.y;
    }
    if (segment.y > screenHeight + asked) {
      endText_ = index;
      break;
    }
    bottom = segmentBottom;
  }
  float lastImage = 0.0f;
  for (uint32_t index = 0; index < imageSegments_.size(); ++index) {
    const ImageSegment& segment = imageSegments_[index];
    lastImage = segment.y + segment.height;
    if (bottom <= contentOffset_ && contentOffset_ < lastImage) firstImage_ = index;
    bottom = lastImage;
    if (segment.y > screenHeight + contentOffset_) {
      endImage_ = index;
      break;
    }
  }
  // The loops may stop early at the lower edge, so the content height is taken from the last
  // segments instead. It therefore does not depend on how far the widget is scrolled.
  if (!textSegments_.empty()) {
    const TextSegment& last = textSegments_.back();
    const IRenderFont* const font = GetSegmentFont(last.fontIndex);
    lastText = last.y + (font != nullptr ? font->LineHeightF() : 0.0f);
  }
  if (!imageSegments_.empty()) {
    lastImage = imageSegments_.back().y + imageSegments_.back().height;
  }
  contentHeight_ = std::max(lastText, lastImage);
}

// ---- Drawing ------------------------------------------------------------------

void RichTextWidget::DrawImages(WidgetDrawContext& draw) {
  IWidgetRenderInterface* const renderInterface = draw.renderInterface;
  if (renderInterface == nullptr) return;
  const auto [screenX, screenY] = GetScreenPos();
  // A transparent glyph first leaves the text state as the images expect it.
  if (renderFont_ && renderFont_->BeginText(draw.target, 0, nullptr, 0xFFFFFFFFu)) {
    renderFont_->RenderText8(draw.target, std::trunc(screenX), std::trunc(screenY), "a", 1, 0, 0,
                             1.0f, 1.0f);
    renderFont_->EndText(draw.target);
  }
  // The glyph above went through the font, so the widget drawing state is begun again before
  // sampler and quad state are set.
  renderInterface->BeginDraw();
  renderInterface->SetSampler(0, false, false);
  renderInterface->SetQuadState(true, true, 1);
  const float left = std::floor(screenX);
  const float top = std::floor(screenY) - contentOffset_;
  for (uint32_t index = firstImage_; index < endImage_ && index < imageSegments_.size(); ++index) {
    const ImageSegment& segment = imageSegments_[index];
    const ImageRecord& image = *segment.image;
    renderInterface->SetTexture(0, segment.texture.Get());
    const float x = left + segment.x;
    const float y = top + segment.y;
    // A strip needs the corners in zigzag order: top left, top right, bottom left, bottom right.
    // The first three and the last three form the two triangles.
    const WidgetVertex strip[4] = {
        {x, y, draw.color, image.uLeft, image.vTop},
        {x + segment.width, y, draw.color, image.uRight, image.vTop},
        {x, y + segment.height, draw.color, image.uLeft, image.vBottom},
        {x + segment.width, y + segment.height, draw.color, image.uRight, image.vBottom}};
    renderInterface->DrawTriangleStrip(4, strip);
  }
}

void RichTextWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr) return;
  const auto [screenX, screenY] = GetScreenPos();
  const bool clip = (GetFlags() & CLIPCHILDREN) != 0;
  // The second test is needed because ClearText empties the list without touching the range, so
  // endText_ can be larger than the list.
  for (uint32_t index = firstText_; index < endText_ && index < textSegments_.size(); ++index) {
    const TextSegment& segment = textSegments_[index];
    IRenderFont* const font = GetSegmentFont(segment.fontIndex);
    if (font == nullptr || !font->BeginText(draw->target, clip ? kTextClip : 0u,
                                            clip ? &draw->clip : nullptr, 0xFFFFFFFFu)) {
      continue;
    }
    // The colour comes from the segment but the opacity from the draw, so the text fades with the
    // widget: 0x80FF0000 drawn with 0x40FFFFFF gives 0x40FF0000. An alpha value in a tag's color
    // thus has no effect.
    const uint32_t color = (segment.color & 0x00FFFFFFu) | (draw->color & 0xFF000000u);
    // Positions are cut to whole pixels after the scroll offset is taken off, so glyphs stay on
    // the pixel grid while scrolling.
    font->RenderText(draw->target, std::trunc(segment.x + screenX),
                     std::trunc(segment.y + screenY - contentOffset_), segment.text.c_str(),
                     static_cast<int32_t>(segment.text.size()), color, 0, 1.0f, 1.0f);
    font->EndText(draw->target);
  }
  // The fonts draw with their own state, so widget drawing is begun again here, and once more
  // after the images, for whatever is drawn next.
  if (draw->renderInterface != nullptr) draw->renderInterface->BeginDraw();
  if (!imageSegments_.empty()) DrawImages(*draw);
  if (draw->renderInterface != nullptr) draw->renderInterface->BeginDraw();
}

}  // namespace zrn
