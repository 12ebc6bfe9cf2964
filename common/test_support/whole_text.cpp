#include "whole_text.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>

namespace common::test {

QString Describe(const QWidget* widget, const QString& text) {
  return QString("%1 %2 \"%3\"")
      .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

namespace {

QString Needs(int needed, int room) { return QString(" needs %1 of %2").arg(needed).arg(room); }

// Whether r (in w's coordinates) stays inside every enclosing widget up to
// the window; a scroll area's viewport clips on purpose and ends the walk.
bool InsideAncestors(const QWidget* w, QRect r) {
  for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
    const QWidget* parent = p->parentWidget();
    r.translate(p->pos());
    if (!parent) break;
    if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()))
      if (area->viewport() == parent) break;
    if (!parent->rect().contains(r)) return false;
  }
  return true;
}

// The part of rect a text of width needed takes under the alignment.
QRect TextRect(const QRect& rect, int needed, Qt::Alignment align) {
  QRect r(rect.left(), rect.top(), needed, rect.height());
  if (align & Qt::AlignRight)
    r.moveRight(rect.right());
  else if (align & Qt::AlignHCenter)
    r.moveLeft(rect.left() + (rect.width() - needed) / 2);
  return r;
}

// The widest line of a label's text as the label lays it out: a mnemonic's
// "&" shows unless the label has a buddy.
int LabelTextWidth(const QLabel* label) {
  const QString text = label->text();
  const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (rich) {
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.setDocumentMargin(0);
    doc.setHtml(text);
    return static_cast<int>(std::ceil(doc.idealWidth()));
  }
  if (label->buddy()) return label->fontMetrics().size(Qt::TextShowMnemonic, text).width();
  int widest = 0;
  for (const QString& line : text.split('\n'))
    widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
  return widest;
}

// The room a label lays its text out in: the contents less the margin, and
// less the indent on the side the text is aligned to (a framed label without
// an indent of its own is indented by half an "x").
QRect LabelTextRoom(const QLabel* label) {
  QRect cr = label->contentsRect();
  const int m = label->margin();
  cr.adjust(m, m, -m, -m);
  int indent = label->indent();
  if (indent < 0 && label->frameWidth() > 0)
    indent = label->fontMetrics().horizontalAdvance('x') / 2 - m;
  if (indent > 0) {
    if (label->alignment() & Qt::AlignLeft) cr.setLeft(cr.left() + indent);
    if (label->alignment() & Qt::AlignRight) cr.setRight(cr.right() - indent);
  }
  return cr;
}

// A label that wraps its words: the widest word within its room, and all
// the lines within its height.
void CheckWrappedLabel(const QLabel* label, QStringList& cuts) {
  const QRect cr = LabelTextRoom(label);
  int widest = 0;
  for (const QString& word : label->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
    widest = std::max(widest, label->fontMetrics().horizontalAdvance(word));
  const int tall = label->heightForWidth(label->width());
  if (widest > cr.width())
    cuts << Describe(label, label->text()) + Needs(widest, cr.width());
  else if (tall > label->height())
    cuts << Describe(label, label->text()) +
                QString(" needs %1 of %2 in height").arg(tall).arg(label->height());
}

void CheckLabel(const QLabel* label, QStringList& cuts) {
  if (label->text().isEmpty()) return;
  if (label->wordWrap()) {
    if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
      CheckWrappedLabel(label, cuts);
    return;
  }
  const int needed = LabelTextWidth(label);
  const QRect cr = LabelTextRoom(label);
  const QRect r = TextRect(cr, needed, label->alignment());
  if (needed > cr.width() || !InsideAncestors(label, r))
    cuts << Describe(label, label->text()) + Needs(needed, cr.width());
}

// Whether a tool button shows its text: always without an icon, never when
// it shows the icon alone.
bool ShowsText(const QToolButton* tool) {
  if (tool->icon().isNull()) return true;
  Qt::ToolButtonStyle style = tool->toolButtonStyle();
  if (style == Qt::ToolButtonFollowStyle)
    style = static_cast<Qt::ToolButtonStyle>(
        tool->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, tool));
  return style != Qt::ToolButtonIconOnly;
}

