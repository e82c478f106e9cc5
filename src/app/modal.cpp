// A blocking yes-or-no question: the one nested event loop of the program.
#include "modal.h"

#include "app_shell.h"
#include "main_window.h"
#include "resources.h"
#include "session.h"
#include "x_util.h"

#include <cstring>
#include <memory>

namespace {

// The answer: 0 while unanswered, 1 for OK, 2 for anything else.
constexpr int unanswered = 0;
constexpr int answered_ok = 1;
constexpr int answered_no = 2;

// The cell is shared between the call and the dialog, so that neither a late
// callback nor the dialog's destruction can write to it after the call ended.
using AnswerCell = std::shared_ptr<int>;

void answer(Widget widget, XtPointer cell, int value) {
    int& answered = *static_cast<AnswerCell*>(cell)->get();
    if (answered == unanswered) answered = value;
    // The dialog is destroyed right after its own callback has finished.
    XtPopdown(find_wm_shell(widget));
}

void answer_ok(Widget widget, XtPointer cell, XtPointer) {
    answer(widget, cell, answered_ok);
}

// Cancel, and the window manager's close of the question's shell.
void answer_no(Widget widget, XtPointer cell, XtPointer) {
    answer(widget, cell, answered_no);
}

// The question can also go with its parent: that ends the wait as a refusal.
void question_destroyed(Widget, XtPointer cell, XtPointer) {
    auto* held = static_cast<AnswerCell*>(cell);
    if (**held == unanswered) **held = answered_no;
    delete held;
}

void set_text(Widget dialog, const char* resource, const char* text) {
    XtVaSetValues(dialog, XtVaTypedArg, resource, XmRString, text,
                  static_cast<int>(std::strlen(text) + 1), nullptr);
}

}  // namespace

bool ask_question(Widget parent, const char* title, const char* message) {
    XtAppContext context = XtWidgetToApplicationContext(parent);
    AnswerCell cell = std::make_shared<int>(unanswered);
    auto* held = new AnswerCell(cell);

    Arg args[1];
    XtSetArg(args[0], XmNdialogStyle, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    Widget dialog = XmCreateQuestionDialog(parent, xt_text("question"), args, 1);
    XtAddCallback(dialog, XmNokCallback, answer_ok, held);
    XtAddCallback(dialog, XmNcancelCallback, answer_no, held);
    XtAddCallback(dialog, XtNdestroyCallback, question_destroyed, held);

    // A window-manager close counts as Cancel and removes the dialog, instead
    // of only hiding it and leaving the wait without an answer.
    Widget shell = XtParent(dialog);
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    on_window_close(shell, answer_no, held);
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
