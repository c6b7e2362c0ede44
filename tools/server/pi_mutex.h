#pragma once
// A mutex with priority inheritance: a thread of lower priority (the writer, the login
// workers, the log writer) that holds it while the game thread waits runs at the game
// thread's priority until it lets go, so that other work on the machine cannot keep the
// game thread waiting behind it. Works with std::unique_lock and
// std::condition_variable_any.

#include <pthread.h>

namespace zindle::server {

class PiMutex {
public:
    PiMutex() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&mutex_, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~PiMutex() { pthread_mutex_destroy(&mutex_); }
    PiMutex(const PiMutex&) = delete;
    PiMutex& operator=(const PiMutex&) = delete;
    void lock() { pthread_mutex_lock(&mutex_); }
    void unlock() { pthread_mutex_unlock(&mutex_); }
    bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

private:
    pthread_mutex_t mutex_;
};

}  // namespace zindle::server
