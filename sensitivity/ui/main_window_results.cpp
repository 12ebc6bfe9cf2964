// The main window's result list, details page, charts, exports and dialogs.
#include <QtCore/QBuffer>
#include <QtCore/QCollator>
#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <map>

#include "about_box.h"
#include "file_commands.h"
#include "grid_sizing.h"
#include "main_window.h"
#include "options_dialog.h"
#include "png_writer.h"
#include "qt_strings.h"
#include "replacing_file.h"
#include "result_views.h"
#include "services.h"
#include "settings.h"
#include "settings_file.h"

namespace tesvane {

namespace {
const QColor FlagColor(231, 75, 75);
constexpr int MatrixLabelWidth = 80;
}  // namespace

TSensitivityItem* TFormTesvaneMain::ResultAtRow(int row) const {
  if (row < 0 || row >= static_cast<int>(rowItems_.size())) return nullptr;
  return rowItems_[static_cast<size_t>(row)];
}

// Appends one item as the list's last row: it records the item and its number, writes the row's
// texts, widens columns, refreshes the gutter and selects the new row. It can run inside a
// caller's BeginUpdate, as RebuildResultRows does, without ending that update early.
void TFormTesvaneMain::AddResultRow(TSensitivityItem& item, const QString& number) {
  TNiceGrid* g = gridMainList;
  // own is true only when no update is already open. Only then does this call end the update and
  // set the gutter strings; otherwise the caller sets the gutter once after all its rows.
  const bool own = !g->Core().Updating();
  if (own) g->BeginUpdate();
  // The grid starts with one empty row, which the first result fills; the
  // rows are counted here, so an empty name never makes a row be reused.
  int r = static_cast<int>(rowItems_.size());
  // When r equals RowCount, AddRow appends a row. Otherwise r is the empty row left by
  // ClearResults or RebuildResultRows (RowCount 1), and that row is filled.
  if (r >= g->RowCount()) r = g->AddRow();
  rowItems_.push_back(&item);
  rowNumbers_.append(number);
  // The loop indexes the returned texts by column, so ResultRowTexts must give at least
  // ResultListColumns strings.
  const std::vector<std::string> texts = ResultRowTexts(item, session_.ResultFormat);
  for (int c = 0; c < ResultListColumns; ++c) g->SetCells(c, r, Q(texts[static_cast<size_t>(c)]));
  // A number wider than its column widens it, so does a name while there is
  // room.
  WidenForRow(*g, r, 2, ResultListColumns - 1);
  // Columns 0 and 1 hold the two names. nameWidth_ keeps the widest text seen in each, which
  // FitResultNames reads; ClearResults resets both widths to 0.
  for (int c = 0; c < 2; ++c)
    nameWidth_[c] = std::max(nameWidth_[c], TextWidth(*g, c, g->Cells(c, r)));
  FitResultNames();
  if (own) g->SetGutterStrings(rowNumbers_);
  // Row numbers from 1000 on would not fit the designed gutter.
  g->SetGutterWidth(GutterWidthFor(*g, {number}, g->GutterWidth()));
  // The new row is scrolled into view and selected across every column, so the latest result
  // becomes the current row.
  g->EnsureVisible(0, r);
  g->SelectRow(r);
  g->SetSelectArea(TNiceRect{0, r, ResultListColumns - 1, r});
  if (own) g->EndUpdate();
}

// Sorts the list by column c, where -1 stands for the gutter's row numbers, and reverses that
// column's last direction on each call. Each row gets a numeric key. ExchangeSortOrder turns the
// keys into a permutation, which is then applied to rowItems_, rowNumbers_, every column's strings
// and the run record's Results.
void TFormTesvaneMain::SortResultList(int c) {
  TNiceGrid* g = gridMainList;
  const int n = static_cast<int>(rowItems_.size());
  // A column outside -1..ResultListColumns-1 returns before anything is changed.
  if (c < -1 || c >= ResultListColumns) return;
  // The stored flag is inverted: a column whose SortedAsc is false sorts ascending, and the next
  // call sorts descending.
  const bool ascending = !(c == -1 ? g->GutterAscSorted() : g->Columns()[c]->SortedAsc);
  std::vector<double> keys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    TSensitivityItem& item = *rowItems_[static_cast<size_t>(i)];
    if (c == -1)
      keys[static_cast<size_t>(i)] = rowNumbers_[i].toDouble();
    else if (c >= 2)
      keys[static_cast<size_t>(i)] = ResultSortValue(item, c);
  }
  // The key vector is still all zeros for the two name columns here; the ranks computed below
  // replace those zeros.
  if (c == 0 || c == 1) {
    // Names compare by the user's locale without regard to case: each name
    // gets its rank among the distinct names, equal names the same rank.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> order(static_cast<size_t>(n));
    QStringList texts;
    for (int i = 0; i < n; ++i) {
      texts << g->Cells(c, i);
      order[static_cast<size_t>(i)] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(texts[a], texts[b]) < 0; });
    // Example: the names "b", "A", "a", "c" stable-sort case-insensitively to A, a, b, c and get
    // ranks 0, 0, 1, 2. "A" and "a" tie, so the comparator below returns 0 for them.
    int rank = 0;
    for (int k = 0; k < n; ++k) {
      if (k > 0 && collator.compare(texts[order[static_cast<size_t>(k - 1)]],
                                    texts[order[static_cast<size_t>(k)]]) != 0)
        ++rank;
      keys[static_cast<size_t>(order[static_cast<size_t>(k)])] = rank;
    }
  }
  // order[r] is the old row index that moves to new row r. The comparator returns -1, 0 or 1 from
  // the two rows' keys.
  const std::vector<int32_t> order = ExchangeSortOrder(n, ascending, [&](int32_t a, int32_t b) {
    const double ka = keys[static_cast<size_t>(a)], kb = keys[static_cast<size_t>(b)];
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
  });
  // Rows moved once: items, numbers and every cell.
  std::vector<TSensitivityItem*> items(static_cast<size_t>(n));
  QStringList numbers;
  for (int r = 0; r < n; ++r) {
    items[static_cast<size_t>(r)] = rowItems_[static_cast<size_t>(order[static_cast<size_t>(r)])];
    numbers << rowNumbers_[order[static_cast<size_t>(r)]];
  }
  g->BeginUpdate();
  for (int col = 0; col < ResultListColumns; ++col) {
    QStringList cells = g->Columns()[col]->GetStrings();
    QStringList moved;
    // QStringList::value gives an empty string for an index past the column's stored strings.
    for (int r = 0; r < n; ++r) moved << cells.value(order[static_cast<size_t>(r)]);
    g->Columns()[col]->SetStrings(moved);
  }
  rowItems_ = std::move(items);
  rowNumbers_ = numbers;
  g->SetGutterStrings(rowNumbers_);
  {
    // The run record's Results follow the list's order (the shown rows come first).
    std::lock_guard<std::mutex> guard(session_.RunData.Lock);
    // Each listed item is moved out of Results first, which leaves a null in its old slot. The
    // items not listed then follow in their old relative order. Example: Results [A, B, C] with
    // the list showing [C, A] becomes [C, A, B].
    std::vector<std::unique_ptr<TSensitivityItem>> reordered;
    std::map<TSensitivityItem*, size_t> at;
    for (size_t i = 0; i < session_.RunData.Results.size(); ++i)
      at[session_.RunData.Results[i].get()] = i;
    for (TSensitivityItem* item : rowItems_)
      reordered.push_back(std::move(session_.RunData.Results[at[item]]));
    for (auto& rest : session_.RunData.Results)
      if (rest) reordered.push_back(std::move(rest));
    session_.RunData.Results = std::move(reordered);
  }
  // The direction is stored after the move, so the next call on the same column reverses it.
  if (c == -1)
    g->SetGutterAscSorted(ascending);
  else
    g->Columns()[c]->SortedAsc = ascending;
  g->EndUpdate();
}