// A push button, check box or radio button: the text beside its icon within
// the part of the button the style draws it in.
void CheckButton(const QAbstractButton* b, QStringList& cuts) {
  if (b->text().isEmpty()) return;
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  QStyle::SubElement element;
  if (qobject_cast<const QCheckBox*>(b)) {
    element = QStyle::SE_CheckBoxContents;
  } else if (qobject_cast<const QRadioButton*>(b)) {
    element = QStyle::SE_RadioButtonContents;
  } else {
    auto* push = qobject_cast<const QPushButton*>(b);
    element = QStyle::SE_PushButtonContents;
    if (push->autoDefault() || push->isDefault())
      opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
  }
  QRect cr = b->style()->subElementRect(element, &opt, b);
  if (!b->icon().isNull()) cr.setLeft(cr.left() + b->iconSize().width() + 4);
  const int needed = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
  const Qt::Alignment align =
      element == QStyle::SE_PushButtonContents ? Qt::AlignHCenter : Qt::AlignLeft;
  const QRect r = TextRect(cr, needed, align);
  if (needed > cr.width() || !InsideAncestors(b, r))
    cuts << Describe(b, b->text()) + Needs(needed, cr.width());
}

// A tool button (or another button) that shows its text is as wide as it asks.
void CheckToolButton(const QAbstractButton* b, QStringList& cuts) {
  auto* tool = qobject_cast<const QToolButton*>(b);
  if (b->text().isEmpty() || (tool && !ShowsText(tool))) return;
  const int needed = std::max(b->sizeHint().width(),
                              b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width());
  if (b->width() < needed) cuts << Describe(b, b->text()) + Needs(needed, b->width());
}

void CheckGroupBox(const QGroupBox* g, QStringList& cuts) {
  if (g->title().isEmpty()) return;
  QStyleOptionGroupBox opt;
  opt.initFrom(g);
  opt.text = g->title();
  opt.lineWidth = 1;
  opt.textAlignment = g->alignment();
  opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
  if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
  const QRect label =
      g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
  const int needed = g->fontMetrics().size(Qt::TextShowMnemonic, g->title()).width();
  const QRect r(label.left(), label.top(), needed, label.height());
  if (!g->rect().contains(r) || !InsideAncestors(g, r))
    cuts << Describe(g, g->title()) +
                QString(" needs %1 from %2 of %3").arg(needed).arg(label.left()).arg(g->width());
}

// Every choice of a drop-down fits its field, the shown one unless its tool
// tip holds it whole.
void CheckCombo(const QComboBox* c, QStringList& cuts) {
  QStyleOptionComboBox opt;
  opt.initFrom(c);
  opt.editable = c->isEditable();
  opt.frame = c->hasFrame();
  opt.currentText = c->currentText();
  const int room = c->style()
                       ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c)
                       .width();
  QStringList texts;
  for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
  if (c->isEditable() && !texts.contains(c->currentText())) texts << c->currentText();
  for (const QString& text : texts) {
    if (text.isEmpty() || (text == c->currentText() && c->toolTip() == text)) continue;
    const int needed = c->fontMetrics().horizontalAdvance(text) + (c->isEditable() ? 4 : 0);
    if (needed > room) cuts << Describe(c, text) + Needs(needed, room);
  }
}

