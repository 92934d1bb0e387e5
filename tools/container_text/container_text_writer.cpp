#include "tools/container_text/container_text_writer.h"

#include <cstring>

#include "src/system/containers/container_text.h"

namespace container_text {
namespace {

using zrn::BaseContainer;
using zrn::BaseVariableDef;
using zrn::PropertyArray;

constexpr uint32_t kComponentDigits = 5;

void Indent(std::string& out, int indent) {
  out.append(static_cast<size_t>(indent) * 2, ' ');
}

const BaseContainer* ObjectAt(const void* element) {
  const zrn::Item* const item = *static_cast<const zrn::Item* const*>(element);
  return static_cast<const BaseContainer*>(item);
}

uint32_t FloatCount(int32_t code) {
  switch (code) {
    case zrn::kPropertyFloat:
      return 1;
    case zrn::kPropertyVector2:
      return 2;
    case zrn::kPropertyVector3:
      return 3;
    case zrn::kPropertyVector4:
    case zrn::kPropertyColor:
      return 4;
    case zrn::kPropertyMatrix34:
    case zrn::kPropertyMatrix44:
      return 12;  // a Matrix44's fourth row is not read
    default:
      return 0;
  }
}

// One value or element in the reader's form; false when it has none.
bool AppendValue(std::string& out, const void* block, const BaseVariableDef& definition,
                 int32_t code) {
  switch (code) {
    case zrn::kPropertyInt:
      if (code == definition.Type()) {  // a choice by its name
        std::string text;
        zrn::PropertyValueToText(block, definition, text, false);
        out += text;
        return true;
      }
      out += std::to_string(*static_cast<const int32_t*>(block));
      return true;
    case zrn::kPropertyBool:
      out += *static_cast<const uint8_t*>(block) != 0 ? "1" : "0";
      return true;
    case zrn::kPropertyString:
      out += QuotedText(static_cast<const zrn::ShortString*>(block)->Chars());
      return true;
    case zrn::kPropertyResourceName: {
      std::string name;
      zrn::ResourceNameToText(*static_cast<const zrn::ResourceNameRef* const*>(block), name);
      out += QuotedText(name);
      return true;
    }
    case zrn::kPropertyFloat: {
      if (code == definition.Type()) {
        std::string text;
        zrn::PropertyValueToText(block, definition, text, false);
        out += text;
        return true;
      }
      zrn::AppendDecimal(out, *static_cast<const float*>(block), definition.Precision());
      return true;
    }
    default: {
      const uint32_t count = FloatCount(code);
      if (count == 0) return false;
      const auto* const floats = static_cast<const float*>(block);
      const uint32_t digits =
          code == zrn::kPropertyVector4 || code == zrn::kPropertyColor ? 4 : kComponentDigits;
      for (uint32_t i = 0; i < count; ++i) {
        if (i != 0) out += ' ';
        zrn::AppendDecimal(out, floats[i], digits);
      }
      return true;
    }
  }
}

void AppendArray(std::string& out, const PropertyArray& array, const BaseVariableDef& definition,
                 int indent) {
  const int32_t code = definition.Type() - zrn::kPropertyArray;
  const bool objects = code == zrn::kPropertyObject && array.count != 0;
  out += objects ? " {\n" : " {";
  for (uint32_t i = 0; i < array.count; ++i) {
    const void* const element = zrn::PropertyArrayElement(array, definition.Type(), i);
    if (code == zrn::kPropertyObject) {
      if (ObjectAt(element) != nullptr) WriteContainer(out, *ObjectAt(element), indent + 1);
      continue;
    }
    out += ' ';
    AppendValue(out, element, definition, code);
  }
  if (objects) {
    Indent(out, indent);
    out += '}';
  } else {
    out += " }";
  }
}

bool SameBlock(const void* a, const void* b, int32_t code, std::string& why);

bool SameArray(const PropertyArray& a, const PropertyArray& b, int32_t arrayCode,
               std::string& why) {
  if (a.count != b.count) {
    why = std::to_string(a.count) + " elements against " + std::to_string(b.count);
    return false;
  }
  for (uint32_t i = 0; i < a.count; ++i) {
    if (!SameBlock(zrn::PropertyArrayElement(a, arrayCode, i),
                   zrn::PropertyArrayElement(b, arrayCode, i), arrayCode - zrn::kPropertyArray,
                   why)) {
      why = "element " + std::to_string(i) + ": " + why;
      return false;
    }
  }
  return true;
}

bool SameBlock(const void* a, const void* b, int32_t code, std::string& why) {
  if (zrn::IsPropertyArrayCode(code))
    return SameArray(*static_cast<const PropertyArray*>(a), *static_cast<const PropertyArray*>(b),
                     code, why);
  switch (code) {
    case zrn::kPropertyString:
      if (std::strcmp(static_cast<const zrn::ShortString*>(a)->Chars(),
                      static_cast<const zrn::ShortString*>(b)->Chars()) == 0)
        return true;
      why = "texts differ";
      return false;
    case zrn::kPropertyResourceName: {
      const auto* const left = *static_cast<const zrn::ResourceNameRef* const*>(a);
      const auto* const right = *static_cast<const zrn::ResourceNameRef* const*>(b);
      if (left == nullptr || right == nullptr) {
        if (left == right) return true;
        why = "one name is null";
        return false;
      }
      if (left->Id() == right->Id() && left->Text() == right->Text()) return true;
      why = "names differ";
      return false;
    }
    case zrn::kPropertyObject: {
      const BaseContainer* const left = ObjectAt(a);
      const BaseContainer* const right = ObjectAt(b);
      if (left == nullptr || right == nullptr) {
        if (left == right) return true;
        why = "one object is null";
        return false;
      }
      return SameContents(*left, *right, &why);
    }
    case zrn::kPropertyMatrix44:  // the fourth row is not written
      if (std::memcmp(a, b, 12 * sizeof(float)) == 0) return true;
      why = "values differ";
      return false;
    default:
      if (std::memcmp(a, b, zrn::PropertyValueSize(code)) == 0) return true;
      why = "values differ";
      return false;
  }
}

}  // namespace

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

void WriteContainer(std::string& out, const BaseContainer& container, int indent) {
  Indent(out, indent);
  out += container.Class() != nullptr ? container.Class()->Name() : std::string("\"\"");
  if (!container.Name().empty()) out += ' ' + QuotedText(container.Name());
  out += " {\n";
  zrn::ContainerIterator it;
  for (container.First(it); it.index >= 0; it.index = container.Next(it.index)) {
    const BaseVariableDef* const definition = container.Definition(it.index);
    const void* const block = container.OwnValuePtr(it.index);
    if (definition == nullptr || block == nullptr) continue;
    std::string line;
    Indent(line, indent + 1);
    line += definition->Name();
    if (zrn::IsPropertyArrayCode(definition->Type())) {
      if (zrn::PropertyArrayElementSize(definition->Type()) == 0 ||
          definition->Type() == zrn::kPropertyArray + zrn::kPropertyHandle)
        continue;
      AppendArray(line, *static_cast<const PropertyArray*>(block), *definition, indent + 1);
    } else {
      line += ' ';
      if (!AppendValue(line, block, *definition, definition->Type())) continue;
    }
    out += line + '\n';
  }
  Indent(out, indent);
  out += "}\n";
}

bool SameContents(const BaseContainer& a, const BaseContainer& b, std::string* difference) {
  std::string why;
  const auto differ = [&](const std::string& what) {
    if (difference != nullptr) *difference = what;
    return false;
  };
  if (a.Class() != b.Class() && (a.Class() == nullptr || b.Class() == nullptr ||
                                 a.Class()->Name() != b.Class()->Name()))
    return differ("classes differ");
  if (a.Name() != b.Name()) return differ("names \"" + a.Name() + "\" and \"" + b.Name() + "\"");
  zrn::ContainerIterator left;
  zrn::ContainerIterator right;
  a.First(left);
  b.First(right);
  for (; left.index >= 0 || right.index >= 0;
       left.index = a.Next(left.index), right.index = b.Next(right.index)) {
    if (left.index != right.index)
      return differ("own properties " + std::to_string(left.index) + " and " +
                    std::to_string(right.index));
    const BaseVariableDef* const definition = a.Definition(left.index);
    const int32_t code = definition != nullptr ? definition->Type() : 0;
    if (code == zrn::kPropertyObject || code == zrn::kPropertyArray + zrn::kPropertyHandle)
      continue;  // without a text form
    if (!SameBlock(a.OwnValuePtr(left.index), b.OwnValuePtr(right.index), code, why))
      return differ(definition->Name() + ": " + why);
  }
  return true;
}

}  // namespace container_text
