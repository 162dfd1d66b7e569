#pragma once

// Resource numbers shared by qiro.rc and the code that loads them.
#define QIRO_ICON 1
