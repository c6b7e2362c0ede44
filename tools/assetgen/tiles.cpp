// The tile set: 27 faces (bamboo, characters, dots), their tile-button and greyed looks,
// the tile back and the picture of an unknown tile. Every tile is 51 x 79: a 50 x 72
// ivory face on a green backing that shows as a 6-pixel edge below it; the last column
// and rows are shadow, so a 50 x 77 control that clips the picture loses nothing.

#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace zindle::assetgen {
namespace {

// Draws every tile picture at 51 x 79 and adds it to the catalog under ids counted from 201.
// DrawTile builds one picture: Body lays the shadow, backing and face. Then, face up, a suit
// drawer (Bamboo, Character, Dots or the unknown mark) paints inside kArea; face down, BackPattern
// paints the back through a clip. The Look then adds a rim, a sheen or, after the painter has
// closed, a grey pass over the pixels. AddTiles fixes the order of the slots and names each
// picture from its suit, rank and look.
constexpr int kTileW = 51;
constexpr int kTileH = 79;
const QRectF kFace(0.5, 0.5, 49.0, 71.0);
// kBody starts 6 below kFace and reaches y 77, so 6 rows of backing show under the face's bottom
// at 71.5. Its shadow, shifted by 1 and 1.5, ends at x 50.5 and y 78.5, still inside the picture.
const QRectF kBody(0.5, 6.5, 49.0, 70.5);
// kArea's centre, (25, 36), anchors every face layout below and is also the centre of the back's
// medallion.
const QRectF kArea(4.0, 4.0, 42.0, 64.0);  // where a face's symbols go

// GreyButton draws exactly as Face while the painter is open; its difference is the pixel pass
// DrawTile runs afterwards.
enum class Look { Face, GreyButton, Button, Selected };

const QColor kIvoryTop(255, 252, 240);
const QColor kIvoryBottom(236, 228, 204);
const QColor kBackTop(46, 139, 87);
const QColor kBackBottom(18, 92, 56);
const QColor kRed(200, 30, 36);
const QColor kGreen(22, 128, 64);
const QColor kBlue(28, 72, 160);
const QColor kInk(24, 28, 64);

void Body(QPainter& p, bool faceUp) {
    p.setRenderHint(QPainter::Antialiasing, true);
    // Soft shadow to the lower right, inside the picture.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    // The shadow is drawn first so the backing and face cover all of it but the offset strip.
    p.drawRoundedRect(kBody.translated(1.0, 1.5), 6, 6);
    // The backing layer that shows under the face.
    QLinearGradient backing(kBody.topLeft(), kBody.bottomLeft());
    // With faceUp false the colours swap: the backing is ivory and the face green, so a face-down
    // tile shows an ivory edge under a green top.
    const QColor top = faceUp ? kBackTop : kIvoryBottom;
    const QColor bottom = faceUp ? kBackBottom : QColor(200, 190, 160);
    backing.setColorAt(0.0, top);
    backing.setColorAt(1.0, bottom);
    p.setBrush(backing);
    p.setPen(QPen(QColor(10, 50, 30), 1.0));
    p.drawRoundedRect(kBody, 6, 6);
    // The face itself.
    QLinearGradient face(kFace.topLeft(), kFace.bottomRight());
    face.setColorAt(0.0, faceUp ? kIvoryTop : kBackTop);
    face.setColorAt(1.0, faceUp ? kIvoryBottom : kBackBottom);
    p.setBrush(face);
    p.setPen(QPen(faceUp ? QColor(150, 140, 110) : QColor(8, 60, 34), 1.0));
    p.drawRoundedRect(kFace, 6, 6);
    // Highlight along the top left of the face.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, faceUp ? 200 : 90), 1.0));
    p.drawRoundedRect(kFace.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
}

// ---- dots ----------------------------------------------------------------------------

void Dot(QPainter& p, const QPointF& c, double r, const QColor& colour) {
    // Layers from outside in: a disc of the colour, ivory from 0.72 r, the colour again from 0.5
    // r, and a white highlight at 0.16 r. The notches, drawn last at 0.86 r, fall on the outer
    // coloured band between 0.72 r and r.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
    p.setBrush(kIvoryTop);
    p.drawEllipse(c, r * 0.72, r * 0.72);
    p.setBrush(colour);
    p.drawEllipse(c, r * 0.5, r * 0.5);
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawEllipse(c, r * 0.16, r * 0.16);
    // Eight small notches around the ring, the classic coin pattern.
    p.setBrush(kIvoryTop);
    for (int i = 0; i < 8; ++i) {
        const double a = i * 3.14159265358979 / 4.0;
        p.drawEllipse(QPointF(c.x() + std::cos(a) * r * 0.86, c.y() + std::sin(a) * r * 0.86), r * 0.07, r * 0.07);
    }
}

void BigDot(QPainter& p) {
    const QPointF c = kArea.center();
    p.setPen(Qt::NoPen);
    // A soft glow of radius 21 behind a green coin of 19, a smaller blue coin of 11 laid on it,
    // and a red centre of 4.5.
    QRadialGradient glow(c, 21);
    glow.setColorAt(0.0, QColor(255, 230, 160));
    glow.setColorAt(1.0, QColor(255, 230, 160, 0));
    p.setBrush(glow);
    p.drawEllipse(c, 21, 21);
    Dot(p, c, 19, kGreen);
    Dot(p, c, 11, kBlue);
    p.setBrush(kRed);
    p.drawEllipse(c, 4.5, 4.5);
}

void Dots(QPainter& p, int n) {
    const double cx = kArea.center().x();
    const double cy = kArea.center().y();
    // With kArea from (4, 4) to (46, 68): l = 14.5, r = 35.5, t = 14, b = 57, and the centre is
    // (25, 36). Any n outside 1 to 9 falls to default and draws nothing.
    const double l = kArea.left() + 10.5;
    const double r = kArea.right() - 10.5;
    const double t = kArea.top() + 10.0;
    const double b = kArea.bottom() - 10.0;
    switch (n) {
        case 1: BigDot(p); break;
        case 2:
            Dot(p, {cx, cy - 15}, 10.5, kGreen);
            Dot(p, {cx, cy + 15}, 10.5, kBlue);
            break;
        case 3:
            Dot(p, {l, t + 2}, 9.5, kBlue);
            Dot(p, {cx, cy}, 9.5, kRed);
            Dot(p, {r, b - 2}, 9.5, kGreen);
            break;
        case 4:
        case 5: {
            // The four keeps its dots near the middle, at y 22 and 50; the five pushes them out to
            // y 16 and 55 to make room for the red centre dot.
            const double ty = n == 4 ? cy - 14 : t + 2;
            const double by = n == 4 ? cy + 14 : b - 2;
            Dot(p, {l, ty}, 9.5, kBlue);
            Dot(p, {r, ty}, 9.5, kGreen);
            Dot(p, {l, by}, 9.5, kGreen);
            Dot(p, {r, by}, 9.5, kBlue);
            if (n == 5) Dot(p, {cx, cy}, 9.5, kRed);
            break;
        }
        case 6:
            for (int i = 0; i < 2; ++i) Dot(p, {i == 0 ? l : r, t - 1}, 8.5, kGreen);
            for (int row = 0; row < 2; ++row) {
                for (int i = 0; i < 2; ++i) Dot(p, {i == 0 ? l : r, cy + 4 + row * 19.0}, 8.5, kRed);
            }
            break;
        case 7:
            // The seven's top row is a slant of three small dots: stepping 10.5 right and 6 down
            // from (14.5, 11), the third lands at x 35.5, the same column as r.
            for (int i = 0; i < 3; ++i) Dot(p, {l + i * 10.5, t - 3 + i * 6.0}, 6.8, kGreen);
            for (int row = 0; row < 2; ++row) {
                for (int i = 0; i < 2; ++i) Dot(p, {i == 0 ? l : r, cy + 7 + row * 17.0}, 8.0, kRed);
            }
            break;
        case 8:
            for (int row = 0; row < 4; ++row) {
                // Four rows 15 apart, at y 12, 27, 42 and 57.
                for (int i = 0; i < 2; ++i) Dot(p, {i == 0 ? l : r, t - 2 + row * 15.0}, 7.4, kBlue);
            }
            break;
        case 9: {
            const QColor rows[3] = {kBlue, kRed, kGreen};
            for (int row = 0; row < 3; ++row) {
                // The nine uses its own three columns, at x 11, 25 and 39, with rows at y 15, 35
                // and 55.
                for (int i = 0; i < 3; ++i) Dot(p, {kArea.left() + 7.0 + i * 14.0, t + 1 + row * 20.0}, 6.8, rows[row]);
            }
            break;
        }
        default: break;
    }
}

// ---- bamboo ---------------------------------------------------------------------------

void Stick(QPainter& p, const QPointF& centre, double h, const QColor& colour, double w = 6.0) {
    const QRectF r(centre.x() - w / 2.0, centre.y() - h / 2.0, w, h);
    // The gradient runs across the stick, dark at both edges and light just left of the middle,
    // which gives it a rounded look.
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0.0, colour.darker(140));
    g.setColorAt(0.45, colour.lighter(135));
    g.setColorAt(1.0, colour.darker(150));
    p.setPen(QPen(colour.darker(220), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(r, w / 2.5, w / 2.5);
    // Joints at both ends and in the middle.
    p.setPen(QPen(colour.darker(230), 1.2));
    for (double f : {0.14, 0.5, 0.86}) {
        const double y = r.top() + h * f;
        // Joint lines stick out 0.6 past each side of the stick.
        p.drawLine(QPointF(r.left() - 0.6, y), QPointF(r.right() + 0.6, y));
    }
}

void Bird(QPainter& p) {
    const QPointF c = kArea.center();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Tail feathers fanning out below.
    for (int i = -2; i <= 2; ++i) {
        QPainterPath feather;
        feather.moveTo(c.x(), c.y() + 4);
        const double dx = i * 7.0;
        feather.quadTo(c.x() + dx * 0.6, c.y() + 20, c.x() + dx, c.y() + 29);
        feather.quadTo(c.x() + dx * 0.3, c.y() + 18, c.x(), c.y() + 4);
        p.setPen(QPen(kGreen.darker(160), 0.8));
        p.setBrush(i % 2 == 0 ? kGreen : kBlue);
        p.drawPath(feather);
        p.setBrush(kRed);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(c.x() + dx * 0.92, c.y() + 26.5), 2.0, 2.0);
    }
    // Body and wing.
    p.setPen(QPen(kGreen.darker(200), 1.0));
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(c.x(), c.y() - 2), 10.5, 13);
    p.setBrush(kBlue);
    QPainterPath wing;
    wing.moveTo(c.x() - 2, c.y() - 8);
    wing.quadTo(c.x() + 14, c.y() - 6, c.x() + 8, c.y() + 8);
    wing.quadTo(c.x() + 2, c.y() + 2, c.x() - 2, c.y() - 8);
    p.drawPath(wing);
    // Head, crest, eye and beak.
    p.setBrush(kRed);
    p.drawEllipse(QPointF(c.x() - 4, c.y() - 17), 6.5, 6.5);
    QPainterPath crest;
    crest.moveTo(c.x() - 6, c.y() - 22);
    crest.lineTo(c.x() - 9, c.y() - 30);
    crest.lineTo(c.x() - 3, c.y() - 23);
    crest.lineTo(c.x() - 1, c.y() - 31);
    crest.lineTo(c.x() + 0, c.y() - 22);
    p.drawPath(crest);
    p.setBrush(QColor(250, 190, 40));
    QPainterPath beak;
    beak.moveTo(c.x() - 10, c.y() - 18);
    beak.lineTo(c.x() - 17, c.y() - 15.5);
    beak.lineTo(c.x() - 10, c.y() - 14);
    p.drawPath(beak);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(c.x() - 5, c.y() - 18.5), 2.2, 2.2);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(c.x() - 5.5, c.y() - 18.5), 1.2, 1.2);
}

