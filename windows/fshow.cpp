#include "fshow.h"

fshow::fshow() : Window({"閲覧", 3105, 3645, 5325, 4320, false}) {}
