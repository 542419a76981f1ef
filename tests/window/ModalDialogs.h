#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Drives a modal dialog that the code under test opens and runs: `act` runs on it from inside
// the dialog's own event loop, once it is the active modal widget. The run that opens it goes
// on its own thread, so after a first look it is looked for every few milliseconds, for ten
// seconds at most. Should another dialog stand there for good, it is closed, so that the test
// ends on its assertions instead of waiting.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act, int triesLeft = 1000) {
  QTimer::singleShot(triesLeft < 1000 ? 10 : 0, [act = std::move(act), triesLeft] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<Dialog*>(modal)) return act(*dialog);
    if (triesLeft > 0) return WhenShown<Dialog>(std::move(act), triesLeft - 1);
    if (modal) modal->close();
  });
}

inline void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// A standard button of a dialog's button box.
inline QAbstractButton* ButtonOf(QWidget& dialog, QDialogButtonBox::StandardButton which) {
  return dialog.findChild<QDialogButtonBox*>()->button(which);
}

// What a message box showed, and which of its buttons the test clicked.
struct SeenBox {
  QString title;
  QString text;
  QStringList buttons;
};

// The buttons in the order of their texts; "Show Details..." counts among them.
inline SeenBox Seen(QMessageBox& box) {
  SeenBox seen{box.windowTitle(), box.text(), {}};
  for (QAbstractButton* button : box.findChild<QDialogButtonBox*>()->buttons()) seen.buttons << button->text();
  seen.buttons.sort();
  return seen;
}

// Answers the next message box with one of its standard buttons, recording what it showed.
inline void Answer(QMessageBox::StandardButton answer, SeenBox& seen) {
  WhenShown<QMessageBox>([answer, &seen](QMessageBox& box) {
    seen = Seen(box);
    Click(box.button(answer));
  });
}
