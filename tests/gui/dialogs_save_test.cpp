// The blocking question and the save dialog on a loaded comparison whose
// differences all have the left side chosen.
#include "dialogs_support.h"

#include "open_dialogs.h"
#include "save_dialog.h"
#include "error_dialog.h"
#include "file_check.h"
#include "x_util.h"
#include "question.h"
#include "background_save.h"
#include "merge.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

using dialogs::DialogWatch;
using dialogs::message_of;
using dialogs::read_file;

const std::string left_text = "same 1\nleft only\nsame 2\nchanged on the left\nsame 3\n";
const std::string right_text = "same 1\nsame 2\nchanged on the right\nsame 3\nright only\n";

void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    std::string left = harness::write_file("left.txt", left_text);
    std::string right = harness::write_file("right.txt", right_text);
    harness::start_parlox({left, right});
    ASSERT_FALSE(session().no_files);
    for (Block* b = session().diff->first; b; b = b->next)
        if (b->left.kind != SAME) b->selected = LEFT;
}

enum class Reply { ok, cancel, window_close };

// What a question dialog showed when it came up.
struct Asked {
    std::string title, message;
    Widget parent = nullptr;
    bool help_managed = false, help_sensitive = true;
    unsigned char style = 0;
};

// Answers the first question that appears, from inside its own event loop,
// by a real click on one of its buttons or the window manager's close.
std::unique_ptr<DialogWatch> answer_question(const char* title, Reply reply, Asked& asked) {
    return std::make_unique<DialogWatch>(title, [reply, &asked](Widget shell) {
        Widget box = dialogs::dialog_box(shell);
        asked.title = dialogs::title_of(shell);
        asked.message = message_of(box);
        asked.parent = XtParent(shell);
        Widget help = XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON);
        asked.help_managed = XtIsManaged(help);
        asked.help_sensitive = XtIsSensitive(help);
        XtVaGetValues(box, XmNdialogStyle, &asked.style, nullptr);
        switch (reply) {
        case Reply::ok: dialogs::press(XmMessageBoxGetChild(box, XmDIALOG_OK_BUTTON)); break;
        case Reply::cancel:
            dialogs::press(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
            break;
        case Reply::window_close: dialogs::wm_close(shell); break;
        }
    });
}

// Opens the save dialog as the File menu does and returns its box.
Widget open_save_dialog() {
    busy_cursor_on(toplevel);
    save_dialog(toplevel, path_or_null(session().path[LEFT]));
    harness::settle();
    return dialogs::shown_named("savefile");
}

void choose(Widget box, const std::string& name) {
    XmTextSetString(XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT),
                    const_cast<char*>(name.c_str()));
    dialogs::click(XmFileSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON));
}

// The text of the save error over the box, which is then dismissed.
std::string save_error_over(Widget box) {
    Widget shell = harness::find_dialog("Parlox Save Error");
    Widget error = dialogs::dialog_box(shell);
    if (!error) return "(no error dialog)";
    EXPECT_EQ(XtParent(shell), box);
    std::string text = message_of(error);
    dialogs::click(XmMessageBoxGetChild(error, XmDIALOG_OK_BUTTON));
    return text;
}

bool nothing_left_open() {
    harness::settle();
    return dialogs::all_named("savefile").empty() && dialogs::all_named("question").empty();
}

std::string public_path(const std::string& name) { return dialogs::public_dir() + "/" + name; }

}  // namespace

// ---- The question ----

TEST(Question, EachWayOfAnsweringEndsTheWaitAndRemovesTheDialog) {
    start_once();
    struct Case {
        const char* what;
        Reply reply;
        bool expected;
    };
    const Case cases[] = {
        {"OK", Reply::ok, true},
        {"Cancel", Reply::cancel, false},
        {"window manager's close", Reply::window_close, false},
    };
    for (const Case& c : cases) {
        Asked asked;
        auto watch = answer_question("Some Question", c.reply, asked);
        bool result = ask_question(toplevel, "Some Question", "Go \"on\"?\nReally?");
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_TRUE(watch->seen()) << c.what;
        EXPECT_EQ(asked.title, "Some Question") << c.what;
        EXPECT_EQ(asked.message, "Go \"on\"?\nReally?") << c.what;
        EXPECT_EQ(asked.parent, toplevel) << c.what;
        EXPECT_TRUE(asked.help_managed) << c.what << ": Help is visible";
        EXPECT_FALSE(asked.help_sensitive) << c.what << ": Help cannot be pressed";
        EXPECT_EQ(asked.style, XmDIALOG_PRIMARY_APPLICATION_MODAL) << c.what;
        // Gone at once, before the caller goes on.
        EXPECT_TRUE(dialogs::all_named("question").empty()) << c.what;
    }
}

