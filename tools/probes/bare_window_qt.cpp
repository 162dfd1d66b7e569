#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QWidget>

// The least a Qt Widgets program does to show a window, for comparison: empty, or with one
// button for each CAPTION, drawn in FACE at 16 pixels.
// Usage: bare_window [FACE CAPTION...]
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(108, 142);
  if (argc > 1) {
    QFont font(QString::fromUtf8(argv[1]));
    font.setPixelSize(16);
    window.setFont(font);
  }
  for (int i = 2; i < argc; ++i) {
    auto* button = new QPushButton(QString::fromUtf8(argv[i]), &window);
    button->setGeometry(0, (i - 2) * 48, 109, 47);
  }
  window.show();
  return QApplication::exec();
}