// Returns the run record, the list, the matrix, the details page and both charts to their state
// before any result. It also restarts numbering at 1.
void TFormTesvaneMain::ClearResults() {
  session_.RunData.ClearResults();
  {
    std::lock_guard<std::mutex> guard(session_.RunData.Lock);
    session_.RunData.Jobs.clear();
  }
  rowItems_.clear();
  rowNumbers_.clear();
  nameWidth_[0] = nameWidth_[1] = 0;
  nextNumber_ = 1;
  TNiceGrid* g = gridMainList;
  g->BeginUpdate();
  // Leaving one row gives AddResultRow the single empty row that it fills first.
  g->SetRowCount(1);
  g->Clear();
  g->SetGutterStrings({});
  g->EndUpdate();
  // The emptied list starts at its left edge, whatever part was scrolled to,
  // with its first cell current (Ctrl+Home): a current cell left at the far
  // right would scroll there again when the list is next resized.
  g->Core().KeyDown(TNiceKey::Home, ssCtrl);
  // Both offsets go back to 0. As the grid's scroll bars use them, false selects the horizontal
  // offset and true the vertical one.
  g->Core().ScrollTo(false, 0);
  g->Core().ScrollTo(true, 0);
  TNiceGrid* m = gridCorrMatrix;
  m->BeginUpdate();
  // The matrix shrinks to one untitled cell with no row captions.
  m->SetColCount(1);
  m->SetRowCount(1);
  m->Clear();
  m->SetGutterStrings({});
  m->Columns()[0]->SetTitle("");
  m->EndUpdate();
  TNiceGrid* d = gridDetailResults;
  d->BeginUpdate();
  d->Clear();
  QStringList labels;
  // The details grid keeps its row captions from DetailLabels, with its values cleared.
  for (const std::string& l : DetailLabels()) labels << Q(l);
  d->SetGutterStrings(labels);
  d->EndUpdate();
  rchedtPolynomial->clear();
  lblPredicted->SetFullText({});
  lblBase->SetFullText({});
  lblExplanatory->SetFullText({});
  MainChart->ClearToRest();
  Chart1->ClearToRest();
  Chart1->Foot()->setVisible(false);
  // With all three values at -1, NavigatorStep returns at once until a new range is set.
  SetNavigator(-1, -1, -1);
  lblItemNo->clear();
}

