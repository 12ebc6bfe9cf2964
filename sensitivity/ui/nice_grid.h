// TNiceGrid: the grid control of the sensitivity program. A scroll area that
// paints its viewport itself: merged multi-level titles, a gutter of row
// captions, the cells, an optional footer and a framed selection. The state,
// layout and input handling live in TNiceGridCore; this widget paints and
// forwards Qt's events to it.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "names_apart.h"
#include "nice_grid_core.h"

class QPainter;

namespace tesvane {

class TNiceGrid;

// One column: the headless part (title, width, strings, ...) plus its look.
class TNiceColumn : public TNiceColumnData {
 public:
  explicit TNiceColumn(TNiceGrid* grid);
  int Index() const;

  QString GetTitle() const { return QString::fromStdString(Title); }
  void SetTitle(const QString& title);
  QString GetFooter() const { return QString::fromStdString(Footer); }
  void SetWidth(int width);
  void SetVisible(bool visible);
  void SetHorzAlign(THorzAlign a);
  const QFont& Font() const { return font_; }
  const QColor& FontColor() const { return fontColor_; }
  const QColor& Color() const { return color_; }
  void SetColor(const QColor& color);
  QStringList GetStrings() const;
  void SetStrings(const QStringList& strings);

  // The column holds numbers: a number too wide for its cell shows "###"
  // instead of losing its sign or leading digits.
  bool NumberText = false;

 private:
  friend class TNiceGrid;
  TNiceGrid* grid_;
  QFont font_;
  QColor fontColor_;
  QColor color_;
};

// The grid's column collection.
class TNiceColumns {
 public:
  explicit TNiceColumns(TNiceGrid& grid) : grid_(grid) {}
  int Count() const;
  TNiceColumn* Items(int i) const;
  TNiceColumn* operator[](int i) const { return Items(i); }
  TNiceColumn* Add();

 private:
  TNiceGrid& grid_;
};

// The in-place editor: a borderless line edit over the current cell.
class TNiceInplace : public QLineEdit {
 public:
  explicit TNiceInplace(TNiceGrid* grid);
  void ShowEdit(int col, int row);
  void HideEdit();

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TNiceGrid* grid_;
  int col_ = -1, row_ = -1;
  bool loading_ = false;
};

using TOnDrawCellEvent = std::function<void(TNiceGrid* Sender, QPainter* ACanvas, int X, int Y,
                                            const QRect& Rc, bool& Handled)>;
using TOnHeaderClick = std::function<void(TNiceGrid* Sender, int Col, Qt::MouseButton Button,
                                          Qt::KeyboardModifiers Shift)>;
using TOnGutterClick = std::function<void(TNiceGrid* Sender, int Row, Qt::MouseButton Button,
                                          Qt::KeyboardModifiers Shift)>;
using TNotifyEvent = std::function<void(TNiceGrid* Sender)>;

class TNiceGrid : public QAbstractScrollArea, private TNiceGridHost {
 public:
  explicit TNiceGrid(QWidget* parent = nullptr);
  ~TNiceGrid() override;

  // Events, fired only when assigned.
  TOnDrawCellEvent OnDrawCell;
  TOnHeaderClick OnHeaderClick;
  TOnGutterClick OnGutterClick;
  // The double click of the control, after the grid's own handling.
  TNotifyEvent OnDblClick;

  // The headless state (layout, selection, input handling).
  TNiceGridCore& Core() { return core_; }
  const TNiceGridCore& Core() const { return core_; }

  // --- columns and cells
  TNiceColumns& Columns() { return columns_; }
  const TNiceColumns& Columns() const { return columns_; }
  int ColCount() const { return core_.ColCount(); }
  void SetColCount(int n) { core_.SetColCount(n); }
  int RowCount() const { return core_.RowCount(); }
  void SetRowCount(int n) { core_.SetRowCount(n); }
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& text);
  QString SafeGetCell(int col, int row) const;
  int Objects(int col, int row) const { return core_.Object(col, row); }
  void BeginUpdate() { core_.BeginUpdate(); }
  void EndUpdate() { core_.EndUpdate(); }
  int ColWidths(int i) const { return core_.ColWidth(i); }
  void SetColWidths(int i, int width) { core_.SetColWidth(i, width); }
  void Clear() { core_.Clear(); }
  int AddRow() { return core_.AddRow(); }
  void SelectRow(int row) { core_.SelectRow(row); }
  const TNiceRect& SelectArea() const { return core_.SelectArea(); }
  void SetSelectArea(const TNiceRect& area) { core_.SetSelectArea(area); }
  void EnsureVisible(int col, int row) { core_.EnsureVisible(col, row); }
  int Col() const { return core_.Col(); }
  int Row() const { return core_.Row(); }

  void CopyToClipboard() { core_.CopyToClipboard(); }
  void CopyAllToClipboard() { core_.CopyAllToClipboard(); }
  // Throws ENiceGridError when the file cannot be written.
  void ExportToCsv(const QString& fileName) const;
  // The text a data cell shows: its own text, or "###" when it holds a
  // number that its column is too narrow for.
  QString ShownText(int col, int row) const;
  // The widest text a data cell of the column shows whole.
  int TextRoom(int col) const;
  // Draws ShownText of a data cell into its screen rectangle `rc` as the
  // grid does, for OnDrawCell handlers that paint the cell themselves.
  void DrawShownText(QPainter& p, int col, int row, const QRect& rc);

