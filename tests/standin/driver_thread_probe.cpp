// vexlo-driver-thread-probe: preloaded into the scanner's child program by the
// tests, it does to a thread what SANE's drivers do to their reader threads
// (the thread asks for asynchronous cancellation and is cancelled whatever it
// is doing), while the thread holds a lock, as the C library's code it runs
// does. It prints "given back" when the lock was released all the same, "left
// held" when the cancel ended the thread inside it, and ends the program
// before its main.
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> locked{false}, cancelSent{false};

void* reader(void*) {
    int previous = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &previous);
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, &previous);
    pthread_mutex_lock(&lock);
    locked = true;
    while (!cancelSent) {
    }
    // No cancellation point, but a return from the kernel: an asynchronous
    // cancel, sent by now, ends the thread here, in the lock.
    sched_yield();
    pthread_mutex_unlock(&lock);
    pthread_testcancel();
    return nullptr;
}

void say(const char* text) {
    const ssize_t written = ::write(STDOUT_FILENO, text, std::strlen(text));
    static_cast<void>(written);
}

[[gnu::constructor]] void probe() {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, reader, nullptr) != 0) {
        say("no thread\n");
        _exit(2);
    }
    while (!locked) sched_yield();
    pthread_cancel(thread);
    cancelSent = true;
    pthread_join(thread, nullptr);
    const bool givenBack = pthread_mutex_trylock(&lock) == 0;
    say(givenBack ? "given back\n" : "left held\n");
    _exit(givenBack ? 0 : 1);
}

}  // namespace
