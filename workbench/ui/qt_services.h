// The Qt side of the workbench's prompts and file choosers: message boxes and
// non-native file dialogs (with the model-file preview panel for opening).
#pragma once

#include <QString>

#include "services.h"

class QWidget;

namespace tesmira::wb {

// "text|*.a;*.b|text|*.c" -> Qt's "text (*.a *.b);;text (*.c)".
QString ConvertFilter(const std::string& filter);

// The window a dialog opened now belongs to, so that it opens above every
// window: a shown tool window that stays on top (the link manager), else the
// active window, else parent.
QWidget* DialogOwnerOf(QWidget* parent);

class TQtPrompt : public IPrompt {
 public:
  explicit TQtPrompt(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  TAnswer Ask(TMessageKind kind, const std::string& text, unsigned buttons) override;
  TAnswer AskTitled(TMessageKind kind, const std::string& title, const std::string& text,
                    unsigned buttons) override;
  // A modal progress box with Stop while work runs off the window's thread.
  bool RunWithProgress(const std::string& caption, const TLongWork& work) override;

 private:
  QWidget* parent_;
};

class TQtFileChooser : public IFileChooser {
 public:
  explicit TQtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  bool ChooseOpen(const TFileDialogOptions& options, std::vector<std::string>& names) override;
  bool ChooseSave(const TFileDialogOptions& options, std::string& name) override;
  // The window a file dialog opened now belongs to (DialogOwnerOf).
  QWidget* DialogOwner() const;

 private:
  QWidget* parent_;
};

}  // namespace tesmira::wb
