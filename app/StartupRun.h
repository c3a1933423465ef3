#pragma once

#include "app/CommandLine.h"

#include <QString>

class MainWindow;

// Carries out the command line's options on a shown main window, in the
// order a user would: open the dataset, show the timestep, load the transfer
// function or set it from a colour map (opaque, centred on zero), pick the channel, glyphs, legend, streamlines; then, in a batch
// run, write the screenshot or the picture of every timestep. Everything goes through the window's own operations, so the
// console shows the same lines as the menus and buttons would print.
//
// The options are applied after the transfer-function editor has installed
// its start-up default, which would otherwise replace a loaded one.
class StartupRun
{
public:
    // windowDeadlineMs: how long to wait for the window to appear.
    StartupRun(MainWindow &window, const StartupOptions &options, int windowDeadlineMs = 30000);

    // Interactive use: waits for the window and applies the options before
    // the event loop runs. A failing step prints its line and the rest still
    // apply where they can.
    void startInteractive();
    // Batch use: waits for the window, applies the options and writes the
    // screenshot, or the picture of every timestep, without entering the
    // event loop. Returns the exit status: 0 when every picture was written,
    // 1 after the first step that failed or when the window did not appear
    // before the deadline.
    int runBatch();

    static constexpr int failed = 1;

private:
    // Every step prints why it failed; stopAtFailure ends at the first.
    bool apply(bool stopAtFailure);
    bool showTimestep();
    // --glyphs on and --streamlines even need a velocity; false, with the line, for a dataset without.
    bool velocityOptionsFit();
    bool selectChannel();
    bool placeStreamlines();
    bool writePicture(const QString &name);
    // DIR/Ondrevo0000.png ... one per timestep, shown in turn; nothing is
    // written when one of the names exists and --overwrite was not given.
    bool writeAllTimesteps();
    // False when the window was not shown with its GL set up by the deadline.
    bool waitForWindow();
    // The read-out at each --probe point, each line starting with prefix.
    void printProbes(const QString &prefix);

    MainWindow &window;
    StartupOptions options;
    int windowDeadlineMs;
};