void Bamboo(QPainter& p, int n) {
    const double cx = kArea.center().x();
    const double cy = kArea.center().y();
    // Column centres are spaced about the middle: two sticks at x 16 and 34, three at 12, 25 and
    // 38, four at span 9.6, giving 10.6, 20.2, 29.8 and 39.4.
    auto column = [](int i, int count) {
        const double span = count == 2 ? 18.0 : (count == 3 ? 13.0 : 9.6);
        return kArea.center().x() + (i - (count - 1) / 2.0) * span;
    };
    switch (n) {
        case 1: Bird(p); break;
        case 2:
            Stick(p, {cx, cy - 15}, 27, kGreen, 7);
            Stick(p, {cx, cy + 15}, 27, kBlue, 7);
            break;
        case 3:
            Stick(p, {cx, cy - 15}, 27, kBlue, 7);
            for (int i = 0; i < 2; ++i) Stick(p, {column(i, 2), cy + 15}, 27, kGreen, 7);
            break;
        case 4:
        case 5:
            for (int row = 0; row < 2; ++row) {
                for (int i = 0; i < 2; ++i) {
                    // For the five, the outer columns move 3 further out, to 13 and 37. That way
                    // the 7-wide sticks clear the 6.5-wide red centre stick, which spans y 24 to
                    // 48 and so overlaps both rows in height. (row + i) alternates the colours
                    // like a checkerboard.
                    Stick(p, {column(i, 2) + (n == 5 ? (i == 0 ? -3 : 3) : 0), cy + (row == 0 ? -15 : 15)}, 27,
                          (row + i) % 2 == 0 ? kGreen : kBlue, 7);
                }
            }
            if (n == 5) Stick(p, {cx, cy}, 24, kRed, 6.5);
            break;
        case 6:
            for (int row = 0; row < 2; ++row) {
                for (int i = 0; i < 3; ++i) Stick(p, {column(i, 3), cy + (row == 0 ? -15 : 15)}, 27, kGreen, 7);
            }
            break;
        case 7:
            // The seven puts a short red stick at the top, from y 4.5 to 21.5, above two rows of
            // shorter green sticks centred at y 39 and 59.
            Stick(p, {cx, kArea.top() + 9}, 17, kRed, 6.5);
            for (int row = 0; row < 2; ++row) {
                for (int i = 0; i < 3; ++i) Stick(p, {column(i, 3), cy + 3 + row * 20.0}, 18, kGreen, 6.5);
            }
            break;
        case 8:
            for (int row = 0; row < 2; ++row) {
                for (int i = 0; i < 4; ++i) {
                    Stick(p, {column(i, 4), cy + (row == 0 ? -15 : 15)}, 27, i == 1 || i == 2 ? kBlue : kGreen, 6.2);
                }
            }
            break;
        case 9:
            for (int row = 0; row < 3; ++row) {
                for (int i = 0; i < 3; ++i) {
                    // Rows centred at y 14.5, 36 and 57.5; the middle column is red.
                    Stick(p, {column(i, 3), kArea.top() + 10.5 + row * 21.5}, 18.5, i == 1 ? kRed : kGreen, 6.5);
                }
            }
            break;
        default: break;
    }
}

