// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "dataset/Dataset.h"
#include "view/FlowWidget.h"

#include "app/MainWindow.h"

#include <iostream>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

#include "app/CentreLongitudeControl.h"
#include "app/ChannelRangePanel.h"
#include "app/DatasetDrop.h"
#include "app/DatasetOpening.h"
#include "app/ErrorLineRecorder.h"
#include "app/LevelSelector.h"
#include "app/RecentDatasets.h"
#include "app/TimeControls.h"
#include "app/VelocityPairDialog.h"
#include "app/VelocitySelector.h"
#include "reader/ProcessMapLines.h"
#include "app/WindowKeys.h"
#include "view/ResourceFile.h"
#include "transfer/ColourMapSelector.h"
#include "transfer/ColourMaps.h"
#include "transfer/HoverPoints.h"
#include "transfer/TransferFuncDisplayWidget.h"
#include "transfer/TransferFuncWidget.h"
#include "transfer/TransferFunctionFile.h"

namespace {

// Where the file dialogs start: the sample data folder beside the program's
// folder (build/dat for build/bin), whatever the working directory.
QString dataFolder()
{
    return QString::fromStdString(resourceFile("../dat/"));
}
// The Time group's place: right of the transfer-function dock.
const QRect timeGroupPlace(580, 660, 430, 112);

} // namespace

MainWindow::MainWindow()
    : QMainWindow(nullptr)
{
    setupUi(this);
    createViewAndTransferFunction();
    connectControls();
    createReadouts();
    createOpeningProgress();
    createViewMenu();
    createRecentMenu();
    setAcceptDrops(true);
}

MainWindow::~MainWindow() = default;

void MainWindow::createViewAndTransferFunction()
{
    flowWidget = new FlowWidget(centralwidget);
    flowWidget->setGeometry(QRect(360, 10, 640, 640));
    // Coastlines are read by the reader process, as every library read is.
    flowWidget->setMapLineSource(std::make_shared<ProcessMapLines>());
    transferFuncWidget = new TransferFuncWidget(this);
    transferFuncDisplayWidget = new TransferFuncDisplayWidget(transferFuncWidget->height(), this);
    // The preset row goes above the preview; the box grows upwards to hold
    // it, as the dock's lowest pixels lie below the central widget.
    colourMapSelector = new ColourMapSelector(this);
    colourMapSelector->setFixedHeight(22);
    verticalLayoutWidget->setGeometry(QRect(10, 0, 512, 150));
    transferFuncBox->setSpacing(4);
    transferFuncBox->addWidget(colourMapSelector);
    transferFuncBox->addWidget(transferFuncDisplayWidget);
    transferFuncBox->addWidget(transferFuncWidget);
    time = new TimeControls(centralwidget, timeGroupPlace, flowWidget, this);
    // Placed with the channel's range panel, beside the channel's name (createReadouts).
    levelSelector = new LevelSelector(centralwidget);
    connect(levelSelector, &LevelSelector::levelChosen, this, &MainWindow::showLevel);
    centreLongitudeControl = new CentreLongitudeControl(centralwidget);
    centreLongitudeControl->setGeometry(QRect(20, 632, 331, 24));
    centreLongitudeControl->setEnabled(false);
    connect(centreLongitudeControl, &CentreLongitudeControl::longitudeChosen, flowWidget,
            &FlowWidget::setCentreLongitude);
    connect(flowWidget, &FlowWidget::centreLongitudeChanged, centreLongitudeControl,
            &CentreLongitudeControl::showLongitude);
    // The channel list and the velocity share the Data Channel box.
    groupBox_2->setGeometry(QRect(20, 10, 331, 61));
    ChannelActive->setGeometry(QRect(10, 20, 66, 19));
    ChannelSelector->setGeometry(QRect(78, 20, 110, 22));
    velocitySelector = new VelocitySelector(groupBox_2);
    velocitySelector->setGeometry(QRect(194, 20, 131, 22));
    connect(velocitySelector, &VelocitySelector::pairChosen, this, &MainWindow::showVelocityPair);
    connect(velocitySelector, &VelocitySelector::otherChosen, this, &MainWindow::askOtherVelocityPair);
    connect(velocitySelector, &VelocitySelector::noneChosen, this, &MainWindow::showWithoutVelocity);
    // In the strip between the Glyphs and the Streamline boxes, which both need a velocity.
    noVelocityNote = new QLabel(tr("No velocity, so no arrows or streamlines."), centralwidget);
    noVelocityNote->setObjectName(QStringLiteral("noVelocityNote"));
    noVelocityNote->setGeometry(QRect(24, 221, 327, 18));
    noVelocityNote->hide();
    new WindowKeys(this, flowWidget);   // the view's keys work wherever the focus is
}

