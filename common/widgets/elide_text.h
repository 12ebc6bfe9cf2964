// A text cut to the width it has, the one way the three programs shorten
// names, paths, titles and messages: "..." stands for what is left out, and
// a cut never falls inside a character (a surrogate pair, or a letter and
// its combining marks stay together).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

class QFontMetrics;

namespace common {

// Where the "..." goes: at the end (paths, messages, titles), or in the
// middle where texts that begin alike must stay told apart (variable names
// that share a long prefix keep their ends).
enum class TElideAt { End, Middle };

// The text whole when it fits `width` pixels in `fm`; otherwise as much of
// it as fits with "..." for the rest. When not even one character fits
// beside the dots the result is "..." alone (which may itself be wider).
QString ElideText(const QFontMetrics& fm, const QString& text, int width,
                  TElideAt at = TElideAt::End);

// A text of words and names, the names at the odd places of `pieces`
// ("Regression of ", predicted, " on ", base): whole when it fits `width`;
// otherwise each name too long is cut in its middle, all to one width, the
// widest that lets the text fit, so that every name keeps both its ends.
// A name keeps at least its first character and its last four: where that
// is too wide, the words before the first name are cut from their start,
// and where even that is (or the text has no name), the whole text in its
// middle.
QString ElideNames(const QFontMetrics& fm, const QStringList& pieces, int width);

}  // namespace common