void TFormTesvaneMain::EnableResultCommands(bool on) {
  // resultCommands_ keeps the state set here for code elsewhere to read.
  resultCommands_ = on;
  for (QAction* a : {actCopyCondExp, actCopyScatter, actExportScatter, actExportCondExp,
                     actExportResults, actCopyResults, actCopyMatrixAll, actCopyMatrixSel})
    a->setEnabled(on);
  lblExplanatory->setVisible(on);
  btnNavPrev->setEnabled(on);
  btnNavNext->setEnabled(on);
}

void TFormTesvaneMain::SetNavigator(int minimum, int maximum, int position) {
  navMin_ = minimum;
  navMax_ = maximum;
  navPos_ = position;
}

// Moves the shown item by delta inside [navMin_, navMax_]; a step past either end does nothing.
// Example: navPos_ 3, delta +1, navMax_ 5 shows item 4.
void TFormTesvaneMain::NavigatorStep(int delta) {
  if (navPos_ == -1 && navMin_ == -1) return;
  const int v = navPos_ + delta;
  if (v < navMin_ || v > navMax_) return;
  UpDown1ChangingEx(v);
}

// v is a 1-based item number. A number from 1 to the item count selects row v-1 and shows its
// details. -1 only records "no item". Any other value returns false and changes nothing.
bool TFormTesvaneMain::UpDown1ChangingEx(int v) {
  const int count = static_cast<int>(rowItems_.size());
  if (v >= 1 && v <= count) {
    navPos_ = v;
    gridMainList->SelectRow(v - 1);
    ShowItemDetails(v - 1);
    return true;
  }
  if (v == -1) {
    navPos_ = v;
    return true;
  }
  return false;
}

// Index 1 is the details page. It shows the list's current row, or row 0 when no row is current.
// Details are rebuilt only when the navigator points elsewhere or nothing has been shown yet
// (lblItemNo empty).
void TFormTesvaneMain::PageControl1Change() {
  if (PageControl1->currentIndex() != 1 || rowItems_.empty()) return;
  lblExplanatoryCaption->setVisible(!lblExplanatory->FullText().isEmpty());
  const int row = std::max(0, gridMainList->Row());
  if (navPos_ != row + 1 || lblItemNo->text().isEmpty()) {
    navPos_ = row + 1;
    ShowItemDetails(row);
  }
}

