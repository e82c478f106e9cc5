// The folder comparison window.
#include "folder_window.h"

#include "app_shell.h"
#include "error_dialog.h"
#include "folder_compare.h"
#include "folder_list.h"
#include "file_check.h"
#include "main_window.h"
#include "menu_items.h"
#include "mergeout.h"
#include "question.h"
#include "session.h"
#include "x_util.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The values follow the order of the push buttons in the File menu, since the simple menu passes a
// button's number to its callback: open is 0 and exit is 1, and the separator between them is not
// counted.
enum class FolderFileItem { open, exit };

struct FolderWindow {
    // Made once by open_folder_comparison and kept; the list holds a reference to it.
    std::unique_ptr<FolderComparison> comparison;
    Widget shell = nullptr;
    Widget counts = nullptr;
    Widget area = nullptr;
    // Nonzero while work_slice is registered with Xt; keep_working relies on this to avoid
    // registering it twice.
    XtWorkProcId work = 0;
    // Handed to settled_since on every slice, to ask for the entries settled since the slice
    // before.
    size_t settled_cursor = 0;
    // The entry on display in the comparison window.
    std::optional<size_t> open_entry;
    // The list hears of this only when it is toggled, so the list and the check button have to
    // start out hidden and unset as well.
    bool show_identical = false;
    bool unreadable_reported = false;
};

FolderWindow window;

// A slice of reading takes at most this long, so the window answers between.
constexpr std::chrono::milliseconds slice_time(25);
// At most this many unreadable entries are named in the one report.
constexpr size_t entries_named = 20;

// Pending and not comparable entries do not count, so stepping passes over a file whose comparison
// has not finished yet.
bool is_file_to_review(const FolderEntry& entry) {
    return !entry.is_folder && (entry.state == EntryState::different || entry.state == EntryState::only_left ||
                                entry.state == EntryState::only_right);
}

void show_counts() {
    // Indexed by the value of EntryState, so a new state needs a larger array. Pending entries are
    // counted here too but are not named in the text.
    std::array<size_t, 6> count{};
    for (const FolderEntry& entry : window.comparison->entries()) ++count[static_cast<size_t>(entry.state)];
    const FolderProgress progress = window.comparison->progress();
    std::string text = "different " + std::to_string(count[static_cast<size_t>(EntryState::different)]) +
                       "   only left " + std::to_string(count[static_cast<size_t>(EntryState::only_left)]) +
                       "   only right " + std::to_string(count[static_cast<size_t>(EntryState::only_right)]) +
                       "   not comparable " + std::to_string(count[static_cast<size_t>(EntryState::not_comparable)]) +
                       "   same " + std::to_string(count[static_cast<size_t>(EntryState::same)]);
    // The number of files left is shown only after the listing is done; until then the label gives
    // the entries found so far. With both finished, the counts stand alone.
    if (!progress.listing_done)
        text += "   (reading the folders: " + std::to_string(progress.entries_known) + " entries so far)";
    else if (progress.files_left > 0)
        text += "   (" + std::to_string(progress.files_left) + " files left to compare)";
    // The label widget copies the string, so this one may go at the end of the function.
    CompoundString label(plain_compound(text));
    XtVaSetValues(window.counts, XmNlabelString, label.xm(), nullptr);
}

// Every entry that could not be read, in one dialog once the reading is done.
void report_unreadable_once() {
    if (window.unreadable_reported) return;
    // Set even when nothing turns out to be unreadable. A recompare after a save runs the slices
    // to their end again, and that must not bring the report up a second time.
    window.unreadable_reported = true;
    std::vector<std::string> named;
    size_t unreadable = 0;
    for (const FolderEntry& entry : window.comparison->entries()) {
        if (!entry.unreadable && entry.path != ".") continue;
        // Counting goes on past the limit while naming stops: 23 unreadable entries give 20 names
        // and the line "and 3 more".
        if (++unreadable <= entries_named) named.push_back(printable_path(entry.path) + ": " + entry.reason);
    }
    if (unreadable == 0) return;
    std::vector<std::string> lines{unreadable == 1 ? std::string("1 entry could not be read:")
                                                   : std::to_string(unreadable) + " entries could not be read:"};
    lines.insert(lines.end(), named.begin(), named.end());
    if (unreadable > entries_named) lines.push_back("and " + std::to_string(unreadable - entries_named) + " more");
    error_dialog_lines(window.shell, "Parlox Folder Error", lines);
}

