#include "engine/fault_guard.hpp"

#include <atomic>
#include <mutex>
#include <thread>

#ifndef _WIN32
#  include <cerrno>
#  include <pthread.h>
#  include <signal.h>
#  include <sys/mman.h>
#  include <sys/stat.h>
#  include <sys/syscall.h>
#  include <unistd.h>
#endif

namespace engine::fault_guard {

#ifdef _WIN32

// A file cut short under a reader fails its read there; nothing is mapped.
std::optional<int> claim(const void*, std::size_t, int) { return std::nullopt; }
void release(int) {}
Tear torn(int) { return Tear::None; }
bool handling() { return false; }
uint64_t faults_taken() { return 0; }

#else

namespace {

// The handler reads all of these: a lock there could be held by the very
// thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<uint8_t>::is_always_lock_free);
static_assert(std::atomic<uintptr_t>::is_always_lock_free);

struct Slot {
  std::atomic<bool> used{false};    // claimed by a mapping's owner
  std::atomic<uintptr_t> begin{0};  // 0 while not armed
  std::atomic<uintptr_t> end{0};
  std::atomic<int> fd{-1};          // the mapped file, measured when a fault comes
  std::atomic<int> busy{0};         // handlers at work on this mapping now
  std::atomic<uint8_t> tear{static_cast<uint8_t>(Tear::None)};
};

Slot g_slots[SLOTS];
std::atomic<uintptr_t> g_faults{0};

// What SIGBUS did before the guard; read before the guard is installed, so
// that a fault in between is never handed to a disposition not yet known.
struct sigaction g_previous {};
std::once_flag g_install_once;

// The system call itself only where its six arguments are the ones passed
// here (64-bit Linux ABIs; elsewhere it takes a block of arguments or page
// offsets), not a wrapper a sanitizer may have replaced: this runs in a
// signal handler.
#  if defined(__linux__) && defined(SYS_mmap) && defined(__LP64__) &&                                   \
      ((defined(__x86_64__) && !defined(__ILP32__)) || defined(__aarch64__) || defined(__powerpc64__) || \
       (defined(__riscv) && __riscv_xlen == 64) || defined(__loongarch64))
#    define TW_RAW_MMAP 1
#  endif

// Zero pages over [begin, end), in place of what was mapped there.
bool lay_zero_pages(uintptr_t begin, uintptr_t end) {
  const int saved = errno;
  const int prot = PROT_READ;
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED;
#  ifdef TW_RAW_MMAP
  const bool done = ::syscall(SYS_mmap, begin, end - begin, prot, flags, -1, 0L) != -1;
#  else
  const bool done = ::mmap(reinterpret_cast<void*>(begin), end - begin, prot, flags, -1, 0) != MAP_FAILED;
#  endif
  errno = saved;
  return done;
}

// A fault raised by the instruction that read: on return the instruction
// runs again and faults again, unless the memory was mended. Anything else
// (a signal sent by a process, a timer, an asynchronous memory-error notice)
// comes once.
bool recurs(const siginfo_t* info) {
  switch (info->si_code) {
    case BUS_ADRALN:
    case BUS_ADRERR:
    case BUS_OBJERR:
#  ifdef BUS_MCEERR_AR
    case BUS_MCEERR_AR:
#  endif
      return true;
    default: return false;
  }
}

// The fault of an armed mapping: zeros laid over it, and what tore it noted.
bool take(uintptr_t at) {
  for (Slot& s : g_slots) {
    const uintptr_t begin = s.begin.load();
    if (begin == 0 || at < begin) continue;
    s.busy.fetch_add(1);
    // Released (and maybe claimed for another mapping) meanwhile: not this one.
    if (s.begin.load() != begin || at >= s.end.load()) {
      s.busy.fetch_sub(1);
      continue;
    }
    // At or past the file's end now: cut short. Within it: the page itself
    // could not be read.
    struct stat st {};
    const bool measured = ::fstat(s.fd.load(), &st) == 0;
    const bool cut = !measured || at - begin >= static_cast<uintptr_t>(st.st_size);
    const bool laid = lay_zero_pages(begin, s.end.load());
    if (laid) {
      s.tear.store(static_cast<uint8_t>(cut ? Tear::Cut : Tear::Unreadable));
      g_faults.fetch_add(1, std::memory_order_relaxed);
    }
    s.busy.fetch_sub(1);
    return laid;
  }
  return false;
}

// The system's own disposition back for `sig`.
void set_default(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
}

// What the previous disposition would have done with the signal.
void hand_on(int sig, siginfo_t* info, void* context) {
  const struct sigaction& prev = g_previous;
  const bool has_info = (prev.sa_flags & SA_SIGINFO) != 0;
  if (has_info || (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN)) {
    // Run as the system would have run it: its mask, and reset first when
    // it asked to be called once.
    if ((prev.sa_flags & SA_RESETHAND) != 0) set_default(sig);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &prev.sa_mask, &before);
    if ((prev.sa_flags & SA_NODEFER) != 0) {
      sigset_t self;
      sigemptyset(&self);
      sigaddset(&self, sig);
      ::pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
    }
    if (has_info) prev.sa_sigaction(sig, info, context);
    else prev.sa_handler(sig);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return;
  }
  // Ignored: a signal that comes once is ignored still; a fault would come
  // again for ever, and ends the process below as the system ends it.
  if (prev.sa_handler == SIG_IGN && !recurs(info)) return;
  // The default ends the process. A fault does so when it comes again on
  // return; anything else is sent again, to arrive once this returns.
  set_default(sig);
  if (!recurs(info)) ::raise(sig);
}

void on_bus(int sig, siginfo_t* info, void* context) {
  if (recurs(info) && take(reinterpret_cast<uintptr_t>(info->si_addr))) return;  // read again, over zeros
  hand_on(sig, info, context);
}

bool same_disposition(const struct sigaction& a, const struct sigaction& b) {
  if ((a.sa_flags & SA_SIGINFO) != (b.sa_flags & SA_SIGINFO)) return false;
  return (a.sa_flags & SA_SIGINFO) != 0 ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
}

void install() {
  struct sigaction prev {};
  if (::sigaction(SIGBUS, nullptr, &prev) != 0) return;
  g_previous = prev;
  struct sigaction action {};
  action.sa_sigaction = on_bus;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  struct sigaction replaced {};
  if (::sigaction(SIGBUS, &action, &replaced) != 0) return;
  // Another thread installed something between the two calls: that is
  // what the guard stands in front of.
  if (!same_disposition(replaced, prev)) g_previous = replaced;
}

}  // namespace

