// The plot frame's way out: image files, the clipboard and the printer.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "printed_file.h"
#include "replacing_file.h"
#include "ui/gif_writer.h"
#include "ui/jpeg_writer.h"
#include "ui/print_dialog.h"
#include "ui/services.h"
#include "ui/tesplore_view.h"

namespace {

enum TExportClass { ExportBitmap, ExportPng, ExportGif, ExportTiff, ExportJpeg };

// An empty or "bmp" suffix gives a bitmap; any suffix other than bmp, png, gif or tif is written
// as JPEG.
TExportClass ClassOf(const QString& file) {
  const QString ext = QFileInfo(file).suffix().toLower();
  if (ext.isEmpty() || ext == QStringLiteral("bmp")) return ExportBitmap;
  if (ext == QStringLiteral("png")) return ExportPng;
  if (ext == QStringLiteral("gif")) return ExportGif;
  if (ext == QStringLiteral("tif")) return ExportTiff;
  return ExportJpeg;
}

// The picture in one of the formats Qt writes; empty when it cannot.
QByteArray QtImageFile(const QImage& picture, const char* format) {
  // A failed save returns an empty array, which ExportImage treats as a write failure.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, format)) return {};
  return bytes;
}

QList<QRgb> ColourTable(const TColorRecord& colors) {
  const TPalette p = BuildPalette(colors);
  return QList<QRgb>(p.begin(), p.end());
}

}  // namespace

QImage TFrmTesploreView::ExportPicture(int depth) const {
  // Depth 24 gives RGB888; any other depth maps each pixel to the document palette's index without
  // dither patterns. The document must exist.
  if (depth == 24) return m_image.convertToFormat(QImage::Format_RGB888);
  // Every pixel is a palette colour, so the 8-bit picture is exact.
  return m_image.convertToFormat(QImage::Format_Indexed8, ColourTable(m_document->Colours()),
                                 Qt::ThresholdDither | Qt::AvoidDither);
}

// The steps are: the options dialog, a render at the chosen size when needed, the picture grab, a
// render back at window size, encoding, then replacing the file. It returns false with no box when
// there is no document or the options dialog returns false.
bool TFrmTesploreView::ExportImage(const QString& file) {
  if (!m_document) return false;
  const TExportClass kind = ClassOf(file);
  if (!Services().ExportOptions(m_settings, kind == ExportJpeg)) return false;
  // Bitmap and TIFF are always rendered at the chosen size, in 8 or 24 bits.
  const bool eightBits = kind == ExportBitmap || kind == ExportTiff;
  const bool resized = m_settings.NotWindowSize || eightBits;
  if (resized) {
    // A picture larger than the window shows it enlarged: its texts keep
    // their size beside the plot.
    const double scale = std::max(
        1.0, std::min(m_settings.ImageWidth / static_cast<double>(std::max(width(), 1)),
                      m_settings.ImageHeight / static_cast<double>(std::max(height(), 1))));
    // The scale never goes below 1; for a 400×300 window and an 800×900 image it is min(2, 3) = 2.
    SetImageSize(m_settings.ImageWidth, m_settings.ImageHeight, scale);
    Render(false);
  }
  // For example, a 32-bit view exported as a bitmap gives 8 bits; PNG, GIF and JPEG keep the
  // view's depth.
  const int depth = eightBits ? (m_depth == 24 ? 24 : 8) : m_depth;
  const QImage picture = ExportPicture(depth);
  if (resized) {
    // The view is restored before encoding, so its picture matches the window again whatever
    // happens next.
    SetImageSize(width(), height());
    Render(true);
  }
  QByteArray bytes;
  switch (kind) {
    case ExportBitmap: bytes = QtImageFile(picture, "BMP"); break;
    case ExportPng: bytes = QtImageFile(picture, "PNG"); break;
    case ExportTiff: bytes = QtImageFile(picture, "TIFF"); break;
    case ExportGif: bytes = GifFile(picture); break;
    case ExportJpeg: bytes = JpegFile(picture, m_settings.JPEGCompression); break;
  }
  std::string error;
  // Empty bytes skip writing but still show the error box, with an empty error text.
  const bool ok = !bytes.isEmpty() &&
                  common::ReplaceFileContent(file.toStdString(),
                                             {bytes.constData(), std::size_t(bytes.size())}, error);
  if (!ok) ShowWriteErrorBox(file, error);
  return ok;
}

void TFrmTesploreView::CopyToClipboard() {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard) {
    Services().ErrorBox(QStringLiteral("Failed to copy image to clipboard!"),
                        QStringLiteral("Tesplore"));
    return;
  }
  // This copies the window picture as it stands, without export options.
  clipboard->setImage(m_image);
}

