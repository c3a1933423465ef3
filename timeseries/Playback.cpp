/*
 * Turns timer ticks into requests for timesteps. advance emits timestepDue but leaves the current
 * timestep alone; that moves on when setCurrent is called, and without it the next tick asks for
 * the same timestep again. Starts and stops go through setPlaying, which keeps timer and flag in
 * step.
 */
#include "timeseries/Playback.h"

#include <QTimer>

#include <cmath>

namespace {

const double slowestRate = 0.1;     // timesteps per second

} // namespace

Playback::Playback(QObject *parent)
    : QObject(parent),
      timer(new QTimer(this))
{
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(interval());
    connect(timer, &QTimer::timeout, this, &Playback::advance);
}

int Playback::interval() const
{
    // At 10 timesteps per second this is 100 ms, at the slowest rate 10000 ms.
    return static_cast<int>(std::lround(1000.0 / timestepsPerSecond));
}

void Playback::setCount(int count)
{
    timesteps = count;
    if (timesteps < 2)
        setPlaying(false);
    if (shown >= timesteps)
        shown = 0;
}

void Playback::setCurrent(int timestep)
{
    shown = timestep;
}

void Playback::play()
{
    if (timesteps < 2)
        return;
    if (shown >= timesteps - 1 && !loop)
        shown = -1;     // the next tick shows timestep 0
    setPlaying(true);
}

void Playback::pause()
{
    setPlaying(false);
}

void Playback::togglePlaying()
{
    if (playing)
        pause();
    else
        play();
}

void Playback::setLoop(bool enabled)
{
    loop = enabled;
}

void Playback::setRate(double rate)
{
    timestepsPerSecond = std::isfinite(rate) && rate > slowestRate ? rate : slowestRate;
    timer->setInterval(interval());
}

void Playback::advance()
{
    if (!playing)
        return;
    int next = shown + 1;
    if (next >= timesteps) {
        if (!loop) {
            setPlaying(false);
            return;
        }
        next = 0;
    }
    emit timestepDue(next);
    // Tests playing again because a slot of timestepDue may have paused playback.
    if (playing && next == timesteps - 1 && !loop)
        setPlaying(false);
}

void Playback::setPlaying(bool play)
{
    // Returning here keeps playingChanged to real changes and a running timer from being
    // restarted.
    if (play == playing)
        return;
    playing = play;
    if (playing)
        timer->start();
    else
        timer->stop();
    emit playingChanged(playing);
}
