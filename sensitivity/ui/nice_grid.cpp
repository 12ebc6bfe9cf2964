/*
 * A Qt scroll-area widget that paints a grid and feeds it input, while the layout, scrolling,
 * selection and cell text live in a separate core object (core_). TNiceGrid serves as the core's
 * host: the core calls back for client size, scroll bars, repaints, the in-place editor, the
 * clipboard and cursors. The widget turns Qt paint, key, mouse and wheel events into core calls.
 * TNiceColumn holds one column's look and strings and forwards changes to the core by its index.
 * TNiceInplace is a line edit over the current cell that writes each edit through the core.
 */
#include "nice_grid.h"

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include "elide_text.h"
#include "whole_letter_rows.h"

namespace tesvane {

namespace {

// Names, titles and captions too long for their cell keep their beginning
// and their end, which tells names with a common prefix apart.
QString ElidedText(const QFontMetrics& fm, const QString& text, int width) {
  // The cut is made in the middle of the text, so both ends stay visible.
  return common::ElideText(fm, text, width, common::TElideAt::Middle);
}

}  // namespace

namespace {

QRect ToQRect(const TNiceRect& r) {
  // TNiceRect's Right and Bottom are exclusive edges. Example: {2, 3, 10, 8} becomes QRect(2, 3,
  // 8, 5).
  return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// A small arrow cursor pointing down (titles) or right (row captions).
QCursor ArrowCursor(bool down) {
  QPixmap pix(16, 16);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  QPainterPath path;
  if (down) {
    path.moveTo(5, 1);
    path.lineTo(10, 1);
    path.lineTo(10, 8);
    path.lineTo(14, 8);
    path.lineTo(7.5, 15);
    path.lineTo(1, 8);
    path.lineTo(5, 8);
  } else {
    path.moveTo(1, 5);
    path.lineTo(8, 5);
    path.lineTo(8, 1);
    path.lineTo(15, 7.5);
    path.lineTo(8, 14);
    path.lineTo(8, 10);
    path.lineTo(1, 10);
  }
  path.closeSubpath();
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::black);
  p.drawPath(path);
  p.end();
  // The hot spot is the arrow's tip: bottom centre (7, 15) for the down arrow, right middle (15,
  // 7) for the right arrow.
  return down ? QCursor(pix, 7, 15) : QCursor(pix, 15, 7);
}

TNiceButton ToButton(Qt::MouseButton b) {
  // Any button other than right or middle maps to left.
  return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

unsigned ToShift(Qt::KeyboardModifiers m) {
  unsigned s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  return s;
}

Qt::KeyboardModifiers FromShift(unsigned s) {
  Qt::KeyboardModifiers m;
  if (s & ssShift) m |= Qt::ShiftModifier;
  if (s & ssAlt) m |= Qt::AltModifier;
  if (s & ssCtrl) m |= Qt::ControlModifier;
  return m;
}

Qt::MouseButton FromButton(TNiceButton b) {
  return b == mbRight ? Qt::RightButton : b == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

// Top-left corner of one line of text in r.
int AlignX(const QRect& r, int textWidth, THorzAlign h, bool keepRight) {
  const int right = r.left() + r.width();
  switch (h) {
    case haCenter: return r.left() + (r.width() - textWidth) / 2;
    case haRight: return right - textWidth;
    // With keepRight, left-aligned text wider than r starts left of r, so its end stays in view.
    // Example: r.left 10, width 50, text width 80 gives x = -20.
    default: return keepRight && textWidth > r.width() ? right - textWidth : r.left();
  }
}

}  // namespace

// ---------------------------------------------------------------- columns

TNiceColumn::TNiceColumn(TNiceGrid* grid) : grid_(grid) {
  // A column made without a grid keeps its default width, font and colours.
  if (grid) {
    Width = grid->DefColWidth();
    font_ = grid->font();
    fontColor_ = grid->textColor_;
    color_ = grid->Color();
  }
}

// Finds the column by its address among the core's columns, or -1 when absent. Each setter below
// calls it, so every setter walks the columns.
int TNiceColumn::Index() const {
  for (int i = 0; i < grid_->ColCount(); ++i)
    if (&grid_->Core().Column(i) == this) return i;
  return -1;
}

void TNiceColumn::SetTitle(const QString& title) {
  grid_->Core().SetColumnTitle(Index(), title.toStdString());
}

void TNiceColumn::SetWidth(int width) { grid_->Core().SetColumnWidth(Index(), width); }

void TNiceColumn::SetVisible(bool visible) { grid_->Core().SetColumnVisible(Index(), visible); }

void TNiceColumn::SetHorzAlign(THorzAlign a) {
  HorzAlign = a;
  grid_->Core().ColumnLookChanged(Index());
}

void TNiceColumn::SetColor(const QColor& color) {
  color_ = color;
  grid_->Core().ColumnLookChanged(Index());
}

QStringList TNiceColumn::GetStrings() const {
  QStringList list;
  list.reserve(static_cast<int>(Strings.size()));
  for (const auto& s : Strings) list << QString::fromStdString(s);
  return list;
}

void TNiceColumn::SetStrings(const QStringList& strings) {
  Strings.clear();
  for (const auto& s : strings) Strings.push_back(s.toStdString());
  // Objects is reset to one zero per string, keeping both lists the same length.
  Objects.assign(Strings.size(), 0);
  grid_->Core().ColumnLookChanged(Index());
}

int TNiceColumns::Count() const { return grid_.ColCount(); }

TNiceColumn* TNiceColumns::Items(int i) const { return grid_.Column(i); }

TNiceColumn* TNiceColumns::Add() { return static_cast<TNiceColumn*>(&grid_.Core().AddColumn()); }

// ---------------------------------------------------------------- editor

TNiceInplace::TNiceInplace(TNiceGrid* grid) : QLineEdit(grid->viewport()), grid_(grid) {
  // The editor starts hidden and off-screen until ShowEdit places it.
  setFrame(false);
  hide();
  move(-200, -200);
  // loading_ blocks the write while ShowEdit sets the text. Typed text is written to the core at
  // once, not only when the editor closes.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!loading_ && col_ >= 0) grid_->Core().WriteCellWithEvents(col_, row_, text.toStdString());
  });
}

// Places the editor over a cell with that cell's colours, alignment, font and text, then gives it
// focus. The box is 4 pixels in from each side and one font line high.
void TNiceInplace::ShowEdit(int col, int row) {
  const TNiceColumn* column = grid_->Column(col);
  col_ = col;
  row_ = row;
  loading_ = true;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, grid_->CellColor(col, row));
  pal.setColor(QPalette::Text, column->FontColor());
  setPalette(pal);
  setAlignment(column->HorzAlign == haRight    ? Qt::AlignRight
               : column->HorzAlign == haCenter ? Qt::AlignHCenter
                                               : Qt::AlignLeft);
  setFont(column->Font());
  setText(grid_->SafeGetCell(col, row));
  loading_ = false;
  QRect r = ToQRect(grid_->Core().CellScreenRect(col, row));
  if (column->HorzAlign == haRight) r.setWidth(r.width() + 1);
  r.adjust(4, 3, -4, -3);
  const int line = QFontMetrics(grid_->font()).height();
  int top = column->VertAlign == vaTop      ? r.top() - 1
            : column->VertAlign == vaBottom ? r.bottom() + 1 - line + 1
                                            : r.top() + (r.height() - line) / 2;
  setGeometry(r.left(), top, r.width(), line);
  show();
  setFocus();
}

