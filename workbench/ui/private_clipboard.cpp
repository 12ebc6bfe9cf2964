/*
 * Keeps a list's records on the system clipboard under a MIME type of their object kind. Putting,
 * testing and reading all build that type through PrivateClipboardFormat, so a block is found only
 * under the kind it was put with.
 */
#include "private_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "tesmira/objects.h"

namespace tesmira::wb {

QString PrivateClipboardFormat(int kind) {
  char title[256] = {};
  // The buffer starts zeroed, so the title is empty if GetDatatypeTitle writes nothing; a title
  // "Random Variable" would give "application/x-tesmira-random-variable".
  GetDatatypeTitle(kind, title);
  return "application/x-tesmira-" + QString::fromLatin1(title).toLower().replace(' ', '-');
}

void PutPrivateBlock(int kind, const std::string& block) {
  auto* data = new QMimeData;
  // The size is passed explicitly so that a block holding zero bytes is copied whole rather than
  // cut at the first one.
  data->setData(PrivateClipboardFormat(kind),
                QByteArray(block.data(), static_cast<qsizetype>(block.size())));
  // The clipboard takes ownership of the QMimeData, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

bool HasPrivateBlock(int kind) {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  return clip && clip->hasFormat(PrivateClipboardFormat(kind));
}

std::optional<std::string> PrivateBlock(int kind) {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  const QString format = PrivateClipboardFormat(kind);
  if (!clip || !clip->hasFormat(format)) return std::nullopt;
  const QByteArray bytes = clip->data(format);
  // Built with the explicit size so that zero bytes inside the block survive.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool AskClearPrivateClipboard(IPrompt& prompt) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  bool confirmed = false;
  for (int kind = 1; kind <= 7; ++kind) {
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasFormat(PrivateClipboardFormat(kind))) continue;
    // Once the question has been answered Yes, the clipboard is cleared, so the later kinds find
    // no data and are skipped.
    if (!confirmed &&
        prompt.Ask(TMessageKind::Confirmation, "Clear clipboard data?", BtnYesNo) != TAnswer::Yes)
      continue;
    confirmed = true;
    clipboard->clear();
  }
  // True whatever the answers were, so the window's close is never stopped here.
  return true;
}

}  // namespace tesmira::wb
