#include "office_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "replacing_file.h"

#ifdef TESMIRA_WORKBENCH_QTCORE
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QLockFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <chrono>
#endif

namespace tesmira::wb {
namespace fs = std::filesystem;
namespace {

// Removes the intermediate file however the generation ends.
struct TRemoveOnExit {
  fs::path path;
  ~TRemoveOnExit() {
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
  }
};

// Creates "<folder>/<name>-report.rtf" (or "-report-2", "-3", ...) where
// neither that RTF file nor its office document exists yet; returns the RTF
// file's path and its open descriptor.
std::string CreateDocumentFile(const fs::path& folder, const std::string& name, int& fd) {
  for (int n = 1; n <= 9999; ++n) {
    const std::string stem =
        name + "-report" + (n == 1 ? std::string() : std::string("-").append(std::to_string(n)));
    const fs::path rtf = folder / (stem + ".rtf");
    std::error_code ec;
    if (fs::exists(folder / (stem + ".odt"), ec)) continue;
    fd = ::open(rtf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return rtf.string();
    if (errno != EEXIST) break;
  }
  throw std::runtime_error("Cannot create the report document in " + folder.string());
}

}  // namespace

int OfficeTextWidth(double pageWidth, double leftMargin, double rightMargin) {
  return static_cast<int>(std::trunc((pageWidth - (leftMargin + rightMargin)) * 20));
}

double LocalePageWidth() {
#ifdef TESMIRA_WORKBENCH_QTCORE
  if (QLocale::system().measurementSystem() == QLocale::ImperialUSSystem) return 612;
  return 595.28;
#else
  return 612;
#endif
}

std::string OfficeDocumentFolder(const std::string& modelFileName) {
  const fs::path model(modelFileName);
  if (model.has_parent_path() && model.is_absolute()) return model.parent_path().string();
#ifdef TESMIRA_WORKBENCH_QTCORE
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents.toStdString();
#endif
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return fs::current_path().string();
}

#ifdef TESMIRA_WORKBENCH_QTCORE
namespace {

// The word processor's macro that makes the office document: it loads the
// RTF file, turns the pictures' non-breaking blanks back into ordinary ones
// (stored as runs of blanks), updates the table of contents, which gives it
// its page numbers, and stores the document. The files come in the
// environment, so that no path needs quoting in a macro call.
constexpr const char* kConversionMacro = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub ConvertReport
  On Error GoTo Failed
  Dim load(0) As New com.sun.star.beans.PropertyValue
  load(0).Name = &quot;Hidden&quot;
  load(0).Value = True
  doc = StarDesktop.loadComponentFromURL(ConvertToURL(Environ(&quot;TESMIRA_REPORT_RTF&quot;)), &quot;_blank&quot;, 0, load())
  blanks = doc.createReplaceDescriptor()
  blanks.SearchString = Chr(160)
  blanks.ReplaceString = &quot; &quot;
  doc.replaceAll(blanks)
  indexes = doc.getDocumentIndexes()
  For i = 0 To indexes.getCount() - 1
    indexes.getByIndex(i).update()
  Next
  Dim store(1) As New com.sun.star.beans.PropertyValue
  store(0).Name = &quot;FilterName&quot;
  store(0).Value = &quot;writer8&quot;
  store(1).Name = &quot;Overwrite&quot;
  store(1).Value = True
  doc.storeToURL(ConvertToURL(Environ(&quot;TESMIRA_REPORT_ODT&quot;)), store())
Failed:
  On Error Resume Next
  If Not IsNull(doc) And Not IsEmpty(doc) Then doc.close(True)
End Sub
</script:module>
)";

// Runs the word processor and waits for it, polling the caller; false when it
// failed or did not finish in time. Throws when the poll cancels.
bool RunWordProcessor(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const TConversionRun& run) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForStarted()) return false;
  QDeadlineTimer deadline(std::chrono::minutes(10));
  while (!process.waitForFinished(100)) {
    if (run.keepWaiting && !run.keepWaiting()) {
      process.kill();
      process.waitForFinished();
      throw TConversionCancelled();
    }
    if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
      return false;
    }
  }
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace
#endif

