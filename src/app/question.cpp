// A blocking yes-or-no question: the one nested event loop of the program.
#include "question.h"

#include "app_shell.h"
#include "x_util.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

// The answer: 0 while unanswered, 1 for OK, 2 for anything else.
constexpr int unanswered = 0;
constexpr int answered_ok = 1;
constexpr int answered_no = 2;

// The cell is shared between the call and the dialog, so that neither a late
// callback nor the dialog's destruction can write to it after the call ended.
using AnswerCell = std::shared_ptr<int>;

// The answer cell of each question on the screen, by the question's shell;
// its entry goes with the dialog.
std::map<Widget, AnswerCell> open_questions;

void answer(Widget widget, int value) {
    Widget shell = find_wm_shell(widget);
    auto found = open_questions.find(shell);
    if (found == open_questions.end()) return;
    int& answered = *found->second;
    if (answered == unanswered) answered = value;
    // The dialog is destroyed right after its own callback has finished.
    XtPopdown(find_wm_shell(widget));
}

void answer_ok(Widget widget, XtPointer, XtPointer) {
    answer(widget, answered_ok);
}

// Cancel, and the window manager's close of the question's shell.
void answer_no(Widget widget, XtPointer, XtPointer) {
    answer(widget, answered_no);
}

// The question can also go with its parent: that ends the wait as a refusal.
void question_destroyed(Widget dialog, XtPointer, XtPointer) {
    auto found = open_questions.find(find_wm_shell(dialog));
    if (found == open_questions.end()) return;
    if (*found->second == unanswered) *found->second = answered_no;
    open_questions.erase(found);
}

void set_text(Widget dialog, const char* resource, const char* text) {
    XtVaSetValues(dialog, XtVaTypedArg, resource, XmRString, text,
                  static_cast<int>(std::strlen(text) + 1), nullptr);
}

}  // namespace

bool ask_question(Widget parent, const char* title, const char* message) {
    XtAppContext context = XtWidgetToApplicationContext(parent);
    AnswerCell cell = std::make_shared<int>(unanswered);

    Arg args[1];
    XtSetArg(args[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    Widget dialog = XmCreateQuestionDialog(parent, xt_text("question"), args, 1);
    open_questions[XtParent(dialog)] = cell;
    XtAddCallback(dialog, XmNokCallback, answer_ok, nullptr);
    XtAddCallback(dialog, XmNcancelCallback, answer_no, nullptr);
    XtAddCallback(dialog, XtNdestroyCallback, question_destroyed, nullptr);

    // A window-manager close counts as Cancel and removes the dialog, instead
    // of only hiding it and leaving the wait without an answer.
    Widget shell = XtParent(dialog);
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    on_window_close(shell, answer_no, nullptr);
    destroy_when_dismissed(shell);

    set_text(dialog, XmNdialogTitle, title);
    set_text(dialog, XmNmessageString, message);
    XtSetSensitive(XmMessageBoxGetChild(dialog, XmDIALOG_HELP_BUTTON), False);
    XtManageChild(dialog);

    // After the answer, what it set off (the dialog's destruction and the
    // repainting under it) is done before the caller goes on.
    while (*cell == unanswered || XtAppPending(context)) XtAppProcessEvent(context, XtIMAll);
    return *cell == answered_ok;
}
