// The sample file of the window tests where names are long and alike: 24
// variables whose 40-letter names differ only in their last letters (some
// of them accented capitals, "..._ÄRA_Ö1" beside "..._ÄRA_O1"), some
// beginning with "Ö" or "É", and values from 1e-4 to 2e9 (written by
// data/make_long_names_24.py).
#pragma once

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace common::test {

inline QString LongNames24Source() {
  return QStringLiteral(TESMIRA_SHARED_TEST_DATA "/long_names_24.sae");
}

// A copy of the file at `path` (a test's own folder); returns `path`.
inline QString CopyLongNames24(const QString& path) {
  QFile::remove(path);
  QFile::copy(LongNames24Source(), path);
  return path;
}

// The 24 names in the file's order.
inline QStringList LongNames24() {
  QFile file(LongNames24Source());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readLine()).trimmed().split(QStringLiteral(", "));
}

}  // namespace common::test
