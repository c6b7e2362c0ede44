/*
 * Paints the window's controls from the model and turns picture ids into cached pixmaps.
 * paintEvent walks the stacking order and skips controls outside the repainted region.
 * PaintControl clips each control to its visible area, and PaintContent draws it by kind. List,
 * text and web boxes draw nothing here because their own widgets paint them. Negative picture ids
 * are read from live_, and positive ones are loaded through resources_ into pictures_ or, on finer
 * screens, into finePictures_. The first paint lets the web views start their engine.
 */
#include "platform/qt/qt_window_view.h"

#include "media/picture_loader.h"
#include "platform/qt/qt_web_views.h"
#include "platform/qt/view_support.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace zindle::platform::qt {

using namespace view;

// ---- painting ----------------------------------------------------------------------

void QtWindowView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion& region = event->region();
    // Stacking runs from bottom to top, so later controls paint over earlier ones.
    for (const Control* control : model_.Stacking()) {
        if (!EffectivelyVisible(*control)) continue;
        const QRect bounds = PaintedBounds(*control);
        // Controls with empty painted bounds are never skipped, because a sizeless control draws
        // its picture whole beyond its rect.
        if (!bounds.isEmpty() && !region.intersects(bounds)) continue;
        PaintControl(painter, *control);
    }
    // The flag is set only once, so HostPainted is queued once; a 0 ms single shot runs it from
    // the event loop after this paint has returned.
    if (!firstFramePainted_) {
        firstFramePainted_ = true;
        // Once this first frame is out: the web engine may start from then on.
        if (web_ != nullptr) QTimer::singleShot(0, web_.data(), &QtWebViews::HostPainted);
    }
}

void QtWindowView::PaintControl(QPainter& painter, const Control& control) {
    const QRect rect = RectOf(control.AbsoluteGeometry());
    painter.save();
    // The save and restore keep this clip and any render hint set in PaintContent from reaching
    // the next control.
    painter.setClipRect(ClipOf(control));
    PaintContent(painter, control, rect);
    painter.restore();
}

void QtWindowView::PaintLive(QPainter& painter, int id, const QRect& rect) {
    // When there is no live source, an unknown id, a zero size or too short a buffer, nothing is
    // drawn and what lies beneath stays visible.
    if (live_ == nullptr) return;
    const media::LivePicture* pic = live_->Find(id);
    if (pic == nullptr || pic->width <= 0 || pic->height <= 0) return;
    // The buffer needs at least width × height entries, for example 5000 for 100 by 50; a shorter
    // one is not drawn.
    if (pic->pixels.size() < static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height)) return;
    // This QImage wraps the buffer without copying it, with rows width*4 bytes apart, and it lives
    // only for this draw.
    const QImage frame(reinterpret_cast<const uchar*>(pic->pixels.data()), pic->width, pic->height,
                       pic->width * 4, QImage::Format_ARGB32_Premultiplied);
    // The frame is scaled to drawWidth by drawHeight at the rect's top-left; the rect only clips
    // it, and only when it has a size.
    const QRectF target(rect.topLeft(), QSizeF(pic->drawWidth, pic->drawHeight));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, pic->smooth);
    if (!rect.isEmpty()) painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawImage(target, frame);
}

