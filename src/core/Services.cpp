/*
 * Keeps one immutable set of callbacks behind a shared pointer: readers copy the pointer under the
 * mutex and run the callback after the lock is released, and installing swaps in a new object.
 */
#include "core/Services.h"

#include <mutex>
#include <utility>

namespace vnt {
namespace {

std::mutex servicesMutex;

std::shared_ptr<const Services>& servicesInForce() {
  static std::shared_ptr<const Services> current = std::make_shared<const Services>();
  return current;
}

}  // namespace

std::shared_ptr<const Services> services() {
  std::lock_guard lock(servicesMutex);
  return servicesInForce();
}

void soundBeep() {
  if (const auto installed = services(); installed->beep) installed->beep();
}

Services installServices(Services replacement) {
  auto installed = std::make_shared<const Services>(std::move(replacement));
  std::shared_ptr<const Services> old;
  {
    std::lock_guard lock(servicesMutex);
    // Only the pointer swap needs the lock; the old set is copied out after it.
    old = std::exchange(servicesInForce(), std::move(installed));
  }
  return *old;
}

void stopDocumentWork() {
  const auto installed = services();
  if (installed->stopDocumentWork) installed->stopDocumentWork();
}

}  // namespace vnt
