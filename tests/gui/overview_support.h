// Helpers shared by the overview strip, navigation and choosing test files.
#pragma once

#include "harness.h"
#include "session.h"
#include "choosing.h"
#include "navigation.h"
#include "overview.h"
#include "view.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace overview_test {

// One stretch of a generated pair: lines on both sides, a change of `left`
// lines into `right` lines, or lines on one side only.
struct Stretch {
    enum Kind { same, change, left_only, right_only } kind;
    int left;
    int right;
};
inline Stretch same(int n) { return {Stretch::same, n, n}; }
inline Stretch change(int l, int r) { return {Stretch::change, l, r}; }
inline Stretch left_only(int n) { return {Stretch::left_only, n, 0}; }
inline Stretch right_only(int n) { return {Stretch::right_only, 0, n}; }

// Writes a pair made of these stretches and shows it. Every line is unique,
// so diff reports exactly the stretches given.
inline void load_stretches(std::initializer_list<Stretch> stretches) {
    std::string left, right;
    int n = 0;
    for (const Stretch& s : stretches) {
        const std::string tag = std::to_string(n++);
        for (int i = 0; i < s.left; ++i)
            left += (s.kind == Stretch::same ? "same " : "left ") + tag + "." +
                    std::to_string(i) + "\n";
        for (int i = 0; i < s.right; ++i)
            right += (s.kind == Stretch::same ? "same " : "right ") + tag + "." +
                     std::to_string(i) + "\n";
    }
    std::string l = harness::write_file("left.txt", left);
    std::string r = harness::write_file("right.txt", right);
    load_both_files(l.c_str(), l.c_str(), r.c_str(), r.c_str());
    harness::settle();
}

// Resizes the main window until the strip's map is `height` pixels high.
inline void set_strip_height(int height) {
    for (int attempt = 0; attempt < 3 && harness::height_of(main_widgets().dam) != height; ++attempt) {
        XtVaSetValues(toplevel, XmNheight, harness::height_of(toplevel) + height - harness::height_of(main_widgets().dam),
                      nullptr);
        harness::settle();
    }
}

// The picture installed as a widget's background pixmap.
inline harness::Picture background_of(Widget widget) {
    harness::Picture picture;
    Pixmap pixmap = XtUnspecifiedPixmap;
    XtVaGetValues(widget, XmNbackgroundPixmap, &pixmap, nullptr);
    if (pixmap == XtUnspecifiedPixmap || pixmap == None) return picture;
    Display* display = XtDisplay(widget);
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth);
    XImage* image = XGetImage(display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    for (unsigned row = 0; row < height; ++row)
        for (unsigned column = 0; column < width; ++column)
            picture.pixels.push_back(XGetPixel(image, static_cast<int>(column),
                                               static_cast<int>(row)));
    XDestroyImage(image);
    return picture;
}

inline Pixel pixel_resource(Widget widget, const char* name) {
    Pixel pixel = 0;
    XtVaGetValues(widget, name, &pixel, nullptr);
    return pixel;
}

// Puts the view's top row where the vertical scroll bar would after the user
// moved its slider there.
inline void put_top_row(int row) {
    XmScrollBarSetValues(main_widgets().sb, row, harness::int_resource(main_widgets().sb, XmNsliderSize),
                         harness::int_resource(main_widgets().sb, XmNincrement), harness::int_resource(main_widgets().sb, XmNpageIncrement),
                         True);
    harness::settle();
}

inline int last_top_row() {
    return harness::int_resource(main_widgets().sb, XmNmaximum) - harness::int_resource(main_widgets().sb, XmNsliderSize);
}

// The number in a line-number field above a pane.
inline int shown_line(Widget field) {
    char* text = XmTextFieldGetString(field);
    int line = std::atoi(text);
    XtFree(text);
    return line;
}

// The n-th Block of the comparison on display (0-based).
inline Block* block(int n) {
    Block* b = session().diff->first;
    while (b && n-- > 0) b = b->next;
    return b;
}

inline std::vector<Side> choices() {
    std::vector<Side> all;
    for (Block* b = session().diff->first; b; b = b->next) all.push_back(b->selected);
    return all;
}

// A first-button click through the server with modifier keys held.
inline void click_with(Widget widget, int x, int y, const std::vector<KeySym>& modifiers) {
    Display* display = XtDisplay(widget);
    for (KeySym modifier : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), True, CurrentTime);
    XFlush(display);
    harness::click(widget, x, y);
    for (KeySym modifier : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, modifier), False, CurrentTime);
    XFlush(display);
    harness::settle();
}

}  // namespace overview_test
