#pragma once

#include <QString>
#include <QWidget>

#include "qt_toolkit.h"
#include "window_test.h"

// The Qt widget behind a control of window, for what only the Qt backend has to get right.
template <class T = QWidget>
T* Control(const WindowToolkit::Window* window, const char* name) {
  T* found = WindowToolkit::Widget(window)->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}
