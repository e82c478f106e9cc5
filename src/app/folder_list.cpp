// The folder comparison's list, drawn row by row.
#include "folder_list.h"

#include "app_shell.h"
#include "pane_font.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Holds the one folder list on display: which entries of a comparison have a row, which row is at
// the top and which entry is selected. Settled entries are merged into `rows`, and redraw paints
// from there; the scroll bar mirrors `top`. `rows` stays in ascending order without duplicates,
// since lookups are binary searches and updates are merges. make_folder_list has to run first,
// because the other functions use the widgets, font and GC it stores here.
struct ListState {
    const FolderComparison* comparison = nullptr;
    FolderListWidgets widgets{};
    std::function<void(size_t)> open;
    KindColours colours{};
    XFontStruct* font = nullptr;
    GC gc = nullptr;
    std::vector<size_t> rows;           // entries shown, in entry order
    size_t top = 0;                     // the row at the top of the area
    std::optional<size_t> selection;    // an entry
    bool show_identical = false;
    Time last_click = 0;
    // An entry, not a row: rows that come or go between two clicks cannot pair clicks on different
    // entries.
    std::optional<size_t> last_clicked;
};

ListState list;

constexpr int margin = 3;
// The state words' column: as wide as the longest word and two spaces.
constexpr int state_columns = 16;

// One spare pixel above the glyphs and one below; redraw puts the baseline at y + 1 + ascent to
// match. Ascent 11 and descent 2 give 15.
int row_height() { return list.font->ascent + list.font->descent + 2; }

Dimension area_height() {
    Dimension height = 0;
    XtVaGetValues(list.widgets.area, XmNheight, &height, nullptr);
    return height;
}

// Counts whole rows only: 400 pixels at 15 a row give 26. At least 1, so that paging still moves
// and the slider has a size in a tiny area.
size_t rows_on_page() { return std::max<size_t>(1, area_height() / row_height()); }

// Pending entries have no row even when identical ones are shown.
bool is_shown(const FolderEntry& entry) {
    return entry.state != EntryState::pending && (list.show_identical || entry.state != EntryState::same);
}

int colour_of(EntryState state) {
    switch (state) {
    case EntryState::different: return DIFF;
    case EntryState::only_left:
    case EntryState::only_right: return INSERT;
    case EntryState::same: return SAME;
    default: return BLANK;
    }
}

// The resize pads the state word so that paths line up in one column; it would also cut a word
// longer than state_columns.
std::string row_text(const FolderEntry& entry) {
    std::string text = entry_state_name(entry.state);
    text.resize(state_columns, ' ');
    text += printable_path(entry.path);
    if (entry.is_folder) text += '/';
    if (!entry.reason.empty()) text += "  (" + printable_path(entry.reason) + ")";
    return text;
}

// The highest top that still fills the page: 100 rows at 26 a page give 74, and a list that fits
// gives 0. The comparison comes first because the subtraction is unsigned.
size_t last_top() {
    const size_t page = rows_on_page();
    return list.rows.size() > page ? list.rows.size() - page : 0;
}

void update_bar() {
    const size_t page = rows_on_page();
    // Motif wants a maximum above the minimum, so an empty list counts as one row.
    const int total = static_cast<int>(std::max<size_t>(list.rows.size(), 1));
    const int slider = static_cast<int>(std::min<size_t>(page, static_cast<size_t>(total)));
    // Clamped before it is handed over, as the bar's value may not exceed maximum minus slider
    // size. Callers may thus leave `top` too large and let this correct it.
    list.top = std::min(list.top, last_top());
    // A page step keeps one row of the old page in sight: 25 rows for a slider of 26.
    XtVaSetValues(list.widgets.bar, XmNminimum, 0, XmNmaximum, total, XmNsliderSize, slider, XmNvalue,
                  static_cast<int>(list.top), XmNpageIncrement, std::max(1, slider - 1), nullptr);
}

void redraw() {
    Widget area = list.widgets.area;
    // There is no window to draw in yet; the expose callback draws once there is.
    if (!XtIsRealized(area)) return;
    Display* display = XtDisplay(area);
    const Window window = XtWindow(area);
    Dimension width = 0, height = 0;
    XtVaGetValues(area, XmNwidth, &width, XmNheight, &height, nullptr);
    const int h = row_height();
    int y = 0;
    // Goes on while y is inside the area, so a row cut off by the bottom edge is drawn too.
    for (size_t row = list.top; row < list.rows.size() && y < height; ++row, y += h) {
        const size_t index = list.rows[row];
        const FolderEntry& entry = list.comparison->entries()[index];
        const int colour = list.selection == index ? SELECT : colour_of(entry.state);
        XSetForeground(display, list.gc, list.colours.background[colour]);
        XFillRectangle(display, window, list.gc, 0, y, width, static_cast<unsigned>(h));
        XSetForeground(display, list.gc, list.colours.foreground[colour]);
        const std::string text = row_text(entry);
        XDrawString(display, window, list.gc, margin, y + 1 + list.font->ascent, text.data(),
                    static_cast<int>(text.size()));
    }
    // Each row has filled its own background, so only the strip below the last row needs clearing.
    if (y < height) XClearArea(display, window, 0, y, width, height - y, False);
}