// Receivers sharing a sender are called in connection order: the preview
// repaints before the view receives the colour table, and the view takes a
// slider value before its read-out shows it.
void MainWindow::connectControls()
{
    connect(action_About, SIGNAL(triggered()), this, SLOT(About()));
    connect(action_Oeffnen, SIGNAL(triggered()), this, SLOT(openDataFiles()));
    connect(action_Transferfunktion_oeffnen, SIGNAL(triggered()), this, SLOT(OpenTransferFunc()));
    connect(action_Transferfunktion_speichern, SIGNAL(triggered()), this, SLOT(SaveTransferFunc()));
    connect(action_Screenshot, SIGNAL(triggered()), flowWidget, SLOT(takeScreenshot()));
    connect(transferFuncWidget, SIGNAL(colorsChanged(const QPolygonF &, QVector<QColor> *)),
            transferFuncDisplayWidget, SLOT(displayTransferFunc(const QPolygonF &, QVector<QColor> *)));
    connect(transferFuncWidget, SIGNAL(colorsChanged(const QPolygonF &, QVector<QColor> *)),
            this, SLOT(uploadTransferTexture()));
    connect(colourMapSelector, &ColourMapSelector::colourMapChosen, this, &MainWindow::applyColourMap);
    connect(glyphSpacingSlider, SIGNAL(valueChanged(int)), flowWidget, SLOT(setGlyphSpacing(int)));
    connect(glyphSizeSlider, SIGNAL(valueChanged(int)), flowWidget, SLOT(setGlyphSize(int)));
    connect(glyphOpacity, SIGNAL(valueChanged(int)), flowWidget, SLOT(setGlyphAlpha(int)));
    connect(GlyphActive, SIGNAL(stateChanged(int)), flowWidget, SLOT(setGlyphActive(int)));
    connect(GlyphColorCoding, SIGNAL(stateChanged(int)), flowWidget, SLOT(setGlyphColorCoding(int)));
    connect(GlyphScaling, SIGNAL(stateChanged(int)), flowWidget, SLOT(setGlyphScaling(int)));
    connect(ChannelActive, SIGNAL(stateChanged(int)), flowWidget, SLOT(setDataChannelActive(int)));
    connect(ChannelSelector, SIGNAL(currentIndexChanged(int)), flowWidget, SLOT(setCurrentChannelTexture(int)));
    connect(clearSLButton, SIGNAL(clicked()), flowWidget, SLOT(clearStreamlines()));
    connect(eulerRadioButton, SIGNAL(clicked()), flowWidget, SLOT(setEulerRendering()));
    connect(RK2radioButton, SIGNAL(clicked()), flowWidget, SLOT(setRK2Rendering()));
    connect(euler_RK2Button, SIGNAL(clicked()), flowWidget, SLOT(setEulerRK2Rendering()));
    connect(eulerStepSize, SIGNAL(valueChanged(double)), flowWidget, SLOT(setEulerStepSize(double)));
    connect(RK2StepSize, SIGNAL(valueChanged(double)), flowWidget, SLOT(setRK2StepSize(double)));
    connect(DSepSlider, SIGNAL(valueChanged(int)), flowWidget, SLOT(setDSep(int)));
    connect(DTestSlider, SIGNAL(valueChanged(int)), flowWidget, SLOT(setDTest(int)));
    connect(stepsizeSlider, SIGNAL(valueChanged(int)), flowWidget, SLOT(setStepSize(int)));
    connect(DSepSlider, SIGNAL(valueChanged(int)), this, SLOT(updateDSepTB(int)));
    connect(DTestSlider, SIGNAL(valueChanged(int)), this, SLOT(updateDTestTB(int)));
    connect(stepsizeSlider, SIGNAL(valueChanged(int)), this, SLOT(updateStepSizeTB(int)));
    connect(calcStreamLinesBtn, SIGNAL(clicked()), flowWidget, SLOT(calculateStreamlines()));
}

