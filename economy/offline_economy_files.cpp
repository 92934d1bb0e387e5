/*
 * Applies parsed XML trees to the economy's data: flags of kinds, dynamic events, variables and
 * the spawn values of classes. Each reader walks the children of the root it is given, reads
 * numbers through ElementFields, which checks and clamps them, and reports problems to the shared
 * warnings without stopping. What a repeated name does differs by reader: a later event or class
 * element overwrites the numbers, while for variables the first one set stays. Kinds and classes
 * must already exist, whereas events and variables are added.
 */
#include "economy/offline_economy_files.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_variables.h"
#include "economy/name_hash.h"
#include "economy/xml_readers.h"
#include "economy/xml_value_warnings.h"

namespace {

// The attribute's text; empty when it is missing.
std::string_view AttributeText(const TiXmlElement& element, const char* name) {
  // The view points into the XML tree, so it must not outlive the document or a change to the
  // attribute.
  const char* const value = element.Attribute(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string_view ChildText(const TiXmlElement& element, const char* child) {
  const TiXmlElement* const found = element.FirstChildElement(child);
  // GetText gives null unless the element's first child is text, so a missing child, an empty one
  // and one that opens with a nested element all read as empty.
  const char* const text = found != nullptr ? found->GetText() : nullptr;
  return text == nullptr ? std::string_view() : std::string_view(text);
}

// The whole-number fields of one element, each within its bounds; a value
// that is no whole number of 32 bits, or lies outside the bounds, is one
// warning naming what is used instead.
class ElementFields {
 public:
  // The element and the warnings are held by reference and must outlive this object. This form
  // builds the element's label from its tag and name; the other takes a finished label, which
  // nested elements use to show their parent too.
  ElementFields(const TiXmlElement& element, std::string_view name, XmlValueWarnings& warnings)
      : element_(element),
        shown_("<" + std::string(element.Value()) + " name=\"" + std::string(name) + "\">"),
        warnings_(warnings) {}
  ElementFields(const TiXmlElement& element, std::string shown, XmlValueWarnings& warnings)
      : element_(element), shown_(std::move(shown)), warnings_(warnings) {}

  struct Bound {
    int32_t value;
    // What the bound is, for the line ("0", "min 3").
    const char* what;
  };

  int32_t Child(const char* child, Bound lowest = kNoLowest, Bound highest = kNoHighest) {
    const std::string_view text = ChildText(element_, child);
    // The field's text is passed as a callable so that it is built only when there is something to
    // warn about.
    return Checked(text, lowest, highest, [&] { return ChildField(child, text); });
  }
  int32_t Attribute(const char* attribute, Bound lowest = kNoLowest,
                    Bound highest = kNoHighest) {
    const std::string_view text = AttributeText(element_, attribute);
    return Checked(text, lowest, highest, [&] { return AttributeField(attribute, text); });
  }
  // A lifetime or a time in whole seconds, kept as a float.
  float Seconds(const char* child) { return static_cast<float>(Child(child)); }
  const std::string& Shown() const { return shown_; }

  // The default bounds need no description: no 32-bit value lies below the lowest or above the
  // highest, so the null text is never appended.
  static constexpr Bound kNoLowest = {std::numeric_limits<int32_t>::min(), nullptr};
  static constexpr Bound kNoHighest = {std::numeric_limits<int32_t>::max(), nullptr};

 private:
  template <typename FieldText>
  int32_t Checked(std::string_view text, Bound lowest, Bound highest, const FieldText& field) {
    // The reader's value is used even when it reports a problem, and the bounds then apply to that
    // value. One field can thus have two problems, which are joined by a comma into a single
    // warning.
    const CheckedWholeNumber read = CheckWholeNumber(text);
    std::string problem = read.problem != nullptr ? read.problem : "";
    int32_t value = read.value;
    const auto add = [&](const char* relation, const Bound& bound) {
      if (!problem.empty()) problem += ", ";
      problem += relation;
      problem += bound.what;
    };
    // The lower bound is tested first. With a lowest of 5 described as "min", reading 3 gives the
    // problem "below min" and the value 5.
    if (value < lowest.value) {
      add("below ", lowest);
      value = lowest.value;
    } else if (value > highest.value) {
      add("above ", highest);
      value = highest.value;
    }
    if (!problem.empty()) warnings_.Warn(shown_, field(), problem, std::to_string(value) + " is used");
    return value;
  }

  const TiXmlElement& element_;
  std::string shown_;
  XmlValueWarnings& warnings_;
};

constexpr ElementFields::Bound kZero = {0, "0"};

// The attributes of an element other than the ones read: each is one
// warning.
void WarnUnreadAttributes(const TiXmlElement& element, const ElementFields& fields,
                          std::initializer_list<std::string_view> read,
                          XmlValueWarnings& warnings) {
  for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next()) {
    const std::string_view name = attribute->Name();
    // Names are compared with case, so "Flags" is reported as unread where "flags" is expected.
    if (std::find(read.begin(), read.end(), name) != read.end()) continue;
    warnings.Warn(fields.Shown(), AttributeField(name, attribute->Value()),
                  "not an attribute this file takes", "ignored");
  }
}

}  // namespace

void ReadEconomyKindsXml(const TiXmlElement& root, EconomyBackendSetup& setup,
                         XmlValueWarnings& warnings) {
  // Walks all child elements, not only the items, so that a misspelled tag gets a warning instead
  // of vanishing.
  for (const TiXmlElement* element = root.FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    if (std::string_view(element->Value()) != "item") {
      warnings.Warn("<" + std::string(element->Value()) + ">", "element",
                    "not an element this file takes (only <item name=\"...\" flags=\"...\">)",
                    "ignored");
      continue;
    }
    const TiXmlElement* const item = element;
    const std::string_view name = AttributeText(*item, "name");
    ElementFields fields(*item, name, warnings);
    WarnUnreadAttributes(*item, fields, {"name", "flags"}, warnings);
    const std::string_view flags = AttributeText(*item, "flags");
    // An item lacking a name or flags is skipped without a warning of its own; its unread
    // attributes have been reported by now.
    if (name.empty() || flags.empty()) continue;
    const uint32_t hash = EconomyNameHash(name);
    EconomyCategoryEntry* found = nullptr;
    for (EconomyCategoryEntry& kind : setup.kinds) {
      // Kinds are matched by hash, which makes the name in the file independent of case.
      if (EconomyNameHash(kind.name) == hash) {
        found = &kind;
        break;
      }
    }
    if (found == nullptr) {
      warnings.Warn(fields.Shown(), AttributeField("name", name), "names no kind", "ignored");
      continue;
    }
    // The cell-splitting bit stays as the setup had it, whatever the file says; the other bits
    // come from the file. A value of 0 therefore clears everything except that bit.
    found->flags = (fields.Attribute("flags") & ~EconomyCategoryEntry::kSplitIntoCells) |
                   (found->flags & EconomyCategoryEntry::kSplitIntoCells);
  }
}

void ReadEventsXml(const TiXmlElement& root, DynamicEvents& events, XmlValueWarnings& warnings) {
  for (const TiXmlElement* event = root.FirstChildElement("event"); event != nullptr;
       event = event->NextSiblingElement("event")) {
    const std::string_view name = AttributeText(*event, "name");
    if (name.empty()) continue;
    ElementFields fields(*event, name, warnings);
    // An event that exists already is updated in place. Each number below is assigned even when
    // its child element is missing: the empty text goes through the same check, and the result
    // replaces the earlier value.
    DynamicEventType& type = events.FindOrAddType(name);
    type.waves = fields.Child("waves");
    type.nominal = fields.Child("nominal", kZero);
    type.minimum = fields.Child("min", kZero);
    // The minimum must be stored before this line because it is the lower bound here: min 5 with
    // max 3 gives a maximum of 5 and a warning.
    type.maximum = fields.Child("max", {type.minimum, "min"});
    type.lifetime = fields.Seconds("lifetime");
    type.restock = fields.Seconds("restock");
    // The radii share the reader of the times: a whole number, kept as a float.
    type.safeRadius = fields.Seconds("saferadius");
    type.distanceRadius = fields.Seconds("distanceradius");
    type.cleanupRadius = fields.Seconds("cleanupradius");
    type.flags = fields.Child("flags");

    const TiXmlElement* const children = event->FirstChildElement("children");
    // Without a children element the event keeps the children it has.
    if (children == nullptr) continue;
    // A set keeps a long list of repeated classes linear.
    std::unordered_set<uint32_t> present;
    // Starting from the children already stored lets a repeated event element add new classes
    // without doubling old ones.
    for (const DynamicEventChild& child : type.children) present.insert(child.type);
    for (const TiXmlElement* element = children->FirstChildElement("child"); element != nullptr;
         element = element->NextSiblingElement("child")) {
      const std::string_view className = AttributeText(*element, "type");
      DynamicEventChild child;
      child.type = EconomyNameHash(className);
      // The first child of a class holds, and later ones are dropped without a warning, their
      // numbers unread. The key is the name's hash, so spellings that differ only in case count as
      // one class.
      if (!present.insert(child.type).second) continue;
      ElementFields childFields(*element,
                                fields.Shown() + " <child type=\"" + std::string(className) + "\">",
                                warnings);
      child.minimum = childFields.Attribute("min", kZero);
      child.maximum = childFields.Attribute("max", {child.minimum, "min"});
      child.lootMinimum = childFields.Attribute("lootmin", kZero);
      // As with min and max, the loot minimum is read first and bounds this one from below.
      child.lootMaximum = childFields.Attribute("lootmax", {child.lootMinimum, "lootmin"});
      child.flags = childFields.Attribute("flags", kZero);
      type.children.push_back(child);
    }
  }
}

void ReadGlobalsXml(const TiXmlElement& root, EconomyVariables& variables,
                    XmlValueWarnings& warnings) {
  for (const TiXmlElement* var = root.FirstChildElement("var"); var != nullptr;
       var = var->NextSiblingElement("var")) {
    const std::string_view name = AttributeText(*var, "name");
    const std::string_view value = AttributeText(*var, "value");
    const std::string_view kindText = AttributeText(*var, "type");
    ElementFields fields(*var, name, warnings);
    // A var that names no type is skipped, as is one without a name or
    // value.
    const int32_t kind = kindText.empty() ? -1 : fields.Attribute("type");
    // A negative kind stands for a missing type as well as for a negative number in the file;
    // either way the variable is skipped here.
    if (name.empty() || value.empty() || kind < 0) continue;
    // Together with the test above, this keeps the number within 0 to 2, which the cast to Kind
    // and the switch below rely on.
    if (kind > EconomyVariable::kString) {
      warnings.Warn(fields.Shown(), AttributeField("type", kindText),
                    "not 0 (integer), 1 (float) or 2 (text)",
                    "the variable is not set, its default applies");
      continue;
    }
    // A variable that is already set wins over this one. Since a rejected value is never inserted,
    // a second var of the same name can still set it: "x" as an integer with value "abc" and then
    // with "4" ends as 4.
    if (variables.Find(name) != nullptr) continue;
    auto entry = std::make_unique<EconomyVariable>();
    entry->name = std::string(name);
    entry->kind = static_cast<EconomyVariable::Kind>(kind);
    // A value that is not what its type takes sets nothing: the reader of
    // the variable keeps its default, and no NaN or infinity is stored.
    const char* problem = nullptr;
    switch (entry->kind) {
      case EconomyVariable::kInt: {
        const CheckedWholeNumber read = CheckWholeNumber(value);
        problem = read.problem;
        entry->intValue = read.value;
        break;
      }
      case EconomyVariable::kFloat: {
        const CheckedFloat read = CheckFloat(value);
        problem = read.problem;
        entry->floatValue = read.value;
        break;
      }
      case EconomyVariable::kString:
        // Text needs no check, so a variable of this kind is always inserted.
        entry->text = std::string(value);
        break;
    }
    if (problem != nullptr) {
      warnings.Warn(fields.Shown(), AttributeField("value", value), problem,
                    "the variable is not set, its default applies");
      continue;
    }
    (void)variables.Insert(name, std::move(entry));
  }
}

// Returns how many elements were applied, not how many classes: a class listed twice counts twice.
int ReadTypesXml(const TiXmlElement& root, WRClassHierarchy& types, XmlValueWarnings& warnings) {
  int changed = 0;
  int unknown = 0;
  std::string firstUnknown;
  int repeated = 0;
  std::string firstRepeated;
  std::unordered_set<const WRStatItem*> seen;
  for (const TiXmlElement* element = root.FirstChildElement("type"); element != nullptr;
       element = element->NextSiblingElement("type")) {
    const std::string_view name = AttributeText(*element, "name");
    if (name.empty()) continue;
    WRStatItem* const type = types.FindType(name);
    if (type == nullptr) {
      // Unknown names are only counted, with the first one kept as an example, so a long list of
      // them ends in one note instead of a line each.
      if (unknown++ == 0) firstUnknown = name;
      continue;
    }
    // Repeats are recognised by the class object found, not by the spelling. The count rises only
    // when the insertion fails, because the right side is skipped otherwise.
    if (!seen.insert(type).second && repeated++ == 0) firstRepeated = name;
    ElementFields fields(*element, name, warnings);
    // Nominal comes first because it caps the minimum below. As with events, every number is
    // assigned, so a missing child does not keep the earlier value.
    type->nominal = fields.Child("nominal", kZero);
    // This has to be a named string: the bound holds only a pointer to its text, which is read
    // inside the call. Nominal 5 with min 8 stores 5 and reports "above nominal 5".
    const std::string nominal = "nominal " + std::to_string(type->nominal);
    type->minimum = fields.Child("min", kZero, {type->nominal, nominal.c_str()});
    // The maximum is only kept from going below 0; it is not compared with the minimum or nominal.
    type->maximum = fields.Child("max", kZero);
    type->lifetime = fields.Seconds("lifetime");
    type->restock = fields.Seconds("restock");
    // These fields have no bounds, so negative numbers are stored as read.
    type->quantityMinimum = fields.Child("quantmin");
    type->quantityMaximum = fields.Child("quantmax");
    type->cost = fields.Child("cost");
    type->countFlags = fields.Child("flags");
    type->usageFlags = fields.Child("usageflags");
    type->valueFlags = fields.Child("valueflags");
    // Bit 0x80 of the count flags is mirrored into the class flags; a value of 136 (0x88) has it,
    // 8 does not. The bit is cleared as well as set, so that a later element for the same class
    // can make it spawn again.
    if ((type->countFlags & 0x80) != 0) {
      type->flags |= WRStatItem::kDoesNotSpawn;
    } else {
      type->flags &= ~WRStatItem::kDoesNotSpawn;
    }
    ++changed;
  }
  if (unknown > 0) {
    warnings.Note(std::to_string(unknown) + " <type> elements name no class of the economy (the first \"" +
                  firstUnknown + "\"); they are skipped");
  }
  if (repeated > 0) {
    warnings.Note(std::to_string(repeated) + " <type> elements repeat a name read before (the first \"" +
                  firstRepeated + "\"); the last of each name holds");
  }
  return changed;
}