// The combo box picks the matrix kind. lblItemNo holds the 1-based number of the shown item, so
// the matrix is redrawn for that item.
void TFormTesvaneMain::ComboBox1Change() {
  if (lblItemNo->text().isEmpty()) return;
  if (TSensitivityItem* item = ResultAtRow(lblItemNo->text().toInt() - 1)) FillMatrixGrid(*item);
}

void TFormTesvaneMain::ResultListDoubleClick() {
  const int row = gridMainList->Row();
  if (rowItems_.empty() || row < 0) return;
  // The page first, so that its grids are laid out at their own sizes when
  // they are filled; the page change shows the item.
  if (PageControl1->currentIndex() != 1) {
    // Position 0 matches no row. PageControl1Change therefore sees a mismatch and shows the row;
    // the check below then finds it already shown.
    navPos_ = 0;
    PageControl1->setCurrentIndex(1);
  }
  if (navPos_ != row + 1) {
    navPos_ = row + 1;
    ShowItemDetails(row);
  }
}

// Fills every part of the details page for the item at a 0-based row: number, names, explanation,
// polynomial, details grid, matrix, scatter chart and conditional chart. A row with no item
// returns before the busy cursor is set.
void TFormTesvaneMain::ShowItemDetails(int index) {
  TSensitivityItem* item = ResultAtRow(index);
  if (item == nullptr) return;
  SetBusyCursor(true);
  lblItemNo->setText(QString::number(index + 1));
  // Cut together: two names alike but for a letter keep it in each.
  const QStringList pair{Q(item->PredictedName()), Q(item->BaseName())};
  lblPredicted->SetNameOf(pair, 0);
  lblBase->SetNameOf(pair, 1);
  lblExplanatory->SetFullText(Q(ExplanatoryText(*item)));
  lblExplanatoryCaption->setVisible(!lblExplanatory->FullText().isEmpty());
  lblExplanatory->setVisible(!lblExplanatory->FullText().isEmpty());
  FormatPolynomialText(*item);
  FillDetailGrid(*item);
  FillMatrixGrid(*item);
  // The samples by the job's variable ids.
  const auto& ids = item->VariableIds;
  // VariableIds[0] indexes the predicted variable's samples (y) and VariableIds[BasePos] the
  // base's (x). The scatter is drawn only when both ids are inside Samples.
  if (ids.size() > static_cast<size_t>(item->BasePos)) {
    const size_t y = static_cast<size_t>(ids[0]);
    const size_t x = static_cast<size_t>(ids[static_cast<size_t>(item->BasePos)]);
    if (y < session_.FileData.Samples.size() && x < session_.FileData.Samples.size()) {
      TIniFile ini(SettingsFileName());
      MainChart->DrawScatter(*item, session_.FileData.Samples[x].data(),
                             session_.FileData.Samples[y].data(), session_.FileData.SampleCount,
                             ReadSamplesForRegressionPlot(ini));
    }
  }
  // An item with fewer than 1 usable values clears the conditional chart and shows the chart's
  // foot. Otherwise the plot is drawn, taking MainChart's left scale when actScaleFromRegression
  // is checked.
  if (item->UsableCount < 1) {
    Chart1->Foot()->setVisible(true);
    Chart1->ClearConditional(*item);
  } else {
    Chart1->Foot()->setVisible(false);
    Chart1->DrawConditional(*item, actScaleFromRegression->isChecked() ? MainChart : nullptr);
  }
  SetBusyCursor(false);
}

void TFormTesvaneMain::FillDetailGrid(const TSensitivityItem& item) {
  TNiceGrid* d = gridDetailResults;
  d->BeginUpdate();
  QStringList labels;
  const std::vector<TDetailRow> rows = DetailRows(item, session_.ResultFormat);
  // DetailRows must give at least DetailRowCount rows; each label goes to the gutter and each
  // value to column 0.
  for (int r = 0; r < DetailRowCount; ++r) {
    labels << Q(rows[static_cast<size_t>(r)].Label);
    d->SetCells(0, r, Q(rows[static_cast<size_t>(r)].Value));
  }
  d->SetGutterStrings(labels);
  // The values keep their width; long names are elided.
  FitDetailGrid();
  d->EndUpdate();
}