void scroll_to(size_t top) {
    list.top = std::min(top, last_top());
    XtVaSetValues(list.widgets.bar, XmNvalue, static_cast<int>(list.top), nullptr);
    redraw();
}

// None for an entry that has no row at present, such as a hidden identical one.
std::optional<size_t> row_of(size_t entry) {
    const auto at = std::lower_bound(list.rows.begin(), list.rows.end(), entry);
    if (at == list.rows.end() || *at != entry) return std::nullopt;
    return static_cast<size_t>(at - list.rows.begin());
}

void select_row(size_t row) {
    if (list.rows.empty()) return;
    // Callers may pass a row past the end, as Page Down does; it lands on the last row.
    row = std::min(row, list.rows.size() - 1);
    list.selection = list.rows[row];
    const size_t page = rows_on_page();
    // Scrolls as little as brings the row into sight. With 26 rows a page and top 0, row 40 sets
    // top to 15 and becomes the last whole row.
    if (row < list.top) list.top = row;
    else if (row >= list.top + page) list.top = row + 1 - page;
    update_bar();
    redraw();
}

void bar_moved(Widget, XtPointer, XtPointer call) {
    const auto* data = static_cast<XmScrollBarCallbackStruct*>(call);
    list.top = static_cast<size_t>(std::max(0, data->value));
    redraw();
}

void exposed(Widget, XtPointer, XtPointer) { redraw(); }

void resized(Widget, XtPointer, XtPointer) {
    // A taller area lowers last_top: 100 rows at top 74 move to top 60 when the page grows from 26
    // to 40.
    update_bar();
    redraw();
}

void button_pressed(Widget area, XtPointer, XEvent* event, Boolean*) {
    const XButtonEvent& button = event->xbutton;
    if (button.button == Button4 || button.button == Button5) {
        const size_t step = 3;
        // The upper end is checked here, as an unsigned subtraction would wrap below 0; scroll_to
        // limits the lower end.
        scroll_to(button.button == Button4 ? (list.top > step ? list.top - step : 0) : list.top + step);
        return;
    }
    if (button.button != Button1) return;
    // Takes the keyboard focus, so that the keys handled by key_pressed arrive here after a click.
    XmProcessTraversal(area, XmTRAVERSE_CURRENT);
    const size_t row = list.top + static_cast<size_t>(std::max(0, button.y) / row_height());
    if (row >= list.rows.size()) return;
    const size_t entry = list.rows[row];
    const bool double_click = list.last_clicked == entry &&
                              button.time - list.last_click <= static_cast<Time>(XtGetMultiClickTime(XtDisplay(area)));
    list.last_click = button.time;
    list.last_clicked = entry;
    select_row(row);
    if (double_click) {
        // Forgotten after a double click, so that a quick third click starts a new pair instead of
        // opening the entry again.
        list.last_clicked.reset();
        if (list.open) list.open(entry);
    }
}

void key_pressed(Widget, XtPointer, XEvent* event, Boolean*) {
    const KeySym key = XLookupKeysym(&event->xkey, 0);
    // The selection may be an entry without a row. Then the keys start from the top row, and Down
    // or Up selects that row itself rather than its neighbour.
    const std::optional<size_t> current = list.selection ? row_of(*list.selection) : std::nullopt;
    const size_t row = current.value_or(list.top);
    const size_t page = rows_on_page();
    switch (key) {
    case XK_Down: select_row(current ? row + 1 : row); break;
    case XK_Up: select_row(current && row > 0 ? row - 1 : row); break;
    case XK_Next: select_row(row + page); break;
    case XK_Prior: select_row(row > page ? row - page : 0); break;
    case XK_Home: select_row(0); break;
    case XK_End: select_row(list.rows.empty() ? 0 : list.rows.size() - 1); break;
    case XK_Return:
    case XK_KP_Enter:
        if (list.selection && list.open) list.open(*list.selection);
        break;
    default: break;
    }
}

XFontStruct* load_list_font(Widget area) {
    String name = nullptr;
    XtResource resource = {xt_text("font"), xt_text("Font"), xt_text(XtRString), sizeof(String), 0,
                           xt_text(XtRString), xt_text("7x13bold")};
    XtGetApplicationResources(area, &name, &resource, 1, nullptr, 0);
    Display* display = XtDisplay(area);
    // Tries the configured font, then the two fallbacks in turn. XtAppError's default handler ends
    // the program, so callers do not check for null.
    for (const char* candidate : {name ? name : "7x13bold", "7x13bold", "fixed"})
        if (XFontStruct* font = XLoadQueryFont(display, candidate)) return font;
    XtAppError(XtWidgetToApplicationContext(area), xt_text("no font for the folder list: not even \"fixed\""));
    return nullptr;
}

}  // namespace

