/*
 * Converts between the report's font record and the toolkit's font, and builds the Font dialog.
 * The dialog is an embedded font chooser without its own buttons, above a read-only preview pane,
 * with OK, Cancel and Apply below. Apply passes the merged font and the pane to the Preview
 * callback. SelectedFont compares the chooser's current font with the font it showed at first, and
 * copies into the given font only the attributes that differ.
 */
#include "font_dialog.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tesmira::wb {

QFont ToQFont(const TRepFont& font) {
  QFont f(QString::fromStdString(font.name));
  // A size of zero or less leaves the toolkit's default point size in place.
  if (font.size > 0) f.setPointSize(font.size);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  return f;
}

TRepFont FromQFont(const QFont& font, int32_t charset) {
  TRepFont f;
  f.name = font.family().toStdString();
  // A font sized in pixels reports a point size of -1, so it and any other non-positive size
  // become 12 points. The charset has no place in QFont and is passed through from the caller.
  f.size = font.pointSize() > 0 ? font.pointSize() : 12;
  f.bold = font.bold();
  f.italic = font.italic();
  f.underline = font.underline();
  f.charset = charset;
  return f;
}

QTextEdit* NewPreviewPane(QWidget* parent, const char* name) {
  auto* pane = new QTextEdit(parent);
  pane->setObjectName(name);
  pane->setReadOnly(true);
  pane->setFrameStyle(0);
  pane->setLineWrapMode(QTextEdit::NoWrap);
  pane->setPlainText("(Click on Apply button to see the preview.)");
  return pane;
}

QPushButton* AddPreviewButtons(QDialog* dialog, QBoxLayout* layout, const char* cancelText) {
  auto* b = new QHBoxLayout;
  b->addStretch(1);
  auto* ok = new QPushButton("OK", dialog);
  ok->setObjectName("butOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(cancelText, dialog);
  cancel->setObjectName("butCancel");
  auto* apply = new QPushButton("Apply", dialog);
  apply->setObjectName("butApply");
  b->addWidget(ok);
  b->addWidget(cancel);
  b->addWidget(apply);
  layout->addLayout(b);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return apply;
}

TFontTsmDialog::TFontTsmDialog(const TRepFont& font, QWidget* parent)
    : QDialog(parent), given_(font) {
  setObjectName("FontTsmDialog");
  setWindowTitle("Font");
  auto* l = new QVBoxLayout(this);
  fontDialog = new QFontDialog(ToQFont(font), this);
  // Turned into a plain child widget, without native dialog or buttons, so it sits inside this
  // layout and OK and Cancel come from this dialog.
  fontDialog->setWindowFlags(Qt::Widget);
  fontDialog->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  l->addWidget(fontDialog);
  // Captured before any user change, so attributes the chooser picked on its own (a fallback
  // family, a preselected style) count as unchanged in SelectedFont.
  shown_ = fontDialog->currentFont();
  // A family the machine lacks is shown by its stored name, not by the one
  // the chooser fell back to.
  const QString family = QString::fromStdString(font.name);
  // Only the first line edit showing the fallback family is rewritten, and only in the display;
  // shown_ keeps the fallback, so the stored name survives unless the user picks another family.
  if (!family.isEmpty() && !QFontDatabase::families().contains(family, Qt::CaseInsensitive))
    for (QLineEdit* edit : fontDialog->findChildren<QLineEdit*>())
      if (edit->text() == shown_.family()) {
        edit->setText(family);
        break;
      }
  TsmPanel = new QWidget(this);
  TsmPanel->setObjectName("TsmPanel");
  TsmPanel->setMinimumHeight(198);
  auto* p = new QVBoxLayout(TsmPanel);
  TsmLabel = new QLabel("Preview: (click Apply to refresh)", TsmPanel);
  TsmLabel->setObjectName("TsmLabel");
  TsmRich = NewPreviewPane(TsmPanel, "TsmRich");
  // The style hint makes the toolkit choose a monospace substitute where this family is not
  // installed.
  QFont mono("MS LineDraw");
  mono.setStyleHint(QFont::Monospace);
  TsmRich->setFont(mono);
  p->addWidget(TsmLabel);
  p->addWidget(TsmRich, 1);
  l->addWidget(TsmPanel, 1);
  QPushButton* apply = AddPreviewButtons(this, l, "Cancel");
  // Apply only refreshes the preview; the dialog stays open and nothing is returned until OK.
  connect(apply, &QPushButton::clicked, this, [this] { PreviewFont(); });
}

TRepFont TFontTsmDialog::SelectedFont() const {
  const QFont now = fontDialog->currentFont();
  const TRepFont chosen = FromQFont(now, given_.charset);
  TRepFont f = given_;
  // Example: given "Foo" 10 pt, which is missing, the chooser shows a fallback family at 10 pt;
  // the user changes only the size to 14. The families still match, so the result is "Foo" 14 pt.
  if (now.family() != shown_.family()) f.name = chosen.name;
  if (now.pointSize() != shown_.pointSize()) f.size = chosen.size;
  if (now.bold() != shown_.bold()) f.bold = chosen.bold;
  if (now.italic() != shown_.italic()) f.italic = chosen.italic;
  if (now.underline() != shown_.underline()) f.underline = chosen.underline;
  return f;
}

void TFontTsmDialog::PreviewFont() {
  if (Preview) Preview(SelectedFont(), TsmRich);
}

}  // namespace tesmira::wb