// ---- characters --------------------------------------------------------------------------

void Character(QPainter& p, int n) {
    static const std::array<QString, 9> kNumerals = {
        QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
        QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九")};
    // n must be 1 to 9 to index kNumerals. The numeral's box spans y 3 to 33 and the character's y
    // 33 to 69, each 2 wider than kArea on both sides.
    const QRectF top(kArea.left() - 2, kArea.top() - 1, kArea.width() + 4, 30);
    const QRectF bottom(kArea.left() - 2, kArea.top() + 29, kArea.width() + 4, 36);
    OutlinedText(p, top, Qt::AlignCenter, kNumerals[static_cast<std::size_t>(n - 1)], CjkFont(27, true), kInk,
                 kInk, 0.35);
    OutlinedText(p, bottom, Qt::AlignCenter, QStringLiteral("萬"), CjkFont(31, true), kRed, kRed.darker(130), 0.4);
}

void Unknown(QPainter& p) {
    OutlinedText(p, kArea, Qt::AlignCenter, QStringLiteral("?"), CjkFont(40, true), QColor(150, 150, 160),
                 QColor(90, 90, 100), 0.8);
}

void BackPattern(QPainter& p) {
    // A lattice of small diamonds and a central medallion on the green back.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(120, 200, 150, 110), 1.0));
    // Lines start from x -60 so that diagonals beginning left of the picture still cross it. The
    // two families slope opposite ways over 72 rows to form diamonds, and the caller's clip keeps
    // them on the face.
    for (double x = -60; x < 60; x += 9) {
        p.drawLine(QPointF(x, 0), QPointF(x + 72, 72));
        p.drawLine(QPointF(x + 72, 0), QPointF(x, 72));
    }
    p.setPen(QPen(QColor(230, 210, 140), 1.6));
    p.setBrush(kBackBottom);
    // The medallion shares kArea's centre, so the back's emblem sits where a face's symbols would.
    const QPointF c(25.0, 36.0);
    p.drawEllipse(c, 11, 11);
    p.setBrush(QColor(230, 210, 140));
    p.setPen(Qt::NoPen);
    p.drawPath(StarPath(c, 7, 3));
}

using FaceDraw = void (*)(QPainter&, int);

// Face up with a null draw gives a blank face, as AddTiles uses for slot 0; face down, draw and
// rank are not used.
QImage DrawTile(double ratio, bool faceUp, FaceDraw draw, int rank, Look look) {
    QImage image = Canvas(ratio, kTileW, kTileH);
    {
        // The painter's scope closes before the grey pass, which reads and writes the image's scan
        // lines directly.
        QPainter p(&image);
        Body(p, faceUp);
        p.setRenderHint(QPainter::Antialiasing, true);
        if (faceUp && draw != nullptr) {
            draw(p, rank);
        } else if (!faceUp) {
            QPainterPath clip;
            // The clip is 2 inside the face, so the pattern leaves the face's outline and
            // highlight visible.
            clip.addRoundedRect(kFace.adjusted(2, 2, -2, -2), 5, 5);
            p.setClipPath(clip);
            BackPattern(p);
            p.setClipping(false);
        }
        switch (look) {
            case Look::Face: break;
            case Look::Button: {
                // A clickable tile: a warm gold rim and a faint sheen.
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(214, 160, 40), 2.0));
                p.drawRoundedRect(kFace.adjusted(1.0, 1.0, -1.0, -1.0), 5.5, 5.5);
                QLinearGradient sheen(kFace.topLeft(), QPointF(kFace.left(), kFace.top() + 30));
                sheen.setColorAt(0.0, QColor(255, 255, 255, 70));
                sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
                p.setPen(Qt::NoPen);
                p.setBrush(sheen);
                // The rectangle is 39 high, but the gradient fades to nothing 30 below the face's
                // top, so only its upper part shows.
                p.drawRoundedRect(kFace.adjusted(2, 2, -2, -30), 5, 5);
                break;
            }
            case Look::Selected:
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(QColor(220, 40, 40), 2.5));
                p.drawRoundedRect(kFace.adjusted(1.2, 1.2, -1.2, -1.2), 5.5, 5.5);
                break;
            case Look::GreyButton: break;
        }
    }
    if (look == Look::GreyButton) {
        // Greyed: no colour, dimmed, so that a called kind reads as out of play.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = line[x];
                const int a = qAlpha(c);
                // Fully transparent pixels are left as they are.
                if (a == 0) continue;
                // Luma weights of 30, 59 and 11 per hundred. For opaque ivory (255, 252, 240):
                // grey = 251, v = 155 + 45 = 200 and blue = 205, giving (200, 200, 205). Capping
                // at a keeps every channel no greater than the pixel's alpha.
                const int grey = (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100;
                const int v = std::min(a, grey * 62 / 100 + a * 18 / 100);
                line[x] = qRgba(v, v, std::min(a, v + a * 2 / 100), a);
            }
        }
    }
    return image;
}

}  // namespace

