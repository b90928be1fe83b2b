/*
 * Runs a low-priority loop that wakes every pollMs and drains the meter history into the
 * statistics when frames have stopped taking it or the ring is half full. start launches the
 * thread only if it is not already running, and stop waits up to two seconds for the loop to exit.
 */
#include "engine/StatisticsDrainThread.h"

namespace zivu
{
StatisticsDrainThread::StatisticsDrainThread(MeterStatistics& s) : juce::Thread("zivu meters"), statistics(s) {}

StatisticsDrainThread::~StatisticsDrainThread()
{
    stop();
}

void StatisticsDrainThread::start()
{
    if (! isThreadRunning())
        startThread(juce::Thread::Priority::low);
}

void StatisticsDrainThread::stop()
{
    stopThread(2000);
}

void StatisticsDrainThread::run()
{
    while (! threadShouldExit())
    {
        if (statistics.secondsSinceFrame() > MeterStatistics::idleFrameSeconds
            || statistics.waitingPoints() >= MeterEngine::historySize / 2)
            statistics.takeWaiting();
        wait(pollMs);
    }
}
} // namespace zivu
