#pragma once
// The one way this program hands a call to another thread through Qt's event queue.
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <utility>

#include "platform/ThreadSanitizer.h"

namespace vnt::platform {

// Runs `call` on the thread of `context` from its event queue; dropped when `context` is gone by
// then. With `wait` the posting thread waits until the call has run (never post so to one's own
// thread). Everything the posting thread did before the post happens before the call, and with
// `wait` the call happens before the return.
template <class Call>
void postCall(QObject* context, Call call, bool wait = false) {
  const Qt::ConnectionType type = wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection;
#ifdef VNT_THREAD_SANITIZER
  // Qt orders the call after the post with locks the thread sanitizer cannot see (Qt is not built
  // with it). So the sanitizer is told that order here, and only that order: the call takes the
  // order of its own post (an address of its own), and a race around a post is still reported.
  // What Qt's queue does with the call while it carries it (the copy, the event, the list) is
  // left out of the check: it is that order's own machinery.
  const auto order = std::make_shared<char>();
  __tsan_release(order.get());
  __tsan_ignore_thread_begin();
  QMetaObject::invokeMethod(
      context,
      [order, call = std::move(call)]() mutable {
        __tsan_acquire(order.get());
        call();
        __tsan_release(order.get());
      },
      type);
  __tsan_ignore_thread_end();
  if (wait) __tsan_acquire(order.get());
#else
  QMetaObject::invokeMethod(context, std::move(call), type);
#endif
}

}  // namespace vnt::platform
