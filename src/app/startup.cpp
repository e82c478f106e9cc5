// Start-up in its order, and the wiring of the application's modules.
#include "startup.h"

#include "app_shell.h"
#include "command_line.h"
#include "current_difference.h"
#include "error_dialog.h"
#include "file_check.h"
#include "find_in_view.h"
#include "inline_marks.h"
#include "main_window.h"
#include "menus.h"
#include "merge_title.h"
#include "choosing.h"
#include "find_dialog.h"
#include "folder_arguments.h"
#include "folder_window.h"
#include "navigation.h"
#include "mergeout.h"
#include "open_dialogs.h"
#include "overview.h"
#include "process_setup.h"
#include "resources.h"
#include "session.h"
#include "toolkit_setup.h"
#include "typed_text.h"
#include "view.h"
#include "wheel.h"
#include "x_util.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Takes one file argument for `side`: "-" becomes a private copy of
// standard input, which both "-" arguments share, since it can be read only
// once. False when the file fails its checks (the check has shown why).
bool take_file_argument(const FileArgument& argument, Side side) {
    if (is_standard_input(argument)) {
        if (!session().stdin_copy_path) take_stdin_copy_path(copy_standard_input());
        take_file(side, *session().stdin_copy_path, app_resources.filename ? app_resources.filename : "");
        return true;
    }
    if (!check_input_file(toplevel, argument.word)) return false;
    take_file(side, argument.word, argument.word);
    return true;
}

// The two folders of a folder comparison, opened once the main window shows.
using FolderPair = std::optional<std::pair<std::string, std::string>>;

// Takes the file arguments into the session; returns the two folders when
// they are folders.
FolderPair handle_arguments(int argc, char** argv) {
    std::vector<FileArgument> files = file_arguments(argc, argv);
    if (files.empty()) {
        start_without_files(KeepPaths::no);
        return std::nullopt;
    }
    // -ask with one file: it goes on the left, and the open dialog asks for
    // the right one once the window shows.
    if (files.size() == 1 && app_resources.ask_for_files) {
        const bool taken = take_file_argument(files[0], LEFT);
        const std::string name = session().name[LEFT];
        start_without_files(taken ? KeepPaths::yes : KeepPaths::no);
        if (taken) take_file(LEFT, *session().path[LEFT], name);
        return std::nullopt;
    }
    if (files.size() != 2 && files.size() != 3) exit_with_usage();
    if (files.size() == 2) {
        // Two folders: the comparison window starts without files.
        if (both_folders(files[0], files[1])) {
            start_without_files(KeepPaths::no);
            return std::make_pair(files[0].word, files[1].word);
        }
        take_file_in_folder(files[0], files[1]);
    }
    // Three files are LOCAL BASE REMOTE: the base's pane stands between.
    const bool taken = files.size() == 2
                           ? take_file_argument(files[0], LEFT) && take_file_argument(files[1], RIGHT)
                           : take_file_argument(files[0], LEFT) && take_file_argument(files[1], BASE) &&
                                 take_file_argument(files[2], RIGHT);
    if (!taken) {
        start_without_files(KeepPaths::yes);
        return std::nullopt;
    }
    load_first_pair();
    // -quit: the same files end the program before any window shows.
    if (session().diff->status == 0 && app_resources.quit_if_same) std::exit(exit_status());
    return std::nullopt;
}

