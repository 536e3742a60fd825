// The main window: its eight controls come from the stored layout (Unit1.ui) as public
// members under their designer names; its behaviour is the two event handlers.
#pragma once

#include <QObject>
#include <QWidget>

#include "ui_Unit1.h"

namespace kurswandler {

class TKurswandler : public QWidget, public Ui::TKurswandler {
  Q_OBJECT

 public:
  explicit TKurswandler(QWidget* owner = nullptr);

  // Converts the amount at the selected direction and shows the result; the click
  // handler of Button1.
  void Edit1Change(QObject* Sender);
  // Reveals Button1 once the user has picked a direction or typed into the selector.
  void ComboBox1Change(QObject* Sender);
};

// The one main window, once start-up has created it.
extern TKurswandler* Kurswandler;

}  // namespace kurswandler
