#include "good/Tasks.h"

Tasks::Tasks() : spare_(std::make_unique<QThreadPool>()) {
  pool_.setObjectName(QStringLiteral("Varnolt tasks"));
  spare_->setObjectName(QStringLiteral("Varnolt spare"));
  thread_ = QThread::create([] {});
  thread_->setObjectName(QStringLiteral("Varnolt loader"));
  auto* reader = new QThread;
  reader->setObjectName(QStringLiteral("Varnolt reader"));
  QThreadPool local;  // named below
  local.setObjectName(QStringLiteral("Varnolt local"));
  if (QThread::currentThread() == thread_) return;
}
