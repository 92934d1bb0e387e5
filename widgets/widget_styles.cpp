/*
 * Turns the styles file into image tables held by the styled widget classes. The manager looks up
 * the class of each Widget element and passes the element to it; the class drops its old styles
 * and reads the Style elements one by one. State and item names become row and column numbers
 * through the class's name maps, so a class must declare its states and items before its styles
 * are loaded. Each accepted style is stored at the next position, and the choices of the "style"
 * property are rebuilt to match.
 */
#include "widgets/widget_styles.h"

#include <tinyxml.h>

#include <cstring>

#include "banks/outside_xml.h"
#include "core/zrn/property_value.h"
#include "src/system/engine_log.h"
#include "widgets/image_sets.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_xml.h"

namespace zrn {

const TypeInfo WidgetStyle::kTypeInfo{"WidgetStyle"};
const TypeInfo StyledWidgetClass::kTypeInfo{"StyledWidgetClass"};

namespace {

// A name's number is its position in the list, and emplace leaves names already present alone.
// After {"Normal", "Over"} gives 0 and 1, the list {"Normal", "Over", "Down"} adds only "Down" as
// 2. Numbers must run from 0 without gaps, because ReadStyle sizes its tables by the count of
// names.
void Declare(std::map<std::string, int32_t, std::less<>>& names, const char* const* list) {
  if (list == nullptr) return;
  for (int32_t position = 0; list[position] != nullptr; ++position) {
    names.emplace(list[position], position);
  }
}

int32_t Find(const std::map<std::string, int32_t, std::less<>>& names, std::string_view name) {
  const auto found = names.find(name);
  return found != names.end() ? found->second : -1;
}

}  // namespace

// ---- Styles -----------------------------------------------------------------

WidgetStyle::WidgetStyle(std::string_view name, int32_t stateCount, int32_t itemCount)
    : Item(name),
      images_(static_cast<size_t>(stateCount > 0 && itemCount > 0 ? stateCount * itemCount : 0)),
      stateItemCounts_(static_cast<size_t>(stateCount > 0 ? stateCount : 0)),
      itemCount_(itemCount > 0 ? itemCount : 0) {}

// Gives back the reference held on the image set.
WidgetStyle::~WidgetStyle() {
  SetImageSet(nullptr);
}

void WidgetStyle::SetImageSet(ImageSet* imageSet) {
  // The new set is referenced before the old one is released, so setting the same set again cannot
  // drop its last reference in between.
  if (imageSet != nullptr) imageSet->AddRef();
  if (imageSet_ != nullptr) imageSet_->Release();
  imageSet_ = imageSet;
}

// The table holds one row of itemCount_ numbers per state: with 5 items, state 2 and item 3 land
// at 2 * 5 + 3 = 13. A state or item outside the table is ignored. ReadStyle compares the state's
// count with 0 to notice a state that was already filled.
void WidgetStyle::SetItemImage(int32_t state, int32_t item, int32_t image) {
  if (state < 0 || item < 0 || item >= itemCount_ ||
      static_cast<size_t>(state) >= stateItemCounts_.size()) {
    return;
  }
  images_[static_cast<size_t>(state * itemCount_ + item)] = image;
  if (image != 0) ++stateItemCounts_[static_cast<size_t>(state)];
}

// Answers 0 both for an entry without an image and for one outside the table; a draw context draws
// nothing for image 0, so callers need no check of their own.
int32_t WidgetStyle::GetItemImage(int32_t state, int32_t item) const {
  if (state < 0 || item < 0 || item >= itemCount_ ||
      static_cast<size_t>(state) >= stateItemCounts_.size()) {
    return 0;
  }
  return images_[static_cast<size_t>(state * itemCount_ + item)];
}

int32_t WidgetStyle::StateItemCount(int32_t state) const {
  return state >= 0 && static_cast<size_t>(state) < stateItemCounts_.size()
             ? stateItemCounts_[static_cast<size_t>(state)]
             : 0;
}

// ---- Styled classes -----------------------------------------------------------

StyledWidgetClass::StyledWidgetClass() : StyledWidgetClass("StyledWidgetClass") {}

// Runs before the constructor body of a derived class, so "style" is declared ahead of the
// attributes added there.
StyledWidgetClass::StyledWidgetClass(std::string name) : WidgetClass(std::move(name)) {
  DeclareStyle();
}

void StyledWidgetClass::DeclareStyle() {
  // The value -1 is no position in the style list: GetStyle answers null for it.
  const std::vector<std::pair<std::string, int32_t>> defaultChoice{{"Default", -1}};
  AddVariable(BaseVariableDef(kPropertyInt, "style", 0, "Default", "combobox", "", "Style",
                              defaultChoice, 0));
}

// The definition is replaced as a whole but in place, so its index and category are read first and
// handed back through JoinClass afterwards. Without that the property would lose its place in the
// class. After ClearStyles the list of choices is empty until the next AddStyle.
void StyledWidgetClass::RebuildStyleChoices() {
  BaseVariableDef* const style = FindProperty("style");
  if (style == nullptr) return;
  const int16_t index = style->Index();
  const uint8_t category = style->Category();
  *style = BaseVariableDef(kPropertyInt, "style", 0, "Default", "combobox", "", "Style",
                           styleChoices_, 0);
  style->JoinClass(index, category);
}

// Virtual so that a class can supply its own kind of style. The name is still empty here;
// ReadStyle sets the name, font and image set on the result.
WidgetStylePtr StyledWidgetClass::CreateStyle(int32_t stateCount, int32_t itemCount) {
  return WidgetStylePtr(new WidgetStyle({}, stateCount, itemCount));
}

void StyledWidgetClass::DeclareStates(const char* const* names) {
  Declare(stateNames_, names);
}
void StyledWidgetClass::DeclareItems(const char* const* names) {
  Declare(itemNames_, names);
}
int32_t StyledWidgetClass::FindState(std::string_view name) const {
  return Find(stateNames_, name);
}
int32_t StyledWidgetClass::FindItem(std::string_view name) const {
  return Find(itemNames_, name);
}

// When two styles share a name, the one loaded first is found.
WidgetStyle* StyledWidgetClass::FindStyle(std::string_view name) const {
  for (const WidgetStylePtr& style : styles_) {
    if (style->Name() == name) return style.get();
  }
  return nullptr;
}

WidgetStyle* StyledWidgetClass::GetStyle(int32_t position) const {
  return position >= 0 && static_cast<size_t>(position) < styles_.size()
             ? styles_[static_cast<size_t>(position)].get()
             : nullptr;
}

// The position becomes the value of the choice, and GetStyle uses that value as an index, so it
// must equal the number of styles stored so far. The name is read before the move, which leaves
// the pointer null.
void StyledWidgetClass::AddStyle(WidgetStylePtr style, int32_t position) {
  styleChoices_.emplace_back(style->Name(), position);
  styles_.push_back(std::move(style));
  RebuildStyleChoices();
}

// FindStyle and GetStyle hand out pointers without ownership; they must not be kept across this
// call.
void StyledWidgetClass::ClearStyles() {
  styles_.clear();
  styleChoices_.clear();
  RebuildStyleChoices();
}

// ReadStyle advances the position only when it stores a style, so rejected ones leave no gap: of
// three styles with the second rejected, the others get 0 and 1.
void StyledWidgetClass::LoadStyles(const TiXmlElement& element) {
  ClearStyles();
  int32_t position = 0;
  for (const TiXmlElement* style = element.FirstChildElement("Style"); style != nullptr;
       style = style->NextSiblingElement("Style")) {
    ReadStyle(*style, position);
  }
}

void StyledWidgetClass::ReadStyle(const TiXmlElement& element, int32_t& position) {
  const std::string type = GetWidgetTypeName();
  const char* const name = NonEmptyAttribute(element, "Name");
  if (name == nullptr) {
    EngineLog(kLogError, kWidgetLogChannel, "Widget style for class '%s' has no 'Name' attribute",
              type.c_str());
    return;
  }
  // The table takes its size from the names declared by now and does not grow when more are
  // declared later.
  WidgetStylePtr style = CreateStyle(static_cast<int32_t>(stateNames_.size()),
                                     static_cast<int32_t>(itemNames_.size()));
  style->SetName(name);
  const char* const font = NonEmptyAttribute(element, "Font");
  style->SetFontName(font != nullptr ? font : "");
  const char* const setName = NonEmptyAttribute(element, "ImageSet");
  // An unknown set name leaves the set null. The style is still kept; the items that name an image
  // are then logged below.
  ImageSet* const imageSet =
      setName != nullptr && GetManager() != nullptr ? GetManager()->FindImageSet(setName) : nullptr;
  style->SetImageSet(imageSet);
  // A state without a name only clears this flag, so the rest of the style is still read and its
  // other problems are logged too.
  bool accepted = true;
  for (const TiXmlElement* state = element.FirstChildElement("State"); state != nullptr;
       state = state->NextSiblingElement("State")) {
    const char* const stateName = NonEmptyAttribute(*state, "Name");
    if (stateName == nullptr) {
      EngineLog(kLogError, kWidgetLogChannel,
                "Widget style '%s' for class '%s' has no State/Name attribute", name, type.c_str());
      accepted = false;
      continue;
    }
    const int32_t stateNumber = FindState(stateName);
    if (stateNumber < 0) {
      EngineLog(kLogError, kWidgetLogChannel,
                "Widget style '%s' for class '%s' has unknown State '%s'", name, type.c_str(),
                stateName);
      continue;
    }
    // A repeated state is logged but still read: its items overwrite the entries they name, and
    // the others keep their earlier images.
    if (style->StateItemCount(stateNumber) != 0) {
      EngineLog(kLogError, kWidgetLogChannel,
                "Widget style '%s' for class '%s' has duplicite State '%s'", name, type.c_str(),
                stateName);
    }
    for (const TiXmlElement* item = state->FirstChildElement("Item"); item != nullptr;
         item = item->NextSiblingElement("Item")) {
      const char* const itemName = NonEmptyAttribute(*item, "Name");
      if (itemName == nullptr) {
        EngineLog(kLogError, kWidgetLogChannel,
                  "Widget style '%s' for class '%s' has no Item/Name attribute", name,
                  type.c_str());
        continue;
      }
      const int32_t itemNumber = FindItem(itemName);
      if (itemNumber < 0) {
        EngineLog(kLogError, kWidgetLogChannel,
                  "Widget style '%s' for class '%s' using unknown item '%s'", name, type.c_str(),
                  itemName);
        continue;
      }
      // Read directly, not through NonEmptyAttribute, to tell a missing attribute from an empty
      // one: missing stores 0, empty leaves the entry as it is.
      const char* const image = item->Attribute("Image");
      if (image == nullptr) {
        style->SetItemImage(stateNumber, itemNumber, 0);
      } else if (*image == '\0') {
        continue;
      } else if (imageSet != nullptr) {
        const int32_t imageNumber = imageSet->FindImageIndex(image);
        if (imageNumber < 0) {
          EngineLog(kLogError, kWidgetLogChannel,
                    "Widget style '%s' for class '%s' has Item '%s' referencing unknown Image '%s'",
                    name, type.c_str(), itemName, image);
        } else {
          style->SetItemImage(stateNumber, itemNumber, imageNumber);
        }
      } else {
        EngineLog(kLogError, kWidgetLogChannel,
                  "Widget style '%s' for class '%s' is referencing wrong ImageSet '%s'", name,
                  type.c_str(), setName != nullptr ? setName : "");
      }
    }
  }
  // Returning here releases the style together with its image set reference and leaves the
  // position for the next one.
  if (!accepted) return;
  AddStyle(std::move(style), position);
  ++position;
}

// ---- The manager's styles file ------------------------------------------------

void IWidgetManager::LoadStyles(const char* file) {
  if (file == nullptr) return;
  // Held for the whole load, since the classes' style lists are replaced under it.
  const std::lock_guard<TreeMutex> guard(lock_);
  TiXmlDocument document;
  outside_xml::Limits limits;
  limits.maxBytes = kStylesMaxBytes;
  const TiXmlElement* root = nullptr;
  // ParseFile answers true on failure; the root then stays null, so an unreadable file and one
  // without a root element end in the same message.
  if (!outside_xml::ParseFile(document, file, limits)) root = document.FirstChildElement();
  if (root == nullptr) {
    EngineLog(kLogError, kWidgetLogChannel, "Can't load widget styles %s", file);
    return;
  }
  for (const TiXmlElement* widget = root->FirstChildElement("Widget"); widget != nullptr;
       widget = widget->NextSiblingElement("Widget")) {
    const char* const name = widget->Attribute("Name");
    WidgetClass* const widgetClass = name != nullptr ? FindClassByName(name) : nullptr;
    if (widgetClass == nullptr) {
      EngineLog(kLogError, kWidgetLogChannel, "Can't load style for unknown class %s",
                name != nullptr ? name : "");
      continue;
    }
    // A styled class replaces all its styles here: one named twice in the file keeps only those of
    // the last element, and one not named keeps what it had.
    widgetClass->LoadStyles(*widget);
  }
}

}  // namespace zrn