void QtWindowView::PaintContent(QPainter& painter, const Control& control, const QRect& rect) {
    switch (control.Kind()) {
        case ControlKind::Picture:
        case ControlKind::Image: {
            // A negative id names a live picture, zero names no picture, and a positive id names a
            // stored one.
            if (control.Picture() < 0) {
                PaintLive(painter, control.Picture(), rect);
                return;
            }
            if (control.Picture() == 0) {
                // With no picture, a Picture box fills with its back colour while an Image stays
                // transparent.
                if (control.Kind() == ControlKind::Picture && !rect.isEmpty()) {
                    painter.fillRect(rect, ColorOf(control.BackColor()));
                }
                return;
            }
            // The device's pixel ratio chooses between the fine and the plain set.
            const QPixmap& pixmap = PictureFor(control.Picture(), painter.device()->devicePixelRatioF());
            if (pixmap.isNull()) return;
            // A fine picture has more pixels than the layout: Qt draws it at its layout
            // size, and scales it smoothly where the screen's ratio is not its own.
            const double fine = pixmap.devicePixelRatio();
            if (fine > 1) painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            const Geometry& source = control.PictureSource();
            // For example, a piece at 10,20 of size 30 by 40 in a fine pixmap of ratio 2 is read
            // from 20,40 with size 60 by 80.
            if (source.width > 0 && source.height > 0) {
                // One piece of a larger picture (the frame's skin), stretched or as it is;
                // the piece is named in layout pixels, the picture's own are finer.
                const QRectF from(source.left * fine, source.top * fine, source.width * fine, source.height * fine);
                if (control.Stretch() && !rect.isEmpty()) {
                    painter.drawPixmap(QRectF(rect), pixmap, from);
                } else {
                    if (!rect.isEmpty()) painter.setClipRect(rect, Qt::IntersectClip);
                    // Unstretched, the piece keeps its layout size of from.size()/fine, 30 by 40
                    // in that example.
                    painter.drawPixmap(QRectF(QPointF(rect.topLeft()), from.size() / fine), pixmap, from);
                }
                return;
            }
            // Stretched, the picture fills the rect; otherwise it keeps its natural size from the
            // top-left and is cut at the rect.
            if (control.Stretch() && !rect.isEmpty()) {
                painter.drawPixmap(rect, pixmap);
            } else if (!rect.isEmpty()) {
                painter.setClipRect(rect, Qt::IntersectClip);
                painter.drawPixmap(rect.topLeft(), pixmap);
            } else {
                // A control without a size shows its picture whole.
                painter.drawPixmap(rect.topLeft(), pixmap);
            }
            return;
        }
        case ControlKind::Label: {
            // A label with an empty caption or no size draws nothing.
            if (control.Caption().empty() || rect.isEmpty()) return;
            QString caption = Utf8(control.Caption());
            // Carriage returns are dropped, so only line feeds break lines.
            caption.remove(QLatin1Char('\r'));
            painter.setFont(FontOf(control.FontSize(), control.FontBold()));
            painter.setPen(ColorOf(control.ForeColor()));
            painter.setClipRect(rect, Qt::IntersectClip);
            QRect textRect = rect;
            // The wrap width comes from EvenWrapWidth for this font and caption; the clip still
            // covers the whole rect.
            textRect.setWidth(EvenWrapWidth(painter.font(), caption, rect.width()));
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption);
            return;
        }
        // These kinds have child widgets that paint themselves.
        case ControlKind::ListBox:
        case ControlKind::TextBox:
        case ControlKind::WebView:
            return;
    }
}

namespace {

// Missing bytes or a failed decode give a null pixmap.
QPixmap PixmapOf(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return {};
    const auto still = media::DecodeStill(*bytes);
    if (!still) return {};
    const QImage image(reinterpret_cast<const uchar*>(still->pixels.data()), still->width, still->height,
                       still->width * 4, QImage::Format_ARGB32_Premultiplied);
    // copy() gives the image its own pixels before still, whose buffer it wraps, goes out of
    // scope.
    return QPixmap::fromImage(image.copy());
}

}  // namespace

// A failed load is cached as a null pixmap, so each id is looked up at most once per set.
const QPixmap& QtWindowView::PictureFor(int id, double ratio) {
    // Above one screen pixel per layout pixel the fine set, where it has the picture.
    if (ratio > 1) {
        auto it = finePictures_.find(id);
        if (it == finePictures_.end()) {
            QPixmap pixmap = PixmapOf(resources_.LoadFine("GIF", id));
            // kFineRatio tells Qt how many pixmap pixels make one layout pixel, so the pixmap
            // draws at layout size.
            pixmap.setDevicePixelRatio(kFineRatio);
            it = finePictures_.emplace(id, std::move(pixmap)).first;
        }
        // A null fine pixmap falls through to the plain set, so a picture missing from the fine
        // set is drawn from the plain one and scaled up.
        if (!it->second.isNull()) return it->second;
    }
    auto it = pictures_.find(id);
    if (it != pictures_.end()) return it->second;
    // A missing or unreadable picture is remembered as empty, not looked up on every paint.
    return pictures_.emplace(id, PixmapOf(resources_.Load("GIF", id))).first->second;
}

}  // namespace zindle::platform::qt
