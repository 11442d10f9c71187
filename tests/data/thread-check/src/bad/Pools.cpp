/*
 * Makes pools and threads in less direct spellings: through an alias, a call split over two lines,
 * a template or a container, with empty names or one set after the start.
 */
#include "bad/Reader.h"

using Pool = QThreadPool;

void Alias() {
  Pool::globalInstance()->start([] {});
  auto* unnamed = new Pool;
}

void EmptyNames() {
  auto* first = new QThreadPool;
  first->setObjectName(QString());
  auto* second = new QThreadPool;
  second->setObjectName({});
}

void TwoLines() {
  QThreadPool::
      globalInstance()->start([] {});
}

void NamedAfterStart() {
  auto* thread = QThread::create([] {});
  thread->start();
  thread->setObjectName(QStringLiteral("vnt late"));
}

constexpr char kPooled[] = "Thread (pooled)";
void QtsNames() {
  auto* pool = new QThreadPool;
  pool->setObjectName(kPooled);
  auto* gatherer = new QThread;
  // Adjacent literals are joined, so the name is QFileInfoGatherer.
  gatherer->setObjectName(QStringLiteral("QFileInfo" "Gatherer"));
}

template <typename T>
T* Make() {
  return new T;
}
void Held() {
  auto* made = Make<QThreadPool>();
  std::optional<QThreadPool> maybe;
  std::array<QThreadPool, 2> pair;
}

void SameName() {
  {
    auto* pool = new QThreadPool;
    pool->setObjectName(QStringLiteral("vnt named"));
  }
  {
    // Shares its variable name with the pool above, but gets no name itself.
    auto* pool = new QThreadPool;
  }
}
