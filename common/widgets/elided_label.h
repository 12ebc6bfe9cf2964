// A label for names of any length: a text wider than the label is cut with
// "..." (at its end, or in its middle) and the whole text shows as its
// tooltip.
#pragma once

#include <QtWidgets/QLabel>

#include "elide_text.h"

namespace common {

class TElidedLabel : public QLabel {
 public:
  explicit TElidedLabel(QWidget* parent = nullptr);
  // The whole text; text() is what the label shows of it.
  void SetFullText(const QString& text);
  // A text of words and names, the names at the odd places of `pieces`: a
  // text too long is cut within its names, each keeping both ends
  // (ElideNames).
  void SetNamedText(const QStringList& pieces);
  // Name `index` of a set of names shown together (a pair of labels one
  // above the other): cut as ElideApart cuts the set, so that two names
  // that differ read apart.
  void SetNameOf(const QStringList& names, qsizetype index);
  const QString& FullText() const { return full_; }
  // Where a text too long for the label is cut; at its end unless set.
  void SetElideAt(TElideAt at);
  // A tooltip shown whether or not the text is cut (instead of the text).
  void SetFixedToolTip(const QString& tip);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Elide();
  QString full_, fixedTip_;
  QStringList pieces_;  // of a named text, else empty
  QStringList set_;     // the names shown together with this one, else empty
  qsizetype index_ = 0;
  TElideAt at_ = TElideAt::End;
};

}  // namespace common
