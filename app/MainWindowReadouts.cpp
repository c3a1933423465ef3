// The main window's read-outs: what the field holds under the cursor and
// what the editor's axes mean under the pointer, in the status bar; the
// shown channel's name and range beside the editor.

// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "app/MainWindow.h"

#include <QCheckBox>
#include <QStatusBar>

#include "app/ChannelRangePanel.h"
#include "app/LevelSelector.h"
#include "app/TimeControls.h"
#include "transfer/TransferFuncWidget.h"
#include "view/ReadoutNumber.h"

namespace {

// Right of the transfer-function dock, below the Time group.
const QRect rangePanelPlace(572, 773, 444, 61);

} // namespace

void MainWindow::createReadouts()
{
    // Right of the transfer-function dock, below the strip kept for the time controls.
    channelRangePanel = new ChannelRangePanel(centralwidget);
    channelRangePanel->setGeometry(rangePanelPlace);
    // The Level selector sits in the panel's first row, beside the channel's name.
    levelSelector->setGeometry(rangePanelPlace.left() + ChannelRangePanel::channelNameWidth + 4, rangePanelPlace.top(),
                               rangePanelPlace.width() - ChannelRangePanel::channelNameWidth - 4, 20);
    levelSelector->raise();
    connect(flowWidget, &FlowWidget::fieldProbed, this, &MainWindow::showFieldReadout);
    connect(transferFuncWidget, &TransferFuncWidget::pointerMoved, this, &MainWindow::showEditorReadout);
    connect(transferFuncWidget, &TransferFuncWidget::pointerLeft, statusBar(), &QStatusBar::clearMessage);
    // After the view's own connection, so the view has switched textures first.
    connect(ChannelSelector, SIGNAL(currentIndexChanged(int)), this, SLOT(showChannelScale()));
    // Every new timestep, range mode switch with its ranges applied and
    // completed scan; the view has rebuilt by then. The legend follows by
    // itself: the view redraws it when the range changes.
    connect(time, &TimeControls::rangesChanged, this, &MainWindow::showChannelScale);
    connect(channelRangePanel->legendBox(), &QCheckBox::toggled, flowWidget, &FlowWidget::setLegendVisible);
    connect(channelRangePanel->axesBox(), &QCheckBox::toggled, flowWidget, &FlowWidget::setAxesVisible);
    connect(channelRangePanel->coastlinesBox(), &QCheckBox::toggled, flowWidget, &FlowWidget::setCoastlinesShown);
    // The view takes the centred range before the strip shows it.
    connect(channelRangePanel->centreOnZeroBox(), &QCheckBox::toggled, flowWidget, &FlowWidget::setCentredOnZero);
    connect(channelRangePanel->centreOnZeroBox(), &QCheckBox::toggled, this, &MainWindow::showChannelScale);
}

void MainWindow::showFieldReadout(const QString &text)
{
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

void MainWindow::showEditorReadout(const QPointF &position)
{
    const QString opacity = QStringLiteral("opacity = ")
                          + readoutNumber(TransferFuncWidget::opacityAt(position.y()));
    const ChannelScale scale = flowWidget->shownChannelScale();
    if (!scale.valid) {
        statusBar()->showMessage(opacity);
        return;
    }
    const double value = scale.valueAt(TransferFuncWidget::inputAt(position.x()));
    statusBar()->showMessage(QStringLiteral("%1 = %2   %3").arg(scale.name, readoutNumber(value), opacity));
}

void MainWindow::showChannelScale()
{
    channelRangePanel->showScale(flowWidget->shownChannelScale());
}