void MainWindow::About()
{
    QMessageBox::about(this, tr("Über Ondrevo"),
                       tr("<h3>Ondrevo</h3>"
                          "<p>A viewer for two-dimensional flow simulations: colour-coded "
                          "scalar channels, arrow glyphs and streamlines.</p>"
                          "<p>Built with Qt, OpenGL, GLEW, DevIL and TinyXML.</p>"));
}

void MainWindow::openDataFiles()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Öffnen"), dataFolder(),
                                                      tr("GRI-Files (*.gri);;NetCDF-Files (*.nc *.nc4 *.cdf);;GRIB-Files (*.grib *.grb *.grb2 *.grib2 *.grib1)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty())
        openDatasetAsking(path);
}

bool MainWindow::openDataset(const QString &path, const DatasetOptions &options)
{
    // A window of its own tells why an open failed; a batch run has the console alone.
    const bool told = recentListKept;
    std::unique_ptr<ErrorLineRecorder> errors(told ? new ErrorLineRecorder : nullptr);
    std::unique_ptr<Dataset> dataset = readDataset(path, options);
    const bool cancelled = opening->wasCancelled();
    if (!dataset || !showDataset(std::move(dataset))) {
        // The loader has reported why; nothing else changes.
        if (errors && !cancelled)
            showOpenFailure(path, errors->lines());
        return false;
    }
    errors.reset();
    shownPath = path;
    shownOptions = options;
    velocitySelector->showChoices(shownDataset.get(), options.noVelocity ? std::string() : options.velocityU,
                                  options.noVelocity ? std::string() : options.velocityV);
    if (recentListKept) {
        RecentDatasets::add(path);
        fillRecentMenu();
    }
    return true;
}

void MainWindow::createRecentMenu()
{
    recentDatasetsMenu = new QMenu(tr("&Zuletzt geöffnet"), menuDatei);
    recentDatasetsMenu->setObjectName(QStringLiteral("menuZuletztGeoeffnet"));
    // Right below Öffnen...
    const QList<QAction *> fileActions = menuDatei->actions();
    const int below = fileActions.indexOf(action_Oeffnen) + 1;
    menuDatei->insertMenu(below < fileActions.size() ? fileActions[below] : nullptr, recentDatasetsMenu);
    // Files come and go while the program runs: the entries are checked each time the menu opens.
    connect(recentDatasetsMenu, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    fillRecentMenu();
}

void MainWindow::fillRecentMenu()
{
    recentDatasetsMenu->clear();
    const QStringList files = RecentDatasets::files();
    if (files.isEmpty())
        recentDatasetsMenu->addAction(tr("(keine)"))->setEnabled(false);
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        QAction *entry = recentDatasetsMenu->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        entry->setData(path);
        // A file that is gone stays listed, greyed out, so the list does not shift under the user.
        entry->setEnabled(QFileInfo::exists(path));
        connect(entry, &QAction::triggered, this, [this, path] { openRecentDataset(path); });
    }
}

void MainWindow::openRecentDataset(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        const QString line = "+ Not opened: " + path + " no longer exists.";
        std::cerr << line.toStdString() << std::endl;
        showOpenFailure(path, {line});
        fillRecentMenu();
        return;
    }
    openDatasetAsking(path);
}

bool MainWindow::openDatasetAsking(const QString &path)
{
    if (openDataset(path))
        return true;
    DatasetOptions options;
    return askVelocityPair(path, options) && openDataset(path, options);
}

