// The main window's room for the view: the view (and its frame) grows with
// the window beyond the default size, the panels below it move down with its
// lower edge, the control panel on the left stays; a window smaller than the
// default scrolls the whole control area; and the "Ansicht" menu.

// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "app/MainWindow.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "app/ControlAreaScroll.h"

namespace {

// The window's size as the panel's positions were laid out for.
const QSize defaultWindowSize(1022, 879);

} // namespace

void MainWindow::createViewMenu()
{
    menuAnsicht = new QMenu(menubar);
    menuAnsicht->setObjectName(QStringLiteral("menuAnsicht"));
    menuAnsicht->setTitle(tr("&Ansicht"));
    menubar->insertMenu(menu->menuAction(), menuAnsicht);
    // The view handles the key F itself (as X and Y); the menu names it.
    action_Fit = new QAction(tr("&Fit") + QStringLiteral("\tF"), this);
    action_Fit->setObjectName(QStringLiteral("action_Fit"));
    menuAnsicht->addAction(action_Fit);
    connect(action_Fit, &QAction::triggered, flowWidget, &FlowWidget::fitView);
    // The panels that can be closed, ticked while shown: a dock closed with
    // its x comes back from here.
    menuAnsicht->addSeparator();
    QAction *transferPanel = dockWidget->toggleViewAction();
    transferPanel->setText(tr("&Transferfunktion"));
    menuAnsicht->addAction(transferPanel);

    // The places below are those of the default window size.
    defaultViewPlace = flowWidget->geometry();
    const int viewBottom = defaultViewPlace.bottom();
    for (QObject *child : centralwidget->children()) {
        QWidget *widget = qobject_cast<QWidget *>(child);
        if (widget == nullptr)
            continue;
        basePlaces.append(qMakePair(widget, widget->pos()));
        if (widget != flowWidget && widget != frame && widget->geometry().top() > viewBottom)
            panelsBelowView.append(qMakePair(widget, widget->pos()));
    }
    horizontalBar = new QScrollBar(Qt::Horizontal, centralwidget);
    horizontalBar->setObjectName(QStringLiteral("controlAreaHorizontalBar"));
    verticalBar = new QScrollBar(Qt::Vertical, centralwidget);
    verticalBar->setObjectName(QStringLiteral("controlAreaVerticalBar"));
    for (QScrollBar *bar : {horizontalBar, verticalBar}) {
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this, &MainWindow::placeViewAndPanels);
    }
    // The control area's size at the default window size, which the panels'
    // places were laid out for: the window less its menu and status bars.
    defaultCentralSize = QSize(defaultWindowSize.width(), defaultWindowSize.height()
                               - menubar->sizeHint().height() - statusBar()->sizeHint().height());
    centralwidget->installEventFilter(this);
    // On a small screen the window opens smaller and its control area
    // scrolls, a bar's width wider so that a lower window scrolls only up and down.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size();
        QSize fitted = fittedWindowSize(defaultWindowSize, available);
        if (fitted.height() < defaultWindowSize.height()) {
            const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalBar);
            fitted = fittedWindowSize(defaultWindowSize + QSize(barExtent, 0), available);
        }
        resize(fitted);
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralwidget && event->type() == QEvent::Resize)
        placeViewAndPanels();
    // A wheel turned over the panels' background, or passed on by a control
    // that takes none, scrolls the area.
    if (watched == centralwidget && event->type() == QEvent::Wheel) {
        QScrollBar *bar = verticalBar->isVisible() ? verticalBar : horizontalBar;
        if (bar->isVisible()) {
            const QPoint angle = static_cast<QWheelEvent *>(event)->angleDelta();
            const int delta = angle.y() != 0 ? angle.y() : angle.x();
            bar->setValue(bar->value() - delta / 120 * bar->singleStep() * 3);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::placeViewAndPanels()
{
    if (!defaultCentralSize.isValid() || horizontalBar == nullptr)
        return;
    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalBar);
    const ControlAreaScroll scroll = ControlAreaScroll::forArea(centralwidget->size(), defaultCentralSize, barExtent);
    horizontalBar->setRange(0, scroll.range.width());
    horizontalBar->setPageStep(scroll.visible.width());
    horizontalBar->setSingleStep(20);
    verticalBar->setRange(0, scroll.range.height());
    verticalBar->setPageStep(scroll.visible.height());
    verticalBar->setSingleStep(20);
    horizontalBar->setGeometry(0, scroll.visible.height(), scroll.visible.width(), barExtent);
    verticalBar->setGeometry(scroll.visible.width(), 0, barExtent, scroll.visible.height());
    horizontalBar->setVisible(scroll.horizontal);
    verticalBar->setVisible(scroll.vertical);
    horizontalBar->raise();
    verticalBar->raise();
    const QPoint offset(scroll.horizontal ? horizontalBar->value() : 0, scroll.vertical ? verticalBar->value() : 0);

    // Beyond the default size the view takes the room; smaller, the area scrolls.
    const int extraWidth = std::max(0, scroll.visible.width() - defaultCentralSize.width());
    const int extraHeight = std::max(0, scroll.visible.height() - defaultCentralSize.height());
    for (const auto &place : basePlaces)
        place.first->move(place.second - offset);
    for (const auto &panel : panelsBelowView)
        panel.first->move(panel.second + QPoint(0, extraHeight) - offset);
    const QRect viewPlace = defaultViewPlace.adjusted(0, 0, extraWidth, extraHeight).translated(-offset);
    flowWidget->setGeometry(viewPlace);
    frame->setGeometry(viewPlace);
}

void MainWindow::setViewSize(const QSize &viewSize)
{
    const QSize extra(std::max(0, viewSize.width() - defaultViewPlace.width()),
                      std::max(0, viewSize.height() - defaultViewPlace.height()));
    resize(defaultWindowSize + extra);
    layout()->activate();
    placeViewAndPanels();
    // A view smaller than the default keeps the window's default size.
    if (flowWidget->size() != viewSize) {
        flowWidget->resize(viewSize);
        frame->resize(viewSize);
    }
}
