// The program's 50 x 50 icon, in the XBM bit order (least significant bit first).
#pragma once

#include <cstddef>
#include <vector>

constexpr int icon_width = 50;
constexpr int icon_height = 50;

std::vector<unsigned char> icon_bitmap_bits();
