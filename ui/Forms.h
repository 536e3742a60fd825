// The small platform layer the window and start-up stand on, in place of a class library
// with an application object: title, form creation, message loop, error display, and
// the one place where an event handler's exception is caught.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kurswandler {

class TApplication {
 public:
  // Qt wants the command line for its own options; the program reads none of its own.
  TApplication(int& argc, char** argv);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize();
  void SetTitle(const QString& title);
  QString Title() const;

  // Creates a form, stores it in `reference`; the first form created is the main window.
  template <class Form>
  void CreateForm(Form*& reference) {
    auto form = std::make_unique<Form>();
    reference = form.get();
    if (mainForm_ == nullptr) mainForm_ = form.get();
    forms_.push_back(std::move(form));
  }

  // Shows the main window and runs the message loop until it is closed.
  void Run();

  // A message box with the exception's message as plain text, captioned with the title,
  // as a dialog of the main window.
  void ShowException(const std::exception& error);

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> qt_;
  QString title_;
  std::vector<std::unique_ptr<QWidget>> forms_;  // destroyed before qt_
  QWidget* mainForm_ = nullptr;
};

// The one application object, once it exists.
extern TApplication* Application;

// Throwing through Qt's signal machinery is undefined behaviour, so every handler is
// called from here: whatever it throws goes to the application object, and the loop
// goes on. Handlers take the sender, as event handlers do, and return nothing.
template <class Sender, class Signal, class Form>
void ConnectEvent(Sender* sender, Signal signal, Form* form, void (Form::*handler)(QObject*)) {
  QObject::connect(sender, signal, form, [sender, form, handler] {
    try {
      (form->*handler)(sender);
    } catch (const std::exception& error) {
      Application->ShowException(error);
    } catch (...) {
      Application->ShowException(std::runtime_error("Unbekannter Fehler."));
    }
  });
}

}  // namespace kurswandler
