#pragma once
// The header information window (info) and the corporation address window (AdressStructure).
// Everything from the file is shown as plain text. GUI thread only.
#include <QPlainTextEdit>
#include <QRect>
#include <QString>

#include <vector>

#include "tools/HeaderInfo.h"
#include "ui/platform/ShownText.h"
#include "ui/platform/ToolWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vnt::ui {

// AdressStructure: the address structure of the sending system's corporation.
class AddressWindow : public ToolWindow {
  Q_OBJECT

 public:
  AddressWindow();
  void fill(const tools::CorporationAddress& address, const QString& title);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<WholeCopyField*> fields_;  // TextField1, 2, 3, 11, 4 .. 10, 12 .. 20 in row order
  std::vector<QLabel*> labels_;          // the labels of those rows
  WholeCopyArea<QPlainTextEdit>* cont_ = nullptr;
};

// info: what the loaded file's header declares. A change of the interface language closes it.
class HeaderInfoWindow : public ToolWindow {
  Q_OBJECT

 public:
  HeaderInfoWindow();
  // Reads the header of the current line table into the window.
  void read();
  void languageChanged() override { close(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showAddress();
  // The width value i can use: the sending system's ends where the address button begins.
  int room(std::size_t i) const;
  void showValues();

  struct Value {
    QLabel* label;
    QRect design;
    bool stretches;
    QString help;  // the design's tip
    QString text = QStringLiteral("8888888");  // the whole value, shown elided when too long
  };
  std::vector<Value> values_;  // Anzahl(13), (7), (8), (11), (9), (14), (16), (10), (15), (17), (12)
  QPushButton* more_;
  WholeCopyArea<QPlainTextEdit>* note_;
  tools::HeaderFacts facts_;
};

}  // namespace vnt::ui