// Only after a refusal for want of a velocity pair, and only with two
// variables to choose from.
bool MainWindow::askVelocityPair(const QString &path, DatasetOptions &options)
{
    if (refusedPairCandidates.size() < 2)
        return false;
    VelocityPairDialog dialog(QFileInfo(path).fileName(), refusedPairCandidates, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options.velocityU = dialog.velocityU().toStdString();
    options.velocityV = dialog.velocityV().toStdString();
    return true;
}

void MainWindow::showLevel(int level)
{
    if (!shownDataset || level == shownDataset->getShownLevel())
        return;
    DatasetOptions options = shownOptions;
    options.level = level;
    if (!reopenShown(options))
        levelSelector->showLevels(shownDataset.get());   // back to the level still shown
}

void MainWindow::showVelocityPair(const QString &u, const QString &v)
{
    if (!shownDataset)
        return;
    DatasetOptions options = shownOptions;
    options.velocityU = u.toStdString();
    options.velocityV = v.toStdString();
    options.noVelocity = false;
    if (!reopenShown(options))
        velocitySelector->showInUse();
}

void MainWindow::askOtherVelocityPair()
{
    QStringList candidates;
    if (shownDataset) {
        for (const std::string &candidate : shownDataset->getVelocityPairCandidates())
            candidates << QString::fromStdString(candidate);
    }
    if (candidates.size() < 2) {
        velocitySelector->showInUse();
        return;
    }
    VelocityPairDialog dialog(QFileInfo(shownPath).fileName(), candidates, this);
    if (dialog.exec() != QDialog::Accepted) {
        velocitySelector->showInUse();
        return;
    }
    showVelocityPair(dialog.velocityU(), dialog.velocityV());
}

void MainWindow::showWithoutVelocity()
{
    if (!shownDataset)
        return;
    DatasetOptions options = shownOptions;
    options.velocityU.clear();
    options.velocityV.clear();
    options.noVelocity = true;
    if (!reopenShown(options))
        velocitySelector->showInUse();
}

bool MainWindow::reopenShown(const DatasetOptions &options)
{
    const int timestep = time->currentTimestep();
    const QString channel = ChannelSelector->currentText();
    if (!openDataset(shownPath, options))
        return false;
    if (timestep > 0 && timestep < time->timestepCount())
        time->showTimestep(timestep);
    const int entry = ChannelSelector->findText(channel);
    if (entry >= 0)
        ChannelSelector->setCurrentIndex(entry);
    return true;
}

void MainWindow::enableVelocityControls()
{
    const bool velocity = flowWidget->hasVelocity() || !flowWidget->hasDataset();
    GlyphActive->setEnabled(velocity);
    GlyphScaling->setEnabled(velocity);
    GlyphColorCoding->setEnabled(velocity);
    calcStreamLinesBtn->setEnabled(velocity);
    noVelocityNote->setVisible(!velocity);
    const QString why = velocity ? QString() : noVelocityNote->text();
    GlyphActive->setToolTip(why);
    calcStreamLinesBtn->setToolTip(why);
}

void MainWindow::showOpenFailure(const QString &path, const QStringList &lines)
{
    if (!failureBox) {
        failureBox = new QMessageBox(QMessageBox::Warning, tr("Not opened"), QString(), QMessageBox::Ok, this);
        failureBox->setObjectName(QStringLiteral("openFailureBox"));
        // Not in the way of what the window goes on doing (a batch of opens, tests).
        failureBox->setWindowModality(Qt::WindowModal);
    }
    failureBox->setText(tr("%1 could not be opened.").arg(QFileInfo(path).fileName()));
    failureBox->setInformativeText(lines.isEmpty() ? tr("The console tells why.") : lines.join(QLatin1Char('\n')));
    failureBox->open();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Any files are taken, so that a drop that opens nothing can say why.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    openDroppedFiles(event->mimeData()->urls());
}

void MainWindow::openDroppedFiles(const QList<QUrl> &urls)
{
    QString reason;
    const QString path = DatasetDrop::datasetFile(urls, &reason);
    if (path.isEmpty()) {
        std::cerr << "+ " << reason.toStdString() << std::endl;
        if (recentListKept)
            showOpenFailure(urls.isEmpty() ? QString() : urls.first().toLocalFile(), {"+ " + reason});
        return;
    }
    openDatasetAsking(path);
}

// The view refers to the dataset it shows; the one it showed before is no
// longer referred to once the view has switched, and is released then.
bool MainWindow::showDataset(std::unique_ptr<Dataset> dataset)
{
    flowWidget->makeCurrent();
    if (!flowWidget->loadData(dataset.get()))
        return false;   // refused with its reason on the console; nothing changes
    // Work on the timesteps of the old dataset stops before it is released.
    time->setDataset(dataset.get());
    shownDataset = std::move(dataset);
    reapplySeededStreamlineSettings();
    ChannelSelector->clear();
    ChannelSelector->insertItems(0, flowWidget->channelNames());
    levelSelector->showLevels(shownDataset.get());
    enableVelocityControls();
    channelRangePanel->coastlinesBox()->setEnabled(flowWidget->showsMap());
    centreLongitudeControl->setEnabled(flowWidget->centresLongitude());
    if (flowWidget->centresLongitude())
        centreLongitudeControl->showLongitude(flowWidget->centreLongitude());
    // Colour-code the new dataset at once rather than after the next edit.
    uploadTransferTexture();
    showChannelScale();
    return true;
}

// Loading resets the view's integrator and step sizes; without this the panel
// would go on showing choices the view no longer uses.
void MainWindow::reapplySeededStreamlineSettings()
{
    if (RK2radioButton->isChecked())
        flowWidget->setRK2Rendering();
    else if (euler_RK2Button->isChecked())
        flowWidget->setEulerRK2Rendering();
    else
        flowWidget->setEulerRendering();
    flowWidget->setEulerStepSize(eulerStepSize->value());
    flowWidget->setRK2StepSize(RK2StepSize->value());
}

void MainWindow::uploadTransferTexture()
{
    if (!flowWidget->hasDataset())
        return;
    flowWidget->makeCurrent();
    flowWidget->loadTransferTexture(transferFuncWidget->sampleColorTable());
}

void MainWindow::OpenTransferFunc()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Choose a file"), dataFolder(),
                                                          tr("XML-Files (*.xml)"), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
    if (!fileName.isEmpty())
        openTransferFunction(fileName);
}