  // The caption of gutter row `row` as its cell shows it: its lines,
  // joined by ";", each cut in its middle when wider than the cell.
  QString ShownGutterText(int row) const;

  // --- properties
  int DefRowHeight() const { return core_.DefRowHeight(); }
  void SetDefRowHeight(int v);
  // Rows at least as tall as a line of the grid's fonts needs within a
  // cell's frame with the marks over accented capitals ("Ö", "É") whole.
  void FitRowHeightToLetters();
  int DefColWidth() const { return core_.DefColWidth(); }
  void SetHeaderLine(int v) { core_.SetHeaderLine(v); }
  void SetGutterKind(TGutterKind v) { core_.SetGutterKind(v); }
  int GutterWidth() const { return core_.GutterWidth(); }
  void SetGutterWidth(int v) {
    gutterFit_ = false;
    core_.SetGutterWidth(v);
  }
  // The gutter as wide as its widest caption (and at least minimum), but
  // never so wide that fewer than keep pixels remain for the cells, also
  // after a resize; a caption that does not fit is elided with "..." and
  // shown whole as a tooltip.
  void FitGutter(int minimum, int keep);
  QStringList GutterStrings() const;
  void SetGutterStrings(const QStringList& strings);
  void AddGutterString(const QString& s);
  bool GutterAscSorted() const { return core_.GutterAscSorted; }
  void SetGutterAscSorted(bool v) { core_.GutterAscSorted = v; }
  const QColor& Color() const { return color_; }
  void SetAlternateColor(const QColor& c);
  const QColor& GridColor() const { return gridColor_; }
  const QFont& HeaderFont() const { return headerFont_; }
  const QFont& GutterFont() const { return gutterFont_; }
  void SetGutterFont(const QFont& f);
  const QColor& SelectionColor() const { return selectionColor_; }
  void SetSelectionColor(const QColor& c);
  void SetDrawSelectionQ(bool v);
  void SetRowSelect(bool v) { core_.RowSelect = v; }
  void SetFitToWidth(bool v) { core_.SetFitToWidth(v); }
  void SetAutoColWidth(bool v) { core_.SetAutoColWidth(v); }
  void SetReadOnly(bool v) { core_.ReadOnly = v; }
  void SetShowFooter(bool v) { core_.SetShowFooter(v); }
  // The grid's own enabled flag, apart from the window's.
  void SetEnabled(bool v) { core_.SetEnabled(v); }

  TNiceInplace* Editor() const { return editor_; }
  bool Editing() const;
  // The cursor of a hit kind.
  static QCursor CursorOf(int kind);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  void scrollContentsBy(int, int) override {}
  bool viewportEvent(QEvent* e) override;

 private:
  friend class TNiceColumn;
  friend class TNiceInplace;
  friend class TNiceColumns;
  // TNiceGridHost
  std::unique_ptr<TNiceColumnData> NewColumn() override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  void ShowHideScrollBar(bool horizontal, bool vertical) override;
  void SetScrollBar(bool vertical, int maximum, int position) override;
  void SetScrollSteps(int line, int page) override;
  void Invalidate(const TNiceRect& pixels) override;
  void InvalidateAll() override;
  int TextWidth(const std::string& text) override;
  void HideEditor() override;
  void OpenEditor(int col, int row) override;
  bool EditorOpen() const override;
  void SetCursorKind(int kind) override;
  void SetClipboardText(const std::string& text) override;
  bool ClipboardText(std::string& text) override;

  void ConnectEvents();
  void ApplyGutterFit();
  TNiceColumn* Column(int i) const { return static_cast<TNiceColumn*>(&core_.Column(i)); }
  QColor CellColor(int col, int row) const;
  // A data cell's background in the painter's brush and, with ShowGrid, its
  // lines in the painter's pen.
  void PaintCellBox(QPainter& p, const QRect& rc);
  void PaintCells(QPainter& p, const QRect& exposed);
  void PaintEmptyAreas(QPainter& p);
  void PaintGutter(QPainter& p, const QRect& exposed);
  void PaintHeader(QPainter& p);
  void PaintFooter(QPainter& p);
  // A caption in its cell, its lines cut to the room (`lines`, when given,
  // are drawn as they stand).
  void PaintFixedCell(QPainter& p, const QRect& r, const QString& text, const QFont& font,
                      const QStringList* lines = nullptr);
  // The lines of gutter caption `row` in the room `width`: a caption of one
  // line keeps what tells it from the other captions.
  QStringList GutterLines(int row, const QFontMetrics& fm, int width) const;
  void DrawCellText(QPainter& p, const QRect& inner, const QString& text, THorzAlign h,
                    TVertAlign v, bool keepRight, int* caretX);

  mutable TNiceGridCore core_;
  // What tells apart the names of each text column, of the gutter and of
  // the header.
  mutable std::map<int, common::TTellingCache> cellNames_;
  mutable common::TTellingCache gutterNames_, headerNames_;
  bool gutterFit_ = false;
  int gutterMinimum_ = 0, gutterKeep_ = 0;
  TNiceColumns columns_;
  TNiceInplace* editor_ = nullptr;
  QColor color_, alternateColor_, gridColor_, headerColor_, headerLightColor_, headerDarkColor_;
  QColor selectionColor_{255, 255, 202};
  QColor textColor_;
  QFont headerFont_, gutterFont_, footerFont_;
  bool showGrid_ = true, flat_ = true;
  bool settingBars_ = false;
};

}  // namespace tesvane
