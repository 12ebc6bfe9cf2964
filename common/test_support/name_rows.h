// What the window tests check of a list of names: each row shows its name
// whole or cut ("start...middle...end": its first and last letters and the
// letters that tell it from the others), no two rows alike, the whole name
// as the row's tooltip, and whole letters.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>
#include <functional>

#include "elided_name_rows.h"
#include "glyph_rows.h"

namespace common::test {

// Whole, or its start and its end around one "...".
inline bool KeepsBothEnds(const QString& shown, const QString& name) {
  const qsizetype dots = shown.indexOf(QStringLiteral("..."));
  return shown == name || (dots > 0 && dots + 3 < shown.size() &&
                           name.startsWith(shown.left(dots)) && name.endsWith(shown.mid(dots + 3)));
}

// Whole, or pieces of it in their order around "...", the first piece its
// start and the last its end.
inline bool IsCutOf(const QString& shown, const QString& name) {
  if (shown == name) return true;
  const QStringList pieces = shown.split(QStringLiteral("..."));
  if (pieces.size() < 2 || pieces.front().isEmpty() || pieces.back().isEmpty()) return false;
  if (!name.startsWith(pieces.front()) || !name.endsWith(pieces.back())) return false;
  qsizetype at = pieces.front().size();
  for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
    const qsizetype found = name.indexOf(pieces[i], at + 1);
    if (found < 0) return false;
    at = found + pieces[i].size();
  }
  return at < name.size() - pieces.back().size();
}

inline QImage Painted(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every row of a list of names (the view's rows in order): the text shown
// is a cut of its name, no two alike, the whole name as the row's tooltip.
// The texts alone, for lists of thousands of rows.
inline void CheckRowsApart(QAbstractItemView& view, const QStringList& names) {
  auto* rows = dynamic_cast<common::TElidedNameRows*>(view.itemDelegate());
  ASSERT_NE(rows, nullptr);
  QAbstractItemModel& model = *view.model();
  ASSERT_EQ(model.rowCount(), names.size());
  QSet<QString> seen;
  for (int i = 0; i < names.size(); ++i) {
    const QModelIndex index = model.index(i, 0);
    const QString shown = rows->ShownText(view, index);
    EXPECT_TRUE(IsCutOf(shown, names[i])) << shown.toStdString();
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), names[i]);
    seen.insert(shown);
  }
  EXPECT_EQ(seen.size(), names.size());
}

// The same, and each row paints all the rows of pixels its text takes (the
// marks over capitals whole).
inline void CheckNameRows(QAbstractItemView& view, const QStringList& names,
                          const std::function<void(int, const QString&)>& setText) {
  CheckRowsApart(view, names);
  auto* rows = dynamic_cast<common::TElidedNameRows*>(view.itemDelegate());
  if (rows == nullptr || view.model()->rowCount() != names.size()) return;
  for (int i = 0; i < names.size(); ++i) {
    const QModelIndex index = view.model()->index(i, 0);
    view.scrollTo(index);
    QApplication::processEvents();
    const QString shown = rows->ShownText(view, index);
    // The text's rows: the row as painted, against the same row without text.
    const QRect row = view.visualRect(index);
    const QImage with = Painted(*view.viewport());
    setText(i, QString());
    const QImage without = Painted(*view.viewport());
    setText(i, names[i]);
    EXPECT_EQ(DifferingRowCount(with, without, row), InkHeight(shown, view.font()))
        << shown.toStdString();
  }
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
}

// The same of a list's items, and of a tree's first column.
inline void CheckNameRows(QListWidget& list, const QStringList& names) {
  CheckNameRows(list, names, [&](int i, const QString& t) { list.item(i)->setText(t); });
}
inline void CheckNameRows(QTreeWidget& tree, const QStringList& names) {
  CheckNameRows(tree, names, [&](int i, const QString& t) { tree.topLevelItem(i)->setText(0, t); });
}

}  // namespace common::test