void TNiceInplace::HideEdit() {
  col_ = row_ = -1;
  if (isVisible()) {
    hide();
    move(-200, -200);
  }
}

// These keys close the editor and return focus to the grid without passing the key on. The text
// stays, since each edit was already written.
void TNiceInplace::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
      HideEdit();
      grid_->setFocus();
      return;
    default: break;
  }
  QLineEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------- grid

TNiceGrid::TNiceGrid(QWidget* parent) : QAbstractScrollArea(parent), core_(*this), columns_(*this) {
  const QPalette pal = palette();
  // Every colour starts from the widget's palette; the alternate row colour starts equal to the
  // base colour.
  color_ = alternateColor_ = pal.color(QPalette::Base);
  gridColor_ = headerColor_ = pal.color(QPalette::Button);
  headerLightColor_ = pal.color(QPalette::Light);
  headerDarkColor_ = pal.color(QPalette::Dark);
  textColor_ = pal.color(QPalette::Text);
  headerFont_ = gutterFont_ = footerFont_ = font();
  setFocusPolicy(Qt::StrongFocus);
  // Scroll bars appear only when the core asks for them through ShowHideScrollBar.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  // An opaque viewport must have every exposed pixel painted; PaintCells and PaintEmptyAreas
  // between them cover the area.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(CursorOf(nhCell));
  SetScrollSteps(core_.DefRowHeight(), 5 * core_.DefRowHeight());
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    // settingBars_ is true while the core sets a bar itself, so that change does not scroll the
    // core a second time.
    if (!settingBars_) core_.ScrollTo(false, v);
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (!settingBars_) core_.ScrollTo(true, v);
  });
  editor_ = new TNiceInplace(this);
  ConnectEvents();
  resize(200, 200);
  core_.Recalculate();
}

TNiceGrid::~TNiceGrid() = default;

void TNiceGrid::ConnectEvents() {
  // Wraps the core's header and gutter clicks so the grid's handlers get Qt buttons and modifiers.
  core_.OnHeaderClick = [this](int c, TNiceButton b, unsigned s) {
    if (OnHeaderClick) OnHeaderClick(this, c, FromButton(b), FromShift(s));
  };
  core_.OnGutterClick = [this](int r, TNiceButton b, unsigned s) {
    if (OnGutterClick) OnGutterClick(this, r, FromButton(b), FromShift(s));
  };
}

QString TNiceGrid::Cells(int col, int row) const {
  return QString::fromStdString(core_.Cell(col, row));
}

void TNiceGrid::SetCells(int col, int row, const QString& text) {
  core_.SetCell(col, row, text.toStdString());
}

