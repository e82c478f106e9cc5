// parlox: a graphical difference browser for X.
#include "app_shell.h"
#include "startup.h"

int main(int argc, char** argv) {
    start_up(argc, argv);
    XtAppMainLoop(app_context);
    return 0;
}
