#pragma once
// The project's own writer of the widget toolkit's files (layouts, image
// sets, styles), written apart from the toolkit's readers so the sample and
// the tests have files the readers did not make themselves.
//
// A description is indented text, two blanks a level; each line is a
// keyword and its words:
//   layout | imageset NAME | widget CLASS NAME | property NAME VALUE...
//   imagesetfile NAME IMAGEFILE | image NAME X Y W H [htile] [vtile] | group
//   styles | widgetstyles TYPE | style NAME [IMAGESET [FONT]] | state NAME | item NAME [IMAGE]
// A layout's widgets and a style's states nest under their line. A word in
// double quotes may hold blanks ("next left").

#include <string>
#include <string_view>

namespace widget_writer {

// The XML of the description, or false with a message naming the line.
bool Write(std::string_view description, std::string& out, std::string& error);

}  // namespace widget_writer
