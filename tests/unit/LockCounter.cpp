#include "LockCounter.h"

#include <pthread.h>

namespace
{
thread_local size_t locks = 0;
thread_local int counting = 0;

inline void noteLock()
{
    if (counting > 0)
        ++locks;
}
} // namespace

#ifndef __SANITIZE_ADDRESS__
// The C library's own entry point under its other name; the test program's definition below
// takes pthread_mutex_lock, through which std::mutex and the framework's critical sections lock.
extern "C" int zivuLibcMutexLock(pthread_mutex_t*);
__asm__(".symver zivuLibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    noteLock();
    return zivuLibcMutexLock(mutex);
}
#endif

namespace zivu::test
{
bool LockCounter::available()
{
#ifdef __SANITIZE_ADDRESS__
    return false;
#else
    return true;
#endif
}

LockCounter::LockCounter() : start(locks) { ++counting; }
LockCounter::~LockCounter() { --counting; }
size_t LockCounter::count() const { return locks - start; }
} // namespace zivu::test
