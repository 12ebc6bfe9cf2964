/*
 * Draws the plot off screen into one QImage that the frame owns, and shows it through a child
 * TPaint widget that covers the frame. The widget passes mouse presses, moves and releases to the
 * frame, and paints the picture with a focus rectangle and an inverted rubber band. SetImageSize
 * keeps the picture at the frame's size, a padded row stride and the requested resolution, and
 * lays the plot out. Render then draws the document into the picture, or onto a printer's painter.
 * The frame settings are read at construction and written at destruction, and the popup menu edits
 * their selection mode.
 */
#include "ui/tesplore_view.h"

#include <QActionGroup>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QUrl>

TPaint::TPaint(TFrmTesploreView* frame) : QWidget(frame), m_frame(frame) {
  // The picture covers the whole surface, so Qt need not clear the background before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Focus given to the surface goes to the frame, whose focus events trigger the repaints.
  setFocusProxy(frame);
}

void TPaint::DrawBand(const TRect& band) {
  m_band = band;
  m_showBand = true;
  update();
}

void TPaint::mousePressEvent(QMouseEvent* event) {
  m_frame->FrameMouseDown(event->button(), event->position().toPoint().x(),
                          event->position().toPoint().y());
}

void TPaint::mouseMoveEvent(QMouseEvent* event) {
  m_frame->FrameMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void TPaint::mouseReleaseEvent(QMouseEvent* event) {
  m_frame->FrameMouseUp(event->button(), event->position().toPoint().x(),
                        event->position().toPoint().y());
}

void TPaint::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_image) p.drawImage(0, 0, *m_image);
  const bool focused = hasFocus() || m_frame->hasFocus();
  if (focused && m_frame->MouseState() == MouseIdle) {
    QPen pen(Qt::black, 0, Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // With a zero-width pen this covers x from 1 to width-2, so the dotted frame stays just inside
    // the widget's edges.
    p.drawRect(1, 1, width() - 3, height() - 3);
  }
  const int state = m_frame->MouseState();
  // A band left from a finished range selection or zoom is dropped here, so the next paint shows
  // the plain picture.
  if (state != MouseRangeSelection && state != MouseZoomBand) m_showBand = false;
  if (m_showBand) {
    // XOR with white inverts the pixels under the band, so the band stays visible over any colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, 0, Qt::DotLine);
    p.setPen(pen);
    p.drawRect(m_band.left, m_band.top, m_band.Width(), m_band.Height());
  }
}

TFrmTesploreView::TFrmTesploreView(QWidget* parent, std::string settingsPath)
    : QWidget(parent),
      m_image(1, 1, QImage::Format_RGB32),
      m_surface(new TPaint(this)),
      m_popupSel(new QMenu(this)),
      m_settingsPath(settingsPath.empty() ? SettingsFilePath() : std::move(settingsPath)) {
  setFocusPolicy(Qt::StrongFocus);  // the frame is a tab stop
  setAcceptDrops(true);
  m_surface->SetImage(&m_image);
  // The surface stays hidden until SetDocument gives it something to show.
  m_surface->hide();
  m_settings = ReadFrameSettings(m_settingsPath);

  QMenu* modes = m_popupSel->addMenu(QStringLiteral("Selection mode"));
  auto* group = new QActionGroup(this);
  const char* captions[] = {"Replace", "Unite", "Intersect", "Replace Intersection"};
  // The tag, 0 to 3, is the selection mode stored in the settings; it also indexes the captions.
  for (int tag = 0; tag < 4; ++tag) {
    QAction* a = modes->addAction(QString::fromLatin1(captions[tag]));
    a->setObjectName(QStringLiteral("PSel%1").arg(tag));
    a->setCheckable(true);
    a->setData(tag);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, tag] { PSel0Click(tag); });
  }
  // The check marks are refreshed from the settings each time the menu opens, so a mode changed
  // elsewhere shows correctly.
  connect(modes, &QMenu::aboutToShow, this, [this, modes] {
    for (QAction* a : modes->actions())
      a->setChecked(a->data().toInt() == m_settings.SelectionMode);
  });
  QAction* remove = m_popupSel->addAction(QStringLiteral("Remove the samples filter"));
  remove->setObjectName(QStringLiteral("Removethesamplesfilter1"));
  connect(remove, &QAction::triggered, this, [this] { Removethesamplesfilter1Click(); });
}

TFrmTesploreView::~TFrmTesploreView() { WriteFrameSettings(m_settingsPath, m_settings); }

void TFrmTesploreView::SetDocument(SampleDataView* document) {
  m_document = document;
  m_surface->setGeometry(0, 0, width(), height());
  m_surface->show();
}

