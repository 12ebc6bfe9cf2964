// The whole-text check of the three programs' window tests: finds the texts
// that a shown window does not show whole.
//   - labels narrower than their text (rich text as laid out), or reaching
//     past an enclosing widget;
//   - push buttons, check boxes and radio buttons whose text (beside its
//     icon) is wider than the room the style gives it, and tool buttons that
//     show text narrower than they ask to be; a tool bar that hides buttons
//     behind its arrow;
//   - group titles reaching past their group or an enclosing widget;
//   - drop-downs whose field is narrower than one of their choices (the shown
//     one may be cut when the tool tip holds it whole);
//   - list and tree items cut in their column, unless the item's tool tip
//     holds its whole text;
//   - windows larger than a small screen holds.
// A program adds checks of its own widget classes through a TWidgetCheck.
#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QWidget;

namespace common::test {

// The largest window a small screen holds, frame included.
inline constexpr QSize kLargestWindow(1280, 860);

// A check of one visible widget that adds a line to cuts for each of its
// texts that does not show whole.
using TWidgetCheck = std::function<void(QWidget* widget, QStringList& cuts)>;

// The texts of a shown window that do not show whole, one line each; each
// page of its tab widgets is shown and checked in turn (the current page is
// restored). `more` runs on every visible widget besides the common checks.
QStringList CutTexts(QWidget* window, const TWidgetCheck& more = {});

// A line when the window with its frame is larger than kLargestWindow.
QStringList OversizedWindow(const QWidget* window);

// What a window at its default size must not have: CutTexts and OversizedWindow.
QStringList WholeTextFaults(QWidget* window, const TWidgetCheck& more = {});

// The visible widgets of a shown window that draw over one another: a
// pair of siblings whose rectangles meet, one line each (the window's own
// children and every level below).
QStringList OverlappingWidgets(QWidget* window);

// A line of the lists above: the widget's class, its name and the text.
QString Describe(const QWidget* widget, const QString& text);

}  // namespace common::test
