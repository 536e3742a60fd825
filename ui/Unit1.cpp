// The main window: construction from the stored layout, and the two event handlers.
#include "Unit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <optional>
#include <string>

#include <kurswandler/AmountConversion.h>

#include "Events.h"
#include "WindowPolicy.h"

namespace kurswandler {

TKurswandler* Kurswandler = nullptr;

namespace {

// The user's decimal separator, as the system's settings give it. On Windows the user
// sets it in the region settings, where one the conversion cannot use (an empty one, a
// digit) can be mended: the message says so.
std::string SystemDecimalSeparator() {
  std::string separator = QLocale::system().decimalPoint().toStdString();
#ifdef _WIN32
  if (!IsUsableSeparator(separator)) {
    throw Exception(ErrorKind::UnusableSeparator,
                    "Das Dezimaltrennzeichen " + QuoteForMessage(separator) +
                        " in den Regionseinstellungen von Windows ist nicht verwendbar.");
  }
#endif
  return separator;
}

}  // namespace

TKurswandler::TKurswandler(QWidget* owner) : QWidget(owner) {
  setupUi(this);

  // What the stored layout cannot hold. The window opens where it was designed, where the
  // window system lets it.
  move(454, 251);
  WindowPolicy::PrepareMainWindow(*this);

  // Filling the list selected its first entry; the selector starts with none and shows
  // its prompt, selected so that the first key typed replaces it.
  const QString prompt = ComboBox1->currentText();
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(prompt);
  ComboBox1->lineEdit()->setSelection(static_cast<int>(prompt.size()), -static_cast<int>(prompt.size()));

  // A pick from the list and an edit by the user; never a change made by code.
  ConnectEvent(ComboBox1, &QComboBox::activated, this, &TKurswandler::ComboBox1Change);
  ConnectEvent(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TKurswandler::ComboBox1Change);
  ConnectEvent(Button1, &QPushButton::clicked, this, &TKurswandler::Edit1Change);
}

void TKurswandler::Edit1Change(QObject* /*Sender*/) {
  const int position = ComboBox1->currentIndex();
  const std::string amount = Edit1->text().toStdString();
  const std::string separator = SystemDecimalSeparator();
  const std::optional<ConversionResult> result = ConvertAmount(position, amount, separator);
  if (!result) return;
  Label2->setText(QString::fromStdString(result->numberText));
  Label3->setText(QString::fromStdString(result->unitText));
}

void TKurswandler::ComboBox1Change(QObject* /*Sender*/) { Button1->setVisible(true); }

}  // namespace kurswandler
