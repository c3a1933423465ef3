// Reading a dataset on a worker thread with its progress in the status bar
// and a Cancel button; the window goes on answering meanwhile.

// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "app/MainWindow.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <iostream>

#include "app/DatasetOpening.h"
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"

void MainWindow::createOpeningProgress()
{
    opening = new DatasetOpening(this);
    openingBar = new QProgressBar(statusBar());
    openingBar->setObjectName(QStringLiteral("openingProgressBar"));
    openingBar->setRange(0, 100);
    openingBar->setMaximumWidth(200);
    openingCancel = new QPushButton(tr("Cancel"), statusBar());
    openingCancel->setObjectName(QStringLiteral("openingCancelButton"));
    // In the status bar only while a dataset is read, and never taller than
    // it: the window's layout, and the view's size with it, stay as they are.
    const int height = statusBar()->sizeHint().height();
    openingBar->setMaximumHeight(height);
    openingCancel->setMaximumHeight(height);
    openingBar->hide();
    openingCancel->hide();
    connect(opening, &DatasetOpening::progressed, openingBar, &QProgressBar::setValue);
    connect(openingCancel, &QPushButton::clicked, opening, &DatasetOpening::cancel);
}

std::unique_ptr<Dataset> MainWindow::readDataset(const QString &path, const DatasetOptions &options)
{
    // The loader opens the file by its bytes: hand it the platform's own
    // encoding of the name, so names outside Latin-1 open too.
    const std::string name = QFile::encodeName(path).toStdString();
    refusedPairCandidates.clear();
    bool loaded = false;
    std::unique_ptr<Dataset> dataset;
    if (!recentListKept) {
        // Batch runs read on this thread as they always did: no event is
        // taken meanwhile, so nothing relays the window out of the size asked for.
        dataset = std::make_unique<Dataset>();
        loaded = DatasetLoader::load(*dataset, name, false, options);
    } else {
        // A newer open replaces one still reading, whose bar and button stay;
        // the run sets the bar to 0 as it starts.
        if (opening->isRunning()) {
            opening->cancel();
        } else {
            statusBar()->addPermanentWidget(openingBar);
            statusBar()->addPermanentWidget(openingCancel);
            openingBar->show();
            openingCancel->show();
        }
        flowWidget->setFrameRateShown(false);
        dataset = opening->run(name, options, loaded);
        if (!opening->isRunning()) {
            statusBar()->removeWidget(openingBar);
            statusBar()->removeWidget(openingCancel);
            flowWidget->setFrameRateShown(true);
        }
        if (opening->wasCancelled())
            std::cout << "- Opening '" << path.toStdString() << "' was cancelled; the dataset shown stays." << std::endl;
    }
    if (!loaded) {
        for (const std::string &candidate : dataset->getVelocityPairCandidates())
            refusedPairCandidates << QString::fromStdString(candidate);
        return nullptr;
    }
    return dataset;
}
