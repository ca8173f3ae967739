#include "ui/startup_preload.h"

#include "ui/icon_loader.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

namespace varnex::ui {
namespace {

// The thread's stack is mapped here and unmapped once it has ended: a stack that the C library
// keeps for later threads would stay resident for the program's life. Only the pages the reading
// touches become resident; the lowest page is a guard, so that an overflow faults instead of
// writing into whatever lies below.
constexpr size_t guard_size = 4096;
constexpr size_t stack_size = 1024 * 1024;

struct preload_state {
  pthread_t thread{};
  void* stack = nullptr;
  bool running = false;
};

preload_state state;

// The processors the thread may run on: all the program's but the one the GUI thread runs on now.
// A new thread starts on its creator's processor, and the two then share it until the scheduler
// moves one of them, which delayed the making of the application object by milliseconds. False
// where there is no other processor (the mask holds only processors that are up).
bool beside_gui_thread(cpu_set_t& processors) {
  if (sched_getaffinity(0, sizeof processors, &processors) != 0) return false;
  const int here = sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &processors) ||
      CPU_COUNT(&processors) < 2)
    return false;
  CPU_CLR(here, &processors);
  return true;
}

void* read_ahead(void*) {
  FcInit();
  inflate_window_icon_ahead();
  return nullptr;
}

}  // namespace

startup_preload::startup_preload() {
  if (state.running) return;
  void* mapping = mmap(nullptr, guard_size + stack_size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) return;  // the GUI thread reads it when it first needs it
  if (mprotect(mapping, guard_size, PROT_NONE) != 0) {
    munmap(mapping, guard_size + stack_size);
    return;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, static_cast<char*>(mapping) + guard_size, stack_size);
  if (cpu_set_t processors; beside_gui_thread(processors))
    pthread_attr_setaffinity_np(&attributes, sizeof processors, &processors);
  if (pthread_create(&state.thread, &attributes, read_ahead, nullptr) == 0) {
    state.stack = mapping;
    state.running = true;
  } else {
    munmap(mapping, guard_size + stack_size);
  }
  pthread_attr_destroy(&attributes);
}

startup_preload::~startup_preload() {
  wait();
}

void startup_preload::wait() {
  if (!state.running) return;
  pthread_join(state.thread, nullptr);
  munmap(state.stack, guard_size + stack_size);
  state = preload_state{};
}

}  // namespace varnex::ui
