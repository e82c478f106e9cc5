// The menu bar: the five menus, what their items do, which of them can be
// chosen, and the Options menu's live state.
#include "menus.h"

#include "app_shell.h"
#include "resources.h"
#include "session.h"
#include "open_dialogs.h"
#include "save_policy.h"
#include "about.h"
#include "legend.h"
#include "find_dialog.h"
#include "manual.h"
#include "mergeout.h"
#include "x_util.h"
#include "choosing.h"
#include "current_difference.h"
#include "navigation.h"
#include "folder_window.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

MenuBarWidgets widgets{};
OptionActions option_actions;


// The Options menu's live state, started from the resources.
Options option_state;
// Whether the menus were last set for no pair of files.
bool menus_show_no_files = false;

}  // namespace

const Options& current_options() {
    return option_state;
}

namespace {

Widget menu_item(Widget menu, const char* name) {
    return menu ? XtNameToWidget(menu, name) : nullptr;
}

void set_item_sensitive(const char* name, bool sensitive) {
    if (Widget item = menu_item(widgets.file_menu, name)) XtSetSensitive(item, sensitive);
}

// The item of a menu that a simple menu's callback reports by its position.
template <typename Item>
Item item_of(XtPointer client_data) {
    return static_cast<Item>(reinterpret_cast<intptr_t>(client_data));
}



void set_file_item_sensitive(FileItem item, bool sensitive) {
    set_item_sensitive(item_name(item).c_str(), sensitive);
}


}  // namespace

Options options_from_resources() {
    return Options{app_resources.overview != False, app_resources.horz_scrollbar != False,
                   app_resources.drag_scroll != False, app_resources.inline_highlight != False};
}

MenuBarWidgets build_menu_bar(Widget mainw, const OptionActions& actions) {
    option_state = options_from_resources();
    option_actions = actions;
    // Labels and mnemonics come only from resources, so none is given here.
    widgets.bar = XmVaCreateSimpleMenuBar(
        mainw, xt_text("menubar"), XmVaCASCADEBUTTON, nullptr, 0, XmVaCASCADEBUTTON, nullptr, 0,
        XmVaCASCADEBUTTON, nullptr, 0, XmVaCASCADEBUTTON, nullptr, 0, XmVaCASCADEBUTTON, nullptr,
        0, nullptr);
    // Measured before the pull-downs exist: the shell's minimum size rests on it.
    widgets.preferred_width = preferred_width(widgets.bar);

    widgets.file_menu = XmVaCreateSimplePulldownMenu(
        widgets.bar, xt_text("file_menu"), 0, file_menu_cb, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr,
        XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr,
        XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, XmVaSEPARATOR, XmVaPUSHBUTTON, nullptr, 0,
        nullptr, nullptr, nullptr);
    menus_show_no_files = session().no_files;
    if (session().no_files) {
        set_open_sensitive(false);
        set_save_sensitive(false);
    }
    if (session().three_way) set_open_all_sensitive(false);
    widgets.view_menu = XmVaCreateSimplePulldownMenu(
        widgets.bar, xt_text("view_menu"), 1, view_menu_cb, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr,
        XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr,
        XmVaSEPARATOR, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr,
        // Next File and Previous File, for a folder comparison.
        XmVaSEPARATOR, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, XmVaPUSHBUTTON, nullptr, 0, nullptr,
        nullptr, nullptr);
    for (ViewItem item : {ViewItem::next_file, ViewItem::previous_file})
        XtSetSensitive(item_widget(widgets.view_menu, item), folder_comparison_open());
    widgets.select_menu = XmVaCreateSimplePulldownMenu(
        widgets.bar, xt_text("select_menu"), 2, select_menu_cb, XmVaPUSHBUTTON, nullptr, 0, nullptr,
        nullptr, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, XmVaSEPARATOR, XmVaPUSHBUTTON,
        nullptr, 0, nullptr, nullptr,
        // The current difference's three items.
        XmVaSEPARATOR, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, XmVaPUSHBUTTON, nullptr, 0,
        nullptr, nullptr, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr,
        // Undo and Redo.
        XmVaSEPARATOR, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, XmVaPUSHBUTTON, nullptr, 0,
        nullptr, nullptr,
        // A three-way comparison's: both versions, either first, and the base.
        XmVaSEPARATOR, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, XmVaPUSHBUTTON, nullptr, 0,
        nullptr, nullptr, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, nullptr);
    for (SelectItem item : {SelectItem::both_left_first, SelectItem::both_right_first, SelectItem::base_here})
        XtSetSensitive(item_widget(widgets.select_menu, item), session().three_way);
    widgets.options_menu = XmVaCreateSimplePulldownMenu(
        widgets.bar, xt_text("options_menu"), 3, options_menu_cb, XmVaCHECKBUTTON, nullptr, 0, nullptr,
        nullptr, XmVaCHECKBUTTON, nullptr, 0, nullptr, nullptr, XmVaCHECKBUTTON, nullptr, 0,
        nullptr, nullptr, XmVaCHECKBUTTON, nullptr, 0, nullptr, nullptr, nullptr);
    widgets.help_menu = XmVaCreateSimplePulldownMenu(
        widgets.bar, xt_text("help_menu"), 4, help_menu_cb, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr,
        XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr, XmVaPUSHBUTTON, nullptr, 0, nullptr, nullptr,
        nullptr);

    XtVaSetValues(widgets.bar, XmNmenuHelpWidget, item_widget(widgets.bar, MenuBarItem::help), nullptr);
    // Set without notifying: the variables already hold these states.
    XmToggleButtonSetState(menu_item(widgets.options_menu, item_name(OptionsItem::overview).c_str()), option_state.overview, False);
    XmToggleButtonSetState(menu_item(widgets.options_menu, item_name(OptionsItem::horz_scrollbar).c_str()), option_state.horz_scrollbar, False);
    XmToggleButtonSetState(menu_item(widgets.options_menu, item_name(OptionsItem::drag_scroll).c_str()), option_state.drag_scroll, False);
    XmToggleButtonSetState(menu_item(widgets.options_menu, item_name(OptionsItem::inline_highlight).c_str()), option_state.inline_highlight, False);
    option_actions.inline_highlight(option_state.inline_highlight);
    XtManageChild(widgets.bar);
    return widgets;
}

