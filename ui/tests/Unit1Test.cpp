// The main window built from its stored layout and driven by real input events: layout,
// entries, focus, the behaviour of both handlers, and the error box.
#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <kurswandler/ConversionTable.h>

#include "Application.h"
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

  // `inspect` sees each box while it is open, before OK closes it.
  explicit MessageBoxAnswerer(const std::function<void(QMessageBox*)>& inspect = {}) {
    connect(&timer_, &QTimer::timeout, this, [this, inspect] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      if (inspect) inspect(box);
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

// WCAG 2: relative luminance of an sRGB colour, and the contrast ratio of two colours.
double Luminance(const QColor& colour) {
  const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Of a picture of some text: the colour that covers most of it is what lies behind the
// text, and the pixel that stands out most from it is the text at full strength.
struct Drawn {
  QColor background;
  QColor text;
  double contrast;
};

Drawn DrawnColours(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  QHash<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  const auto most = std::max_element(counts.cbegin(), counts.cend());
  const QColor background(most.key());
  Drawn drawn{background, background, 1.0};
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    const double contrast = Contrast(background, QColor(it.key()));
    if (contrast > drawn.contrast) drawn = {background, QColor(it.key()), contrast};
  }
  return drawn;
}

// The band of a field's text: from its first character to the cursor at its end (where
// selecting all puts it too).
QRect TextBand(QLineEdit* edit) {
  if (!edit->hasSelectedText()) edit->end(false);
  const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  const int width = edit->fontMetrics().horizontalAdvance(edit->text());
  return {cursor.center().x() - width, cursor.top(), width - 1, cursor.height()};
}

// The band of a button's caption, centred on the button.
QRect CaptionBand(const QAbstractButton* button) {
  const QSize text = button->fontMetrics().size(0, button->text());
  return {button->rect().center() - QPoint(text.width(), text.height()) / 2, text};
}

// The tooltip on screen, if one is.
QWidget* VisibleToolTip() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowType() == Qt::ToolTip && widget->isVisible()) return widget;
  }
  return nullptr;
}

// A dark desktop scheme, as a dark Fusion or a dark GTK theme gives it.
QPalette DarkScheme() {
  QPalette dark(QColor(53, 53, 53), QColor(53, 53, 53));
  dark.setColor(QPalette::Base, QColor(42, 42, 42));
  dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                   QPalette::HighlightedText, QPalette::ToolTipText, QPalette::BrightText}) {
    dark.setColor(role, Qt::white);
  }
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::PlaceholderText, QColor(160, 160, 160));
  dark.setColor(QPalette::ToolTipBase, QColor(25, 25, 25));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
  }
  return dark;
}

// Sets the desktop's scheme for the application while it lives. Where a platform theme
// already gives a dark one (run under qt6ct with a dark colour scheme), that one stays: a
// theme hands lists and menus palettes of their own, which an application palette replaces.
class SchemeForTheApplication {
 public:
  explicit SchemeForTheApplication(const QPalette& scheme) : saved_(QApplication::palette()) {
    if (saved_.color(QPalette::Window).lightness() >= 128) QApplication::setPalette(scheme);
  }
  ~SchemeForTheApplication() {
    if (saved_.color(QPalette::Window).lightness() >= 128) QApplication::setPalette(saved_);
  }
  SchemeForTheApplication(const SchemeForTheApplication&) = delete;
  SchemeForTheApplication& operator=(const SchemeForTheApplication&) = delete;

 private:
  QPalette saved_;
};

// The captions of a context menu's entries, without mnemonics and shortcuts.
QStringList Captions(const QMenu* menu) {
  QStringList captions;
  for (const QAction* action : menu->actions()) {
    if (!action->isSeparator()) captions << action->text().section('\t', 0, 0).remove('&');
  }
  return captions;
}