void AddTiles(Catalog& catalog) {
    // Slot s goes to id 201 + s.
    constexpr int kBase = 201;
    static const char* const kSuitNames[3] = {"bamboo", "characters", "dots"};
    static const FaceDraw kSuitDraw[3] = {Bamboo, Character, Dots};
    // The array order, Face, GreyButton, Button, Selected, is the order in which the four slots of
    // each group are filled.
    const auto looks = [](const std::string& what) {
        return std::array<std::pair<Look, std::string>, 4>{{{Look::Face, what + " face"},
                                                             {Look::GreyButton, what + " greyed button"},
                                                             {Look::Button, what + " button"},
                                                             {Look::Selected, what + " selected"}}};
    };
    const double ratio = catalog.Ratio();
    // Slot 0: a blank face. Slots 1..4: the back in the four looks; 5..8: an unknown tile.
    catalog.Add(kBase + 0, "blank tile", DrawTile(ratio, true, nullptr, 0, Look::Face));
    {
        int slot = 1;
        for (const auto& [look, name] : looks("tile back")) {
            catalog.Add(kBase + slot++, name, DrawTile(ratio, false, nullptr, 0, look));
        }
        for (const auto& [look, name] : looks("unknown tile")) {
            // A capture-free lambda converts to FaceDraw; it ignores the rank.
            catalog.Add(kBase + slot++, name, DrawTile(ratio, true, [](QPainter& p, int) { Unknown(p); }, 0, look));
        }
    }
    // Kind k: face 4k + 9, greyed button 4k + 10, button 4k + 11, selected 4k + 12.
    for (int k = 0; k < 27; ++k) {
        // k 0 to 8 are bamboo, 9 to 17 characters and 18 to 26 dots, in kSuitNames and kSuitDraw
        // order. For example, k = 10 gives characters 2 in slots 49 to 52, ids 250 to 253.
        const int suit = k / 9;
        const int rank = k % 9 + 1;
        int slot = 4 * k + 9;
        const std::string what = std::string(kSuitNames[suit]) + " " + std::to_string(rank);
        for (const auto& [look, name] : looks(what)) {
            // For k = 26 (dots 9) the slots would be 113 to 116, so this check adds the face,
            // greyed button and button and stops before the selected look.
            if (slot > 115) break;  // the table has no slot beyond 115
            catalog.Add(kBase + slot++, name, DrawTile(ratio, true, kSuitDraw[suit], rank, look));
        }
    }
}

}  // namespace zindle::assetgen