std::string ConvertWithWordProcessor(const std::string& rtfPath, const TConversionRun& run) {
#ifdef TESMIRA_WORKBENCH_QTCORE
  QString program = QStandardPaths::findExecutable("soffice");
  if (program.isEmpty()) program = QStandardPaths::findExecutable("libreoffice");
  if (program.isEmpty()) return rtfPath;
  const QFileInfo input(QString::fromStdString(rtfPath));
  const QString odt = input.absolutePath() + "/" + input.completeBaseName() + ".odt";
  QString profile = QString::fromStdString(run.profileFolder);
  if (profile.isEmpty())
    profile = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/word-processor";
  profile = QFileInfo(profile).absoluteFilePath();
  if (!QDir().mkpath(profile)) return rtfPath;
  // One conversion at a time uses the settings folder (two programs open);
  // a lock outlives no conversion, and one left by a program that died is
  // taken over.
  QLockFile lock(profile + "/tesmira.lock");
  lock.setStaleLockTime(std::chrono::minutes(11));
  const QDeadlineTimer lockDeadline(std::chrono::minutes(10));
  while (!lock.tryLock(100)) {
    if (run.keepWaiting && !run.keepWaiting()) throw TConversionCancelled();
    if (lockDeadline.hasExpired()) return rtfPath;
  }
  // Encoded: the word processor takes a blank or an accented letter in the
  // address as it stands for the end of it, and waits for ever.
  const QString profileUrl = QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TESMIRA_REPORT_RTF", input.absoluteFilePath());
  environment.insert("TESMIRA_REPORT_ODT", odt);
  const QStringList common{"-env:UserInstallation=" + profileUrl, "--headless", "--norestore",
                           "--nologo", "--nodefault"};
  // A new settings folder is made by the word processor's first start; the
  // macro goes in after it, or that start would replace it.
  if (!QFileInfo::exists(profile + "/user/extensions/buildid") &&
      !RunWordProcessor(program, common + QStringList{"--terminate_after_init"}, environment, run))
    return rtfPath;
  const QString macros = profile + "/user/basic/Standard";
  QFile module(macros + "/Module1.xba");
  if (!QDir().mkpath(macros) || !module.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      module.write(kConversionMacro) < 0 || !module.flush())
    return rtfPath;
  module.close();
  QFile::remove(odt);
  bool done = false;
  try {
    done = RunWordProcessor(
        program, common + QStringList{"macro:///Standard.Module1.ConvertReport"}, environment, run);
  } catch (const TConversionCancelled&) {
    QFile::remove(odt);
    throw;
  }
  if (!done || QFileInfo(odt).size() <= 0) {
    QFile::remove(odt);
    return rtfPath;
  }
  return odt.toStdString();
#else
  (void)run;
  return rtfPath;
#endif
}

void TWordReporter::WriteContents() {
  // The field's result is the contents list itself, so a reader sees the
  // headings before (or without) updating the field.
  WriteRaw("{\\field{\\*\\fldinst { TOC \\\\o \"1-2\" \\\\h \\\\z }}{\\fldrslt ");
  TRTFReporter::WriteContents();
  WriteRaw("}}");
}

void TWordReporter::WriteHeading(const std::string& text, int level) {
  const size_t first = text.find_first_not_of(' ');
  TRTFReporter::WriteHeading(first == std::string::npos ? std::string() : text.substr(first),
                             level);
}

void TWordReporter::Generate() {
  documentPath_.clear();
  const std::string folder =
      ctx_.documentFolder.empty() ? OfficeDocumentFolder(ctx_.modelFileName) : ctx_.documentFolder;
  textWidth_ = OfficeTextWidth(LocalePageWidth(), 72, 72);
  WriteRTFDocument();
  // The document is named in the user's own letters, as the model's file is.
  const std::string name =
      ModelFileBaseName().empty() ? std::string("tesmira") : ModelFileBaseName();
  int fd = -1;
  const std::string rtf = CreateDocumentFile(folder, name, fd);
  TRemoveOnExit intermediate{rtf};
  {
    // Written as the programs write every file: a write that a signal cuts
    // short goes on. A failure names the file and its reason.
    common::TDescriptorBuffer out(fd);
    const auto size = static_cast<std::streamsize>(stream_.size());
    errno = 0;
    bool written = out.sputn(stream_.data(), size) == size && out.Drain();
    int error = errno;
    if (::close(fd) != 0 && written) {
      written = false;
      error = errno;
    }
    if (!written)
      throw std::runtime_error("Cannot write the report document " + rtf + ": " +
                               std::strerror(error != 0 ? error : EIO));
  }
  stream_.clear();
  const std::string document =
      ctx_.convertDocument ? ctx_.convertDocument(rtf) : ConvertWithWordProcessor(rtf);
  // Without a word processor the RTF file itself is the document: it stays.
  if (document == rtf) intermediate.path.clear();
  documentPath_ = document;
  if (ctx_.officeDocument) *ctx_.officeDocument = document;
  // The note says where the document is; it asks the user to switch to the
  // word processor only when an application did open the document.
  const bool opened = ctx_.openDocument && ctx_.openDocument(document);
  target_.Clear();
  target_.AppendLines({opened ? kOfficeNote : kOfficeNotOpenedNote, document});
}

}  // namespace tesmira::wb
