#include <gtest/gtest.h>
#include <QApplication>

#include "qt_toolkit.h"

int main(int argc, char* argv[]) {
  // Listing the tests needs an application too, and no display is needed for either.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  WindowToolkit::setUpApplication();
  return RUN_ALL_TESTS();
}
