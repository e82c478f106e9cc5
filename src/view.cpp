// Placeholder until this module is written.
#include "view.h"
#include <cstdlib>


View view; View prev_view;
// Static storage leaves these null, and make_kind_gcs has an empty body, so calling it creates no
// GC.
GC text_gc[NUM_COLOUR_KINDS]; GC fill_gc[NUM_COLOUR_KINDS]; GC copy_gc;
// line_height and linenum_width start nonzero, while char_width, descent and longest_width start
// at 0; code that divides by char_width must test it first.
int line_height = 10; int descent; int char_width; bool fixed_width; int longest_width; int linenum_width = 1;
void make_kind_gcs() {}
void pane_resized(Widget, XtPointer, XtPointer) {}
void file_label_event(Widget, XtPointer, XEvent*, Boolean*) {}
void fit_file_label(Widget) {}
void expose_pane(Widget, XtPointer, XtPointer) {}
void visibility_changed(Widget, XtPointer, XEvent*, Boolean*) {}
void redraw_pane(Widget) {}
void redraw_rows(Widget, int, int) {}
void repaint_after_vertical_move() {}
void repaint_after_horizontal_move() {}
void show_top_lines(int, int) {}
void vertical_scrolled(Widget, XtPointer, XtPointer) {}
void horizontal_scrolled(Widget, XtPointer, XtPointer) {}
void move_view(int, int) {}
void sync_side_positions() {}
void Scroll(Widget, XEvent*, String*, Cardinal*) {}
void reset_view() {}
void set_initial_view() {}
