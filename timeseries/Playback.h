#pragma once

#include <QObject>

class QTimer;

// Plays timesteps 0 … count - 1 at a rate: while playing, each tick of its
// timer asks for the timestep after the current one (timestepDue). Without
// loop, playback stops once the last timestep has been asked for; with loop
// it wraps to timestep 0. The owner reports which timestep is shown
// (setCurrent) and stops playback when a timestep cannot be shown.
//
// advance() is the tick itself: tests drive playback through it without
// waiting for the timer.
class Playback : public QObject
{
    Q_OBJECT

public:
    static constexpr double defaultRate = 10.0;     // timesteps per second

    explicit Playback(QObject *parent = nullptr);

    // Timesteps to play; fewer than two stops playback and plays nothing.
    void setCount(int count);
    int count() const { return timesteps; }
    int current() const { return shown; }
    bool isPlaying() const { return playing; }
    bool loops() const { return loop; }
    double rate() const { return timestepsPerSecond; }
    // Milliseconds between ticks at the current rate.
    int interval() const;

public slots:
    void setCurrent(int timestep);
    // Starts playing; at the last timestep without loop, from timestep 0 again.
    void play();
    void pause();
    void togglePlaying();
    void setLoop(bool enabled);
    // Timesteps per second; values of 0.1 and below count as 0.1.
    void setRate(double timestepsPerSecond);
    void advance();

signals:
    void timestepDue(int timestep);
    void playingChanged(bool playing);

private:
    void setPlaying(bool play);

    QTimer *timer = nullptr;
    int timesteps = 0;
    int shown = 0;                  // the timestep shown now
    bool playing = false;
    bool loop = false;
    double timestepsPerSecond = defaultRate;
};