void TFrmTesploreView::PrintPlot(const QString& caption) {
  if (!m_document) return;
  TPrintSettings print = ReadPrintSettings(m_settingsPath);
  QString title = m_printTitle;
  std::unique_ptr<QPrinter> printer = Services().ChoosePrinter(print, title);
  // The settings are written back before the null check, so they are saved whether or not a
  // printer was chosen.
  WritePrintSettings(m_settingsPath, print);
  if (!printer) return;
  m_printTitle = title;
  if (OnPrintStatus) OnPrintStatus(QStringLiteral("Preparing to print..."));
  // This copy lets the grayscale set be undone once printing ends.
  const TColorRecord saved = m_document->Colours();
  const TRect whole = m_whole, plot = m_plot;
  const bool grayscale = print.BW;
  bool failed = false;
  QString detail;  // what the box says after "Printing error."
  if (grayscale) ApplyGrayscalePrintSet(m_document->Colours());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A failed begin sets the detail text and then throws, so the catch marks the page failed and
  // the box can name the reason.
  const auto printPage = [&] {
    try {
      printer->setDocName(caption);
      QPainter painter;
      if (!painter.begin(printer.get())) {
        detail = QString::fromStdString(
            common::NothingPrintedText(!QPrinterInfo::availablePrinterNames().isEmpty(),
                                       printer->printerName().toStdString()));
        throw std::runtime_error("printer");
      }
      const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
      // The margins are taken inside the page in printer pixels; with width 4800 and HMargin 300,
      // left is 300 and right is 4500.
      TRect w{print.HMargin, print.VMargin, page.width() - print.HMargin,
              page.height() - print.VMargin};
      TCanvas c(painter);
      QFont big = PlotFont(PlotFonts[1]);
      big.setPointSizeF(big.pointSizeF() * 2);
      c.SetFont(big);
      c.SetTextColour(m_document->Colours().clr[ClrText]);
      if (print.Flags & PrintTitle) {
        c.TextOut(w.left + (w.Width() - c.TextWidth(title)) / 2, w.top, title);
        w.top += c.TextHeight(title);
      }
      c.SetFont(PlotFonts[1]);
      if (print.Flags & (PrintPlotType | PrintSampleCount)) {
        static const char* const names[5] = {"Cobwebs", "Marginals", "Scatter", "Density",
                                             "Histogram"};
        QString line;
        // The value is clamped so it can index names.
        const int type = std::clamp(m_document->m_plotType, 0, 4);
        if (print.Flags & PrintPlotType) line += QString::fromLatin1(names[type]);
        if ((print.Flags & PrintPlotType) && (print.Flags & PrintSampleCount))
          line += QStringLiteral(": ");
        if (print.Flags & PrintSampleCount) {
          const long long shown = type == PlotCobwebs || type == PlotMarginals
                                      ? m_document->CountSelected()
                                      : static_cast<long long>(m_document->m_numSamples);
          line += QStringLiteral("%1 samples of %2")
                      .arg(shown)
                      .arg(m_document->Samples().GetNumSamplesInFile());
        }
        c.TextOut(w.left + (w.Width() - c.TextWidth(line)) / 2, w.top, line);
        // Two line heights leave a blank line under the text.
        w.top += 2 * c.TextHeight(line);
      }
      const double s = (print.Flags & PrintToFit) ? 1.0 : print.Scale * 0.01;
      double fx = 1.0, fy = 1.0;
      // The image's longer side becomes 1; for 800×600 that gives fx 1 and fy 0.75. With Scale 50,
      // those become 0.5 and 0.375, trimming a quarter of the width from each side.
      if (print.Flags & PrintPreserveRatio) {
        const double m = std::max(m_image.width(), m_image.height());
        fx = m_image.width() / m;
        fy = m_image.height() / m;
      }
      fx *= s;
      fy *= s;
      const int dx = static_cast<int>(w.Width() * (1 - fx) * 0.5),
                dy = static_cast<int>(w.Height() * (1 - fy) * 0.5);
      w = TRect{w.left + dx, w.top + dy, w.right - dx, w.bottom - dy};
      // The plot is laid out in the screen's pixels, scaled to the printer's:
      // its gaps and marks keep their size beside the texts.
      const double f = printer->logicalDpiY() / static_cast<double>(m_image.logicalDpiY());
      painter.scale(f, f);
      // m_whole holds the page area in screen pixels; at 600 DPI over 96, f is 6.25 and left 300
      // becomes 48.
      m_whole = TRect{static_cast<int>(w.left / f), static_cast<int>(w.top / f),
                      static_cast<int>(w.right / f), static_cast<int>(w.bottom / f)};
      m_plot = PlotLayout(m_whole, PlotFonts, &m_image);
      if (OnPrintStatus) OnPrintStatus(QStringLiteral("Printing..."));
      // Grayscale applies only during this render.
      m_grayscale = grayscale;
      Render(false, &painter);
      m_grayscale = false;
      failed = !painter.end();
      if (OnPrintStatus) OnPrintStatus(QStringLiteral("Finished!"));
    } catch (...) {
      failed = true;
    }
  };
  // A PDF file is printed beside its target and put in its place only when
  // whole: a full disk leaves the earlier file, and is said.
  const QString pdf =
      printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
  if (pdf.isEmpty()) {
    printPage();
  } else {
    std::string error;
    // The printer's output file is pointed at the temporary path for the page, then set back to
    // the target.
    const bool printed = common::PrintReplacingFile(
        pdf.toStdString(),
        [&](const std::string& temporary) {
          printer->setOutputFileName(QString::fromStdString(temporary));
          printPage();
          printer->setOutputFileName(pdf);
        },
        error);
    if (!printed) {
      // A failed replacement reports its own error in place of any earlier detail.
      failed = true;
      detail = QString::fromStdString(error);
    }
  }
  // Geometry, cursor, colours and status are restored on every path, including failures.
  m_whole = whole;
  m_plot = plot;
  QApplication::restoreOverrideCursor();
  if (grayscale) m_document->Colours() = saved;
  if (OnPrintStatus) OnPrintStatus(QString());
  if (failed)
    Services().ErrorBox(QStringLiteral("Printing error.") +
                            (detail.isEmpty() ? QString() : QStringLiteral("\n\n") + detail),
                        QStringLiteral("Tesplore"));
  // The screen picture is rendered again with the restored state.
  Render(true);
}
