#include "main_window.h"

namespace {

MainWidgets widgets;

}  // namespace

const MainWidgets& main_widgets() {
    return widgets;
}

MainWidgets& main_widgets_to_build() {
    return widgets;
}
