#include "ui/font_config_preload.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sys/mman.h>

namespace varnex::ui {
namespace {

// The thread's stack is mapped here and unmapped once it has ended: a stack that the C library
// keeps for later threads would stay resident for the program's life.
constexpr size_t stack_size = 256 * 1024;

struct preload_state {
  pthread_t thread{};
  void* stack = nullptr;
  bool running = false;
};

preload_state state;

void* read_config(void*) {
  FcInit();
  return nullptr;
}

}  // namespace

font_config_preload::font_config_preload() {
  if (state.running) return;
  void* stack = mmap(nullptr, stack_size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return;  // the GUI thread reads it when it first needs it
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack, stack_size);
  if (pthread_create(&state.thread, &attributes, read_config, nullptr) == 0) {
    state.stack = stack;
    state.running = true;
  } else {
    munmap(stack, stack_size);
  }
  pthread_attr_destroy(&attributes);
}

font_config_preload::~font_config_preload() {
  wait();
}

void font_config_preload::wait() {
  if (!state.running) return;
  pthread_join(state.thread, nullptr);
  munmap(state.stack, stack_size);
  state = preload_state{};
}

}  // namespace varnex::ui
