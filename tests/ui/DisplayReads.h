#pragma once
// Counts the texts a view asks of its model: the view's model is put behind an identity proxy
// that counts data() for the display role, also inside match() (the toolkit's type-to-find asks
// every row through it).
#include <QAbstractItemView>
#include <QIdentityProxyModel>

namespace vnt::test {

class DisplayReads : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  int count = 0;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) ++const_cast<DisplayReads*>(this)->count;
    return QIdentityProxyModel::data(index, role);
  }
  // The general search, which reads through data() here (the identity proxy would hand it to
  // the source model, out of sight).
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                        Qt::MatchFlags flags) const override {
    return QAbstractItemModel::match(start, role, value, hits, flags);
  }
};

// Puts `view`'s model behind a counting proxy (owned by the view) and returns it.
inline DisplayReads* CountDisplayReads(QAbstractItemView* view) {
  auto* reads = new DisplayReads(view);
  reads->setSourceModel(view->model());
  view->setModel(reads);
  return reads;
}

}  // namespace vnt::test