TEST(Question, EventsAreProcessedWhileItWaitsAndBeforeItReturns) {
    start_once();
    struct Step {
        Display* display;
        Atom ping;
        int pings = 0;
        int pings_before_answer = -1;
        Widget box = nullptr;
        void send_ping() const {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = XtWindow(toplevel);
            event.xclient.message_type = ping;
            event.xclient.format = 32;
            XSendEvent(display, XtWindow(toplevel), False, NoEventMask, &event);
        }
    } step{XtDisplay(toplevel), XInternAtom(XtDisplay(toplevel), "PARLOX_TEST_PING", False)};
    XtEventHandler count_pings = [](Widget, XtPointer data, XEvent* event, Boolean*) {
        if (event->type == ClientMessage) ++static_cast<Step*>(data)->pings;
    };
    XtAddEventHandler(toplevel, NoEventMask, True, count_pings, &step);

    // A first event while the question waits; a while later the answer, a
    // real click, followed by a second event, both read into the queue before
    // the loop looks again: the event behind the answer is still pending
    // when the answer comes.
    DialogWatch watch("Ping Question", [&step](Widget shell) {
        step.box = dialogs::dialog_box(shell);
        step.send_ping();
        XFlush(step.display);
        XtTimerCallbackProc answer = [](XtPointer data, XtIntervalId*) {
            auto* s = static_cast<Step*>(data);
            s->pings_before_answer = s->pings;
            dialogs::press(XmMessageBoxGetChild(s->box, XmDIALOG_OK_BUTTON));
            s->send_ping();
            XSync(s->display, False);
        };
        XtAppAddTimeOut(app_context, 200, answer, &step);
    });
    EXPECT_TRUE(ask_question(toplevel, "Ping Question", "Ping?"));
    EXPECT_EQ(step.pings_before_answer, 1);
    EXPECT_EQ(step.pings, 2);
    EXPECT_TRUE(dialogs::all_named("question").empty());
    XtRemoveEventHandler(toplevel, NoEventMask, True, count_pings, &step);
}

// ---- The save dialog ----

TEST(Save, DialogStartsInTheLeftFilesDirectoryAndCancelWritesNothing) {
    start_once();
    Widget box = open_save_dialog();
    ASSERT_NE(box, nullptr);
    unsigned char style = 0, response = 0;
    XtVaGetValues(box, XmNdialogStyle, &style, nullptr);
    XtVaGetValues(XtParent(box), XmNdeleteResponse, &response, nullptr);
    EXPECT_EQ(style, XmDIALOG_PRIMARY_APPLICATION_MODAL);
    EXPECT_EQ(response, XmDO_NOTHING);
    Widget help = XmFileSelectionBoxGetChild(box, XmDIALOG_HELP_BUTTON);
    EXPECT_TRUE(XtIsManaged(help));
    EXPECT_FALSE(XtIsSensitive(help));
    std::string dir = dialogs::joined(dialogs::resource_lines(box, XmNdirectory));
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    EXPECT_EQ(dir, session().path[LEFT]->substr(0, session().path[LEFT]->rfind('/')));

    std::string target = public_path("cancelled.txt");
    XmTextSetString(XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT),
                    const_cast<char*>(target.c_str()));
    dialogs::click(XmFileSelectionBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    EXPECT_TRUE(nothing_left_open());
    EXPECT_NE(access(target.c_str(), F_OK), 0);

    box = open_save_dialog();
    ASSERT_NE(box, nullptr);
    XmTextSetString(XmFileSelectionBoxGetChild(box, XmDIALOG_TEXT),
                    const_cast<char*>(target.c_str()));
    dialogs::wm_close(XtParent(box));
    EXPECT_TRUE(nothing_left_open());
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}

TEST(Save, ANewNameIsWrittenWithoutAQuestion) {
    start_once();
    Asked asked;
    auto watch = answer_question("Parlox Save Question", Reply::cancel, asked);
    Widget box = open_save_dialog();
    ASSERT_NE(box, nullptr);
    std::string target = public_path("new.txt");
    choose(box, target);
    EXPECT_FALSE(watch->seen());
    EXPECT_EQ(read_file(target), left_text);
    EXPECT_TRUE(nothing_left_open());
}

