// The least a window with text must load, for comparison with Kurswandler's start-up: one
// window with a line of text in the default font and an empty line edit.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare");
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel("Hier bitte den Betrag eingeben (z.B. 99,99) :"));
  layout->addWidget(new QLineEdit);
  window.show();
  return QApplication::exec();
}
