// Pools and threads the rule lets pass; QtConcurrent and QThreadPool::globalInstance are named
// in comments only.
#include <QThread>
#include <QThreadPool>
#include <memory>

class Tasks {
  QThreadPool pool_;
  std::unique_ptr<QThreadPool> spare_;
  QThread* thread_ = nullptr;
  QThreadPool& shared();
};

/* A block comment: QtConcurrent::run(QThreadPool::globalInstance(), f);
   QThreadPool unnamed; */
class Loader : public QThread {
  Q_OBJECT
};