int PictureStride(int width) {
  // An odd number of 64-byte lines per row spreads the rows of a column over
  // every cache set; with rows of nearly 4096 bytes (1024 pixels) they would
  // share a few sets, and near-vertical cobweb lines ran three times slower.
  int lines = (width * 4 + 63) / 64;
  // Example: width 1024 gives 4096 bytes, or 64 lines; 64 is even, so 65 lines and a stride of
  // 4160 bytes. Width 100 gives 7 lines, which is kept, so the stride is 448.
  if (lines % 2 == 0) ++lines;
  return lines * 64;
}

namespace {

// A picture of w x h pixels at the resolution of the one it replaces.
QImage NewPicture(int w, int h, const QImage& old) {
  const int stride = PictureStride(w);
  auto* bytes = new uchar[static_cast<std::size_t>(stride) * static_cast<std::size_t>(h)];
  // The cleanup function frees the buffer when the last QImage sharing it is destroyed.
  QImage picture(
      bytes, w, h, stride, QImage::Format_RGB32, [](void* p) { delete[] static_cast<uchar*>(p); },
      bytes);
  picture.setDotsPerMeterX(old.dotsPerMeterX());
  picture.setDotsPerMeterY(old.dotsPerMeterY());
  return picture;
}

}  // namespace

void TFrmTesploreView::SetImageSize(int w, int h, double scale) {
  // Sizes are clamped to at least one pixel, so an empty frame still has a valid picture.
  w = std::max(w, 1);
  h = std::max(h, 1);
  // The fonts take their pixel sizes from the picture's resolution.
  const QImage screen(1, 1, QImage::Format_RGB32);
  // A fresh image carries the default resolution; scale multiplies it, so a scale of 2 doubles the
  // pixel size of the fonts.
  const int dpmX = qRound(screen.dotsPerMeterX() * scale),
            dpmY = qRound(screen.dotsPerMeterY() * scale);
  const bool resolution = m_image.dotsPerMeterX() != dpmX || m_image.dotsPerMeterY() != dpmY;
  // Setting the resolution on a picture shared with a copy would detach it with the default row
  // length, so a new padded picture is made instead.
  if (m_image.width() != w || m_image.height() != h || m_image.bytesPerLine() != PictureStride(w) ||
      (resolution && !m_image.isDetached())) {
    m_image = NewPicture(w, h, m_image);
    m_surface->SetImage(&m_image);
  }
  m_image.setDotsPerMeterX(dpmX);
  m_image.setDotsPerMeterY(dpmY);
  m_whole = TRect{0, 0, w, h};
  // The layout is recomputed every time, because the font sizes depend on the resolution just set.
  m_plot = PlotLayout(m_whole, PlotFonts, &m_image);
}

void TFrmTesploreView::Render(bool repaint, QPainter* canvas) {
  if (!m_document) return;
  QPainter own;
  if (!canvas) {
    // The depth is set here so that exports match the plot type last rendered.
    m_depth = m_document->m_plotType == PlotScatter ? 24 : 8;
    // A picture shared with a copy (the clipboard's) would be detached into
    // one of the default row length by the painter: a fresh one keeps ours.
    if (!m_image.isNull() && !m_image.isDetached()) {
      m_image = NewPicture(m_image.width(), m_image.height(), m_image);
      m_surface->SetImage(&m_image);
    }
    own.begin(&m_image);
  }
  QPainter& painter = canvas ? *canvas : own;
  TPlotContext ctx{*m_document,  m_document->Colours(),
                   painter,      m_whole,
                   m_plot,       canvas ? nullptr : &m_image,
                   m_mouseState, canvas && m_grayscale,
                   m_threads,    OnBoxChanged,
                   TPalette{},   m_textLog,
                   {},           canvas ? &m_image : nullptr};
  RenderPlot(ctx);
  // The painter is ended before the repaint, so the surface shows the finished picture.
  if (!canvas) own.end();
  if (repaint) RepaintSurface();
}

void TFrmTesploreView::RepaintSurface() { m_surface->repaint(); }

void TFrmTesploreView::resizeEvent(QResizeEvent*) {
  // The surface follows the frame's size; the picture is then resized and redrawn to match.
  m_surface->setGeometry(0, 0, width(), height());
  FrameResize();
}

void TFrmTesploreView::FrameResize() {
  SetImageSize(width(), height());
  Render(true);
}

void TFrmTesploreView::focusInEvent(QFocusEvent*) { RepaintSurface(); }

void TFrmTesploreView::focusOutEvent(QFocusEvent*) { RepaintSurface(); }

void TFrmTesploreView::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags that carry URLs are accepted, so other data is refused when it enters.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFrmTesploreView::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  // The callback runs only when at least one local file was dropped; the drop is accepted either
  // way.
  if (!files.isEmpty() && OnFilesDropped) OnFilesDropped(files);
  event->acceptProposedAction();
}

void TFrmTesploreView::PSel0Click(int tag) { m_settings.SelectionMode = tag; }

void TFrmTesploreView::Removethesamplesfilter1Click() {
  if (!m_document) return;
  // Clears the ranges that make up the samples filter, then redraws with every sample.
  m_document->ResetRanges();
  Render(true);
}
