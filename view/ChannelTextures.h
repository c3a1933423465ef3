#pragma once

#include <atomic>
#include <memory>
#include <vector>

// Which of the view's data textures hold the values and ranges shown now,
// and which one is shown. Only the shown channel's texture is built with a
// new dataset, timestep or range; another channel's is built when it is
// chosen, so that opening or playing a field costs one data texture however
// many channels it has. Needs no GL.
class ChannelTextures
{
public:
    ChannelTextures();

    // A new list of entries, none built; entry 0 shown.
    void reset(int entries);
    int entries() const { return int(states.size()); }
    // New values or ranges: every texture built so far must be built again.
    void valuesChanged();
    bool isCurrent(int entry) const;
    // Never built since the list was made: it needs its image allocated, and
    // its console lines are shown when it is built.
    bool neverBuilt(int entry) const;
    void built(int entry);

    void show(int entry) { shownEntry->store(entry); }
    // The shown entry as the loader's worker reads it while it prepares a
    // timestep ahead: it computes the texels of that entry alone.
    std::shared_ptr<const std::atomic<int>> shownForWorker() const { return shownEntry; }

private:
    enum class State { neverBuilt, stale, current };
    std::vector<State> states;
    std::shared_ptr<std::atomic<int>> shownEntry;
};
