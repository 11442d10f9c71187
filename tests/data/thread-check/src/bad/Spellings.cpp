#include <future>
#include <thread>

void Standard() {
  std::thread([] {}).join();
  std::jthread([] {});
  auto later = std::async([] {});
}

namespace s = std;
using namespace std;
void Namespaces() {
  s::thread([] {}).join();
  thread([] {}).join();
}

void Qts(QObject* object) {
  QtConcurrent::run([] {});
  struct Task : QRunnable {};
  object->moveToThread(object->thread());
  QMetaType::fromName("QThread").create();
}

void System() {
  pthread_t id;
  pthread_create(&id, nullptr, nullptr, nullptr);
}

#define JOIN(a, b) a ## b
void Pasted() {
  JOIN(QThr, eadPool) pool;
  QThr\
eadPool continued;
  const char* open = "/*"; QThreadPool hidden; // */
  const char* raw = R"x(")// )x"; QThreadPool afterRaw;
}

void OnQtsPool(QFuture<void> started) {
  started.then(QtFuture::Launch::Async, [] {});
}

void C11() {
  thrd_t id;
  thrd_create(&id, nullptr, nullptr);
}

%:define GLUE(a, b) a %:%: b

void Separated() {
  const auto mask = 0xFFFF'FFFF'FFFF; const char* open = "'/*"; QThreadPool afterNumber; // */
}