void file_menu_cb(Widget widget, XtPointer item, XtPointer) {
    switch (item_of<FileItem>(item)) {
    case FileItem::open_both:
        set_open_all_sensitive(false);
        busy_cursor_on(toplevel);
        open_both_dialog(toplevel, dialog_path_or_null(session().path[LEFT]), dialog_path_or_null(session().path[RIGHT]));
        break;
    case FileItem::open_left:
        set_open_all_sensitive(false);
        busy_cursor_on(toplevel);
        open_left_dialog(toplevel, dialog_path_or_null(session().path[LEFT]));
        break;
    case FileItem::open_right:
        set_open_all_sensitive(false);
        busy_cursor_on(toplevel);
        open_right_dialog(toplevel, dialog_path_or_null(session().path[RIGHT]));
        break;
    case FileItem::save:
        save_chosen_text(toplevel);
        break;
    case FileItem::exit:
        quit_cb(widget, nullptr, nullptr);
        break;
    }
}

namespace {

// Whether a menu item was activated from the keyboard: by its accelerator,
// its mnemonic or Return in the menu.
bool from_keyboard(XtPointer call_data) {
    const auto* report = static_cast<const XmAnyCallbackStruct*>(call_data);
    return report && report->event &&
           (report->event->type == KeyPress || report->event->type == KeyRelease);
}

}  // namespace

