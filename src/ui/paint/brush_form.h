#pragma once
// "Brush styles & numeric parameters": the brush dialog. It shows a
// BrushForm loaded from the live settings; every widget change goes through
// the form's change handlers and the widgets then show the form again with
// their own handlers detached, so nothing echoes. "OK" applies the form.

#include <QDialog>

#include <vector>

#include "paint/brush_dialog.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace q24 {

class Workspace;

class TBrushForm : public QDialog {
  Q_OBJECT
 public:
  explicit TBrushForm(Workspace& ws, QWidget* parent = nullptr);

  const BrushForm& form() const { return form_; }
  QTabWidget* pages() const { return pages_; }
  QStackedWidget* brushBook() const { return brushBook_; }

  // "OK": the settings from the controls.
  void accept() override;

 private:
  // A widget showing one control of the form.
  struct Binding {
    const BrushControl* control;
    QSlider* track = nullptr;
    QSpinBox* edit = nullptr;
    QDoubleSpinBox* quarters = nullptr;  // Scale's edit, in steps of 0.25
    QCheckBox* check = nullptr;
    QComboBox* combo = nullptr;
    QButtonGroup* group = nullptr;  // radio buttons, the id being the value
    QLabel* label = nullptr;        // shows the value
  };

  QWidget* parametersPage();
  QWidget* effectsPage();
  QWidget* loadSavePage();
  QWidget* styleButtons();
  QWidget* stylePage(int style);
  QWidget* arrowPad();

  // Widgets bound to the control of that name; they report their changes.
  QSlider* track(QWidget* parent, const char* control, const char* name);
  QSpinBox* edit(QWidget* parent, const char* control, const char* name);
  QCheckBox* check(QWidget* parent, const char* control, const char* name, const QString& text);
  QComboBox* combo(QWidget* parent, const char* control, const char* name, const QStringList& items);
  QButtonGroup* radios(QWidget* parent, const char* control, const QStringList& texts,
                       const QStringList& names, int firstValue);
  QLabel* valueLabel(QWidget* parent, const char* control, const char* name);
  // A track with its edit and caption on a row of a grid.
  void pairRow(QGridLayout* grid, int row, const QString& caption, const char* control,
               const char* trackName, const char* editName);
  // A page track with its caption and value label.
  void pageTrackRow(QGridLayout* grid, int row, const QString& caption, const char* control,
                    const char* trackName);
  Binding& bind(const char* control);

  // A control changed to `value`: the form's handler runs, the dialog shows
  // the form.
  void changed(const BrushControl* control, int value);
  // Every widget from the form, none of them reporting it.
  void showForm();
  void fillBrushFiles();
  void loadClicked();
  void saveClicked();
  void defaultClicked();

  Workspace& ws_;
  BrushForm form_;
  std::vector<Binding> bindings_;
  QTabWidget* pages_ = nullptr;
  QStackedWidget* brushBook_ = nullptr;
  QButtonGroup* styleGroup_ = nullptr;
  QButtonGroup* shapeGroup_ = nullptr;
  QWidget* shapePreview_ = nullptr;
  QLabel* shiftLR_ = nullptr;
  QLabel* shiftUD_ = nullptr;
  QListWidget* brushFiles_ = nullptr;
};

}  // namespace q24
