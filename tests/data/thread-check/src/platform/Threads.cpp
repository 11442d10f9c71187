// The tree's thread factory: the one file that may name threads and pools. Its pool is named on
// the line after it is made, before anything starts on it.
#include <QThreadPool>
#include <thread>

QThreadPool* MakePool() {
  auto* pool = new QThreadPool;
  pool->setObjectName(QStringLiteral("vnt pool"));
  return pool;
}

std::thread MakeThread() { return std::thread([] {}); }
