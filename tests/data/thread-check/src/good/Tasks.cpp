#include "good/Tasks.h"

#include <chrono>

// A comment that goes on \
   std::thread([] {}).join(); on the next line too
void Wait() {
  const char* text = "// a string ends no code";
  const char* other = R"(a raw "/*" text)";
  const long long big = 1'000'000;
  const char quote = '"';
  auto loader = vnt::platform::StartThread("loader", [] {});  /* mentions QThread */ loader.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(big));
  QString spaced = "a threaded talk";
  const unsigned long long mask = 0xFFFF'FFFF'FFFF;  // not a std::thread
}

// Continuations that run where their future ends or as it did, never on Qt's pool.
void Continue(QFuture<void> started) {
  started.then([] {}).then(QtFuture::Launch::Sync, [] {}).then(QtFuture::Launch::Inherit, [] {});
}
