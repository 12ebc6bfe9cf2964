#include "program_starter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace tesmira::wb {

bool TQtProgramStarter::StartProgram(const std::string& program,
                                     const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  return QProcess::startDetached(QString::fromStdString(program), list);
}

bool TQtProgramStarter::OpenDocument(const std::string& path) {
  const QString p = QString::fromStdString(path);
  const int hash = p.indexOf('#');
  QUrl url = QUrl::fromLocalFile(hash < 0 ? p : p.left(hash));
  if (hash >= 0) url.setFragment(p.mid(hash + 1));
  // The desktop's opener tells of a missing viewer only by its exit code,
  // after it was started: wait a little for it. One still running has
  // started the viewer; it is left to run on.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(url);
  auto* process = new QProcess(QCoreApplication::instance());
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->start(opener, {url.toString()});
  if (!process->waitForStarted()) {
    process->deleteLater();
    return false;
  }
  if (!process->waitForFinished(2000)) return true;
  return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

std::string TQtProgramStarter::FindExecutable(const std::string& name) {
  return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

}  // namespace tesmira::wb
