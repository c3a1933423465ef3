/*
 * Lets the Qt event loop run undisturbed for a set span and records the CPU time the process used,
 * the ticks of the view's timer and the delay of one event. A helper thread posts that event
 * halfway through, and the probe notes its arrival on the measuring thread. The results are then
 * packed into a table figure.
 */
#include "bench/IdleCost.h"

#include "view/FlowWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/QuietStdout.h"
#include "bench/RepeatedTiming.h"

namespace {

// Notes when the event loop delivers the event posted to it.
class ResponseProbe : public QObject
{
public:
    static const QEvent::Type probeEvent = QEvent::User;
    double handledAt = -1.0;    // milliseconds, RepeatedTiming::nowMillis

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != probeEvent)
            return QObject::event(event);
        handledAt = RepeatedTiming::nowMillis();
        return true;
    }
};

} // namespace

double IdleSpan::percentOfCore() const
{
    return wallMillis > 0.0 ? 100.0 * cpuMillis / wallMillis : 0.0;
}

double IdleSpan::ticksPerSecond() const
{
    // Ticks per millisecond times 1000: 120 ticks in 2000 ms give 60.
    return wallMillis > 0.0 ? 1000.0 * ticks / wallMillis : 0.0;
}

BenchFigure IdleSpan::figure(const std::string &name, int size) const
{
    BenchFigure result;
    result.name = name;
    result.size = size;
    result.wallMillis = wallMillis;
    result.cpuMillis = cpuMillis;
    result.costUnit = BenchFigure::percentOfCore;
    char note[96];
    std::snprintf(note, sizeof note, "process CPU; %.3g ticks/s; an event waited %.1f ms", ticksPerSecond(),
                  responseMillis);
    result.note = note;
    return result;
}

IdleSpan IdleCost::measure(FlowWidget &view, double seconds)
{
    QuietStdout quiet;
    IdleSpan span;
    QTimer *repaintTimer = view.findChild<QTimer *>();
    QMetaObject::Connection counting;
    // The lambda refers to the local span, so the connection must be cut before this method
    // returns. If the view has no QTimer child, ticks keeps its initial value.
    if (repaintTimer != nullptr)
        counting = QObject::connect(repaintTimer, &QTimer::timeout, [&span] { ++span.ticks; });

    ResponseProbe probe;
    double postedAt = 0.0;
    const int spanMillis = int(seconds * 1000.0);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(spanMillis / 2));
        postedAt = RepeatedTiming::nowMillis();
        // postEvent may be called from another thread and takes ownership, hence the heap
        // allocation. Delivery happens in the thread where probe was created.
        QCoreApplication::postEvent(&probe, new QEvent(ResponseProbe::probeEvent));
    });

    QEventLoop loop;
    QTimer::singleShot(spanMillis, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    const double wallStart = RepeatedTiming::nowMillis();
    const double cpuStart = RepeatedTiming::processCpuMillis();
    loop.exec();
    span.cpuMillis = RepeatedTiming::processCpuMillis() - cpuStart;
    span.wallMillis = RepeatedTiming::nowMillis() - wallStart;
    // Joining first makes the helper's write to postedAt visible here and ensures it no longer
    // uses these locals.
    poster.join();
    // A span that ended before the event came in waits for it here.
    while (probe.handledAt < 0.0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    span.responseMillis = probe.handledAt - postedAt;
    QObject::disconnect(counting);
    return span;
}
