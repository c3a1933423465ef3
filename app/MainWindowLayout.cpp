// The main window's room for the view: the view (and its frame) grows with
// the window beyond the default size, the panels below it move down with its
// lower edge, the control panel on the left stays; and the "Ansicht" menu.

// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "app/MainWindow.h"

#include <QEvent>
#include <QLayout>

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

    // The places below are those of the default window size.
    defaultViewPlace = flowWidget->geometry();
    const int viewBottom = defaultViewPlace.bottom();
    for (QObject *child : centralwidget->children()) {
        QWidget *widget = qobject_cast<QWidget *>(child);
        if (widget != nullptr && widget != flowWidget && widget != frame && widget->geometry().top() > viewBottom)
            panelsBelowView.append(qMakePair(widget, widget->pos()));
    }
    centralwidget->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralwidget && event->type() == QEvent::Resize)
        placeViewAndPanels();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::placeViewAndPanels()
{
    // The central widget's size at the default window size is known once the
    // window's layout has placed it there.
    if (!defaultCentralSize.isValid() && size() == defaultWindowSize && centralwidget->height() > 640)
        defaultCentralSize = centralwidget->size();
    if (!defaultCentralSize.isValid())
        return;
    // Smaller than the default, the window crops as it always did.
    const int extraWidth = std::max(0, centralwidget->width() - defaultCentralSize.width());
    const int extraHeight = std::max(0, centralwidget->height() - defaultCentralSize.height());
    const QRect place = defaultViewPlace.adjusted(0, 0, extraWidth, extraHeight);
    flowWidget->setGeometry(place);
    frame->setGeometry(place);
    for (const auto &panel : panelsBelowView)
        panel.first->move(panel.second + QPoint(0, extraHeight));
}

void MainWindow::setViewSize(const QSize &viewSize)
{
    const QSize extra(std::max(0, viewSize.width() - defaultViewPlace.width()),
                      std::max(0, viewSize.height() - defaultViewPlace.height()));
    if (!defaultCentralSize.isValid()) {
        resize(defaultWindowSize);
        layout()->activate();
        placeViewAndPanels();
    }
    resize(defaultWindowSize + extra);
    layout()->activate();
    placeViewAndPanels();
    // A view smaller than the default keeps the window's default size.
    if (flowWidget->size() != viewSize) {
        flowWidget->resize(viewSize);
        frame->resize(viewSize);
    }
}
