// The handler that event handlers' exceptions go to, and the fallback before one is named.
#include "Events.h"

#include <cstdio>
#include <exception>

namespace kurswandler {
namespace {

void WriteToStandardError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    std::fprintf(stderr, "%s\n", caught.what());
  } catch (...) {
    std::fprintf(stderr, "Unbekannter Fehler.\n");
  }
}

ExceptionHandler handler = WriteToStandardError;

}  // namespace

void SetExceptionHandler(ExceptionHandler newHandler) {
  handler = newHandler != nullptr ? newHandler : WriteToStandardError;
}

void HandleException(const std::exception_ptr& error) { handler(error); }

}  // namespace kurswandler
