#pragma once
// Counts the texts a view asks of its model: the view's model is put behind an identity proxy
// that counts data() for the display role, also inside match() (the toolkit's type-to-find asks
// every row through it), and every question about rows at all (an index, flags, data of any role,
// the row count), which a view that walks every row asks for each.
#include <QAbstractItemView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>

namespace vnt::test {

class DisplayReads : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  int count = 0;
  int questions = 0;

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) ++const_cast<DisplayReads*>(this)->count;
    asked();
    return QIdentityProxyModel::data(index, role);
  }
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
    asked();
    return QIdentityProxyModel::index(row, column, parent);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    asked();
    return QIdentityProxyModel::flags(index);
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    asked();
    return QIdentityProxyModel::rowCount(parent);
  }
  // The general search, which reads through data() here (the identity proxy would hand it to
  // the source model, out of sight).
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                        Qt::MatchFlags flags) const override {
    return QAbstractItemModel::match(start, role, value, hits, flags);
  }

 private:
  void asked() const { ++const_cast<DisplayReads*>(this)->questions; }
};

// Puts `view`'s model behind a counting proxy (owned by the view) and returns it. The view keeps
// its selection model, moved onto the proxy, so that a window connected to it still hears every
// change of the selection.
inline DisplayReads* CountDisplayReads(QAbstractItemView* view) {
  auto* reads = new DisplayReads(view);
  reads->setSourceModel(view->model());
  QItemSelectionModel* selection = view->selectionModel();
  view->setModel(reads);
  selection->setModel(reads);
  view->setSelectionModel(selection);
  return reads;
}

}  // namespace vnt::test
