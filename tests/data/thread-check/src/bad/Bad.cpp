/*
 * Starts work on the global pool, makes pools and threads without a name, names two others like
 * Qt's own threads, and derives classes from both types.
 */
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

void Bad() {
  QThreadPool::globalInstance()->start([] {});
  auto future = QtConcurrent::run([] {});
  QThreadPool pool;
  auto* unnamed = new QThreadPool;
  QThread* thread = QThread::create([] {});
  thread->start();
  auto* gatherer = QThread::create([] {});
  gatherer->setObjectName(QStringLiteral("QFileInfoGatherer"));
  auto* pooled = new QThreadPool;
  pooled->setObjectName("Thread (pooled)");
  StartOn(new QThreadPool);
}

class Worker : public QThreadPool {};
class Reader : public QThread {};