// Builds and maps the main window, handing each part of the frame to the
// module that works it; from then on every new comparison reaches what
// shows it through the session.
void show_main_window() {
    const Options shown = options_from_resources();
    ComparisonView& view = main_view();
    const bool three = session().three_way;
    build_main_window(shown, [&view](Widget mainw) {
        return build_menu_bar(mainw, OptionActions{show_overview_strip, show_horizontal_bar,
                                                   [&view](bool on) {
                                                       view.set_drag_scrolling(on);
                                                       navigation_drag_scrolling(on);
                                                   },
                                                   show_inline_marks});
    }, three);
    const MainWidgets& w = main_widgets();
    // Left to right: local, base and remote in three panes, else left and right.
    const auto across = [three](Widget left, Widget base, Widget right) {
        return three ? std::vector<Widget>{left, base, right} : std::vector<Widget>{left, right};
    };
    view.attach(ViewWidgets{across(w.left_text, w.base_text, w.right_text),
                            across(w.linenuml, w.linenumb, w.linenumr),
                            across(w.fnamel, w.fnameb, w.fnamer),
                            across(w.sbl, w.sbb, w.sbr),
                            w.sb,
                            w.sbh},
                shown.drag_scroll);
    // The panes' keys work wherever the pointer is in the main window: over
    // the strip, the headers, the bars and the menu bar too, keys go to a
    // pane (the panes scroll together, so any will do). Menus that are
    // pulled down and the accelerators keep their keys.
    XtSetKeyboardFocus(w.mainw, w.left_text);
    install_overview(view, StripWidgets{w.form3, across(w.sbl, w.sbb, w.sbr),
                                        three ? std::vector<Widget>{w.dam, w.damb} : std::vector<Widget>{w.dam}});
    install_navigation(view, shown.drag_scroll);
    install_choosing(view);
    install_find_keys(view.widgets().panes);
    install_wheel(view, w.dam);
    // What is drawn in the panes besides the text: the changes within lines,
    // then over the rows the found match and the current difference's frame.
    install_inline_marks(view);
    install_find_in_view(view);
    install_current_difference(view, w.dam);
    when_open_dialog_closes([] { set_open_all_sensitive(true); });
    // What is kept of the old comparison goes first: the choices made, the
    // current difference, the found match and the marks within lines. The panes must never draw
    // them on the new one, whose Blocks are new.
    const auto show_in_view = [&view] {
        view.show_comparison(session().diff.get(), pane_names());
    };
    on_comparison_changed(forget_choices);
    on_comparison_changed(forget_current_difference);
    on_comparison_changed(forget_found_match);
    on_comparison_changed(inline_marks_follow_comparison);
    on_comparison_changed(show_in_view);
    on_comparison_changed(overview_follow_comparison);
    on_comparison_changed(menus_follow_comparison);
    on_comparison_changed(current_difference_follow_comparison);
    on_comparison_changed(title_follow_choices);
    show_in_view();

    title_follow_choices();
    XtRealizeWidget(toplevel);
    const int min_width = menu_bar_preferred_width();
    XtVaSetValues(toplevel, XmNminWidth, min_width, XmNminHeight, min_width * 3 / 4, nullptr);
    add_frame_event_handlers();
    current_difference_follow_comparison();
    // Only now that the main window is mapped do start-up errors come up
    // above it, and hold it while they are up.
    show_waiting_error_dialogs();
}

// -ask: the open dialog comes up for the files the command line did not
// give, as File → Open Files would for both, or for the right side alone.
void ask_for_missing_files() {
    if (!app_resources.ask_for_files || !session().no_files) return;
    set_open_all_sensitive(false);
    busy_cursor_on(toplevel);
    if (session().path[LEFT] && !session().path[RIGHT])
        open_right_dialog(toplevel, dialog_path_or_null(session().path[LEFT]));
    else
        open_both_dialog(toplevel, nullptr, nullptr);
}

}  // namespace

ComparisonView& main_view() {
    static ComparisonView view;
    return view;
}

void start_up(int argc, char** argv) {
    prepare_process(argv[0]);
    // Help and version need no display.
    if (const InformationRequest request = information_request(argc, argv);
        request != InformationRequest::none)
        exit_with_information(request);
    open_toolkit(argc, argv);

    make_icon();
    read_application_resources(toplevel);
    // utf8: auto follows the character set of the user's locale, as a
    // terminal does; in any other locale the files are judged byte by byte.
    const Setting utf8 = utf8_setting();
    app_resources.utf8 = utf8 == Setting::on || (utf8 == Setting::automatic && user_locale_is_utf8());
    // Before any text field is made: a field takes typed text in the locale
    // it was made in.
    if (app_resources.utf8) take_typed_text_as_utf8();
    show_output_file_title();
    check_app_defaults_version();
    install_handlers();
    arrange_cleanup();

    const FolderPair folders = handle_arguments(argc, argv);
    show_main_window();
    ask_for_missing_files();
    if (folders) open_folder_comparison(folders->first, folders->second);
}
