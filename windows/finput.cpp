#include "finput.h"

finput::finput() : Window({"入力", 3105, 3660, 5325, 4320, false}) {}
