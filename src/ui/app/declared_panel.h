#pragma once
// Controls made from a declaration table: one control per row, in the
// table's order, named as declared, showing the values of one settings
// block and reporting every change and press. The action panels and the
// dialogs made wholly of declared controls are built on it.

#include <QWidget>

#include <span>
#include <vector>

#include "actions/parameters.h"

class QLabel;
class QVBoxLayout;

namespace q24 {

class DeclaredPanel : public QWidget {
  Q_OBJECT
 public:
  // The layout the generated controls sit in, for widgets of one's own.
  QVBoxLayout* body() { return body_; }
  // Shows every value, caption, visibility and enabled state again.
  void showValues();

 protected:
  explicit DeclaredPanel(QWidget* parent);
  // One control per row; rows flagged ParamNoPanel are left out.
  void addRows(std::span<const ParamDecl> decls);

  virtual ParamBlock values() const = 0;
  // A control changed to `value` (never while the panel shows values).
  virtual void changed(const ParamDecl& p, double value) = 0;
  virtual void pressed(const ParamDecl& p) = 0;
  virtual bool shown(const ParamDecl&) const { return true; }
  virtual bool enabled(const ParamDecl&) const { return true; }
  virtual QString captionOf(const ParamDecl& p) const { return QString::fromUtf8(p.caption); }
  // The text of a value label or a Label row.
  virtual QString valueText(const ParamDecl& p, double value) const = 0;

 private:
  struct Bound {
    const ParamDecl* decl;
    QWidget* cell;     // what is shown or hidden
    QWidget* control;  // what carries the value
    QLabel* caption;   // the label beside or above it, if any
    QLabel* value;     // the value label under it (ParamValueLabel), if any
  };
  void addRow(const ParamDecl& p);
  QWidget* makeControl(const ParamDecl& p, QWidget* cell);
  void edited(const ParamDecl& p, double value);

  QVBoxLayout* body_;
  std::vector<Bound> bound_;
  bool showing_ = false;
};

}  // namespace q24