// Items of list and tree widgets: the text must fit its column unless the
// item carries its whole text as a tool tip.
void CheckItems(const QAbstractItemView* view, QStringList& cuts) {
  const QAbstractItemModel* model = view->model();
  if (!model ||
      (!qobject_cast<const QTreeWidget*>(view) && !qobject_cast<const QListWidget*>(view)))
    return;
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int row = 0; row < model->rowCount(parent); ++row)
      for (int column = 0; column < model->columnCount(parent); ++column) {
        const QModelIndex index = model->index(row, column, parent);
        if (column == 0) walk(index);
        const QRect rect = view->visualRect(index);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (rect.isEmpty() || text.isEmpty() || index.data(Qt::ToolTipRole).toString() == text)
          continue;
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.rect = rect;
        opt.text = text;
        opt.font = view->font();
        opt.features = QStyleOptionViewItem::HasDisplay;
        if (index.data(Qt::CheckStateRole).isValid())
          opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        if (!index.data(Qt::DecorationRole).isNull()) {
          opt.features |= QStyleOptionViewItem::HasDecoration;
          opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
        }
        const QRect textRect =
            view->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
        const int needed = view->fontMetrics().horizontalAdvance(text);
        // Within its column, and within the view without scrolling sideways.
        const int right = std::min(textRect.right(), view->viewport()->width() - 1);
        const int room = right - textRect.left() + 1 - 2 * margin;
        if (needed > room) cuts << Describe(view, text) + Needs(needed, room);
      }
  };
  walk(view->rootIndex());
}

void CheckVisible(QWidget* root, QStringList& cuts, const TWidgetCheck& more) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    // A tool bar too narrow for its buttons hides some behind an arrow.
    if (w->objectName() == "qt_toolbar_ext_button" && w->parentWidget())
      cuts << Describe(w->parentWidget(), "") + " hides buttons behind its arrow";
    if (auto* label = qobject_cast<QLabel*>(w))
      CheckLabel(label, cuts);
    else if (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) ||
             qobject_cast<QRadioButton*>(w))
      CheckButton(static_cast<QAbstractButton*>(w), cuts);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
      CheckToolButton(button, cuts);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
      CheckGroupBox(group, cuts);
    else if (auto* view = qobject_cast<QAbstractItemView*>(w))
      CheckItems(view, cuts);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
      CheckCombo(combo, cuts);
    if (more) more(w, cuts);
  }
}

}  // namespace

QStringList CutTexts(QWidget* window, const TWidgetCheck& more) {
  QStringList cuts;
  CheckVisible(window, cuts, more);
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
    if (!tabs->isVisible()) continue;
    const int current = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      if (i == current || !tabs->isTabEnabled(i)) continue;
      tabs->setCurrentIndex(i);
      CheckVisible(tabs->widget(i), cuts, more);
    }
    tabs->setCurrentIndex(current);
  }
  cuts.removeDuplicates();
  return cuts;
}

namespace {
// Where a widget lies in its parent, and what it holds: "x,y wxh in Parent".
QString Placed(const QWidget* w) {
  const QRect g = w->geometry();
  QString text = QString("%1,%2 %3x%4 in %5")
                     .arg(g.x())
                     .arg(g.y())
                     .arg(g.width())
                     .arg(g.height())
                     .arg(QString::fromLatin1(w->parentWidget()->metaObject()->className()));
  if (auto* label = qobject_cast<const QLabel*>(w)) text += " " + label->text();
  return text;
}
}  // namespace

QStringList OverlappingWidgets(QWidget* window) {
  QStringList pairs;
  std::function<void(QWidget*)> walk = [&](QWidget* parent) {
    QList<QWidget*> shown;
    for (QObject* o : parent->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && w->isVisible()) shown << w;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
      for (qsizetype j = i + 1; j < shown.size(); ++j)
        if (shown[i]->geometry().intersects(shown[j]->geometry()))
          pairs << Describe(shown[i], Placed(shown[i])) + " over " +
                       Describe(shown[j], Placed(shown[j]));
      // A tab bar lays its own scroll buttons one pixel over each other.
      if (!qobject_cast<QTabBar*>(shown[i])) walk(shown[i]);
    }
  };
  walk(window);
  return pairs;
}

QStringList OversizedWindow(const QWidget* window) {
  const QSize size = window->frameGeometry().size();
  if (size.width() <= kLargestWindow.width() && size.height() <= kLargestWindow.height()) return {};
  return {QString("window \"%1\" is %2 x %3")
              .arg(window->windowTitle())
              .arg(size.width())
              .arg(size.height())};
}

QStringList WholeTextFaults(QWidget* window, const TWidgetCheck& more) {
  return OversizedWindow(window) + CutTexts(window, more);
}

}  // namespace common::test