// Copies the chosen matrix while the run record is locked, then fills the grid outside the lock.
// Index 0 of ComboBox1 selects correlations; any other index selects cofactors. A MatrixIndex out
// of range returns before the grid is touched.
void TFormTesvaneMain::FillMatrixGrid(const TSensitivityItem& item) {
  TSquareMatrix matrix;
  {
    std::lock_guard<std::mutex> guard(session_.RunData.Lock);
    const auto& all = ComboBox1->currentIndex() == 0 ? session_.RunData.CorrMatrices
                                                     : session_.RunData.CofactorMatrices;
    if (item.MatrixIndex < 0 || item.MatrixIndex >= static_cast<int32_t>(all.size())) return;
    matrix = all[static_cast<size_t>(item.MatrixIndex)].ToMatrix();
  }
  const int k = static_cast<int>(item.Names.size());
  TNiceGrid* m = gridCorrMatrix;
  m->BeginUpdate();
  m->SetColCount(k);
  m->SetRowCount(k);
  m->Clear();
  QStringList labels;
  for (int i = 0; i < k; ++i) {
    labels << Q(item.Names[static_cast<size_t>(i)]);
    TNiceColumn* col = m->Columns()[i];
    col->SetTitle(Q(item.Names[static_cast<size_t>(i)]));
    col->SetHorzAlign(haRight);
    col->ReadOnly = true;
    col->NumberText = true;
  }
  m->SetGutterStrings(labels);
  // When the matrix size differs from the name count, the titles and captions are set but the
  // cells stay empty. Each pair (i, j) with j ≥ i writes both triangles, cell (column j, row i)
  // getting matrix(j, i).
  if (matrix.Size() == k)
    for (int i = 0; i < k; ++i)
      for (int j = i; j < k; ++j) {
        m->SetCells(j, i, Q(FormatResult(matrix(j, i), session_.ResultFormat, TStored::Double)));
        m->SetCells(i, j, Q(FormatResult(matrix(i, j), session_.ResultFormat, TStored::Double)));
      }
  FitMatrixColumns(*m, WidestNumberText(session_.ResultFormat), MatrixLabelWidth);
  m->EndUpdate();
}

void TFormTesvaneMain::FormatPolynomialText(const TSensitivityItem& item) {
  // The editor stays hidden while the pieces are inserted and is shown again at the end.
  rchedtPolynomial->setVisible(false);
  rchedtPolynomial->clear();
  QTextCursor cursor(rchedtPolynomial->document());
  QTextCharFormat plain;
  plain.setFontPointSize(8);
  for (const TPolyPiece& piece : PolynomialPieces(item.PolyCoefs, item.PredictedName(),
                                                  item.BaseName(), session_.ResultFormat)) {
    QTextCharFormat f = plain;
    // Any piece that is not plain text is bold; exponents are also red and smaller.
    if (piece.Kind != TPolyFragment::Plain) f.setFontWeight(QFont::Bold);
    if (piece.Kind == TPolyFragment::Exponent) {
      f.setForeground(Qt::red);
      f.setFontPointSize(6);
      f.setBaselineOffset(50);  // 3 points above the baseline of a 6-point text
    }
    cursor.insertText(Q(piece.Text), f);
  }
  QTextCursor end(rchedtPolynomial->document());
  end.movePosition(QTextCursor::End);
  // The caret goes one character before the end of the text.
  end.movePosition(QTextCursor::Left);
  rchedtPolynomial->setTextCursor(end);
  rchedtPolynomial->setVisible(true);
  // Placing the caret scrolled its line into view; a polynomial longer than
  // the box is read from its start.
  rchedtPolynomial->verticalScrollBar()->setValue(0);
  rchedtPolynomial->horizontalScrollBar()->setValue(0);
}

