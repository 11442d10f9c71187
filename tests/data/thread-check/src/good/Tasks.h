// Work handed to the thread factory; QtConcurrent, QThreadPool::globalInstance and std::thread
// are named in comments only.
#pragma once
#include <stop_token>

#include "platform/Threads.h"

class Tasks {
  vnt::platform::Thread loader_;
  std::stop_source stop_;
};

/* A block comment: QtConcurrent::run(QThreadPool::globalInstance(), f);
   QThreadPool unnamed; */