// An Xt work procedure, run when no events are waiting. Each call advances the comparison a
// little, then brings the list and the counts up to date, so the window fills in as the reading
// goes on.
Boolean work_slice(XtPointer) {
    // The first limit is out of reach, so the time alone ends a slice.
    const bool more = window.comparison->advance(WorkBudget{SIZE_MAX, slice_time});
    folder_list_settled(window.comparison->settled_since(window.settled_cursor));
    show_counts();
    // False keeps the procedure registered for another slice; True, below, makes Xt remove it.
    if (more) return False;
    // Xt drops the procedure on its own here, so the id has to be cleared or keep_working would
    // take it for still running and not start it again.
    window.work = 0;
    report_unreadable_once();
    return True;
}

void keep_working() {
    if (window.work == 0) window.work = XtAppAddWorkProc(app_context, work_slice, nullptr);
}

// The status the program ends with: 1 once a difference was found, 2 when an
// entry could not be compared or the reading was left before it found any,
// 0 when everything is the same.
int folder_exit_status() {
    bool different = false;
    for (const FolderEntry& entry : window.comparison->entries()) {
        // One such entry outweighs every difference, wherever it stands: three different files and
        // one not comparable give 2.
        if (entry.state == EntryState::not_comparable) return 2;
        if (entry.state != EntryState::same && entry.state != EntryState::pending) different = true;
    }
    if (different) return 1;
    // No difference was found, but that means "the same" only if everything was read.
    return window.comparison->progress().done() ? 0 : 2;
}

std::string missing_name(const std::string& root) { return "(not in " + root + ")"; }

// Called by the list on a double click or Return, by the File menu and by step_file. Every check
// that can refuse comes before the first change of state, so a refusal leaves the open entry and
// the selection as they were.
void open_entry(size_t index) {
    const FolderEntry& entry = window.comparison->entries()[index];
    Display* display = XtDisplay(window.shell);
    if (entry.is_folder || entry.state == EntryState::pending || entry.state == EntryState::not_comparable) {
        XBell(display, 0);
        return;
    }
    if (session().loading) return;
    const bool has_left = entry.state != EntryState::only_right;
    const bool has_right = entry.state != EntryState::only_left;
    const std::string left = has_left ? window.comparison->left_path(index) : "/dev/null";
    const std::string right = has_right ? window.comparison->right_path(index) : "/dev/null";
    // A file on one side only opens against nothing, as with -empty.
    for (const std::string& path : {left, right})
        if (!check_input_file(window.shell, path.c_str(), true)) return;
    // Another file drops the choices made on the one on display.
    if (session().choices_unsaved &&
        !ask_question(toplevel, "Parlox Open Question",
                      "Choices were made since the merged file was last saved.\n"
                      "Open another file without saving them?"))
        return;
    // From here on step_file counts from this entry, and a save of the merged file compares it
    // again.
    window.open_entry = index;
    folder_list_select(index);
    const std::string left_name = has_left ? left : missing_name(window.comparison->left_root());
    const std::string right_name = has_right ? right : missing_name(window.comparison->right_root());
    load_both_files(left.c_str(), left_name.c_str(), right.c_str(), right_name.c_str());
    // Before it is realized the main window has no X window to raise.
    if (XtIsRealized(toplevel)) XRaiseWindow(display, XtWindow(toplevel));
}

// Looks from the open entry, or else the selected one, in the given direction and tries the first
// file to review. It stops there even if open_entry refuses it.
void step_file(int direction) {
    if (!window.comparison) return;
    const std::vector<FolderEntry>& entries = window.comparison->entries();
    const std::optional<size_t> from = window.open_entry ? window.open_entry : folder_list_selection();
    // The starting entry itself is skipped: from entry 2 going forward the search begins at 3.
    // With no start, it begins at the first or last entry. The index is signed so that going back
    // past 0 ends the loop; an empty list ends it at once, with the bell.
    long index = from ? static_cast<long>(*from) + direction : (direction > 0 ? 0 : static_cast<long>(entries.size()) - 1);
    for (; index >= 0 && index < static_cast<long>(entries.size()); index += direction) {
        if (is_file_to_review(entries[static_cast<size_t>(index)])) {
            open_entry(static_cast<size_t>(index));
            return;
        }
    }
    XBell(XtDisplay(toplevel), 0);
}

void file_menu_cb(Widget widget, XtPointer item, XtPointer) {
    switch (static_cast<FolderFileItem>(reinterpret_cast<intptr_t>(item))) {
    case FolderFileItem::open:
        if (const std::optional<size_t> selected = folder_list_selection()) open_entry(*selected);
        else XBell(XtDisplay(widget), 0);
        break;
    case FolderFileItem::exit: quit_cb(widget, nullptr, nullptr); break;
    }
}

