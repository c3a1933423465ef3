/*
 * Tracks per entry whether its texture was never built, is outdated or is current; the shown index
 * is a shared atomic, so a worker holding it can outlive this object.
 */
#include "view/ChannelTextures.h"

#include <algorithm>

ChannelTextures::ChannelTextures()
    : shownEntry(std::make_shared<std::atomic<int>>(0))
{
}

void ChannelTextures::reset(int entries)
{
    states.assign(size_t(std::max(entries, 0)), State::neverBuilt);
    show(0);
}

void ChannelTextures::valuesChanged()
{
    for (State &state : states) {
        // Never-built entries keep their state, so neverBuilt still reports that their image needs
        // allocating.
        if (state == State::current)
            state = State::stale;
    }
}

bool ChannelTextures::isCurrent(int entry) const
{
    return entry >= 0 && entry < entries() && states[size_t(entry)] == State::current;
}

bool ChannelTextures::neverBuilt(int entry) const
{
    return entry >= 0 && entry < entries() && states[size_t(entry)] == State::neverBuilt;
}

void ChannelTextures::built(int entry)
{
    if (entry >= 0 && entry < entries())
        states[size_t(entry)] = State::current;
}