QString TNiceGrid::SafeGetCell(int col, int row) const {
  return QString::fromStdString(core_.SafeGetCell(col, row));
}

void TNiceGrid::ExportToCsv(const QString& fileName) const {
  core_.ExportToCsv(fileName.toStdString());
}

QStringList TNiceGrid::GutterStrings() const {
  QStringList list;
  for (const auto& s : core_.GutterStrings()) list << QString::fromStdString(s);
  return list;
}

void TNiceGrid::SetGutterStrings(const QStringList& strings) {
  std::vector<std::string> v;
  v.reserve(strings.size());
  for (const auto& s : strings) v.push_back(s.toStdString());
  core_.SetGutterStrings(v);
}

void TNiceGrid::AddGutterString(const QString& s) {
  core_.GutterStringList().push_back(s.toStdString());
  core_.GutterStringsChanged();
}

void TNiceGrid::SetDefRowHeight(int v) { core_.SetDefRowHeight(v); }

// Each setter returns early when the value is unchanged, so no repaint is asked for.
#define TNICE_SETTER(Name, member, type, repaint) \
  void TNiceGrid::Set##Name(type v) {             \
    if (member == v) return;                      \
    member = v;                                   \
    repaint;                                      \
  }

TNICE_SETTER(AlternateColor, alternateColor_, const QColor&, Invalidate(core_.CellBox()))
TNICE_SETTER(GutterFont, gutterFont_, const QFont&,
             Invalidate({0, 0, core_.FixedWidth() + 1, ClientHeight()}))
TNICE_SETTER(SelectionColor, selectionColor_, const QColor&, Invalidate(core_.CellBox()))
#undef TNICE_SETTER

void TNiceGrid::SetDrawSelectionQ(bool v) {
  if (core_.DrawSelectionQ == v) return;
  core_.DrawSelectionQ = v;
  InvalidateAll();
}

bool TNiceGrid::Editing() const { return editor_->isVisible(); }

