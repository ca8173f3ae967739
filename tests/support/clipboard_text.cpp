// Prints the text on the clipboard of the display it runs on, for the whole-program tests to
// read what a program copied: clipboard_text [selection]
// With "selection", the text last selected with the mouse (the X11 primary selection), which
// reads a view by a mouse selection alone, without its keys.
#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const bool selection = argc > 1 && std::strcmp(argv[1], "selection") == 0;
  const QByteArray text = QGuiApplication::clipboard()
                              ->text(selection ? QClipboard::Selection : QClipboard::Clipboard)
                              .toUtf8();
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
  return 0;
}
