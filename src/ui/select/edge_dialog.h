#pragma once
// "Edge Detectors": the panel of the nine detectors over an
// EdgeDetectorForm, shown by the dialog TShenCastanForm or hosted by the
// contour dialog. The list Edges_LB1 picks the row; the notebook EdgeBook
// shows the row's options, with the threshold group moved onto the page
// shown; "Apply", "Accept" and "Discard" run the model's buttons.

#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

#include "app/dialog_model.h"

class QListWidget;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QWidget;

namespace q24 {

class EdgeDetectorForm;
class Workspace;
struct ParamDecl;

class EdgeDetectorPanel : public QWidget {
  Q_OBJECT
 public:
  EdgeDetectorPanel(EdgeDetectorForm& model, QWidget* parent = nullptr);
  // Shows every value again from the model.
  void showValues();

 signals:
  // "Accept" or "Discard" ended the dialog the panel is in.
  void ended(DialogEnd end);

 private:
  // A control of a declared setting, written to the model on every change.
  QWidget* control(const ParamDecl& p, QWidget* parent);
  void selectRow(int row);

  EdgeDetectorForm& model_;
  QListWidget* list_ = nullptr;
  QStackedWidget* book_ = nullptr;
  std::vector<QWidget*> pages_;  // by row; the empty page for rows without options
  QWidget* threshold_ = nullptr;
  QSlider* threshTrack_ = nullptr;
  QSpinBox* threshEdit_ = nullptr;
  std::vector<std::pair<const ParamDecl*, QWidget*>> bound_;
  bool showing_ = false;
};

// The standalone dialog: "Apply" previews, "Accept" keeps one undo step,
// "Discard" (and any other way of closing) puts the picture back.
class TShenCastanForm : public QDialog {
  Q_OBJECT
 public:
  explicit TShenCastanForm(Workspace& ws, QWidget* parent = nullptr);
  ~TShenCastanForm() override;
  void done(int result) override;

 private:
  std::unique_ptr<EdgeDetectorForm> model_;
  DialogEnd end_ = DialogEnd::Closed;
};

}  // namespace q24