FolderListWidgets make_folder_list(Widget parent, const FolderComparison& comparison,
                                   std::function<void(size_t)> open) {
    list = ListState{};
    // Kept as a pointer: the comparison must outlive the list.
    list.comparison = &comparison;
    list.open = std::move(open);
    list.widgets.bar = XtVaCreateManagedWidget(
        "listbar", xmScrollBarWidgetClass, parent, XmNorientation, XmVERTICAL, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtraversalOn, False, nullptr);
    list.widgets.area = XtVaCreateManagedWidget(
        "list", xmDrawingAreaWidgetClass, parent, XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget,
        list.widgets.bar, XmNtraversalOn, True, XmNwidth, 640, XmNheight, 400, nullptr);
    list.font = load_list_font(list.widgets.area);
    list.colours = read_kind_colours(toplevel);
    // Made against the root window because the area may have no window yet; a GC serves any
    // drawable of the same screen and depth.
    XGCValues values;
    values.font = list.font->fid;
    // Drawn with changing colours: a GC of its own, not one Xt shares.
    list.gc = XCreateGC(XtDisplay(list.widgets.area), RootWindowOfScreen(XtScreen(list.widgets.area)), GCFont,
                        &values);
    XtAddCallback(list.widgets.area, XmNexposeCallback, exposed, nullptr);
    XtAddCallback(list.widgets.area, XmNresizeCallback, resized, nullptr);
    XtAddEventHandler(list.widgets.area, ButtonPressMask, False, button_pressed, nullptr);
    XtAddEventHandler(list.widgets.area, KeyPressMask, False, key_pressed, nullptr);
    // Drag is among the reasons, so the rows follow the slider while it is still held.
    for (const char* reason : {XmNvalueChangedCallback, XmNdragCallback, XmNincrementCallback,
                               XmNdecrementCallback, XmNpageIncrementCallback, XmNpageDecrementCallback,
                               XmNtoTopCallback, XmNtoBottomCallback})
        XtAddCallback(list.widgets.bar, reason, bar_moved, nullptr);
    // Comes after the font is loaded, since the page size depends on the row height.
    update_bar();
    return list.widgets;
}

void folder_list_settled(const std::vector<size_t>& entries) {
    if (entries.empty()) return;
    // Rows come and go in one merge per call: a slice may settle thousands
    // of entries all over a list of 100,000 rows.
    std::vector<size_t> added, removed;
    for (const size_t index : entries) {
        const bool shown = is_shown(list.comparison->entries()[index]);
        // Only entries whose visibility disagrees with `rows` are moved. The lookups use the old
        // rows, which stay untouched until the whole batch is sorted out.
        if (shown != row_of(index).has_value()) (shown ? added : removed).push_back(index);
    }
    if (!added.empty() || !removed.empty()) {
        std::sort(added.begin(), added.end());
        // An entry named twice would otherwise get two rows. Repeats in `removed` do no harm to
        // set_difference. Rows 2, 5, 9 with 5 removed and 3 added twice become 2, 3, 9.
        added.erase(std::unique(added.begin(), added.end()), added.end());
        std::sort(removed.begin(), removed.end());
        std::vector<size_t> kept;
        kept.reserve(list.rows.size());
        std::set_difference(list.rows.begin(), list.rows.end(), removed.begin(), removed.end(),
                            std::back_inserter(kept));
        list.rows.clear();
        list.rows.reserve(kept.size() + added.size());
        std::merge(kept.begin(), kept.end(), added.begin(), added.end(), std::back_inserter(list.rows));
    }
    // Done even if no row came or went, since a shown entry may have a new state to draw.
    update_bar();
    redraw();
}

void folder_list_show_identical(bool shown) {
    list.show_identical = shown;
    // Kept in view: the selected row, or else the entry at the top.
    const std::optional<size_t> anchor =
        list.selection ? list.selection : (list.top < list.rows.size() ? std::optional<size_t>(list.rows[list.top]) : std::nullopt);
    list.rows.clear();
    const std::vector<FolderEntry>& entries = list.comparison->entries();
    for (size_t index = 0; index < entries.size(); ++index)
        if (is_shown(entries[index])) list.rows.push_back(index);
    if (anchor) {
        // If the anchor itself is now hidden, the next shown entry takes its place: anchor 5 in
        // rows 1, 4, 7 gives top 2. update_bar then pulls back a top beyond the last page.
        const auto at = std::lower_bound(list.rows.begin(), list.rows.end(), *anchor);
        list.top = static_cast<size_t>(at - list.rows.begin());
    }
    update_bar();
    redraw();
}

// Refers to the live rows, so a later settling or change of the identical setting alters what the
// caller sees.
const std::vector<size_t>& folder_list_rows() { return list.rows; }

std::optional<size_t> folder_list_selection() { return list.selection; }

// An entry without a row leaves the selection as it was.
void folder_list_select(size_t entry) {
    if (const std::optional<size_t> row = row_of(entry)) select_row(*row);
}

// Gives -1 for an entry with no row or one above the top, but a row below the area still gets its
// y. With top 10 and 15-pixel rows, row 12 is at 30.
int folder_list_row_y(size_t entry) {
    const std::optional<size_t> row = row_of(entry);
    if (!row || *row < list.top) return -1;
    return static_cast<int>(*row - list.top) * row_height();
}

int folder_list_row_height() { return row_height(); }
