// How the window's event handlers are called: none of their exceptions reaches Qt, and each
// goes to whatever the program's start-up named to show it.
#pragma once

#include <QObject>
#include <exception>

namespace kurswandler {

// Takes an exception that an event handler raised; it must not throw.
using ExceptionHandler = void (*)(const std::exception_ptr& error);

// Named by the application object; nullptr puts back the fallback, which writes the
// message to standard error.
void SetExceptionHandler(ExceptionHandler handler);

// Hands an exception to the named handler.
void HandleException(const std::exception_ptr& error);

// Throwing through Qt's signal machinery is undefined behaviour, so every handler is
// called from here: whatever it throws is handed over, and the loop goes on. Handlers take
// the sender, as event handlers do, and return nothing.
template <class Sender, class Signal, class Form>
void ConnectEvent(Sender* sender, Signal signal, Form* form, void (Form::*handler)(QObject*)) {
  QObject::connect(sender, signal, form, [sender, form, handler] {
    try {
      (form->*handler)(sender);
    } catch (...) {
      HandleException(std::current_exception());
    }
  });
}

}  // namespace kurswandler