// OnDrawCell handler for the three result grids. Empty cells, and cells given no background,
// return with handled false, and the grid paints them itself. Flagged list cells and detail rows
// get FlagColor. In the matrix, cells below the diagonal are light grey and diagonal cells darker.
void TFormTesvaneMain::DrawFlaggedCell(TNiceGrid* grid, QPainter* canvas, int col, int row,
                                       const QRect& rc, bool& handled) {
  const QString text = grid->SafeGetCell(col, row);
  if (text.isEmpty()) return;
  QColor background;
  if (grid == gridMainList) {
    TSensitivityItem* item = ResultAtRow(row);
    if (item && ResultCellFlagged(*item, col + 1)) background = FlagColor;
  } else if (grid == gridDetailResults) {
    // The detail grid's rows describe the main list's current row, not a row of their own.
    TSensitivityItem* item = ResultAtRow(gridMainList->Row());
    if (item && DetailRowFlagged(*item, row + 1)) background = FlagColor;
  } else if (grid == gridCorrMatrix) {
    if (row > col) background = QColor(245, 245, 245);
    if (row == col) background = QColor(221, 221, 221);
  }
  if (!background.isValid()) return;
  // The fill stops one pixel short on the right and bottom, which keeps the grid lines already
  // drawn there.
  canvas->fillRect(rc.adjusted(0, 0, -1, -1), background);
  canvas->setPen(grid->palette().color(QPalette::Text));
  // The grid's own text: a number too wide for the cell shows "###" here too.
  grid->DrawShownText(*canvas, col, row, rc);
  handled = true;
}

void TFormTesvaneMain::SetDotSize(TSensChart* chart, int pixels) {
  chart->SetDotSize(pixels);
  // Each chart has three dot-size menu entries for sizes 1 to 3. The matching entry is checked,
  // and a size outside 1..3 unchecks all three.
  QAction** entries = chart == MainChart ? scatterDot : condDot;
  for (int i = 0; i < 3; ++i) entries[i]->setChecked(pixels == i + 1);
}

void TFormTesvaneMain::ToggleScaleFromRegression() {
  // The action has already flipped its check.
  if (actScaleFromRegression->isChecked())
    Chart1->ScaleLeftFrom(*MainChart);
  else
    Chart1->AutoScaleLeft();
}

void TFormTesvaneMain::CopyChart(TSensChart* chart) {
  QApplication::clipboard()->setImage(chart->RenderImage());
}

// Exports start in the open sample file's folder, not wherever the program
// happens to run.
QString TFormTesvaneMain::SampleFolder() const {
  return session_.FileData.FileName.empty()
             ? QString()
             : QFileInfo(Q(session_.FileData.FileName)).absolutePath();
}

// Saves the chart as PNG, SVG or BMP, chosen by the file's extension. The last path and filter are
// remembered as the next dialog's start. A name without a suffix gets the chosen filter's suffix;
// example: "plot" with filter 1 becomes "plot.svg", and a filter outside 0..2 gives ".png".
void TFormTesvaneMain::ExportChart(TSensChart* chart) {
  const QStringList filters = {"Portable Network Graphics (*.png)",
                               "Scalable Vector Graphics (*.svg)", "Bitmaps (*.bmp)"};
  int filter = lastPictureFilter_;
  const QString start = lastPictureName_.isEmpty() ? SampleFolder() : lastPictureName_;
  QString path = AbsolutePath(Services().SaveFile(this, "Save picture", filters, filter, start));
  if (path.isEmpty()) return;
  lastPictureName_ = path;
  lastPictureFilter_ = filter;
  if (QFileInfo(path).suffix().isEmpty()) {
    static const char* const suffixes[] = {".png", ".svg", ".bmp"};
    path += suffixes[filter >= 0 && filter < 3 ? filter : 0];
  }
  const std::string ext = LowerExtension(S(path));
  if (ext == ".png") {
    TPNGObject png;
    png.Assign(BitmapFromImage(chart->ExportImage()));
    png.SaveToFile(S(path));
  } else if (ext == ".svg" || ext == ".bmp") {
    QByteArray bytes;
    if (ext == ".svg") {
      bytes = chart->SvgFile();
    } else {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      // A failed BMP encoding empties bytes, which leads to the error message below.
      if (!chart->ExportImage().save(&buffer, "BMP")) bytes.clear();
    }
    std::string error;
    if (bytes.isEmpty() ||
        !common::ReplaceFileContent(S(path), {bytes.constData(), size_t(bytes.size())}, error))
      ShowError("The file " + S(path) + " could not be written" +
                (error.empty() ? "" : ": " + error));
  } else {
    ShowMessage("Nothing was written: " + S(path) +
                " has none of the extensions .png, .svg and .bmp");
  }
}

