/*
 * Keeps a label's whole text and recomputes what it shows after every setter and resize. Each
 * setter picks one mode (plain text, named pieces, or one name of a set) and clears the other
 * modes' state. It then calls Elide, which cuts by whichever of set_ and pieces_ is non-empty.
 * Size hints ask for the whole text's width.
 */
#include "elided_label.h"

#include <QtGui/QFontMetrics>

#include "elide_text.h"
#include "names_apart.h"

namespace common {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TElidedLabel::SetFullText(const QString& text) {
  full_ = text;
  pieces_.clear();
  set_.clear();
  // The size hint follows full_, so the layout must learn that it changed.
  updateGeometry();
  Elide();
}

void TElidedLabel::SetNamedText(const QStringList& pieces) {
  full_ = pieces.join(QString());
  pieces_ = pieces;
  set_.clear();
  updateGeometry();
  Elide();
}

void TElidedLabel::SetNameOf(const QStringList& names, qsizetype index) {
  // An index outside the set shows an empty text.
  if (index < 0 || index >= names.size()) return SetFullText({});
  full_ = names[index];
  pieces_.clear();
  set_ = names;
  index_ = index;
  updateGeometry();
  Elide();
}

void TElidedLabel::SetElideAt(TElideAt at) {
  at_ = at;
  Elide();
}

void TElidedLabel::SetFixedToolTip(const QString& tip) {
  fixedTip_ = tip;
  Elide();
}

QSize TElidedLabel::sizeHint() const {
  const QFontMetrics fm(font());
  const QMargins m = contentsMargins();
  return {fm.horizontalAdvance(full_) + m.left() + m.right() + 2 * margin(),
          QLabel::sizeHint().height()};
}

QSize TElidedLabel::minimumSizeHint() const {
  // Room for a few letters and the dots.
  const QFontMetrics fm(font());
  const int letters = fm.horizontalAdvance(full_.left(3) + "...");
  return {std::min(sizeHint().width(), letters), QLabel::minimumSizeHint().height()};
}

void TElidedLabel::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  Elide();
}

void TElidedLabel::Elide() {
  const QFontMetrics fm(font());
  const int room = contentsRect().width() - 2 * margin();
  QString shown = !set_.isEmpty()     ? ElideApart(fm, set_, room)[index_]
                  : pieces_.isEmpty() ? ElideText(fm, full_, room, at_)
                                      : ElideNames(fm, pieces_, room);
  // When even the dots overflow the room, nothing is shown.
  if (fm.horizontalAdvance(shown) > room) shown.clear();
  // A fixed tooltip wins; otherwise the whole text becomes the tooltip only when what is shown
  // differs from it.
  setToolTip(!fixedTip_.isEmpty() ? fixedTip_ : shown == full_ ? QString() : full_);
  if (text() != shown) setText(shown);
}

}  // namespace common
