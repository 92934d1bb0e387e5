/*
 * Saves configuration entries as text: ParamFile::Save opens a stream and SaveText walks the
 * entries depth first, each class handing its members an indent one deeper. Arrays and nested
 * lists share WriteParamItemList, which picks a one-line or a multi-line form and calls SaveText
 * on each item. The writers return no result; failures stay in the stream, and Save asks for them
 * once at the end.
 */
#include "config/param_writer.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "banks/streams/output_stream.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "config/param_value.h"

namespace {

// Whether the item list can stand on one line: no nested list, and every
// item's text is a whole number text.
bool IsNumericList(const ParamRawArray& items) {
  // An empty list skips the loop and counts as numeric, so it is written as "{}". The test looks
  // at the text an item returns, not at its kind.
  for (int i = 0; i < items.GetItemCount(); ++i) {
    const IParamArrayValue& item = items.Item(i);
    if (item.IsArrayValue()) return false;
    const RString text = item.GetValue();
    if (text.IsEmpty()) return false;
    char* end = nullptr;
    std::strtod(text.CStr(), &end);
    // strtod stops at the first character it cannot use: "1.5" ends on the terminator and passes,
    // "1.5 m" stops at the space and fails, "abc" consumes nothing and fails.
    if (end == text.CStr() || *end != 0) return false;
  }
  return true;
}

// The attribute lets the compiler check the arguments against the format. GCC does not take it in
// this place on a definition, hence the separate declaration.
void WriteNumberText(QOStream& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void WriteNumberText(QOStream& out, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length <= 0) return;
  // vsnprintf returns the length the whole text would need, which can exceed the buffer; at most
  // 255 characters are there to write, since the last byte holds the terminator.
  const size_t written =
      static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
  out.Write(text, written);
}

}  // namespace

void WriteParamIndent(QOStream& out, int indent) {
  for (int i = 0; i < indent; ++i) out.Put('\t');
}

void WriteParamText(QOStream& out, const char* text) {
  if (text != nullptr) out.Write(text, std::strlen(text));
}

void WriteParamQuoted(QOStream& out, const char* text) {
  out.Put('"');
  for (const char* p = text != nullptr ? text : ""; *p != 0; ++p) {
    switch (*p) {
      case '"':
        out.Write("\"\"", 2);
        break;
      case '\r':
        // A CR LF pair therefore leaves one line break: a, CR, LF, b becomes "a" \n "b".
        break;
      case '\n':
        out.Write("\" \\n \"", 6);
        break;
      default:
        out.Put(*p);
        break;
    }
  }
  out.Put('"');
}

void WriteParamMemberStart(QOStream& out, int indent, const RString& name) {
  WriteParamIndent(out, indent);
  WriteParamText(out, name.CStr());
  out.Put('=');
}

void WriteParamMemberEnd(QOStream& out, const char* lineEnd) {
  out.Put(';');
  WriteParamText(out, lineEnd);
}

void WriteParamScalar(QOStream& out, const ParamRawValue& value) {
  WriteParamQuoted(out, value.GetValueRaw().CStr());
}

void WriteParamScalar(QOStream& out, const ParamRawValueExpression& value) {
  // The mark in front of the quotes is all that tells an expression from a plain text with the
  // same characters.
  out.Put('@');
  WriteParamQuoted(out, value.GetValueRaw().CStr());
}

void WriteParamScalar(QOStream& out, const ParamRawValueFloat& value) {
  // Eight significant digits hide the widening noise: 0.1f is 0.10000000149 as a double and is
  // written as 0.1.
  WriteNumberText(out, "%.8g", static_cast<double>(value.GetFloat()));
}

void WriteParamScalar(QOStream& out, const ParamRawValueInt& value) {
  WriteNumberText(out, "%d", value.GetInt());
}

void WriteParamScalar(QOStream& out, const ParamRawValueInt64& value) {
  WriteNumberText(out, "%" PRId64, value.GetInt64());
}

void WriteParamItemList(QOStream& out, const ParamRawArray& items, int indent,
                        const char* lineEnd) {
  const int count = items.GetItemCount();
  if (IsNumericList(items)) {
    out.Put('{');
    for (int i = 0; i < count; ++i) {
      if (i > 0) out.Put(',');
      items.Item(i).SaveText(out, indent + 1, lineEnd);
    }
    out.Put('}');
    return;
  }
  // The caller has left its line open, for instance after "name[]=", so the brace needs a line end
  // first. A list of {1,2} and {3,4} takes this form, while each inner list stays on one line.
  WriteParamText(out, lineEnd);
  WriteParamIndent(out, indent);
  out.Put('{');
  for (int i = 0; i < count; ++i) {
    WriteParamText(out, lineEnd);
    WriteParamIndent(out, indent + 1);
    items.Item(i).SaveText(out, indent + 1, lineEnd);
    if (i + 1 < count) out.Put(',');
  }
  WriteParamText(out, lineEnd);
  WriteParamIndent(out, indent);
  out.Put('}');
}

// Entry kinds.

void ParamArrayValueArray::SaveText(QOStream& out, int indent, const char* lineEnd) const {
  WriteParamItemList(out, *this, indent, lineEnd);
}

void ParamArray::SaveText(QOStream& out, int indent, const char* lineEnd) const {
  WriteParamIndent(out, indent);
  WriteParamText(out, GetName().CStr());
  WriteParamText(out, "[]=");
  WriteParamItemList(out, *this, indent, lineEnd);
  WriteParamMemberEnd(out, lineEnd);
}

void ParamClass::SaveText(QOStream& out, int indent, const char* lineEnd) const {
  WriteParamIndent(out, indent);
  WriteParamText(out, "class ");
  WriteParamText(out, GetName().CStr());
  if (base_ != nullptr) {
    WriteParamText(out, ": ");
    WriteParamText(out, base_->GetName().CStr());
  }
  WriteParamText(out, lineEnd);
  WriteParamIndent(out, indent);
  out.Put('{');
  WriteParamText(out, lineEnd);
  // Unloaded classes are read back first, so that the text is complete.
  for (int i = 0; i < members_.Size(); ++i) LoadedMember(i)->SaveText(out, indent + 1, lineEnd);
  WriteParamIndent(out, indent);
  WriteParamText(out, "};");
  WriteParamText(out, lineEnd);
}

void ParamClassDecl::SaveText(QOStream& out, int indent, const char* lineEnd) const {
  WriteParamIndent(out, indent);
  WriteParamText(out, "class ");
  WriteParamText(out, GetName().CStr());
  out.Put(';');
  WriteParamText(out, lineEnd);
}

void ParamClassDelete::SaveText(QOStream& out, int indent, const char* lineEnd) const {
  WriteParamIndent(out, indent);
  WriteParamText(out, "delete ");
  WriteParamText(out, GetName().CStr());
  out.Put(';');
  WriteParamText(out, lineEnd);
}

void ParamFile::SaveText(QOStream& out, int indent, const char* lineEnd) const {
  for (int i = 0; i < GetEntryCount(); ++i) LoadedMember(i)->SaveText(out, indent, lineEnd);
}

LSError ParamFile::Save(const char* path, uint32_t* systemError) const {
  QOFStream out;
  out.Open(path);
  SaveText(out, 0, "\r\n");
  out.Close();
  // Read after Close, so that a failure while closing counts too. A failed Open is not tested
  // earlier and also shows up here.
  if (systemError != nullptr) *systemError = out.SystemError();
  // A stream that failed without a system error still must not read as
  // success.
  if (out.IsFail() && out.GetError() == LSOK) return LSUnknownError;
  return out.GetError();
}
