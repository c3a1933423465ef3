#pragma once

#include <QObject>

class QWidget;

// Keys that act on the view whenever the main window is active, not only
// while the view has the keyboard focus: the time keys (Right, Left, Home,
// End, Space) and the view's own keys (X, Y). A key goes to the view unless
// the control that has the focus uses it itself: text fields, spin boxes and
// combo boxes take every one of them, sliders the arrows, Home and End,
// buttons and check boxes Space (radio buttons the arrows too).
//
// Another key is routed by adding it to the table in WindowKeys.cpp (and,
// when a control uses it, to focusUses); the view handles it in its
// keyPressEvent.
class WindowKeys : public QObject
{
public:
    // Watches the application's key events for window and hands the routed
    // ones to view; both outlive this object.
    WindowKeys(QWidget *window, QWidget *view);
    ~WindowKeys() override;

    static bool routed(int key);
    // Whether the control focus does something with key itself.
    static bool focusUses(const QWidget *focus, int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window;
    QWidget *view;
};