bool handling() {
  std::call_once(g_install_once, install);
  struct sigaction now {};
  if (::sigaction(SIGBUS, nullptr, &now) != 0) return false;
  return (now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == on_bus;
}

std::optional<int> claim(const void* begin, std::size_t span, int fd) {
  // Checked at every claim: a handler installed after the guard's (by a
  // library, or a sanitizer that keeps SIGBUS to itself) takes the faults.
  if (!handling()) return std::nullopt;
  const auto b = reinterpret_cast<uintptr_t>(begin);
  for (int k = 0; k < SLOTS; ++k) {
    Slot& s = g_slots[k];
    bool free = false;
    if (!s.used.compare_exchange_strong(free, true, std::memory_order_acquire)) continue;
    s.tear.store(static_cast<uint8_t>(Tear::None));
    s.fd.store(fd);
    s.end.store(b + span);
    s.begin.store(b);  // armed from here
    return k;
  }
  return std::nullopt;
}

void release(int slot) {
  Slot& s = g_slots[slot];
  // A handler that saw the mapping armed raised `busy` before it looked
  // again: once `begin` is 0 and `busy` is too, none is at work on it.
  s.begin.store(0);
  while (s.busy.load() != 0) std::this_thread::yield();
  s.fd.store(-1);
  s.used.store(false, std::memory_order_release);
}

Tear torn(int slot) { return static_cast<Tear>(g_slots[slot].tear.load()); }

uint64_t faults_taken() { return g_faults.load(std::memory_order_relaxed); }

#endif

}  // namespace engine::fault_guard
