// The contact sheet: every picture decoded back from its GIF bytes with Qt's own reader,
// laid out by id with its name, animations frame by frame. It is how a person checks the
// artwork at a glance.

#include "outputs.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace zindle::assetgen {
namespace {

// Wraps the GIF bytes in an in-memory buffer and reads them with Qt's GIF reader, one image per
// frame, until a read fails. Bytes Qt cannot read give an empty vector, which the caller marks as
// unreadable. Each frame is converted to ARGB32 so every frame is painted from one format.
std::vector<QImage> DecodeFrames(const std::vector<std::uint8_t>& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    std::vector<QImage> frames;
    QImage frame;
    while (reader.read(&frame)) frames.push_back(frame.convertToFormat(QImage::Format_ARGB32));
    return frames;
}

// Squares are counted from the rectangle's own top left, so every cell's checkerboard starts with
// a dark square at its corner. The clip trims the last row and column: for a width of 20 the
// squares start at offsets 0, 8 and 16, and the last one is cut to 4 pixels.
void Checker(QPainter& p, const QRect& r) {
    // Transparent pixels show as a grey checkerboard.
    p.save();
    p.setClipRect(r);
    for (int y = r.top(); y <= r.bottom(); y += 8) {
        for (int x = r.left(); x <= r.right(); x += 8) {
            const bool dark = ((x - r.left()) / 8 + (y - r.top()) / 8) % 2 == 0;
            p.fillRect(QRect(x, y, 8, 8), dark ? QColor(150, 150, 150) : QColor(185, 185, 185));
        }
    }
    p.restore();
}

}  // namespace

// Only ids that have GIF bytes get a cell; a picture with no entry in `gifs` is left off the sheet
// without notice.
QImage MakeContactSheet(const std::map<int, Picture>& pictures, const std::map<int, std::vector<std::uint8_t>>& gifs) {
    constexpr int kWidth = 2400;
    constexpr int kGap = 10;
    constexpr int kCaption = 16;
    constexpr int kMaxFrames = 12;
    constexpr int kMaxSide = 520;  // big backgrounds are shown shrunk to this

    struct Cell {
        int id;
        QString caption;
        std::vector<QImage> frames;
    };
    std::vector<Cell> cells;
    for (const auto& [id, picture] : pictures) {
        const auto it = gifs.find(id);
        if (it == gifs.end()) continue;
        Cell cell{id, QStringLiteral("%1 %2").arg(id).arg(QString::fromStdString(picture.name)), DecodeFrames(it->second)};
        if (cell.frames.empty()) cell.caption += QStringLiteral(" [UNREADABLE]");
        // At most 12 frames are shown per picture.
        if (cell.frames.size() > static_cast<std::size_t>(kMaxFrames)) cell.frames.resize(kMaxFrames);
        for (auto& frame : cell.frames) {
            // Shrinking keeps the aspect ratio, so a 1040x780 frame becomes 520x390.
            if (frame.width() > kMaxSide || frame.height() > kMaxSide) {
                frame = frame.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
        }
        cells.push_back(std::move(cell));
    }

    // Flow layout, row by row.
    struct Placed {
        // Points into `cells`, which is not changed after this point, so the pointers stay valid
        // while painting.
        const Cell* cell;
        QPoint at;
    };
    std::vector<Placed> placed;
    int x = kGap;
    int y = kGap;
    int rowHeight = 0;
    const QFont font = CjkFont(12);
    const QFontMetrics metrics(font);
    for (const auto& cell : cells) {
        int w = 0;
        int h = 0;
        for (const auto& frame : cell.frames) {
            w += frame.width() + 4;
            h = std::max(h, frame.height());
        }
        // A cell is at least as wide as its caption plus 4 pixels, and never narrower than 40.
        w = std::max({w, metrics.horizontalAdvance(cell.caption) + 4, 40});
        h += kCaption;
        // A cell only wraps when it is not already first in its row, so a cell wider than the
        // sheet still gets a row of its own instead of leaving an empty row above it.
        if (x + w > kWidth && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        placed.push_back({&cell, QPoint(x, y)});
        x += w + kGap;
        rowHeight = std::max(rowHeight, h);
    }
    const int height = y + rowHeight + kGap;

    QImage sheet(kWidth, height, QImage::Format_RGB32);
    sheet.fill(QColor(40, 44, 52));
    QPainter p(&sheet);
    p.setFont(font);
    for (const auto& [cell, at] : placed) {
        // Red captions mark pictures whose bytes could not be decoded.
        p.setPen(cell->frames.empty() ? QColor(255, 80, 80) : QColor(230, 230, 230));
        // The text baseline at 12 puts the caption inside the 16-pixel band above the frames.
        p.drawText(QPoint(at.x(), at.y() + 12), cell->caption);
        int fx = at.x();
        for (const auto& frame : cell->frames) {
            const QRect r(fx, at.y() + kCaption, frame.width(), frame.height());
            Checker(p, r);
            p.drawImage(r.topLeft(), frame);
            fx += frame.width() + 4;
        }
    }
    return sheet;
}

}  // namespace zindle::assetgen
