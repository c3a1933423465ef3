#include "app/WindowKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// The keys the view takes from anywhere in the window.
const int routedKeys[] = {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End, Qt::Key_Space,
                          Qt::Key_X,     Qt::Key_Y};

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

WindowKeys::WindowKeys(QWidget *window, QWidget *view)
    : QObject(window), window(window), view(view)
{
    qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys()
{
    qApp->removeEventFilter(this);
}

bool WindowKeys::routed(int key)
{
    for (int routedKey : routedKeys) {
        if (key == routedKey)
            return true;
    }
    return false;
}

bool WindowKeys::focusUses(const QWidget *focus, int key)
{
    if (focus == nullptr)
        return false;
    // Text and choices: typing, moving the cursor, opening the list.
    if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus)
        || qobject_cast<const QComboBox *>(focus) || qobject_cast<const QTextEdit *>(focus)
        || qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const QAbstractItemView *>(focus))
        return true;
    if (qobject_cast<const QAbstractSlider *>(focus))
        return isArrow(key) || key == Qt::Key_Home || key == Qt::Key_End;
    if (qobject_cast<const QRadioButton *>(focus) && isArrow(key))
        return true;   // moves the choice within its group
    if (qobject_cast<const QAbstractButton *>(focus))
        return key == Qt::Key_Space;
    return false;
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *receiver = qobject_cast<QWidget *>(watched);
    if (receiver == nullptr || receiver == view || receiver->window() != window
        || QApplication::activeWindow() != window)
        return false;
    // Only the first receiver: the control with the focus, or the window without one.
    QWidget *focus = QApplication::focusWidget();
    if (receiver != (focus != nullptr ? focus : window))
        return false;
    auto *press = static_cast<QKeyEvent *>(event);
    // Modifiers pass as the view would get them; a shortcut of the menus
    // never arrives here as a key press.
    if (!routed(press->key()) || focusUses(focus, press->key()))
        return false;
    QKeyEvent forwarded(QEvent::KeyPress, press->key(), press->modifiers(), press->text(), press->isAutoRepeat(),
                        ushort(press->count()));
    QApplication::sendEvent(view, &forwarded);
    return true;
}