// Opens a field's context menu as the menu key does; the caller closes it.
QMenu* OpenContextMenu(QWidget* field) {
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(field, &event);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// "51,1241" under a comma locale, "51.1241" under a point locale.
QString Localised(QString number) { return number.replace(',', Separator()); }

// Qt's own texts in other languages than English come with Debian's qt6-translations-l10n.
bool HasQtTexts(const QLocale& locale) {
  QTranslator probe;
  return probe.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace

class Unit1Test : public QObject {
  Q_OBJECT

 public:
  // A check skipped for want of Qt's translations: with nothing failed, the run as a whole
  // counts as skipped (exit code 77), not as passed.
  bool skippedForMissingTranslations = false;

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
    } else if (step.startsWith("replace-in-selector:")) {
      window_->ComboBox1->setFocus();
      QTest::keyClick(window_->ComboBox1, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(window_->ComboBox1, argument);
    } else if (step.startsWith("paste-amount:")) {
      QApplication::clipboard()->setText(Localised(argument));
      QTest::mouseClick(window_->Edit1, Qt::LeftButton);
      QTest::keyClick(window_->Edit1, Qt::Key_V, Qt::ControlModifier);
    } else if (step == "space-on-button") {
      window_->Button1->setFocus();
      QTest::keyClick(window_->Button1, Qt::Key_Space);
    } else if (step == "enter-on-button") {
      window_->Button1->setFocus();
      QTest::keyClick(window_->Button1, Qt::Key_Return);
    } else if (step == "keypad-enter-on-button") {
      window_->Button1->setFocus();
      QTest::keyClick(window_->Button1, Qt::Key_Enter, Qt::KeypadModifier);
    } else if (step == "enter-in-amount") {
      QTest::keyClick(window_->Edit1, Qt::Key_Return);
    } else if (step == "enter-in-selector") {
      QTest::keyClick(window_->ComboBox1, Qt::Key_Return);
    } else {
      QFAIL(qPrintable("unknown step " + step));
    }
  }

  void BuildWindow() {
    window_ = std::make_unique<TKurswandler>();
    window_->show();
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  // What the window shows of a control, as a picture.
  QImage Shown(QWidget* control, const QRect& part) {
    return window_->grab(QRect(control->mapTo(window_.get(), part.topLeft()), part.size())).toImage();
  }

  // What the window shows of a label's caption, a field's text or the button's caption.
  QImage ControlPicture(const QString& part) {
    if (part.startsWith("Label")) {
      auto* label = window_->findChild<QLabel*>(part);
      return Shown(label, label->rect());
    }
    if (part == "Button1") return Shown(window_->Button1, CaptionBand(window_->Button1));
    QLineEdit* edit = part == "ComboBox1" ? window_->ComboBox1->lineEdit() : window_->Edit1;
    if (part.endsWith("selected")) {
      edit->setFocus();
      edit->selectAll();
    }
    return Shown(edit, TextBand(edit));
  }

  // An entry of the opened list (plain, highlighted by the keyboard, under the mouse), or the
  // arrow on its scroll bar's button against the button's face.
  void ListPicture(const QString& part, QImage& picture) {
    window_->ComboBox1->showPopup();
    QAbstractItemView* list = window_->ComboBox1->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    if (part == "list scroll bar") {
      QScrollBar* bar = list->verticalScrollBar();
      QVERIFY(bar->isVisible());
      picture = bar->grab(QRect(0, 0, bar->width(), bar->width())).toImage();
    } else {
      list->setCurrentIndex(list->model()->index(1, 0));
      int row = part.endsWith("highlighted") ? 1 : 2;
      if (part.endsWith("mouse")) {
        row = 3;
        QTest::mouseMove(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
        QCOMPARE(list->currentIndex().row(), row);
      }
      picture = list->viewport()->grab(list->visualRect(list->model()->index(row, 0))).toImage();
    }
    window_->ComboBox1->hidePopup();
  }

  // The windows the program opens besides its own: the error box (its text or its button),
  // the amount field's context menu, a picture's tooltip.
  void OwnWindowPicture(const QString& part, QImage& picture) {
    if (part == "tooltip") {
      ToolTipPicture(window_->Image1, picture);
    } else if (part == "context menu entry") {
      window_->Edit1->setFocus();
      QMenu* menu = OpenContextMenu(window_->Edit1);
      QVERIFY(menu != nullptr);
      QVERIFY(QTest::qWaitForWindowExposed(menu));
      const auto entry =
          std::find_if(menu->actions().cbegin(), menu->actions().cend(),
                       [](const QAction* action) { return action->isEnabled() && !action->isSeparator(); });
      QVERIFY(entry != menu->actions().cend());
      picture = menu->grab(menu->actionGeometry(*entry)).toImage();
      menu->close();
    } else {
      MessageBoxAnswerer answerer([&picture, button = part.endsWith("button")](QMessageBox* box) {
        if (!picture.isNull()) return;
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        auto* message = box->findChild<QLabel*>("qt_msgbox_label");
        if (button) picture = ok->grab(CaptionBand(ok)).toImage();
        if (!button && message != nullptr) picture = box->grab(message->geometry()).toImage();
      });
      RunStep("amount:abc");
      RunStep("click");
      QCOMPARE(answerer.seen.size(), 1);
    }
  }

  // A picture's tooltip, shown, drawn inside its frame (which is no text), and hidden again.
  static void ToolTipPicture(QLabel* image, QImage& picture) {
    QToolTip::showText(image->mapToGlobal(image->rect().center()), image->toolTip(), image);
    QWidget* tip = nullptr;
    QTRY_VERIFY((tip = VisibleToolTip()) != nullptr);
    picture = tip->grab(tip->rect().adjusted(3, 3, -3, -3)).toImage();
    QToolTip::hideText();
    QTRY_VERIFY(VisibleToolTip() == nullptr);
  }

 private slots:
  void init() { BuildWindow(); }

  void cleanup() { window_.reset(); }
  // Qt's painting hands large fills to the global thread pool. Its idle workers would
  // still be running at exit, and what they hold would read as a leak under valgrind.
  void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(); }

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
    // A label with a caption is as large as its caption in the font it is drawn in.
    if (qobject_cast<kurswandler::TLabel*>(widget) != nullptr && !text.isEmpty()) {
      QCOMPARE(widget->size(), QFontMetrics(widget->font()).size(0, text));
    }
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
    QTest::newRow("a pasted spreadsheet cell converts without its line break")
        << QStringList{"pick:0", "paste-amount:99,99\r\n", "click"} << "51,1241"
        << "Euro" << 0 << true;
    QTest::newRow("Enter on the focused button converts")
        << QStringList{"pick:0", "amount:99,99", "enter-on-button"} << "51,1241"
        << "Euro" << 0 << true;
    QTest::newRow("keypad Enter on the focused button converts")
        << QStringList{"key-pick:11", "amount:1", "keypad-enter-on-button"} << "1,9558"
        << "DM" << 0 << true;
    QTest::newRow("the start of an entry typed into the selector selects nothing when left")
        << QStringList{"replace-in-selector:Um", "amount:1", "click"} << ""
        << "" << 0 << true;
    QTest::newRow("a whole entry typed into the selector selects nothing")
        << QStringList{"replace-in-selector:Umrechnung von DM zu Euro", "enter-in-selector", "amount:1",
                       "click"}
        << ""
        << "" << 0 << true;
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
    // Results and units are never clipped: a label is as large as its text.
    for (QLabel* label : {window_->Label2, window_->Label3}) {
      if (!label->text().isEmpty())
        QCOMPARE(label->size(), QFontMetrics(label->font()).size(0, label->text()));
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

  // Nothing in the selector's field completes or selects what is typed.
  void selectorKeepsWhatIsTyped() {
    QTest::keyClicks(window_->ComboBox1, "Um");
    QCOMPARE(window_->ComboBox1->currentText(), QString("Um"));
    QCOMPARE(window_->ComboBox1->lineEdit()->selectedText(), QString());
    QTest::keyClick(window_->ComboBox1, Qt::Key_Tab);
    QCOMPARE(window_->ComboBox1->currentText(), QString("Um"));
    QCOMPARE(window_->ComboBox1->currentIndex(), -1);
  }

  void handOverTheWholeSelector() {
    QComboBox* combo = window_->ComboBox1;
    for (int x = 1; x < combo->width(); x += 8) {
      const QPoint point(x, combo->height() / 2);
      QWidget* under = combo->childAt(point);
      if (under == nullptr) under = combo;
      QVERIFY2(under->cursor().shape() == Qt::PointingHandCursor, qPrintable(QString("at x %1").arg(x)));
    }
  }

  void pasteKeepsTheFirstLine_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("Ctrl+V of a cell with LF") << "Edit1"
                                              << "Ctrl+V"
                                              << "" << 0 << "99,99\n"
                                              << "99,99";
    QTest::newRow("Ctrl+V of a cell with CR LF") << "Edit1"
                                                 << "Ctrl+V"
                                                 << "" << 0 << "99,99\r\n"
                                                 << "99,99";
    QTest::newRow("several lines, a lone CR first") << "Edit1"
                                                    << "Ctrl+V"
                                                    << "" << 0 << "1\r2\n3"
                                                    << "1";
    QTest::newRow("Shift+Insert") << "Edit1"
                                  << "Shift+Insert"
                                  << "" << 0 << "5\n"
                                  << "5";
    QTest::newRow("context menu") << "Edit1"
                                  << "menu"
                                  << "" << 0 << "7,5\r\n"
                                  << "7,5";
    QTest::newRow("dropped text") << "Edit1"
                                  << "drop"
                                  << "" << 0 << "12\n34"
                                  << "12";
    QTest::newRow("into the middle, the rest stays") << "Edit1"
                                                     << "Ctrl+V"
                                                     << "19" << 1 << "5\n6"
                                                     << "159";
    QTest::newRow("a leading line break pastes nothing") << "Edit1"
                                                         << "Ctrl+V"
                                                         << "8" << 1 << "\n9"
                                                         << "8";
    QTest::newRow("one line is pasted whole") << "Edit1"
                                              << "Ctrl+V"
                                              << "" << 0 << "1.000,5"
                                              << "1.000,5";
    QTest::newRow("selector, Ctrl+V") << "ComboBox1"
                                      << "Ctrl+V"
                                      << "" << 0 << "99,99\r\n"
                                      << "99,99";
    QTest::newRow("selector, context menu") << "ComboBox1"
                                            << "menu"
                                            << "" << 0 << "Umrechnung\n"
                                            << "Umrechnung";
  }

  void pasteKeepsTheFirstLine() {
    QFETCH(QString, field);
    QFETCH(QString, way);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    const bool selector = field == "ComboBox1";
    QWidget* target = selector ? static_cast<QWidget*>(window_->ComboBox1) : window_->Edit1;
    QLineEdit* edit = selector ? window_->ComboBox1->lineEdit() : window_->Edit1;
    edit->setText(before);
    edit->setCursorPosition(cursor);
    target->setFocus();
    QApplication::clipboard()->setText(pasted);
    if (way == "Ctrl+V") {
      QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    } else if (way == "Shift+Insert") {
      QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (way == "menu") {
      QMenu* menu = OpenContextMenu(target);
      QVERIFY(menu != nullptr);
      const QList<QAction*> actions = menu->actions();
      const auto paste = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
        return action->text().contains(QLineEdit::tr("&Paste"));
      });
      QVERIFY(paste != actions.end());
      (*paste)->trigger();
      menu->close();
    } else if (way == "drop") {
      QMimeData data;
      data.setText(pasted);
      const QPoint middle = edit->rect().center();
      // A drop reaches only the widget that took the drag when it entered.
      QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(edit, &enter);
      QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(edit, &drop);
    }
    QCOMPARE(edit->text(), after);
    // A paste is the user's edit: in the selector it reveals the button and selects nothing.
    if (selector) {
      QVERIFY(window_->Button1->isVisible());
      QCOMPARE(window_->ComboBox1->currentIndex(), -1);
    }
  }

  // The opened list's keys, as the original platform has them. Keys go where a person's go:
  // to the selector, and to the list while it is open.
  void listKeys_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("highlighted");  // in the list left open, -1 when it closed
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("activated");
    QTest::newRow("Alt+Down opens with nothing highlighted") << QStringList{"Alt+Down"} << -2 << -1 << 0;
    QTest::newRow("the first Down highlights the first entry")
        << QStringList{"Alt+Down", "Down"} << 0 << -1 << 0;
    QTest::newRow("Enter picks the highlighted entry")
        << QStringList{"Alt+Down", "Down", "Enter"} << -1 << 0 << 1;
    QTest::newRow("two Downs pick the second")
        << QStringList{"Alt+Down", "Down", "Down", "Return"} << -1 << 1 << 1;
    QTest::newRow("Enter with nothing highlighted picks nothing")
        << QStringList{"Alt+Down", "Enter"} << -1 << -1 << 0;
    QTest::newRow("Escape picks nothing") << QStringList{"Alt+Down", "Down", "Escape"} << -1 << -1 << 0;
  }

  void listKeys() {
    QFETCH(QStringList, keys);
    QFETCH(int, highlighted);
    QFETCH(int, picked);
    QFETCH(int, activated);
    QComboBox* combo = window_->ComboBox1;
    const QString prompt = combo->currentText();
    QSignalSpy picks(combo, &QComboBox::activated);
    QAbstractItemView* list = combo->view();
    for (const QString& key : keys) {
      QWidget* target = list->isVisible() ? static_cast<QWidget*>(list) : combo;
      if (key == "Alt+Down") {
        QTest::keyClick(target, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
      } else {
        const Qt::Key code = key == "Down"     ? Qt::Key_Down
                             : key == "Enter"  ? Qt::Key_Enter
                             : key == "Return" ? Qt::Key_Return
                                               : Qt::Key_Escape;
        QTest::keyClick(target, code, code == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      }
    }
    if (highlighted == -2) {  // open, nothing highlighted
      QVERIFY(list->isVisible());
      QVERIFY(!list->currentIndex().isValid());
      QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    } else if (highlighted >= 0) {
      QVERIFY(list->isVisible());
      QCOMPARE(list->currentIndex().row(), highlighted);
      QCOMPARE(list->selectionModel()->selectedIndexes().value(0).row(), highlighted);
    } else {
      QTRY_VERIFY(!list->isVisible());
    }
    if (list->isVisible()) combo->hidePopup();
    QCOMPARE(picks.size(), activated);
    QCOMPARE(combo->currentIndex(), picked);
    QCOMPARE(combo->currentText(), picked < 0 ? prompt : combo->itemText(picked));
    QCOMPARE(window_->Button1->isVisible(), picked >= 0);
  }

  // Whatever is pasted, dropped or typed is taken whole, however long, and converted as it is.
  void longAmountsAreTakenWhole_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("number");  // empty: the error box opens
    const QString five = "5";
    QTest::newRow("32,767 characters pasted") << "Edit1"
                                              << "Ctrl+V" << QString(32766, '0') + five << "2,5565";
    QTest::newRow("32,768 characters pasted") << "Edit1"
                                              << "Ctrl+V" << QString(32767, '0') + five << "2,5565";
    QTest::newRow("40,000 characters pasted") << "Edit1"
                                              << "Ctrl+V" << QString(39999, '0') + five << "2,5565";
    QTest::newRow("100,000 characters pasted") << "Edit1"
                                               << "Ctrl+V" << QString(99999, '0') + five << "2,5565";
    QTest::newRow("40,000 characters dropped") << "Edit1"
                                               << "drop" << QString(39999, '0') + five << "2,5565";
    QTest::newRow("the 32,768th character typed") << "Edit1"
                                                  << "type" << QString(32767, '0') + five << "2,5565";
    QTest::newRow("a letter after 39,990 blanks is an error") << "Edit1"
                                                              << "Ctrl+V" << five + QString(39990, ' ') + "x"
                                                              << "";
    QTest::newRow("the selector holds 100,000 characters") << "ComboBox1"
                                                           << "Ctrl+V" << QString(100000, 'D') << "";
  }

  void longAmountsAreTakenWhole() {
    QFETCH(QString, field);
    QFETCH(QString, way);
    QFETCH(QString, amount);
    QFETCH(QString, number);
    MessageBoxAnswerer answerer;
    const bool selector = field == "ComboBox1";
    if (!selector) RunStep("key-pick:0");
    QLineEdit* edit = selector ? window_->ComboBox1->lineEdit() : window_->Edit1;
    edit->setFocus();
    if (way == "Ctrl+V") {
      QApplication::clipboard()->setText(amount);
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (way == "drop") {
      QMimeData data;
      data.setText(amount);
      const QPoint middle = edit->rect().center();
      QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(edit, &enter);
      QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(edit, &drop);
    } else if (way == "type") {
      edit->setText(amount.chopped(1));
      edit->end(false);
      QTest::keyClicks(edit, amount.right(1));
    }
    QCOMPARE(edit->text().size(), amount.size());
    QVERIFY(edit->text() == amount);  // QCOMPARE would print 100,000 characters
    if (selector) return;
    RunStep("click");
    QCOMPARE(window_->Label2->text(), Localised(number));
    QCOMPARE(answerer.seen.size(), number.isEmpty() ? 1 : 0);
  }

  // The window's texts are German: its layout is left to right under every locale, a
  // right-to-left one included, while Qt's own texts still come in the user's language.
  void leftToRightUnderEveryLocale() {
    // The selector's arrow at the right: its text field begins at the left and leaves room there.
    QComboBox* combo = window_->ComboBox1;
    const QRect field = combo->lineEdit()->geometry();
    QVERIFY2(
        field.left() < 6 && combo->width() - field.right() > 12,
        qPrintable(QString("field %1 to %2 of %3").arg(field.left()).arg(field.right()).arg(combo->width())));
    QCOMPARE(window_->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(combo->view()->layoutDirection(), Qt::LeftToRight);
    RunStep("key-pick:0");
    RunStep("amount:100");  // typed without a separator: Arabic number settings have their own
    RunStep("click");
    // Label2 where it was laid out, at the left, its text drawn from its left edge.
    auto* content = window_->findChild<QWidget*>("ClientArea");
    QCOMPARE(window_->Label2->mapTo(window_.get(), QPoint(0, 0)), QPoint(3, 63));
    QCOMPARE(content->mapTo(window_.get(), QPoint(0, 0)), QPoint(0, 0));
    const QImage shown =
        Shown(window_->Label2, window_->Label2->rect()).convertToFormat(QImage::Format_RGB32);
    int firstInk = shown.width();
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (qGray(shown.pixel(x, y)) < 128) firstInk = std::min(firstInk, x);
      }
    }
    QVERIFY2(firstInk <= 2, qPrintable(QString("the result's first ink at x %1").arg(firstInk)));
    // The error box: left to right with its German text, its button in the user's language.
    const bool arabic = QLocale::system().language() == QLocale::Arabic;
    QString ok;
    bool leftToRight = false;
    MessageBoxAnswerer answerer([&](QMessageBox* box) {
      ok = box->button(QMessageBox::Ok)->text();
      leftToRight = box->layoutDirection() == Qt::LeftToRight;
      auto* icon = box->findChild<QLabel*>("qt_msgboxex_icon_label");
      auto* message = box->findChild<QLabel*>("qt_msgbox_label");
      if (icon != nullptr && message != nullptr) leftToRight = leftToRight && icon->x() < message->x();
    });
    RunStep("amount:abc");
    RunStep("click");
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.front().text.contains("ist kein gueltiger Betrag"));
    QVERIFY(leftToRight);
    QCOMPARE(ok, arabic ? QString("حسنًا") : QString("OK"));
  }

  // The platform's own texts come in the user's language.
  void platformTextsInTheUsersLanguage() {
    const QLocale::Language language = QLocale::system().language();
    if (language != QLocale::English && !HasQtTexts(QLocale::system())) {
      skippedForMissingTranslations = true;
      QSKIP("Qt's texts in the user's language are not installed (Debian package qt6-translations-l10n)");
    }
    const QStringList expected = language == QLocale::German
                                     ? QStringList{"Rückgängig", "Einfügen", "Alles auswählen"}
                                 : language == QLocale::Arabic ? QStringList{"تراجع", "ألصق", "حدّد الكلّ"}
                                                               : QStringList{"Undo", "Paste", "Select All"};
    window_->Edit1->setFocus();
    QMenu* menu = OpenContextMenu(window_->Edit1);
    QVERIFY(menu != nullptr);
    const QStringList captions = Captions(menu);
    menu->close();
    for (const QString& caption : expected)
      QVERIFY2(captions.contains(caption), qPrintable(captions.join(", ")));
  }

  // Under a dark desktop scheme every text stays readable against what lies behind it
  // (WCAG 2: at least 4.5 : 1), in what the window draws.
  // A Windows style gives tooltips the visual style's text colour, and Wine's is a light
  // grey on white (2.4:1), which this style imitates: the pictures' tooltips stay readable.
  void pictureTooltipsReadableWhateverTheStyle() {
    class FaintTooltips : public QProxyStyle {
     public:
      using QProxyStyle::polish;
      using QProxyStyle::QProxyStyle;
      void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        if (widget->windowType() != Qt::ToolTip) return;
        QPalette faint;
        faint.setColor(QPalette::ToolTipText, QColor(166, 166, 166));
        widget->setPalette(faint);
      }
    };
    // As the platform's style: the one the program's colours lie over.
    auto* program = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(program != nullptr);
    const QString style = program->baseStyle()->name();
    program->setBaseStyle(new FaintTooltips(QStyleFactory::create(style)));
    BuildWindow();
    for (QLabel* image : {window_->Image1, window_->Image2}) {
      QImage picture;
      ToolTipPicture(image, picture);
      if (QTest::currentTestFailed()) return;
      const Drawn drawn = DrawnColours(picture);
      QVERIFY2(drawn.contrast >= 4.5,
               qPrintable(QString("%1: %2 on %3: %4 : 1")
                              .arg(image->objectName(), drawn.text.name(), drawn.background.name())
                              .arg(drawn.contrast, 0, 'f', 2)));
    }
    window_.reset();
    program->setBaseStyle(QStyleFactory::create(style));
  }

  void readableInADarkScheme_data() {
    QTest::addColumn<QString>("part");
    for (const char* part :
         {"Label1", "Label2", "Label3", "Edit1", "Edit1 selected", "ComboBox1", "Button1", "list entry",
          "list entry highlighted", "list entry under the mouse", "list scroll bar", "error box",
          "error box button", "context menu entry", "tooltip"}) {
      QTest::newRow(part) << part;
    }
  }

  void readableInADarkScheme() {
    QFETCH(QString, part);
    SchemeForTheApplication scheme(DarkScheme());
    BuildWindow();
    RunStep("key-pick:0");
    RunStep("amount:99,99");
    RunStep("click");
    QImage picture;
    if (part.startsWith("list")) {
      ListPicture(part, picture);
    } else if (part.startsWith("error box") || part == "context menu entry" || part == "tooltip") {
      OwnWindowPicture(part, picture);
    } else {
      picture = ControlPicture(part);
    }
    if (QTest::currentTestFailed()) return;
    QVERIFY(!picture.isNull());
    const Drawn drawn = DrawnColours(picture);
    // The list, the box and the menu are the window's, in the window's colours, not in the
    // desktop's (the style shades a highlight a little).
    const QHash<QString, QPalette::ColorRole> pinnedBehind = {
        {"list entry", QPalette::Base},
        {"list entry highlighted", QPalette::Highlight},
        {"list entry under the mouse", QPalette::Highlight},
        {"error box", QPalette::Window},
        {"context menu entry", QPalette::Window}};
    if (pinnedBehind.contains(part)) {
      const QColor pinned = window_->palette().color(pinnedBehind.value(part));
      const int apart = std::max({std::abs(drawn.background.red() - pinned.red()),
                                  std::abs(drawn.background.green() - pinned.green()),
                                  std::abs(drawn.background.blue() - pinned.blue())});
      QVERIFY2(apart <= 8, qPrintable(drawn.background.name() + " behind the entry, not " + pinned.name()));
    }
    QVERIFY2(drawn.contrast >= 4.5, qPrintable(QString("%1 on %2: %3 : 1")
                                                   .arg(drawn.text.name(), drawn.background.name())
                                                   .arg(drawn.contrast, 0, 'f', 2)));
  }

  // The same for the window's colours in every state: active, behind another window, disabled.
  void everyColourGroupIsReadable() {
    SchemeForTheApplication scheme(DarkScheme());
    BuildWindow();
    window_->ComboBox1->showPopup();
    QWidgetList controls = window_->findChild<QWidget*>("ClientArea")->findChildren<QWidget*>();
    controls << window_->ComboBox1->view() << window_->ComboBox1->view()->viewport();
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window},
        {QPalette::Text, QPalette::Base},
        {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight},
        {QPalette::PlaceholderText, QPalette::Base}};
    for (QWidget* control : controls) {
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto& [text, behind] : pairs) {
          const QPalette& palette = control->palette();
          const double contrast = Contrast(palette.color(group, text), palette.color(group, behind));
          QVERIFY2(contrast >= 4.5,
                   qPrintable(QString("%1 (%2), group %3, role %4 on %5: %6 : 1")
                                  .arg(control->objectName(), control->metaObject()->className())
                                  .arg(group)
                                  .arg(text)
                                  .arg(behind)
                                  .arg(contrast, 0, 'f', 2)));
        }
      }
    }
    window_->ComboBox1->hidePopup();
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
    const Expected expected[] = {
        {window_->ComboBox1, "Umrechnung"},    {window_->Edit1, "Betrag"},
        {window_->Label2, "Ergebnis"},         {window_->Label3, "Waehrung des Ergebnisses"},
        {window_->Image1, "Logo Kurswandler"}, {window_->Image2, "Autoren"},
        {window_->Button1, "Berechnen"}};
    for (const Expected& e : expected) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(e.widget);
      QVERIFY(accessible != nullptr);
      QCOMPARE(accessible->text(QAccessible::Name), e.name);
      if (e.widget != window_->Button1) QVERIFY(!accessible->text(QAccessible::Description).isEmpty());
    }
    // The selector is named by its accessible name, not by the text it holds, which is its value.
    QCOMPARE(QAccessible::queryAccessibleInterface(window_->ComboBox1)->text(QAccessible::Value),
             window_->ComboBox1->currentText());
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
  const int failures = QTest::qExec(&test, argc, argv);
  return failures == 0 && test.skippedForMissingTranslations ? 77 : failures;
}

#include "Unit1Test.moc"
