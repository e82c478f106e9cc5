// The program's 50 x 50 icon, in the XBM bit order (least significant bit first).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr int icon_width = 50;
constexpr int icon_height = 50;

std::vector<unsigned char> icon_bitmap_bits();

// The icon as image files for desktops, drawn black on white like the X
// icon: an SVG document of the whole 50 x 50 picture, and a 48 x 48 XPM
// image named `name` (the picture without its blank outer border, the size
// icon themes know). Empty when the border is not blank.
std::string icon_svg();
std::string icon_xpm(const std::string& name);
