#pragma once

// A sample file as users bring them: 20 variables of 40-letter names, some
// beginning with a capital with an accent, ten that differ only in their
// last four letters, and values from 1e-4 to 4e10.

#include <QString>
#include <string>
#include <vector>

#include "../sample_files.h"

namespace plots {

// The 20 names, each 40 letters long.
inline std::vector<std::string> LongNames() {
  std::vector<std::string> names;
  // Ten behind one prefix of 36 letters.
  for (int i = 10; i < 20; ++i)
    names.push_back("Ölpreis_Nordsee_Brent_Terminkontrakt_v" + std::to_string(i));
  const char* const stems[10] = {
      "Ökonomischer_Wert_des_Lagerbestands_",   "Überschuss_der_Jahresproduktion_Werk_",
      "Größe_der_jährlichen_Lagerverlustrate_", "Transportkosten_zwischen_den_Standorten",
      "Ölverbrauch_der_Raffinerie_im_Winter_",  "Nachfrage_nach_Heizöl_in_der_Region_",
      "Wechselkurs_Euro_Dollar_am_Jahresende_", "Zinssatz_für_langfristige_Darlehen_",
      "Ausfallwahrscheinlichkeit_der_Anlage_",  "Ertrag_der_Investition_nach_Steuern_"};
  for (int i = 0; i < 10; ++i) {
    QString name = QString::fromUtf8(stems[i]);
    while (name.size() < 40) name += QChar(static_cast<char16_t>(u'a' + name.size() % 26));
    names.push_back(name.left(40).toStdString());
  }
  return names;
}

// n samples of each variable: variable c spreads over a range from 1e-4 to
// 4e10 by its place, with each variable's samples in an order of its own.
inline testfiles::Table LongNameSamples(int n) {
  testfiles::Table rows(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 20; ++c) {
      const double scale = c % 4 == 0 ? 1e-4 : c % 4 == 1 ? 1.0 : c % 4 == 2 ? 3e5 : 4e10;
      const int k = (i * (2 * c + 7)) % n;
      rows[static_cast<std::size_t>(i)].push_back(scale * (1.0 + k) / n);
    }
  }
  return rows;
}

// Whether text is name, or name cut in the middle ("start...end") keeping
// at least two of its characters.
inline bool ShortenedFrom(const QString& text, const QString& name) {
  if (text == name) return true;
  const qsizetype dots = text.indexOf(QStringLiteral("..."));
  if (dots < 0 || text.size() - 3 < 2) return false;
  return name.startsWith(text.left(dots)) && name.endsWith(text.mid(dots + 3)) &&
         text.size() - 3 < name.size();
}

}  // namespace plots
