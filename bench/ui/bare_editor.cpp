// The yardstick of the keystroke benchmark seen from outside: a bare QMainWindow with a
// QPlainTextEdit holding the file named on the command line, as large as the program's main
// window. It says when the window is shown and then runs until it is killed.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 1;
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  QMainWindow window;
  auto* editor = new QPlainTextEdit;
  editor->setPlainText(QString::fromUtf8(file.readAll()));
  window.setCentralWidget(editor);
  window.setWindowTitle(QStringLiteral("bare editor"));
  window.resize(1000, 600);
  window.show();
  editor->setFocus();
  std::printf("Main window shown\n");
  std::fflush(stdout);
  return QApplication::exec();
}
