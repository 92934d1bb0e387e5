#pragma once
// One entry of the engine's settings document as the material classes read
// it: the text of an attribute of a child element, stored with the
// fallback first when missing.

class TiXmlElement;

namespace zrn {

// The fallback without a document.
const char* MaterialSettingText(TiXmlElement* root, const char* element, const char* entry,
                                const char* fallback);

}  // namespace zrn
