#include "main_window.h"

MainWidgets w;
