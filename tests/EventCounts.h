#pragma once
// Counts the events of each type that reach the objects it watches (installed as their event
// filter; it lets every event through). GUI thread only.
#include <QEvent>
#include <QObject>

#include <initializer_list>
#include <map>

namespace vnt::test {

class EventCounts : public QObject {
 public:
  EventCounts() = default;
  explicit EventCounts(std::initializer_list<QObject*> watched) {
    for (QObject* object : watched) watch(object);
  }
  void watch(QObject* object) { object->installEventFilter(this); }
  int of(QEvent::Type type) const {
    const auto found = counts_.find(type);
    return found == counts_.end() ? 0 : found->second;
  }
  void clear() { counts_.clear(); }

  bool eventFilter(QObject*, QEvent* event) override {
    ++counts_[event->type()];
    return false;
  }

 private:
  std::map<QEvent::Type, int> counts_;
};

}  // namespace vnt::test