// The menu has a single check button, so each call is a toggle and the item number is not needed.
void options_menu_cb(Widget, XtPointer, XtPointer) {
    window.show_identical = !window.show_identical;
    folder_list_show_identical(window.show_identical);
}

void set_file_items_sensitive(bool sensitive) {
    const MainWidgets& main = main_widgets();
    for (ViewItem item : {ViewItem::next_file, ViewItem::previous_file})
        if (Widget button = item_widget(main.view_menu, item)) XtSetSensitive(button, sensitive);
}

void build_window(const std::string& left, const std::string& right) {
    // Motif must not close the window by itself: the close request goes to quit_cb, the same way
    // out as Exit in the File menu.
    window.shell = XtVaCreatePopupShell("folders", topLevelShellWidgetClass, toplevel, XmNdeleteResponse,
                                        XmDO_NOTHING, nullptr);
    on_window_close(window.shell, quit_cb, nullptr);
    String title = nullptr;
    XtVaGetValues(window.shell, XmNtitle, &title, nullptr);
    // The title from the resources is kept as the prefix and copied before the new one is set, as
    // in "Parlox Folders: a  b".
    const std::string full_title = std::string(title && *title ? title : "Parlox Folders") + ": " + left + "  " + right;
    XtVaSetValues(window.shell, XmNtitle, full_title.c_str(), nullptr);

    Widget mainw = XtVaCreateWidget("folderw", xmMainWindowWidgetClass, window.shell, nullptr);
    // Labels and mnemonics come only from resources.
    Widget bar = XmVaCreateSimpleMenuBar(mainw, xt_text("folder_menubar"), XmVaCASCADEBUTTON, nullptr, 0,
                                         XmVaCASCADEBUTTON, nullptr, 0, nullptr);
    // The 0 ties this menu to the first cascade button of the bar, and the 1 below ties the
    // options menu to the second.
    XmVaCreateSimplePulldownMenu(bar, xt_text("folder_file_menu"), 0, file_menu_cb, XmVaPUSHBUTTON, nullptr, 0,
                                 nullptr, nullptr, XmVaSEPARATOR, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr,
                                 nullptr);
    XmVaCreateSimplePulldownMenu(bar, xt_text("folder_options_menu"), 1, options_menu_cb, XmVaCHECKBUTTON,
                                 nullptr, 0, nullptr, nullptr, nullptr);
    XtManageChild(bar);

    Widget form = XtVaCreateWidget("folderform", xmFormWidgetClass, mainw, nullptr);
    window.counts = XtVaCreateManagedWidget("counts", xmLabelWidgetClass, form, XmNtopAttachment, XmATTACH_FORM,
                                            XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                                            XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
    Widget list_form = XtVaCreateManagedWidget("listform", xmFormWidgetClass, form, XmNtopAttachment,
                                               XmATTACH_WIDGET, XmNtopWidget, window.counts, XmNbottomAttachment,
                                               XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                               XmNrightAttachment, XmATTACH_FORM, nullptr);
    // Needs the comparison to exist already, which is why it is made before the window is built.
    window.area = make_folder_list(list_form, *window.comparison, open_entry).area;
    XtManageChild(form);
    XtManageChild(mainw);
}

}  // namespace

// Creates the comparison first, then the window that refers to it, and only then starts the
// reading in the background. A second call does nothing, whatever folders it names.
void open_folder_comparison(const std::string& left, const std::string& right) {
    if (window.comparison) return;
    window.comparison = std::make_unique<FolderComparison>(left, right);
    build_window(left, right);
    show_counts();
    XtPopup(window.shell, XtGrabNone);
    XmProcessTraversal(window.area, XmTRAVERSE_CURRENT);
    set_file_items_sensitive(true);
    // Leaving asks first while choices are unsaved: the next file opened
    // would drop them too, and the user works through many.
    leave_as_folder_comparison(folder_exit_status);
    // The saved file may be one of the two just compared, so the open entry's state is worked out
    // afresh. The work procedure may have ended by then and is started again if so.
    on_merge_saved([] {
        if (!window.open_entry) return;
        window.comparison->recompare(*window.open_entry);
        keep_working();
    });
    keep_working();
}

bool folder_comparison_open() { return window.comparison != nullptr; }

const FolderComparison* folder_comparison() { return window.comparison.get(); }

void next_folder_file() { step_file(+1); }

void previous_folder_file() { step_file(-1); }
