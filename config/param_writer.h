#pragma once
// The pieces of configuration text that every entry kind writes through its
// SaveText: tabs for indentation, quoted texts, number texts and item lists.
// The text reads back through the parser; a float whose value is whole
// comes back as an integer, since the number text is all that is kept.

#include "core/strings/rstring.h"

class ParamRawArray;
class ParamRawValue;
class ParamRawValueExpression;
class ParamRawValueFloat;
class ParamRawValueInt;
class ParamRawValueInt64;
class QOStream;

void WriteParamIndent(QOStream& out, int indent);
void WriteParamText(QOStream& out, const char* text);
// A double quote, the text with each double quote doubled, line feeds as a
// closing quote, a "\n" and a new opening quote, carriage returns dropped,
// and a closing double quote.
void WriteParamQuoted(QOStream& out, const char* text);
// The indent, the name and "=", and after the value ";" and the line end.
void WriteParamMemberStart(QOStream& out, int indent, const RString& name);
void WriteParamMemberEnd(QOStream& out, const char* lineEnd);

// A value as it stands after "=" or in an item list.
void WriteParamScalar(QOStream& out, const ParamRawValue& value);
void WriteParamScalar(QOStream& out, const ParamRawValueExpression& value);
void WriteParamScalar(QOStream& out, const ParamRawValueFloat& value);
void WriteParamScalar(QOStream& out, const ParamRawValueInt& value);
void WriteParamScalar(QOStream& out, const ParamRawValueInt64& value);

// A braced item list: on one line when every item is a number, otherwise
// one item per line, one level deeper than the braces.
void WriteParamItemList(QOStream& out, const ParamRawArray& items, int indent, const char* lineEnd);
