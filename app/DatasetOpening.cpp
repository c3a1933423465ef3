#include "app/DatasetOpening.h"

#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "dataset/LoadProgress.h"

#include <QEventLoop>

#include <iostream>
#include <system_error>
#include <thread>

DatasetOpening::DatasetOpening(QObject *parent)
    : QObject(parent)
{
}

DatasetOpening::~DatasetOpening() = default;

void DatasetOpening::cancel()
{
    if (cancelFlag)
        cancelFlag->store(true);
}

std::unique_ptr<Dataset> DatasetOpening::run(const std::string &path, const DatasetOptions &options, bool &loaded)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    cancelFlag = flag;
    ++running;
    cancelledRun = false;
    emit progressed(0);

    auto dataset = std::make_unique<Dataset>();
    loaded = false;
    QEventLoop loop;
    std::atomic<int> shownPercent(0);
    const std::function<void(double)> observer = workerObserver;
    const auto read = [&] {
        const auto report = [&](double fraction) {
            if (observer)
                observer(fraction);
            // One event per percent, not per block.
            const int percent = int(fraction * 100.0);
            if (percent > shownPercent.exchange(percent))
                QMetaObject::invokeMethod(this, [this, percent] { emit progressed(percent); }, Qt::QueuedConnection);
        };
        {
            LoadProgress progress(report, flag);
            loaded = DatasetLoader::load(*dataset, path, false, options);
        }
        // Queued behind every progress event: the loop sees them all first.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    };
    std::thread worker;
    try {
        worker = threadStarter ? threadStarter(read) : std::thread(read);
    } catch (const std::system_error &) {
        // At the process's thread limit: reading here would freeze the window
        // for the whole open, with no way to cancel it.
        std::cerr << "+ Cannot open '" << path << "': the system refused the thread that would read it "
                  << "(too many threads or processes); the dataset shown stays." << std::endl;
    }
    if (worker.joinable()) {
        // Input is taken while the worker reads: the window answers, and Cancel works.
        loop.exec();
        worker.join();
    }

    --running;
    cancelledRun = flag->load();
    if (cancelFlag == flag)
        cancelFlag.reset();
    if (cancelledRun)
        loaded = false;
    return dataset;
}
