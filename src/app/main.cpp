// parlox: a graphical difference browser for X.
#include "externs.h"
#include "parlox_app.h"

int main(int argc, char** argv) {
    start_up(argc, argv);
    XtAppMainLoop(app_context);
    return 0;
}
