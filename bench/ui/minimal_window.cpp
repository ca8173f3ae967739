// The yardstick of the start-up benchmark: the smallest Qt program with a main window and a
// text editor. It says when the window is shown and then runs until it is killed.
#include <QApplication>
#include <QMainWindow>
#include <QTextEdit>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QTextEdit);
  window.resize(1000, 600);
  window.show();
  std::printf("Main window shown\n");
  std::fflush(stdout);
  return QApplication::exec();
}