QCursor TNiceGrid::CursorOf(int kind) {
  switch (kind) {
    case nhCorner:
    case nhHeader: {
      // The arrow cursors are drawn once, on first use, and reused after that.
      static const QCursor down = ArrowCursor(true);
      return down;
    }
    case nhGutter: {
      static const QCursor right = ArrowCursor(false);
      return right;
    }
    case nhCell: return QCursor(Qt::CrossCursor);
    case nhBorder: return QCursor(Qt::SplitHCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

// ---------------------------------------------------------------- host

std::unique_ptr<TNiceColumnData> TNiceGrid::NewColumn() {
  return std::make_unique<TNiceColumn>(this);
}

int TNiceGrid::ClientWidth() const { return viewport()->width(); }
int TNiceGrid::ClientHeight() const { return viewport()->height(); }

void TNiceGrid::ShowHideScrollBar(bool horizontal, bool vertical) {
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TNiceGrid::SetScrollBar(bool vertical, int maximum, int position) {
  QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
  settingBars_ = true;
  bar->setRange(0, maximum);
  bar->setValue(position);
  settingBars_ = false;
}

void TNiceGrid::SetScrollSteps(int line, int page) {
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->setSingleStep(line);
    bar->setPageStep(page);
  }
}

void TNiceGrid::Invalidate(const TNiceRect& pixels) {
  // Nothing is scheduled while the core is updating; paintEvent also returns early during an
  // update.
  if (!core_.Updating()) viewport()->update(ToQRect(pixels));
}

void TNiceGrid::InvalidateAll() {
  if (!core_.Updating()) viewport()->update();
}

int TNiceGrid::TextWidth(const std::string& text) {
  return QFontMetrics(font()).horizontalAdvance(QString::fromStdString(text));
}

void TNiceGrid::HideEditor() {
  if (editor_ && editor_->isVisible()) {
    // Focus returns to the grid only when the editor held it.
    bool hadFocus = editor_->hasFocus();
    editor_->HideEdit();
    if (hadFocus) setFocus();
  }
}

void TNiceGrid::OpenEditor(int col, int row) { editor_->ShowEdit(col, row); }

bool TNiceGrid::EditorOpen() const { return editor_->isVisible(); }

void TNiceGrid::SetCursorKind(int kind) { viewport()->setCursor(CursorOf(kind)); }

void TNiceGrid::SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

bool TNiceGrid::ClipboardText(std::string& text) {
  const QString s = QGuiApplication::clipboard()->text();
  // An empty clipboard returns false and leaves text unchanged.
  if (s.isEmpty()) return false;
  text = s.toStdString();
  return true;
}

// ---------------------------------------------------------------- painting

QColor TNiceGrid::CellColor(int col, int row) const {
  const TNiceColumn* column = Column(col);
  // Odd rows take the alternate colour only in columns that keep the grid's colour; a column with
  // its own colour keeps it on every row.
  if (row % 2 == 1 && column->Color() == color_) return alternateColor_;
  return column->Color();
}

int TNiceGrid::TextRoom(int col) const {
  // The text's rectangle is the cell's, 4 pixels in on either side.
  return Column(col)->Width + 1 - 8;
}

// The text a cell shows: the whole text if it fits, "###" for a number column, or otherwise a name
// cut against the column's other names.
QString TNiceGrid::ShownText(int col, int row) const {
  QString text = QString::fromStdString(core_.SafeGetCell(col, row));
  const TNiceColumn* column = Column(col);
  if (text.isEmpty()) return text;
  const QFontMetrics fm(column->Font());
  if (fm.horizontalAdvance(text) <= TextRoom(col)) return text;
  // A number never shows clipped digits; a name ends in "..." (whole in the
  // tooltip).
  if (column->NumberText) return QStringLiteral("###");
  // Names cut so that each keeps what tells it from the column's others.
  QStringList texts;
  // Every row's text is passed in, so cellNames_ can cut this name with regard to the others.
  for (int r = 0; r < RowCount(); ++r) texts << QString::fromStdString(core_.SafeGetCell(col, r));
  return cellNames_[col].Cut(fm, texts, row, TextRoom(col));
}

void TNiceGrid::DrawShownText(QPainter& p, int col, int row, const QRect& rc) {
  const TNiceColumn* column = Column(col);
  DrawCellText(p, rc.adjusted(4, 2, -4, -2), ShownText(col, row), column->HorzAlign,
               column->VertAlign, false, nullptr);
}

void TNiceGrid::DrawCellText(QPainter& p, const QRect& r, const QString& text, THorzAlign h,
                             TVertAlign v, bool keepRight, int* caretX) {
  // Without a caret the text goes through Qt's flags. The path below places it by hand, because
  // text being typed may start left of r (keepRight) and needs the caret position.
  if (!caretX) {
    // Qt's own alignment places the line as above and clips it to r.
    if (text.isEmpty()) return;
    const int flags = Qt::TextSingleLine |
                      (h == haCenter  ? Qt::AlignHCenter
                       : h == haRight ? Qt::AlignRight
                                      : Qt::AlignLeft) |
                      (v == vaTop      ? Qt::AlignTop
                       : v == vaBottom ? Qt::AlignBottom
                                       : Qt::AlignVCenter);
    p.drawText(r, flags, text);
    return;
  }
  const QFontMetrics fm(p.font());
  const int line = fm.height();
  const int width = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
  const int x = AlignX(r, width, h, keepRight);
  const int y = v == vaTop      ? r.top()
                : v == vaBottom ? r.top() + r.height() - line
                                : r.top() + (r.height() - line) / 2;
  // The caret sits one pixel past the end of the text, but no further right than r.
  if (caretX) *caretX = std::min(x + width + 1, r.left() + r.width());
  if (text.isEmpty()) return;
  // A clip is set only when the text reaches outside r.
  if (x < r.left() || x + width > r.left() + r.width() || y < r.top() ||
      y + line > r.top() + r.height()) {
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.drawText(x, y + fm.ascent(), text);
    p.restore();
  } else {
    p.drawText(x, y + fm.ascent(), text);
  }
}

void TNiceGrid::PaintCellBox(QPainter& p, const QRect& rc) {
  p.fillRect(rc, p.brush());
  // The outline is drawn one pixel in, so the right and bottom lines fall inside rc.
  if (showGrid_) p.drawRect(rc.adjusted(0, 0, -1, -1));
}

// Paints the visible cells of each visible column, row by row. Each cell is offered to OnDrawCell
// first; the grid draws only cells the handler leaves unhandled. The cell being typed in shows its
// raw text kept to the right, with a caret.
void TNiceGrid::PaintCells(QPainter& p, const QRect& exposed) {
  const TNiceRect& box = core_.CellBox();
  const QRect cellBox = ToQRect(box);
  int firstRow, lastRow;
  core_.VisibleRows({exposed.left(), exposed.top(), exposed.right() + 1, exposed.bottom() + 1},
                    firstRow, lastRow);
  // dx and dy turn content coordinates into viewport coordinates, past the fixed gutter and header
  // and minus the scroll offsets.
  const int dx = core_.FixedWidth() - core_.HorzOffset();
  const int dy = core_.FixedHeight() - core_.VertOffset();
  const int h = core_.DefRowHeight();
  const bool enabled = core_.Enabled();
  const bool typing = TNiceGridCore::CaretShown() && hasFocus();
  int left = 0;
  for (int c = 0; c < ColCount(); ++c) {
    const TNiceColumn* column = Column(c);
    if (!column->Visible) continue;
    const int colLeft = left;
    left += column->Width;
    // Each cell starts one pixel left of and above its column and row, so neighbouring cells share
    // one border line.
    const int x0 = colLeft - 1 + dx, x1 = colLeft + column->Width + dx;
    // Columns outside the exposed area, or wholly left of the cell box (under the gutter), are
    // skipped.
    if (x1 <= exposed.left() || x0 > exposed.right() || x1 <= cellBox.left()) continue;
    QFont font = column->Font();
    // A disabled grid draws its text in the grid-line colour.
    const QColor textColor = enabled ? column->FontColor() : gridColor_;
    for (int r = firstRow; r <= lastRow; ++r) {
      const QRect rc(x0, r * h - 1 + dy, x1 - x0, h + 1);
      if (!rc.intersects(cellBox)) continue;
      p.setFont(font);
      p.setPen(QPen(gridColor_, 0));
      p.setBrush(CellColor(c, r));
      bool handled = false;
      if (OnDrawCell) {
        // The viewport is painted opaque: what a handler leaves of the cell
        // (its lines, typically) shows the cell's own look, not old pixels.
        PaintCellBox(p, rc);
        OnDrawCell(this, &p, c, r, rc, handled);
      }
      if (handled) continue;
      PaintCellBox(p, rc);
      const QRect inner = rc.adjusted(4, 2, -4, -2);
      const bool current = typing && c == core_.Col() && r == core_.Row();
      int caretX = 0;
      p.setPen(textColor);
      const QString text =
          current ? QString::fromStdString(core_.SafeGetCell(c, r)) : ShownText(c, r);
      DrawCellText(p, inner, text, column->HorzAlign, column->VertAlign, current,
                   current ? &caretX : nullptr);
      if (current) p.fillRect(QRect(caretX, inner.top() - 1, 1, h - 2), textColor);
    }
  }
}

// Fills the area right of the last column and below the last row with the grid colour. Near the
// bottom of the scroll range it also clears the part-row below the last whole row. Example:
// FixedHeight 20, client height 100, row height 18 gives top = 20 + 80/18*18 = 92, so pixels
// 92–100 are filled.
void TNiceGrid::PaintEmptyAreas(QPainter& p) {
  const int cw = ClientWidth(), ch = ClientHeight();
  const int aw = core_.ActualWidth(), ah = core_.ActualHeight();
  if (aw < cw) p.fillRect(QRect(aw, 0, cw - aw, ch), color_);
  if (!core_.ShowFooter()) {
    if (ah < ch) p.fillRect(QRect(0, ah, cw, ch - ah), color_);
    const int h = core_.DefRowHeight();
    if (core_.MaxVertOffset() - core_.VertOffset() < h) {
      const int top = core_.FixedHeight() + (ch - core_.FixedHeight()) / h * h;
      p.fillRect(QRect(0, top, cw, ch - top), color_);
    }
  }
}

namespace {
// The room for the caption of a fixed cell with rectangle r: inside its
// frame and its raised edges.
QRect CaptionRoom(const QRect& r) {
  // QRect's right() and bottom() are inclusive, so the room is 2 pixels in on each side.
  return QRect(QPoint(r.left() + 2, r.top() + 2), QPoint(r.right() - 2, r.bottom() - 2));
}

// The lines of a caption (split at ";", a trailing ";" adds none), each cut
// in its middle when wider than width.
QStringList CaptionLines(const QFontMetrics& fm, const QString& text, int width) {
  // Example: "Mean;Std;" gives ["Mean", "Std"], while a lone ";" keeps two empty lines.
  QStringList lines = text.split(QLatin1Char(';'));
  if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
  for (QString& line : lines)
    if (fm.horizontalAdvance(line) > width) line = ElidedText(fm, line, width);
  return lines;
}
}  // namespace

// A caption containing ";" is split into lines. Any other caption becomes one line that
// gutterNames_ cuts with regard to every row's caption.
QStringList TNiceGrid::GutterLines(int row, const QFontMetrics& fm, int width) const {
  const QString caption = QString::fromStdString(core_.GutterCaption(row));
  if (caption.contains(QLatin1Char(';'))) return CaptionLines(fm, caption, width);
  QStringList all;
  for (int r = 0; r < RowCount(); ++r) all << QString::fromStdString(core_.GutterCaption(r));
  return {gutterNames_.Cut(fm, all, row, width)};
}

QString TNiceGrid::ShownGutterText(int row) const {
  // A row-0 rectangle is used only for its width, which is the same for every gutter cell.
  const QRect r(-1, 0, core_.GutterWidth() + 1, core_.DefRowHeight() + 1);
  return GutterLines(row, QFontMetrics(gutterFont_), CaptionRoom(r).width()).join(QLatin1Char(';'));
}

// Raises the default row height so a whole letter row of every font in use fits with its margins;
// it never lowers the height.
void TNiceGrid::FitRowHeightToLetters() {
  int need = 0;
  const QFont* fonts[] = {&font(), &gutterFont_, &headerFont_, &footerFont_};
  for (const QFont* f : fonts)
    need = std::max(need, common::WholeLetterRowHeight(QFontMetrics(*f)));
  for (int c = 0; c < ColCount(); ++c)
    need = std::max(need, common::WholeLetterRowHeight(QFontMetrics(Column(c)->Font())));
  // A cell's text keeps 2 pixels from its top line and 2 from the next
  // row's; a fixed cell's raised edge takes the second of those.
  if (need + 3 > DefRowHeight()) SetDefRowHeight(need + 3);
}

// Draws a raised header, gutter or footer cell with its lines centred. cut, when given, supplies
// lines that have already been cut. A flat grid uses the dark colour for the frame and leaves out
// the dark lower-right edge.
void TNiceGrid::PaintFixedCell(QPainter& p, const QRect& r, const QString& text, const QFont& font,
                               const QStringList* cut) {
  p.setPen(QPen(flat_ ? headerDarkColor_ : QColor(Qt::black), 0));
  p.setBrush(headerColor_);
  p.setFont(font);
  p.fillRect(r, p.brush());
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setPen(core_.Enabled() ? textColor_ : headerDarkColor_);
  // Lines at ";", centred as a block; a text wider than the cell is cut in
  // its middle, whole in the tooltip.
  const QFontMetrics fm(p.font());
  const QRect ir = CaptionRoom(r);
  const QStringList lines = cut ? *cut : CaptionLines(fm, text, ir.width());
  const int lh = fm.height();
  const int n = static_cast<int>(lines.size());
  p.save();
  p.setClipRect(ir, Qt::IntersectClip);
  for (int i = 0; i < n; ++i) {
    const int w = fm.horizontalAdvance(lines[i]);
    // Centred, or from its start where it is wider than the room.
    const int x = ir.left() + std::max(0, (ir.width() - w) / 2);
    // The block is centred vertically. Lines taller than the room start above it and are clipped;
    // example: room 16 high with two lines of 13 starts 5 pixels above the room.
    const int y = ir.top() + (ir.height() - n * lh) / 2 + i * lh;
    p.drawText(x, y + fm.ascent(), lines[i]);
  }
  p.restore();
  p.setPen(QPen(headerLightColor_, 0));
  p.drawLine(r.left() + 1, r.bottom() - 1, r.left() + 1, r.top() + 1);
  p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
  if (!flat_) {
    p.setPen(QPen(headerDarkColor_, 0));
    p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    p.drawLine(r.right() - 1, r.bottom() - 1, r.left(), r.bottom() - 1);
  }
}

// Paints a caption cell for each visible row, and in pointer mode a small triangle at the current
// row. The cells start at x = -1, so their left frame line falls outside the viewport.
void TNiceGrid::PaintGutter(QPainter& p, const QRect& exposed) {
  if (core_.GutterKind() == gkNone) return;
  const int h = core_.DefRowHeight();
  const int gw = core_.GutterWidth();
  const int dy = core_.FixedHeight() - core_.VertOffset();
  const TNiceRect& box = core_.CellBox();
  const QRect area(0, box.Top, box.Right, box.Bottom - box.Top);
  int first, last;
  core_.VisibleRows({0, exposed.top(), gw, exposed.bottom() + 1}, first, last);
  for (int i = first; i <= last; ++i) {
    const QRect r(-1, i * h - 1 + dy, gw + 1, h + 1);
    if (!r.intersects(area)) continue;
    const QStringList lines = GutterLines(i, QFontMetrics(gutterFont_), CaptionRoom(r).width());
    PaintFixedCell(p, r, QString(), gutterFont_, &lines);
    if (core_.GutterKind() == gkPointer && i == core_.Row()) {
      const int x0 = (gw - 8) / 2, d = (h - 8) / 2;
      const int top = r.top(), bottom = r.top() + r.height();
      p.setPen(QPen(headerDarkColor_, 0));
      p.drawLine(x0, bottom - d, x0, top + d);
      p.drawLine(x0, top + d, x0 + 8, top + h / 2);
      p.setPen(QPen(headerLightColor_, 0));
      p.drawLine(x0 + 8, top + h / 2, x0, bottom - d);
    }
  }
}

// Paints each header cell from the core's header list, then the top-left corner. Titles with ";"
// are split into lines; others are cut with regard to every title.
void TNiceGrid::PaintHeader(QPainter& p) {
  const int h = core_.DefRowHeight();
  const int dx = core_.FixedWidth() - core_.HorzOffset();
  const QRect client(0, 0, ClientWidth(), ClientHeight());
  // Titles of one line (the names over a matrix's columns) keep what tells
  // each from the others.
  QStringList titles;
  for (const THeaderInfo& info : core_.Header()) titles << QString::fromStdString(info.Str);
  const QFontMetrics fm(headerFont_);
  for (qsizetype i = 0; i < titles.size(); ++i) {
    const THeaderInfo& info = core_.Header()[static_cast<size_t>(i)];
    const int l = core_.GetColCoord(info.Rc.Left) - 1 + dx;
    const int r = core_.GetColCoord(info.Rc.Right + 1) + dx;
    const QRect rc(l, info.Rc.Top * h - 1, r - l, (info.Rc.Bottom + 1 - info.Rc.Top) * h + 1);
    if (!rc.intersects(client)) continue;
    if (titles[i].contains(QLatin1Char(';'))) {
      PaintFixedCell(p, rc, titles[i], headerFont_);
    } else {
      const QStringList line{headerNames_.Cut(fm, titles, i, CaptionRoom(rc).width())};
      PaintFixedCell(p, rc, QString(), headerFont_, &line);
    }
  }
  // The corner cell covers the area above the gutter and left of the titles.
  PaintFixedCell(p, QRect(-1, -1, core_.FixedWidth() + 1, core_.FixedHeight() + 1), QString(),
                 headerFont_);
}

// Paints one footer cell per column, then the gutter's footer cell, then fills everything below
// the footer as a blank fixed cell up to the grid's actual width.
void TNiceGrid::PaintFooter(QPainter& p) {
  const int h = core_.DefRowHeight();
  const int top = core_.FooterTop();
  const int dx = core_.FixedWidth() - core_.HorzOffset();
  for (int c = 0; c < ColCount(); ++c) {
    const int l = core_.GetColCoord(c) - 1 + dx;
    const int r = core_.GetColCoord(c + 1) + dx;
    PaintFixedCell(p, QRect(l, top, r - l, h + 1), Column(c)->GetFooter(), footerFont_);
  }
  PaintFixedCell(p, QRect(-1, top, core_.FixedWidth() + 1, h + 1), QString(), footerFont_);
  const int right = std::min(core_.ActualWidth(), ClientWidth());
  PaintFixedCell(p, QRect(-1, top + h, right + 1, ClientHeight() - top - h), QString(),
                 footerFont_);
}

// Paints in this order: cells, empty areas, selection frame, gutter, header, footer. The later
// fixed parts cover any cell pixels under them. A grid with no columns is filled with its colour
// only.
void TNiceGrid::paintEvent(QPaintEvent* e) {
  if (core_.Updating()) return;
  QPainter p(viewport());
  const QRect client(0, 0, ClientWidth(), ClientHeight());
  if (ColCount() == 0) {
    p.fillRect(client, color_);
    return;
  }
  const QRect exposed = e->rect();
  const QRect cellBox = ToQRect(core_.CellBox());
  // An invalid SelectionColor stands for "no colour": no frame.
  const bool frame = core_.Enabled() && core_.DrawSelectionQ && selectionColor_.isValid() &&
                     core_.Col() != -1 && core_.Row() != -1;
  if (RowCount() > 0) {
    const QRect s = ToQRect(core_.BlockScreenRect(core_.SelectArea()));
    // The frame shows inside the cells' box only; where it reaches out of it
    // (under the gutter's last caption) the empty area is painted.
    const QRegion ring =
        (QRegion(s.adjusted(-1, -1, 1, 1)) - QRegion(s.adjusted(2, 2, -2, -2))) & cellBox;
    p.setClipRegion(frame ? QRegion(cellBox) - ring : QRegion(cellBox));
    PaintCells(p, exposed);
    p.setClipRegion(frame ? QRegion(client) - ring : QRegion(client));
    PaintEmptyAreas(p);
    if (frame) {
      p.setClipRect(cellBox);
      for (const QRect& r : ring) p.fillRect(r, selectionColor_);
    }
  } else {
    PaintEmptyAreas(p);
  }
  p.setClipping(false);
  PaintGutter(p, exposed);
  PaintHeader(p);
  if (core_.ShowFooter()) PaintFooter(p);
}

// ---------------------------------------------------------------- input

void TNiceGrid::FitGutter(int minimum, int keep) {
  gutterFit_ = true;
  gutterMinimum_ = minimum;
  gutterKeep_ = keep;
  ApplyGutterFit();
}

void TNiceGrid::ApplyGutterFit() {
  if (!gutterFit_) return;
  const QFontMetrics fm(gutterFont_);
  int widest = 0;
  for (const auto& caption : core_.GutterStrings())
    widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(caption)));
  // The captions' padding: the cell's frame and a few pixels each side.
  const int want = std::max(gutterMinimum_, widest + 10);
  const int room = viewport()->width() - gutterKeep_;
  // The width is the wanted width limited to the room, but never below three average characters
  // when those fit in the wanted width. Example: want 120, viewport 200, keep 150, average char 7
  // gives max(50, 21) = 50.
  int width = std::max(std::min(want, room), std::min(want, 3 * fm.averageCharWidth()));
  // A caption cut to the room keeps the letters that tell it from the
  // others, which may take more: the gutter holds the widest caption so cut.
  const int padding = width - CaptionRoom(QRect(-1, 0, width + 1, 1)).width();
  int cut = 0;
  for (int r = 0; r < RowCount(); ++r)
    for (const QString& line : GutterLines(r, fm, width - padding))
      cut = std::max(cut, fm.horizontalAdvance(line));
  // The gutter then grows to the widest caption after cutting, which may exceed the room.
  width = std::max(width, cut + padding);
  if (width != core_.GutterWidth()) core_.SetGutterWidth(width);
}

bool TNiceGrid::viewportEvent(QEvent* e) {
  // Shows the whole text of a gutter caption, title or cell only when it is displayed shortened.
  // Captions and titles count as shortened when a line is wider than their width less 5. A cell
  // counts as shortened when its shown text differs from its stored text (room 0).
  if (e->type() == QEvent::ToolTip) {
    // A gutter caption or column title shown shortened: the whole text.
    const QPoint pos = static_cast<QHelpEvent*>(e)->pos();
    QString text;
    int room = 0;
    QFont font;
    if (core_.GutterKind() == gkString && pos.x() < core_.GutterWidth()) {
      const int row = core_.RowAtY(pos.y());
      if (row >= 0) text = QString::fromStdString(core_.GutterCaption(row));
      room = core_.GutterWidth() - 5;
      font = gutterFont_;
    } else if (pos.y() < core_.FixedHeight() && ColCount() > 0) {
      const int col = core_.ColAtX(pos.x());
      if (col >= 0) {
        text = Column(col)->GetTitle();
        room = Column(col)->Width - 5;
      }
      font = headerFont_;
    } else if (ColCount() > 0 && RowCount() > 0) {
      int col = -1, row = -1;
      core_.CellAt(pos.x(), pos.y(), col, row);
      if (col >= 0 && row >= 0 && ShownText(col, row) != SafeGetCell(col, row)) {
        text = SafeGetCell(col, row);
        room = 0;
      }
      font = Column(std::max(col, 0))->Font();
    }
    const QFontMetrics fm(font);
    bool cut = false;
    for (const QString& line : text.split(QLatin1Char(';')))
      cut = cut || fm.horizontalAdvance(line) > room;
    if (cut) {
      QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text.replace(';', ' '), this);
    } else {
      QToolTip::hideText();
      // The event is ignored so no tooltip shows, but it still counts as handled.
      e->ignore();
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void TNiceGrid::resizeEvent(QResizeEvent* e) {
  // The gutter is fitted again first, because its room depends on the viewport width.
  QAbstractScrollArea::resizeEvent(e);
  ApplyGutterFit();
  // Showing or hiding a scroll bar during a relayout resizes the viewport;
  // that relayout reads the new size itself.
  if (core_.InRecalculate()) return;
  core_.Recalculate();
  // After a relayout the current cell is kept in view.
  if (ColCount() > 0) core_.EnsureVisible(core_.Col(), core_.Row());
  viewport()->update();
}

void TNiceGrid::keyPressEvent(QKeyEvent* e) {
  // A disabled or empty grid ignores keys, so they go to the parent.
  if (!core_.Enabled() || ColCount() == 0 || RowCount() == 0) {
    e->ignore();
    return;
  }
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  TNiceKey key = TNiceKey::Other;
  switch (e->key()) {
    case Qt::Key_Home: key = TNiceKey::Home; break;
    case Qt::Key_End: key = TNiceKey::End; break;
    case Qt::Key_Left: key = TNiceKey::Left; break;
    case Qt::Key_Right: key = TNiceKey::Right; break;
    case Qt::Key_Up: key = TNiceKey::Up; break;
    case Qt::Key_Down: key = TNiceKey::Down; break;
    case Qt::Key_PageUp: key = TNiceKey::PageUp; break;
    case Qt::Key_PageDown: key = TNiceKey::PageDown; break;
    case Qt::Key_Insert: key = TNiceKey::Insert; break;
    case Qt::Key_Delete: key = TNiceKey::Delete; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = TNiceKey::Enter; break;
    case Qt::Key_C:
      if (ctrl) key = TNiceKey::C;
      break;
    case Qt::Key_V:
      if (ctrl) key = TNiceKey::V;
      break;
    case Qt::Key_X:
      if (ctrl) key = TNiceKey::X;
      break;
    default: break;
  }
  if (key != TNiceKey::Other) {
    core_.KeyDown(key, ToShift(e->modifiers()));
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Backspace) {
    core_.KeyChar("\b");
    e->accept();
    return;
  }
  const QString text = e->text();
  // Printable characters without Ctrl are typed into the core; control characters fall through to
  // QWidget.
  if (!ctrl && !text.isEmpty() && text[0] >= QChar(32)) {
    core_.KeyChar(text.toStdString());
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TNiceGrid::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  core_.MouseDown(ToButton(e->button()), ToShift(e->modifiers()), pos.x(), pos.y());
}

void TNiceGrid::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  core_.MouseMove(e->buttons() & Qt::LeftButton, pos.x(), pos.y());
}

void TNiceGrid::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  core_.MouseUp(pos.x(), pos.y());
}

void TNiceGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click is a press like the first.
  mousePressEvent(e);
  if (OnDblClick) OnDblClick(this);
}

void TNiceGrid::wheelEvent(QWheelEvent* e) {
  // Only the vertical wheel delta is passed on.
  core_.Wheel(e->angleDelta().y());
  e->accept();
}

void TNiceGrid::focusInEvent(QFocusEvent* e) { QAbstractScrollArea::focusInEvent(e); }

void TNiceGrid::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  // Focus moving into the editor leaves the editor open.
  if (QApplication::focusWidget() != editor_) HideEditor();
  TNiceGridCore::HideCaret();
  // The cells are repainted so the caret disappears; while the editor is visible it covers the
  // cell.
  if (!editor_->isVisible()) Invalidate(core_.CellBox());
}

void TNiceGrid::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  if (e->type() == QEvent::FontChange) {
    // A font change gives every column the grid's new font, replacing any font set per column.
    for (int i = 0; i < ColCount(); ++i) Column(i)->font_ = font();
    InvalidateAll();
  }
}

}  // namespace tesvane
