// How the drivers' own threads may be cancelled in the scanner's child program.
//
// SANE's drivers read the device on threads of their own (SANE's sanei_thread),
// which ask to be cancelled asynchronously, and cancel them as each frame ends
// and when a scan is cancelled. A thread cancelled asynchronously ends wherever
// it is, inside the C library too, and never gives back the locks it holds
// there: a reader cancelled as it ended, while it loaded the unwinder (the
// first thread to end in a process does), left the dynamic loader locked, and
// the program hung for good at the next thread it started or at SANE's exit;
// one cancelled while it allocated left the allocator locked. Here a thread
// that asks for asynchronous cancellation gets the deferred kind: it stops at
// its next cancellation point (a read, a write, a wait), where the C library
// holds none of its locks.
//
// The drivers, loaded by SANE at run time, find this before the C library's:
// the linker exports a definition the C library also has, and the program's
// own symbols come first.
#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

extern "C" int pthread_setcanceltype(int type, int* previous) {
    using SetCancelType = int (*)(int, int*);
    static const auto cLibrarys =
        reinterpret_cast<SetCancelType>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (!cLibrarys) return ENOSYS;
    return cLibrarys(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type,
                     previous);
}
