// The application object, in place of a class library's: title, form creation, the message
// loop, the error display, and the one place where an event handler's exception is shown.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <exception>
#include <memory>
#include <vector>

#include "PlatformReport.h"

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

  // Shows the main window and runs the message loop until it is closed. Throws where the
  // window system cannot make the window.
  void Run();

  // A message box with the exception's message as plain text, captioned with the title,
  // as a dialog of the main window; where no box can be shown, standard error.
  void ShowException(const std::exception& error);

  // Shows whatever was thrown, the way an event handler's exception is shown.
  void HandleException(const std::exception_ptr& error);

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<PlatformReport> startReport_;  // from before Qt starts until the loop runs
  std::unique_ptr<QApplication> qt_;
  QString title_;
  std::vector<std::unique_ptr<QWidget>> forms_;  // destroyed before qt_
  QWidget* mainForm_ = nullptr;
};

// The one application object, once it exists.
extern TApplication* Application;

}  // namespace kurswandler