void view_menu_cb(Widget, XtPointer item, XtPointer call_data) {
    const ViewItem chosen = item_of<ViewItem>(item);
    const bool keyed = from_keyboard(call_data) && chosen != ViewItem::find;
    // The first Next from the keyboard, while no frame has shown which
    // difference is current, reaches the first difference from the top row
    // on: one near the top would otherwise be passed over unseen.
    const bool first_sight = keyed && current_frame_awaits_keys() && !reached_difference();
    switch (chosen) {
    case ViewItem::previous_difference: previous_difference(nullptr); break;
    case ViewItem::next_difference:
        if (first_sight) next_difference_from_top(false);
        else next_difference(nullptr);
        break;
    case ViewItem::next_unchosen:
        if (first_sight) next_difference_from_top(true);
        else next_unchosen_difference();
        break;
    case ViewItem::find: show_find_dialog(toplevel); break;
    case ViewItem::next_file: next_folder_file(); break;
    case ViewItem::previous_file: previous_folder_file(); break;
    }
    if (keyed) current_difference_comes_into_sight();
}

void select_menu_cb(Widget, XtPointer item, XtPointer call_data) {
    const SelectItem chosen = item_of<SelectItem>(item);
    if (from_keyboard(call_data) &&
        (chosen == SelectItem::left_here || chosen == SelectItem::right_here ||
         chosen == SelectItem::clear_here))
        current_difference_comes_into_sight();
    switch (chosen) {
    case SelectItem::all_left: choose_all(LEFT); break;
    case SelectItem::all_right: choose_all(RIGHT); break;
    case SelectItem::clear: clear_choices(); break;
    case SelectItem::left_here: choose_here(LEFT); break;
    case SelectItem::right_here: choose_here(RIGHT); break;
    case SelectItem::clear_here: choose_here(NEITHER); break;
    case SelectItem::undo: undo_choice(); break;
    case SelectItem::redo: redo_choice(); break;
    case SelectItem::both_left_first: choose_here(LEFT_THEN_RIGHT); break;
    case SelectItem::both_right_first: choose_here(RIGHT_THEN_LEFT); break;
    case SelectItem::base_here: choose_here(BASE); break;
    }
}

void options_menu_cb(Widget, XtPointer item, XtPointer) {
    // The variables, not the toggles, are the truth: each activation flips one.
    switch (item_of<OptionsItem>(item)) {
    case OptionsItem::overview:
        option_state.overview = !option_state.overview;
        option_actions.overview(option_state.overview);
        break;
    case OptionsItem::horz_scrollbar:
        option_state.horz_scrollbar = !option_state.horz_scrollbar;
        option_actions.horz_scrollbar(option_state.horz_scrollbar);
        break;
    case OptionsItem::drag_scroll:
        option_state.drag_scroll = !option_state.drag_scroll;
        option_actions.drag_scroll(option_state.drag_scroll);
        break;
    case OptionsItem::inline_highlight:
        option_state.inline_highlight = !option_state.inline_highlight;
        option_actions.inline_highlight(option_state.inline_highlight);
        break;
    }
}

void help_menu_cb(Widget, XtPointer item, XtPointer) {
    switch (item_of<HelpItem>(item)) {
    case HelpItem::about: show_about_box(toplevel); break;
    case HelpItem::manual: show_manual(toplevel); break;
    case HelpItem::legend: show_legend(toplevel); break;
    }
}

void menus_follow_comparison() {
    // A pair that failed leaves nothing to reload or save; the first pair
    // that loads gives both back.
    if (session().no_files) {
        set_open_sensitive(false);
        set_save_sensitive(false);
    } else if (menus_show_no_files) {
        set_open_sensitive(true);
        set_save_sensitive(true);
    }
    menus_show_no_files = session().no_files;
}

void set_open_sensitive(bool sensitive) {
    // Single-side reloads need a loaded pair; a three-way comparison's files
    // come from the command line only.
    if (sensitive && (session().no_files || session().three_way)) return;
    set_file_item_sensitive(FileItem::open_left, sensitive);
    set_file_item_sensitive(FileItem::open_right, sensitive);
}

void set_open_all_sensitive(bool sensitive) {
    if (sensitive && session().three_way) return;
    set_file_item_sensitive(FileItem::open_both, sensitive);
    set_open_sensitive(sensitive);
}

void set_save_sensitive(bool sensitive) {
    set_file_item_sensitive(FileItem::save, sensitive);
}

