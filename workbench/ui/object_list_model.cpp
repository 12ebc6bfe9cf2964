/*
 * Presents one engine object list as a five-column table. Rebuild resets the model and caches only
 * the row count; data() asks the engine for a cell's text each time a view needs it and counts
 * each request in CellRequests. The name column becomes editable only when OnRename is set:
 * setData passes a changed name to OnRename and, on success, reports the whole row changed.
 */
#include "object_list_model.h"

#include "main_view.h"
#include "tesmira/model_files.h"
#include "workbench.h"

namespace tesmira::wb {

TObjectListModel::TObjectListModel(int kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {}

void TObjectListModel::Rebuild() {
  beginResetModel();
  // Read between begin and end of the reset, so attached views drop every row they held before.
  rows_ = Get_TSMObjectsNumber(kind_);
  endResetModel();
}

int TObjectListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TObjectListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 5;
}

QVariant TObjectListModel::data(const QModelIndex& index, int role) const {
  // Rows at or past the cached count are empty: the engine's list may have changed until the next
  // Rebuild.
  if (!index.isValid() || index.row() >= rows_) return {};
  // The edit role is answered only for the name column, so the editor opens with the current name.
  if (role == Qt::DisplayRole || (role == Qt::EditRole && index.column() == 1)) {
    ++CellRequests;
    return QString::fromStdString(ObjectListCell(
        kind_, index.row(), index.column(), Workbench ? Workbench->ShownDescriptions : nullptr));
  }
  // A name, a formula or a description may be longer than its column.
  if (role == Qt::ToolTipRole && index.column() >= 1) {
    const QString text = QString::fromStdString(ObjectListCell(
        kind_, index.row(), index.column(), Workbench ? Workbench->ShownDescriptions : nullptr));
    // Blank or whitespace-only text gives no tooltip.
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
  }
  if (role == Qt::TextAlignmentRole && index.column() == 0)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags TObjectListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == 1 && OnRename) f |= Qt::ItemIsEditable;
  return f;
}

bool TObjectListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != 1 || !OnRename) return false;
  const std::string name = value.toString().toStdString();
  // An unchanged name returns false without calling OnRename.
  if (name == ObjectListCell(kind_, index.row(), 1)) return false;
  if (!OnRename(index.row(), name)) return false;
  // All five columns of the row are reported changed.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 4));
  return true;
}

QVariant TObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kVariables[] = {"#", "Name", "Distribution", "Description", "Link File"};
  static const char* const kFormulas[] = {"#", "Name", "Formula", "Description", "Link File"};
  if (section < 0 || section > 4) return {};
  // Kind 6 heads column 2 "Formula"; every other kind heads it "Distribution".
  return QString(kind_ == 6 ? kFormulas[section] : kVariables[section]);
}

}  // namespace tesmira::wb
