// The main window built from its stored layout and driven by real input events: layout,
// entries, focus, the behaviour of both handlers, and the error box.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ConversionTable.h"
#include "Forms.h"
#include "Unit1.h"

using kurswandler::TKurswandler;

namespace {

// Answers every message box that opens while it lives: records it and clicks OK.
class MessageBoxAnswerer : public QObject {
 public:
  struct Seen {
    QString title;
    QString text;
    Qt::TextFormat format;
    bool hadOk;
  };

  MessageBoxAnswerer() {
    connect(&timer_, &QTimer::timeout, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      seen.push_back({box->windowTitle(), box->text(), box->textFormat(), ok != nullptr});
      if (ok != nullptr) {
        QTest::mouseClick(ok, Qt::LeftButton);
      } else {
        box->reject();
      }
    });
    timer_.start(5);
  }

  QList<Seen> seen;

 private:
  QTimer timer_;
};

QString Separator() { return QLocale::system().decimalPoint(); }

// "51,1241" under a comma locale, "51.1241" under a point locale.
QString Localised(QString number) { return number.replace(',', Separator()); }

}  // namespace

class Unit1Test : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TKurswandler> window_;

  void PickWithMouse(int position) {
    QComboBox* combo = window_->ComboBox1;
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 8, combo->height() / 2));
    QAbstractItemView* list = combo->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    const QModelIndex index = list->model()->index(position, 0);
    list->scrollTo(index);
    // The list ignores a release that follows its opening too closely (a press-drag-
    // release pick in one gesture); a person's second click comes later.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint centre = list->visualRect(index).center();
    QTest::mouseMove(list->viewport(), centre);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTRY_VERIFY(!list->isVisible());
  }

  void PickWithKeyboard(int position) {
    window_->ComboBox1->setFocus();
    // From no selection, Down steps to the first entry and then on.
    for (int i = 0; i <= position; ++i) QTest::keyClick(window_->ComboBox1, Qt::Key_Down);
  }

  void TypeAmount(const QString& text) {
    QTest::mouseClick(window_->Edit1, Qt::LeftButton);
    QTest::keyClick(window_->Edit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window_->Edit1, Qt::Key_Delete);
    QTest::keyClicks(window_->Edit1, text);
  }

  void RunStep(const QString& step) {
    const QString argument = step.section(':', 1);
    if (step.startsWith("pick:")) {
      PickWithMouse(argument.toInt());
    } else if (step.startsWith("key-pick:")) {
      PickWithKeyboard(argument.toInt());
    } else if (step.startsWith("amount:")) {
      TypeAmount(Localised(argument));
    } else if (step.startsWith("select-type:")) {
      QTest::mouseClick(window_->ComboBox1->lineEdit(), Qt::LeftButton);
      QTest::keyClicks(window_->ComboBox1->lineEdit(), argument);
    } else if (step == "click") {
      QVERIFY(window_->Button1->isVisible());
      QTest::mouseClick(window_->Button1, Qt::LeftButton);
    } else if (step == "space-on-button") {
      window_->Button1->setFocus();
      QTest::keyClick(window_->Button1, Qt::Key_Space);
    } else if (step == "enter-in-amount") {
      QTest::keyClick(window_->Edit1, Qt::Key_Return);
    } else {
      QFAIL(qPrintable("unknown step " + step));
    }
  }

 private slots:
  void init() {
    window_ = std::make_unique<TKurswandler>();
    window_->show();
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  void cleanup() { window_.reset(); }

  void layout_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("text");
    const QString sans = "MS Sans Serif";
    const QString mono = "Courier New";
    // Label1 sizes itself to its caption in whatever font stands in; only its place is fixed.
    QTest::newRow("Label1 instruction") << "Label1" << QRect(74, 24, -1, -1) << sans << 8 << false << true
                                        << "Hier bitte den Betrag eingeben (z.B. 99,99) :  ";
    QTest::newRow("Label2 result, empty")
        << "Label2" << QRect(3, 63, 10, 18) << mono << 12 << true << true << "";
    QTest::newRow("Image1 logo") << "Image1" << QRect(71, 168, 217, 89) << sans << 8 << false << true << "";
    QTest::newRow("Image2 credits") << "Image2" << QRect(71, 256, 217, 49) << sans << 8 << false << true
                                    << "";
    QTest::newRow("Label3 unit, empty")
        << "Label3" << QRect(6, 88, 8, 16) << mono << 10 << true << true << "";
    QTest::newRow("ComboBox1 selector") << "ComboBox1" << QRect(3, 0, 353, 21) << sans << 8 << false << true
                                        << "Klicken Sie bitte auf den Pfeil um eine Währung auszuwählen.";
    QTest::newRow("Edit1 amount, empty")
        << "Edit1" << QRect(3, 40, 353, 21) << sans << 8 << false << true << "";
    QTest::newRow("Button1 hidden") << "Button1" << QRect(142, 128, 75, 25) << sans << 8 << false << false
                                    << "Berechnen";
  }

  void layout() {
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(bool, visible);
    QFETCH(QString, text);
    auto* widget = window_->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->parentWidget()->objectName(), QString("ClientArea"));
    QCOMPARE(widget->pos(), geometry.topLeft());
    if (geometry.width() >= 0) QCOMPARE(widget->size(), geometry.size());
    QCOMPARE(widget->font().family(), family);
    QCOMPARE(widget->font().pointSize(), pointSize);
    QCOMPARE(widget->font().bold(), bold);
    QCOMPARE(QFontInfo(widget->font()).fixedPitch(), family == "Courier New");
    QCOMPARE(widget->isVisible(), visible);
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) shown = edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) shown = combo->currentText();
    if (auto* button = qobject_cast<QPushButton*>(widget)) shown = button->text();
    QCOMPARE(shown, text);
  }

  void window() {
    QCOMPARE(window_->windowTitle(), QString("Kurswandler"));
    QCOMPARE(window_->size(), QSize(360, 306));  // the client area inside the 368 x 337 frame
    QCOMPARE(window_->findChild<QWidget*>("ClientArea")->size(), QSize(356, 305));
    QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window_->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(window_->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(window_->Edit1->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(window_->grab().toImage().pixelColor(340, 150), QColor(Qt::white));  // an empty spot
    QVERIFY(!window_->Button1->isDefault() && !window_->Button1->autoDefault());
    // Tooltips on the two pictures and nowhere else.
    QCOMPARE(window_->toolTip(), QString());
    for (QWidget* child : window_->findChildren<QWidget*>()) {
      const bool picture = child == window_->Image1 || child == window_->Image2;
      QCOMPARE(child->toolTip().isEmpty(), !picture);
    }
    // Nothing but the eight controls on the client area.
    QCOMPARE(window_->findChild<QWidget*>("ClientArea")
                 ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)
                 .size(),
             8);
  }

  void pictures() {
    const QImage large(":/pictures/Image1.bmp");
    const QImage small(":/pictures/Image2.bmp");
    QCOMPARE(large.size(), QSize(215, 84));
    QCOMPARE(small.size(), QSize(200, 50));
    QCOMPARE(large.format(), QImage::Format_Indexed8);
    QCOMPARE(small.format(), QImage::Format_Indexed8);
    QCOMPARE(large.colorCount(), 256);
    QCOMPARE(small.colorCount(), 256);
    QVERIFY(!window_->Image1->hasScaledContents());  // drawn at its own size, top left
    QCOMPARE(window_->Image1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(window_->Image2->hasScaledContents());  // stretched to the control
    // Image2 lies above Image1 where they overlap (row 256).
    QCOMPARE(window_->findChild<QWidget*>("ClientArea")->childAt(100, 256), window_->Image2);
  }

  void entries() {
    QComboBox* combo = window_->ComboBox1;
    QCOMPARE(combo->count(), kurswandler::RowCount);
    const auto texts = kurswandler::ListTexts();
    for (int i = 0; i < combo->count(); ++i) {
      QCOMPARE(combo->itemText(i),
               QString::fromUtf8(texts[static_cast<std::size_t>(i)].data(),
                                 static_cast<qsizetype>(texts[static_cast<std::size_t>(i)].size())));
    }
    QVERIFY(combo->isEditable());
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->maxVisibleItems(), 8);
    QCOMPARE(combo->cursor().shape(), Qt::PointingHandCursor);
    // Typed text never becomes an entry.
    QTest::keyClicks(combo->lineEdit(), "Neue Waehrung");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(combo->count(), kurswandler::RowCount);
  }

  void focusAndTabOrder() {
    QVERIFY(window_->ComboBox1->hasFocus());
    // Typing at once replaces the prompt.
    QTest::keyClicks(QApplication::focusWidget(), "12");
    QCOMPARE(window_->ComboBox1->currentText(), QString("12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(window_->Edit1->hasFocus());
    QVERIFY(window_->Button1->isVisible());  // typing into the selector revealed it
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(window_->Button1->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(window_->ComboBox1->hasFocus());
  }

  void scrollsWhenSmallerWithoutMovingControls() {
    auto* scroll = window_->findChild<QScrollArea*>("ScrollBox");
    QVERIFY(!scroll->horizontalScrollBar()->isVisible() && !scroll->verticalScrollBar()->isVisible());
    const QRect combo = window_->ComboBox1->geometry();
    const QRect image = window_->Image2->geometry();
    window_->resize(200, 150);
    QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible() && scroll->verticalScrollBar()->isVisible());
    QCOMPARE(window_->ComboBox1->geometry(), combo);
    QCOMPARE(window_->Image2->geometry(), image);
    QCOMPARE(scroll->horizontalScrollBar()->maximum() + scroll->viewport()->width(), 356);
    QCOMPARE(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height(), 305);
  }

  void behaviour_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("buttonVisible");
    QTest::newRow("pick, type, click converts") << QStringList{"pick:0", "amount:99,99", "click"} << "51,1241"
                                                << "Euro" << 0 << true;
    QTest::newRow("keyboard pick converts") << QStringList{"key-pick:11", "amount:1", "click"} << "1,9558"
                                            << "DM" << 0 << true;
    QTest::newRow("space on the button converts")
        << QStringList{"pick:21", "amount:100", "space-on-button"} << "34075"
        << "Griechische Drachmen" << 0 << true;
    QTest::newRow("a pick alone only reveals the button") << QStringList{"pick:3"} << ""
                                                          << "" << 0 << true;
    QTest::newRow("empty amount is an error, labels stay empty") << QStringList{"pick:0", "click"} << ""
                                                                 << "" << 1 << true;
    QTest::newRow("another pick keeps the result until the next click")
        << QStringList{"pick:0", "amount:99,99", "click", "pick:11"} << "51,1241"
        << "Euro" << 0 << true;
    QTest::newRow("the next click after another pick converts anew")
        << QStringList{"pick:0", "amount:99,99", "click", "pick:11", "click"} << "195,5634"
        << "DM" << 0 << true;
    QTest::newRow("unreadable amount keeps the previous result")
        << QStringList{"pick:0", "amount:99,99", "click", "amount:abc", "click"} << "51,1241"
        << "Euro" << 1 << true;
    QTest::newRow("typing into the selector first reveals the button, converts nothing")
        << QStringList{"select-type:Mark", "amount:5", "click"} << ""
        << "" << 0 << true;
    QTest::newRow("nothing selected still reports an unreadable amount")
        << QStringList{"select-type:x", "amount:1.000,5", "click"} << ""
        << "" << 1 << true;
    QTest::newRow("enter in the amount converts nothing")
        << QStringList{"pick:0", "amount:99,99", "enter-in-amount"} << ""
        << "" << 0 << true;
    QTest::newRow("the long unit text is shown whole")
        << QStringList{"pick:12", "amount:1", "click"} << "40,3399"
        << "Belgische Franken und Luxemburgische Franken" << 0 << true;
    QTest::newRow("a large result is shown whole")
        << QStringList{"pick:16", "amount:476347400192", "click"} << "922337180569763,875"
        << "Italienische Lire" << 0 << true;
    QTest::newRow("nothing happens before a pick") << QStringList{"amount:5"} << ""
                                                   << "" << 0 << false;
  }

  void behaviour() {
    QFETCH(QStringList, steps);
    QFETCH(QString, number);
    QFETCH(QString, unit);
    QFETCH(int, errors);
    QFETCH(bool, buttonVisible);
    MessageBoxAnswerer answerer;
    for (const QString& step : steps) {
      RunStep(step);
      if (QTest::currentTestFailed()) return;
    }
    QCOMPARE(window_->Label2->text(), Localised(number));
    QCOMPARE(window_->Label3->text(), unit);
    QCOMPARE(answerer.seen.size(), errors);
    QCOMPARE(window_->Button1->isVisible(), buttonVisible);
    // Results and units are never clipped.
    for (QLabel* label : {window_->Label2, window_->Label3}) {
      QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
      QVERIFY(label->x() + label->width() <= 356);
    }
  }

  void errorBox() {
    MessageBoxAnswerer answerer;
    RunStep("pick:0");
    RunStep("amount:99,99");
    RunStep("click");
    RunStep("amount:<b>1</b>");
    RunStep("click");
    QCOMPARE(answerer.seen.size(), 1);
    const MessageBoxAnswerer::Seen& box = answerer.seen.front();
    QCOMPARE(box.title, QString("Kurswandler"));
    QCOMPARE(box.format, Qt::PlainText);
    QVERIFY(box.hadOk);
    QVERIFY2(box.text.contains("'<b>1</b>'"), qPrintable(box.text));
    QCOMPARE(window_->Label2->text(), Localised("51,1241"));
    QCOMPARE(window_->Label3->text(), QString("Euro"));
    // The window goes on working.
    RunStep("amount:100");
    RunStep("click");
    QCOMPARE(window_->Label2->text(), Localised("51,1292"));
    QCOMPARE(answerer.seen.size(), 1);
  }

  // Run under valgrind by the test suite: a failed conversion must leave nothing behind.
  void repeatedFailures() {
    MessageBoxAnswerer answerer;
    RunStep("pick:0");
    for (int i = 0; i < 20; ++i) {
      RunStep("amount:x" + QString::number(i));
      RunStep("click");
    }
    QCOMPARE(answerer.seen.size(), 20);
  }

  // The conversion reads and writes with the separator of the user's number settings.
  void usesTheSystemSeparator() {
    RunStep("pick:0");
    TypeAmount(QString("99") + Separator() + "99");
    RunStep("click");
    QCOMPARE(window_->Label2->text(), QString("51") + Separator() + "1241");
  }

  void accessibility() {
    RunStep("pick:12");
    RunStep("amount:1");
    RunStep("click");
    // A result label is named for what it is and gives what it shows as its text.
    for (QLabel* label : {window_->Label2, window_->Label3}) {
      QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(label)->textInterface();
      QVERIFY(text != nullptr);
      QCOMPARE(text->text(0, text->characterCount()), label->text());
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(window_->Label2)->textInterface()->text(0, 7),
             Localised("40,3399"));
    QCOMPARE(QAccessible::queryAccessibleInterface(window_->Label1)->text(QAccessible::Name),
             window_->Label1->text());
    struct Expected {
      QWidget* widget;
      QString name;
    };
    const Expected expected[] = {{window_->Edit1, "Betrag"},
                                 {window_->Label2, "Ergebnis"},
                                 {window_->Label3, "Waehrung des Ergebnisses"},
                                 {window_->Image1, "Logo Kurswandler"},
                                 {window_->Image2, "Autoren"},
                                 {window_->Button1, "Berechnen"}};
    for (const Expected& e : expected) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(e.widget);
      QVERIFY(accessible != nullptr);
      QCOMPARE(accessible->text(QAccessible::Name), e.name);
      if (e.widget != window_->Button1) QVERIFY(!accessible->text(QAccessible::Description).isEmpty());
    }
    QCOMPARE(window_->Label1->buddy(), window_->Edit1);
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(window_->Edit1);
    const auto labelled = edit->relations(QAccessible::Label);
    QVERIFY(!labelled.isEmpty());
    QCOMPARE(labelled.front().first->object(), window_->Label1);
  }
};

int main(int argc, char** argv) {
  kurswandler::TApplication application(argc, argv);
  application.Initialize();
  application.SetTitle("Kurswandler");
  Unit1Test test;
  return QTest::qExec(&test, argc, argv);
}

#include "Unit1Test.moc"