bool MainWindow::openTransferFunction(const QString &fileName)
{
    QPolygonF points;
    QVector<QColor> colors;
    if (!TransferFunctionFile::load(QFile::encodeName(fileName), fileName, &points, &colors))
        return false;   // the reader has printed why; the transfer function stays as it was
    HoverPoints *editor = transferFuncWidget->pointEditor();
    editor->replacePointsAndColors(points, colors);
    editor->publishPoints();
    // The list no longer names what the editor shows.
    colourMapSelector->presetList()->setCurrentIndex(-1);
    return true;
}

void MainWindow::applyColourMap(const QString &name, bool reversed, bool opaque)
{
    transferFuncWidget->applyColourMap(ColourMaps::stops(name, reversed), opaque);
}

void MainWindow::makeTransferFunctionOpaque()
{
    transferFuncWidget->makeOpaque();
}

void MainWindow::SaveTransferFunc()
{
    HoverPoints *editor = transferFuncWidget->pointEditor();
    const QPolygonF points = editor->pointList();
    const QVector<QColor> *colors = editor->colorList();

    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save to file"), dataFolder(),
                                                          QStringLiteral("XML-File (*.xml)"), nullptr,
                                                          QFileDialog::DontUseNativeDialog);
    if (fileName.isEmpty())
        return;

    if (!TransferFunctionFile::save(QFile::encodeName(fileName), points, *colors))
        std::cerr << "+ Error saving transfer function file:" << fileName.toStdString() << std::endl;
}

void MainWindow::updateDSepTB(int val)
{
    DSepTB->setText(QString::number(val));
}

void MainWindow::updateDTestTB(int val)
{
    DTestTB->setText(QString::number(val / 1000.0, 'g', 6));
}

void MainWindow::updateStepSizeTB(int val)
{
    StepSizeTB->setText(QString::number(val / 10.0, 'g', 6));
}