// Asks again while the chosen existing file is locked by another program; cancelling returns
// without writing. ".csv" is appended only when no suffix was typed.
void TFormTesvaneMain::ExportResults() {
  QString path;
  while (true) {
    int filter = 0;
    path = AbsolutePath(Services().SaveFile(this, "Export results", {"Comma separated (*.csv)"},
                                            filter, SampleFolder()));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty() && filter == 0) path += ".csv";
    if (QFileInfo::exists(path) && IsFileLocked(S(path))) {
      Services().Message(this, "Tesvane",
                         "File " + path +
                             " is open in another application. Close it or choose different file "
                             "name",
                         QMessageBox::Information);
      continue;
    }
    break;
  }
  if (LowerExtension(S(path)) == ".csv")
    gridMainList->ExportToCsv(path);
  else
    ShowMessage("Nothing was written: " + S(path) + " does not have the extension .csv");
}

void TFormTesvaneMain::OptionsCommand() {
  TPagesDlg dialog(trkDegree->minimum(), trkDegree->maximum(), this);
  if (Services().Exec(dialog) == QDialog::Accepted) ApplyOptions(dialog.Texts());
}

// Checks the dialog's texts. On a problem it shows the error and stores nothing. The stored number
// format is read before WriteOptionsSettings replaces it, because ResultFormat keeps only the
// built format string. A change of precision or format rebuilds the rows (only while no run is
// going) and resizes the grids.
void TFormTesvaneMain::ApplyOptions(const TOptionsTexts& texts) {
  TOptionsSettings options;
  const std::string problem = CheckOptions(texts, options);
  if (!problem.empty()) {
    ShowError(problem);
    return;
  }
  TIniFile ini(SettingsFileName());
  const int32_t storedFormat = ini.ReadInteger(ini::Parameters, ini::NumberFormat, 0);
  if (options.Precision != session_.ResultFormat.Precision ||
      storedFormat != options.NumberFormat) {
    session_.ResultFormat.Precision = options.Precision;
    session_.ResultFormat.FormatString =
        ResultFormatString(options.Precision, options.NumberFormat);
    if (!Running()) RebuildResultRows();
    SizeGridsToFormat(false);
  }
  WriteOptionsSettings(ini, options);
  trkDegree->setRange(options.DegreeMin, options.DegreeMax);
  lblDegMin->setText(QString::number(options.DegreeMin));
  lblDegMax->setText(QString::number(options.DegreeMax));
  edtDegree->setText(
      QString::number(ini.ReadInteger(ini::Parameters, ini::DegreeOfPolynomial, DefaultDegree)));
  // The twelve value columns follow the two name columns, so option k controls column k+2.
  for (int k = 0; k < 12; ++k)
    gridMainList->Columns()[k + 2]->SetVisible(options.ColumnShown[static_cast<size_t>(k)]);
}

// Re-adds every item in its current order with its own number, so the texts follow the current
// format. The outer BeginUpdate makes each AddResultRow leave the gutter alone, so it is set once
// below. The selection goes back to the same row index, and the details are refreshed if an item
// had been shown.
void TFormTesvaneMain::RebuildResultRows() {
  if (rowItems_.empty()) return;
  const int current = gridMainList->Row();
  std::vector<TSensitivityItem*> items = rowItems_;
  QStringList numbers = rowNumbers_;
  rowItems_.clear();
  rowNumbers_.clear();
  TNiceGrid* g = gridMainList;
  g->BeginUpdate();
  g->SetRowCount(1);
  g->Clear();
  for (size_t i = 0; i < items.size(); ++i) AddResultRow(*items[i], numbers[static_cast<int>(i)]);
  g->SetGutterStrings(rowNumbers_);
  if (current >= 0 && current < static_cast<int>(items.size())) {
    g->SelectRow(current);
    g->SetSelectArea(TNiceRect{0, current, ResultListColumns - 1, current});
  }
  g->EndUpdate();
  if (!lblItemNo->text().isEmpty() && current >= 0) {
    TSensitivityItem& item = *rowItems_[static_cast<size_t>(current)];
    FillDetailGrid(item);
    FillMatrixGrid(item);
    FormatPolynomialText(item);
  }
}

void TFormTesvaneMain::AboutCommand() {
  TAboutBox box(this);
  Services().Exec(box);
}

}  // namespace tesvane
