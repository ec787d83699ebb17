// A mutex with priority inheritance: while a real-time thread waits for it, the thread
// that holds it runs at that priority, so an ordinary thread preempted on a busy machine
// while it holds the lock cannot hold the real-time one up.
#pragma once

#include <pthread.h>

namespace core {

class piMutex {
 public:
  piMutex() {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&m_, &a);
    pthread_mutexattr_destroy(&a);
  }
  ~piMutex() { pthread_mutex_destroy(&m_); }
  piMutex(const piMutex&) = delete;
  piMutex& operator=(const piMutex&) = delete;

  void lock() { pthread_mutex_lock(&m_); }
  bool try_lock() { return pthread_mutex_trylock(&m_) == 0; }
  void unlock() { pthread_mutex_unlock(&m_); }

 private:
  pthread_mutex_t m_;
};

}  // namespace core
