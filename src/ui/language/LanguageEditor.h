#pragma once
// The language editor: the translation of every interface text beside its number, the
// language's name and flag, applied to the running program or stored as a language file.
// One window at most; modeless. GUI thread only.
#include <QAbstractTableModel>
#include <QImage>

#include <functional>
#include <string>

#include "language/EditorTexts.h"
#include "ui/platform/ToolWindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;

namespace vnt::ui {

// The rows of the translation list: the number, and the translation, which shows the German
// text in grey while it is empty. Untranslated rows stand out in yellow.
class TranslationModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRows(language::Rows rows);
  const language::Rows& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  language::Rows rows_;
};

class FlagCanvas;

class LanguageEditor : public ToolWindow {
 public:
  LanguageEditor();
  ~LanguageEditor() override;

  // The commands of the buttons, and what they do once a file is chosen.
  void applyCommand();                       // Apply
  void newCommand();                         // New
  void openCommand();                        // Open: asks for the file
  void openFile(const QString& path);        // Open with a chosen file
  void saveAsCommand();                      // Save as: asks for the file
  void saveAs(const QString& path);          // Save as with a chosen file
  void searchCommand();                      // search button
  void loadPictureCommand();                 // load-picture button: asks for the file
  void takePictureFile(const QString& path); // a chosen or dropped picture file

  // After a language load: refilled from the new language, or closed (with its question)
  // when it holds changes not yet applied.
  void followLanguage();

  bool changed() const { return changed_; }
  const language::Rows& rows() const { return model_->rows(); }
  language::Translation translation() const;
  QTableView* list() const { return list_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* searchField() const { return searchText_; }
  QPushButton* searchButton() const { return searchButton_; }
  QPlainTextEdit* flagText() const { return flagText_; }
  QWidget* canvas() const;
  int searchStart() const { return von_; }

 protected:
  bool keyPressed(QKeyEvent* event) override;
  bool mayClose(bool byUser) override;
  void closing() override;

 private:
  void caption();
  void fill();
  // The close question: true when the editor may go on (after Apply, or Do not apply).
  bool mayDropChanges();
  void moveEdit(QWidget* editor, int step);
  void setFlagPicture(const QImage& picture);

  TranslationModel* model_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* searchText_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  QTableView* list_ = nullptr;
  QLabel* hint_ = nullptr;
  FlagCanvas* canvas_ = nullptr;
  QPushButton* loadPicture_ = nullptr;
  QPlainTextEdit* flagText_ = nullptr;
  QPushButton* new_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* saveAs_ = nullptr;
  QPushButton* apply_ = nullptr;
  int von_ = 0;           // row where the next search starts
  bool changed_ = false;  // changes not yet applied (LChanged)
};

// How the menus show the current language's flag after the editor applied a translation: the menu
// bar sets it when it is built, since the editor lies in a layer below the menus.
void setShowFlagInMenu(std::function<void()> show);


}  // namespace vnt::ui
