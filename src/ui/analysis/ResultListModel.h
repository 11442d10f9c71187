#pragma once
// One result list of the results window as a table model over the headless ResultLists: rows are
// made when painted (only the visible ones are asked for), appended in batches by the window's
// timer. GUI thread only.
#include <QAbstractTableModel>

#include "analysis/ResultLists.h"

namespace vnt::ui {

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  ResultListModel(ResultLists& lists, ResultListKind kind, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  ResultListKind kind() const { return kind_; }
  // The lists changed under the model: `added` rows were appended at the end, or everything.
  void appended(std::size_t added);
  void refresh();
  // The cells of one row changed in place: selection and current row stay.
  void rowChanged(std::size_t row);
  // The first rows put into an order made elsewhere (ResultLists::sortedRows), in one step.
  void applySorted(ResultLists::Sorted&& sorted);

 private:
  ResultLists& lists_;
  ResultListKind kind_;
  int rows_ = 0;  // the row count the view knows
};

// The background of a result cell: by the row's result (green for "OK", empty and corrected, orange
// for a note, red otherwise) in the result column, light blue-green elsewhere; odd rows darker.
QColor resultCellColour(const ResultLists& lists, ResultListKind kind, int row, int column);

}  // namespace vnt::ui
