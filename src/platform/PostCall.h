#pragma once
// The one way this program hands a call to another thread through Qt's event queue.
#include <QMetaObject>
#include <QObject>

#include <memory>
#include <utility>

#include "platform/ThreadSanitizer.h"

namespace vnt::platform {

#ifdef VNT_THREAD_SANITIZER
namespace detail {

// A posted call that takes the order of its post (`order`, an address of its own): when it runs,
// and when Qt drops it unrun (its context deleted, or its loop gone) and destroys it, captures and
// all, on whichever thread that is.
template <class Call>
class OrderedCall {
 public:
  OrderedCall(std::shared_ptr<char> order, Call call) : order_(std::move(order)), call_(std::move(call)) {}
  OrderedCall(OrderedCall&&) = default;
  OrderedCall& operator=(OrderedCall&&) = delete;
  ~OrderedCall() {
    if (order_) __tsan_acquire(order_.get());  // a moved-from copy has none
  }

  void operator()() {
    __tsan_acquire(order_.get());
    call_();
    __tsan_release(order_.get());
  }

 private:
  std::shared_ptr<char> order_;
  Call call_;
};

}  // namespace detail
#endif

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
  QMetaObject::invokeMethod(context, detail::OrderedCall<Call>(order, std::move(call)), type);
  __tsan_ignore_thread_end();
  if (wait) __tsan_acquire(order.get());
#else
  QMetaObject::invokeMethod(context, std::move(call), type);
#endif
}

}  // namespace vnt::platform
