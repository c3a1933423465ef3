#pragma once

#include <QList>
#include <QMainWindow>
#include <QUrl>

#include "app/Ui_MainWindow.h"

#include <memory>

class ChannelRangePanel;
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
    bool openDataset(const QString &path);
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

private:
    void createReadouts();
    void createRecentMenu();
    void createViewAndTransferFunction();
    void connectControls();
    bool showDataset(std::unique_ptr<Dataset> dataset);
    void reapplySeededStreamlineSettings();

    std::unique_ptr<Dataset> shownDataset;   // the dataset the view shows
    FlowWidget *flowWidget = nullptr;
    TransferFuncWidget *transferFuncWidget = nullptr;
    TransferFuncDisplayWidget *transferFuncDisplayWidget = nullptr;
    ColourMapSelector *colourMapSelector = nullptr;
    ChannelRangePanel *channelRangePanel = nullptr;
    TimeControls *time = nullptr;
    QMenu *recentDatasetsMenu = nullptr;
    bool recentListKept = true;
};
