#pragma once
// What the menu screen tests share: the sample's layout descriptions written
// by the project's layout writer, and the browser's icon set on an atlas the
// test manager can load.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/source_tree.h"
#include "tests/widgets/widget_font_support.h"
#include "tools/widget_writer/widget_writer.h"
#include "widgets/layout_files.h"
#include "widgets/widget_manager.h"

namespace menu_test {

// The layout XML of data/sample/gui/layouts/<name>.txt; empty (and a test
// failure) when it does not read or write.
inline std::string SampleLayoutXml(const std::string& name) {
  const std::string description =
      vorn::test::ReadSourceFile("data/sample/gui/layouts/" + name + ".txt");
  std::string xml;
  std::string error;
  EXPECT_FALSE(description.empty()) << name;
  EXPECT_TRUE(widget_writer::Write(description, xml, error)) << name << ": " << error;
  return xml;
}

inline zrn::WidgetSourcePtr SampleLayout(zrn::IWidgetManager& manager, const std::string& name) {
  return manager.ReadLayout(SampleLayoutXml(name), nullptr);
}

// The "vorn_gui" set with the row icons, on a written 256 x 256 atlas.
inline void LoadBrowserIcons(zrn::IWidgetManager& manager) {
  const std::string atlas = zrn::TestFilePath("vorn_gui.edds");
  zrn::WriteTestBytes(atlas, widget_font_writer::WriteAtlas(256, 256));
  std::string set = "<ImageSet Name=\"vorn_gui\" Imagefile=\"" + atlas + "\">";
  int x = 0;
  for (const char* name : {"icon_sun", "icon_moon", "icon_sun_accel", "icon_moon_accel",
                           "icon_expand", "icon_collapse", "icon_lock", "icon_character"}) {
    set += "<Image Name=\"" + std::string(name) + "\" XPos=\"" + std::to_string(x) +
           "\" YPos=\"0\" Width=\"16\" Height=\"16\"/>";
    x += 16;
  }
  set += "</ImageSet>";
  ASSERT_TRUE(manager.LoadImageSet(zrn::WriteTestText("vorn_gui.imageset", set).c_str(), false));
}

}  // namespace menu_test