TEST(Save, AnExistingFileIsReplacedOnlyAfterOk) {
    start_once();
    struct Case {
        const char* what;
        Reply reply;
        bool replaced;
    };
    const Case cases[] = {
        {"Cancel", Reply::cancel, false},
        {"window manager's close of the question", Reply::window_close, false},
        {"OK", Reply::ok, true},
    };
    for (const Case& c : cases) {
        std::string target = dialogs::write_public_file("existing.txt", "old text\n", 0644);
        Asked asked;
        auto watch = answer_question("Parlox Save Question", c.reply, asked);
        Widget box = open_save_dialog();
        ASSERT_NE(box, nullptr);
        choose(box, target);
        EXPECT_TRUE(watch->seen()) << c.what;
        EXPECT_EQ(asked.message, "Overwrite \"" + target + "\"?") << c.what;
        EXPECT_EQ(asked.parent, box) << c.what << ": the question stands over the save dialog";
        EXPECT_EQ(read_file(target), c.replaced ? left_text : "old text\n") << c.what;
        // Either answer closes the save dialog.
        EXPECT_TRUE(nothing_left_open()) << c.what;
    }
}

TEST(Save, RefusedNamesKeepTheDialogOpenWithTheSystemsText) {
    start_once();
    std::string locked = dialogs::write_public_file("locked.txt", "kept\n", 0444);
    std::string in_missing_dir = public_path("no such dir/out.txt");
    std::string dir = public_path("a directory");
    mkdir(dir.c_str(), 0755);

    Asked asked;
    auto watch = answer_question("Parlox Save Question", Reply::ok, asked);
    Widget box = open_save_dialog();
    ASSERT_NE(box, nullptr);

    // Root may write anything: the permission case runs as an ordinary user.
    dialogs::as_unprivileged([&] { choose(box, locked); });
    EXPECT_FALSE(watch->seen()) << "no question for a file that may not be written";
    EXPECT_EQ(save_error_over(box), locked + ": Permission denied");
    EXPECT_EQ(read_file(locked), "kept\n");
    EXPECT_EQ(dialogs::shown_named("savefile"), box);

    choose(box, in_missing_dir);
    EXPECT_EQ(save_error_over(box), in_missing_dir + ": No such file or directory");
    EXPECT_EQ(dialogs::shown_named("savefile"), box);

    // A writable directory is asked about; writing then fails.
    choose(box, dir);
    EXPECT_TRUE(watch->seen());
    EXPECT_EQ(asked.message, "Overwrite \"" + dir + "\"?");
    EXPECT_EQ(save_error_over(box), dir + ": Is a directory");
    EXPECT_EQ(dialogs::shown_named("savefile"), box);

    // After the refusals a good name still saves.
    std::string target = public_path("after refusals.txt");
    choose(box, target);
    EXPECT_EQ(read_file(target), left_text);
    EXPECT_TRUE(nothing_left_open());
}

// The question's loop runs inside the save dialog's own callback, so the
// dialog must not go away under it: its window-manager close waits for the
// answer, and a refusal then closes it without writing.
TEST(Save, ClosingTheSaveDialogWhileTheQuestionWaitsWaitsForTheAnswer) {
    start_once();
    std::string target = dialogs::write_public_file("closed under.txt", "old text\n", 0644);
    Widget box = open_save_dialog();
    ASSERT_NE(box, nullptr);
    Widget save_shell = XtParent(box);
    bool save_dialog_stayed = false;
    DialogWatch watch("Parlox Save Question", [&](Widget question_shell) {
        dialogs::wm_close(save_shell);
        harness::settle();
        save_dialog_stayed = dialogs::shown_named("savefile") != nullptr;
        dialogs::press(XmMessageBoxGetChild(dialogs::dialog_box(question_shell),
                                            XmDIALOG_CANCEL_BUTTON));
    });
    choose(box, target);
    EXPECT_TRUE(watch.seen());
    EXPECT_TRUE(save_dialog_stayed);
    EXPECT_EQ(read_file(target), "old text\n");
    EXPECT_TRUE(nothing_left_open());
}

// ---- Saving into a FIFO ----

namespace {

// Runs the event loop until `condition` holds; false when it has not within
// `timeout`. A running save's own timer keeps the loop from sleeping long.
bool run_until(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    XtIntervalId wake = 0;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!wake) wake = XtAppAddTimeOut(app_context, 50, [](XtPointer id, XtIntervalId*) {
            *static_cast<XtIntervalId*>(id) = 0;
        }, &wake);
        XtAppProcessEvent(app_context, XtIMAll);
    }
    if (wake) XtRemoveTimeOut(wake);
    return true;
}

