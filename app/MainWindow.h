#pragma once

#include <QList>
#include <QStringList>
#include <QMainWindow>
#include <QUrl>

#include "app/Ui_MainWindow.h"
#include "dataset/DatasetOptions.h"

#include <memory>

class ChannelRangePanel;
class DatasetOpening;
class QProgressBar;
class QPushButton;
class QScrollBar;
class LevelSelector;
class CentreLongitudeControl;
class QLabel;
class QMessageBox;
class VelocitySelector;
class ColourMapSelector;
class QMenu;
class Dataset;
class FlowWidget;
class TimeControls;
class TransferFuncWidget;
class TransferFuncDisplayWidget;

// The single window of the viewer: menus, control panel, the OpenGL view at
// the frame's place and the transfer-function preview above its editor in the
// dock area. The constructor is the one place where controls, actions, editor,
// preview and view are connected; the widgets know nothing of each other.
//
// The file dialogs are Qt's own (not the platform's), so that a test can find
// them among the top-level widgets and answer them.
class MainWindow : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;   // out of line: Dataset is incomplete here

    // The menu's operations without their dialogs, for the command line:
    // the same console lines, false when nothing was loaded.
    // options: how a NetCDF file becomes a dataset (velocity pair, level).
    bool openDataset(const QString &path, const DatasetOptions &options = DatasetOptions());
    // As the user opens a file in the window (menu, drop, recent files):
    // openDataset, and when a NetCDF file is refused for want of a velocity
    // pair, a dialog asks for one and the file opens with the pair chosen
    // as --velocity U,V would; Cancel changes nothing.
    bool openDatasetAsking(const QString &path);
    // The Level selector (a NetCDF file's further dimension).
    LevelSelector *levels() const { return levelSelector; }
    CentreLongitudeControl *centreLongitude() const { return centreLongitudeControl; }
    // The Velocity selector beside the channel list, and the panel's note
    // on why arrows and streamlines are off (shown without a velocity).
    VelocitySelector *velocityChoice() const { return velocitySelector; }
    QLabel *velocityNote() const { return noVelocityNote; }
    // The box that tells why the last open failed (null when none is shown):
    // an open that fails in a window of its own (not a batch run) shows its
    // "+ " lines there as well as on the console.
    QMessageBox *openFailureBox() const { return failureBox; }
    bool openTransferFunction(const QString &path);
    FlowWidget *view() const { return flowWidget; }
    ChannelRangePanel *rangePanel() const { return channelRangePanel; }
    ColourMapSelector *colourMaps() const { return colourMapSelector; }
    // Opacity 1 at every control point of the transfer function.
    void makeTransferFunctionOpaque();
    // Whether opening a dataset enters it into Datei -> Zuletzt geöffnet
    // (not in batch runs).
    void setRecentListKept(bool kept) { recentListKept = kept; }
    QMenu *recentMenu() const { return recentDatasetsMenu; }
    // Opens a file dropped on the window or the reason nothing opens.
    void openDroppedFiles(const QList<QUrl> &urls);
    // The Time group and its wiring: the timesteps of the dataset shown.
    TimeControls *timeControls() const { return time; }
    // Resizes the window so that the view gets size pixels, the panels
    // keeping their places (app/MainWindowLayout.cpp).
    void setViewSize(const QSize &size);
    QAction *fitAction() const { return action_Fit; }
    // Reads the datasets opened, on a worker thread (app/MainWindowOpening.cpp).
    DatasetOpening *datasetOpening() const { return opening; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

protected slots:
    void About();
    void openDataFiles();
    void uploadTransferTexture();
    void OpenTransferFunc();
    void SaveTransferFunc();
    void updateDSepTB(int val);
    void updateDTestTB(int val);
    void updateStepSizeTB(int val);
    // Read-outs in the status bar and beside the editor (app/MainWindowReadouts.cpp).
    void showFieldReadout(const QString &text);
    void showEditorReadout(const QPointF &position);
    void showChannelScale();
    void applyColourMap(const QString &name, bool reversed, bool opaque);
    void fillRecentMenu();
    void openRecentDataset(const QString &path);
    // Opens the dataset shown again at another level, as --level K would,
    // keeping the timestep and the channel shown where the new one has them.
    void showLevel(int level);
    // The same with another velocity: a pair, one the user names (Other…), none.
    void showVelocityPair(const QString &u, const QString &v);
    void askOtherVelocityPair();
    void showWithoutVelocity();

private:
    void createReadouts();
    void createViewMenu();
    // The view fills what the window gives beyond its default size; the
    // panels below it move down with its lower edge.
    void placeViewAndPanels();
    void createRecentMenu();
    void createViewAndTransferFunction();
    void connectControls();
    bool showDataset(std::unique_ptr<Dataset> dataset);
    // The progress bar and Cancel button in the status bar while a dataset is read.
    void createOpeningProgress();
    // Reads the dataset at path with the progress shown (batch runs: on the
    // GUI thread, as before); null when it failed (reported) or was
    // cancelled (said on the console).
    std::unique_ptr<Dataset> readDataset(const QString &path, const DatasetOptions &options);
    void reapplySeededStreamlineSettings();
    bool askVelocityPair(const QString &path, DatasetOptions &options);
    // Opens the dataset shown again with options, keeping the timestep and
    // the channel shown where the new one has them; false, changing
    // nothing, when it cannot be opened.
    bool reopenShown(const DatasetOptions &options);
    // Arrows, clicked streamlines and Calculate Streamlines need a velocity.
    void enableVelocityControls();
    void showOpenFailure(const QString &path, const QStringList &lines);

    std::unique_ptr<Dataset> shownDataset;   // the dataset the view shows
    FlowWidget *flowWidget = nullptr;
    TransferFuncWidget *transferFuncWidget = nullptr;
    TransferFuncDisplayWidget *transferFuncDisplayWidget = nullptr;
    ColourMapSelector *colourMapSelector = nullptr;
    ChannelRangePanel *channelRangePanel = nullptr;
    TimeControls *time = nullptr;
    QMenu *menuAnsicht = nullptr;
    QAction *action_Fit = nullptr;
    QSize defaultCentralSize;                // the central widget at the default window size
    QRect defaultViewPlace;                  // the view's place then
    QList<QPair<QWidget *, QPoint>> panelsBelowView;   // and the places of the panels below it
    QList<QPair<QWidget *, QPoint>> basePlaces;        // every widget of the control area, unscrolled
    QScrollBar *horizontalBar = nullptr;     // the control area's, shown while the window is smaller
    QScrollBar *verticalBar = nullptr;
    QMenu *recentDatasetsMenu = nullptr;
    bool recentListKept = true;
    DatasetOpening *opening = nullptr;
    QProgressBar *openingBar = nullptr;
    QPushButton *openingCancel = nullptr;
    LevelSelector *levelSelector = nullptr;
    CentreLongitudeControl *centreLongitudeControl = nullptr;   // below the streamline settings
    VelocitySelector *velocitySelector = nullptr;
    QLabel *noVelocityNote = nullptr;
    QMessageBox *failureBox = nullptr;
    QString shownPath;                       // the file shown and how it was opened, for another level
    DatasetOptions shownOptions;
    QStringList refusedPairCandidates;       // of the last open refused for want of a velocity pair
};
