#pragma once

#include "engine/MeterStatistics.h"

#include <juce_core/juce_core.h>

namespace zivu
{
// Keeps the meter statistics up to date while no window draws: a low-priority thread that
// looks every pollMs and drains the engine's history when no frame has taken it for a
// while, or when the ring is half full (a host that renders faster than real time). The
// statistics' lock keeps it and the frames one consumer at a time.
//
// start and stop on the message thread (or wherever the owner is prepared and destroyed);
// stop joins the thread.
class StatisticsDrainThread : private juce::Thread
{
public:
    static constexpr int pollMs = 100;

    explicit StatisticsDrainThread(MeterStatistics& statistics);
    ~StatisticsDrainThread() override;

    void start();
    void stop();
    bool running() const { return isThreadRunning(); }

private:
    void run() override;

    MeterStatistics& statistics;
};
} // namespace zivu