// A FIFO and the test's end of it, open for reading and writing, so that the
// FIFO always has a reader and the test can fill it.
struct Fifo {
    std::string path;
    int fd = -1;
    explicit Fifo(const std::string& name) : path(public_path(name)) {
        unlink(path.c_str());
        mkfifo(path.c_str(), 0666);
    }
    ~Fifo() {
        if (fd >= 0) close(fd);
        unlink(path.c_str());
    }
    void open_end() { fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }
    // Fills the FIFO until it takes no more.
    void fill() {
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
    }
    // Everything in the FIFO now.
    std::string drain() {
        std::string got;
        char block[4096];
        for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) got.append(block, static_cast<size_t>(n));
        return got;
    }
};

}  // namespace

// A FIFO that nothing reads is refused at once, with that reason, and the
// dialog stays; one with a reader gets the merged text and the dialog closes.
TEST(Save, IntoAFifoWithAndWithoutAReader) {
    start_once();
    Fifo fifo("fifo");
    Asked asked;
    auto watch = answer_question("Parlox Save Question", Reply::ok, asked);
    Widget box = open_save_dialog();
    ASSERT_NE(box, nullptr);
    choose(box, fifo.path);
    EXPECT_EQ(save_error_over(box), fifo.path + ": nothing reads from it");
    EXPECT_EQ(dialogs::shown_named("savefile"), box);

    fifo.open_end();
    ASSERT_GE(fifo.fd, 0);
    watch = answer_question("Parlox Save Question", Reply::ok, asked);
    choose(box, fifo.path);
    EXPECT_TRUE(run_until([] { return dialogs::shown_named("savefile") == nullptr; }))
        << "the dialog closes once the text is written";
    EXPECT_EQ(fifo.drain(), left_text);
    EXPECT_FALSE(background_save_running());
    EXPECT_TRUE(nothing_left_open());
}

// While a full FIFO waits for its reader, the dialog's OK waits too, and
// Cancel drops the save: nothing more goes into the FIFO.
TEST(Save, CancelWhileAFifoWaitsDropsTheSave) {
    start_once();
    Fifo fifo("full fifo");
    fifo.open_end();
    ASSERT_GE(fifo.fd, 0);
    fifo.fill();
    Asked asked;
    auto watch = answer_question("Parlox Save Question", Reply::ok, asked);
    Widget box = open_save_dialog();
    ASSERT_NE(box, nullptr);
    choose(box, fifo.path);
    harness::settle();
    EXPECT_TRUE(background_save_running());
    EXPECT_EQ(dialogs::shown_named("savefile"), box);
    Widget ok = XmFileSelectionBoxGetChild(box, XmDIALOG_OK_BUTTON);
    EXPECT_FALSE(XtIsSensitive(ok)) << "OK waits for the save";
    dialogs::click(XmFileSelectionBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    EXPECT_FALSE(background_save_running());
    EXPECT_TRUE(nothing_left_open());
    const std::string left_in_fifo = fifo.drain();
    EXPECT_FALSE(left_in_fifo.empty());
    EXPECT_EQ(left_in_fifo, std::string(left_in_fifo.size(), 'f')) << "only what the test put in";
}

// The writer on its own: it reports only from the event loop, finishes a
// target that takes everything, and fails one that takes nothing once the
// allowed time has passed.
TEST(BackgroundSave, FinishesOrFailsFromTheEventLoop) {
    start_once();
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "the null device" : "a full FIFO");
        Fifo fifo("stalled fifo");
        if (!takes) {
            fifo.open_end();
            ASSERT_GE(fifo.fd, 0);
            fifo.fill();
        }
        StreamSave stream;
        ASSERT_EQ(begin_save(takes ? "/dev/null" : fifo.path.c_str(), session().diff->first, stream), 0);
        ASSERT_TRUE(stream.is_open());
        int result = -1;
        auto start = std::chrono::steady_clock::now();
        save_in_background(std::move(stream), [&](int error) { result = error; }, std::chrono::milliseconds(400));
        EXPECT_EQ(result, -1) << "not before it returns";
        EXPECT_TRUE(run_until([&] { return result != -1; }));
        EXPECT_EQ(result, takes ? 0 : save_error_stalled);
        if (!takes) {
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
        }
        EXPECT_FALSE(background_save_running());
    }
}
