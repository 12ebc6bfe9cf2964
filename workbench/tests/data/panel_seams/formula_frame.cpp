// A declared panel that searches the window's widgets from a reference it
// keeps, walks up to a widget's parents and lists children: each is named.
#include "host_window.h"

void Search(IHostWindow& host, QWidget* list) {
  QWidget& w = *host.DialogParent();
  w.findChild<QTableView*>("listVar");
  while (list->parentWidget()) list = list->parentWidget();
  const auto all = w.findChildren<QWidget*>();
  // A comment may name findChild(...).
}
