// The table window's designed pictures: the felt table at both scales, the top and
// bottom bars, the two tile trays, the countdown clock, the operation panel and its
// track, the ready mark, the wealth badge, the location plate, the store button and the
// seat-change plate. Places inside the pictures follow the table's layout (designed
// pixels, 1024 x 768).

#include "art.h"
#include "media/background_ids.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace zindle::assetgen {
namespace {

// Paints the table window's pictures in designed pixels and adds each to the catalog under its
// background id. AddTable reads the catalog's ratio once and passes it to every builder. Each
// builder starts from Canvas and draws with a QPainter. Builders that also call Speckle or Wood
// close their painter before the image is touched again. The shared helpers (Recess, Caption,
// GoldLine, PortraitFrame, Wood) and the colour constants give the bars, trays and plates one
// style, and Rng seeds written in the code supply the random detail.
const QColor kGold(226, 184, 84);
const QColor kGoldDark(140, 96, 30);
const QColor kWoodTop(104, 44, 26);
const QColor kWoodBottom(58, 20, 10);
const QColor kFeltCentre(28, 128, 76);
const QColor kFeltEdge(8, 62, 36);

// Draws a sunken box: the fill with a dark one-pixel edge, then a faint warm rim one pixel further
// out. The rim's radius grows by one so its corners run parallel to the box's. save and restore
// keep the antialiasing, pen and brush changes from reaching the caller's later drawing.
void Recess(QPainter& p, const QRectF& r, double radius, const QColor& fill) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0, 0, 0, 200), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(QColor(255, 220, 150, 90), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    p.restore();
}

// Right alignment is the default so a caption's text ends against whatever stands to its right;
// the font and the two colours are fixed, so every caption matches.
void Caption(QPainter& p, const QRectF& box, const QString& text, int flags = Qt::AlignRight | Qt::AlignVCenter) {
    OutlinedText(p, box, flags, text, CjkFont(13, true), QColor(250, 222, 140), QColor(40, 14, 4), 1.2);
}

// ---- the felt ----------------------------------------------------------------------------

void Felt(QPainter& p) {
    // The gradient centre (512, 400) is about 630.5 designed pixels from the farthest corner (0,
    // 768), just inside the 640 radius, so every pixel gets a blended colour and the corners stop
    // a shade short of kFeltEdge.
    QRadialGradient felt(QPointF(512, 400), 640);
    felt.setColorAt(0.0, kFeltCentre);
    felt.setColorAt(0.7, Mix(kFeltCentre, kFeltEdge, 0.55));
    felt.setColorAt(1.0, kFeltEdge);
    p.fillRect(QRectF(0, 0, 1024, 768), felt);

    // A stitched line round the playing field.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(6, 48, 26, 200), 6.0));
    // The dark border and the dashed stitch are inset 6 from each other and their radii differ by
    // 6 (40 and 34), so the two outlines stay parallel round the corners.
    p.drawRoundedRect(QRectF(18, 104, 988, 540), 40, 40);
    QPen stitch(QColor(150, 210, 160, 130), 1.6, Qt::DashLine);
    stitch.setDashPattern({4.0, 3.0});
    p.setPen(stitch);
    p.drawRoundedRect(QRectF(24, 110, 976, 528), 34, 34);

    // The trays' places, lightly inlaid, so the table reads the same with or without them.
    p.setPen(QPen(QColor(8, 54, 30, 160), 2.0));
    p.setBrush(QColor(10, 70, 40, 70));
    // These rectangles have the sizes of the trays AddTable builds (947 x 115 and 816 x 114). The
    // second starts at y 285 = 170 + 115, so the two places meet edge to edge.
    p.drawRoundedRect(QRectF(40, 170, 947, 115), 14, 14);
    p.drawRoundedRect(QRectF(40, 285, 816, 114), 14, 14);

    // An emblem in the middle of the lower field: a coin ring with the game's word.
    const QPointF c(512, 520);
    p.setPen(QPen(QColor(12, 84, 48, 190), 5.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 86, 86);
    p.setPen(QPen(QColor(12, 84, 48, 150), 2.0));
    p.drawEllipse(c, 74, 74);
    // Sixteen dots at 22.5 degree steps on radius 80 sit midway between the rings of radius 74 and
    // 86.
    for (int i = 0; i < 16; ++i) {
        const double a = i * std::numbers::pi / 8.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(12, 84, 48, 170));
        p.drawEllipse(QPointF(c.x() + 80 * std::cos(a), c.y() + 80 * std::sin(a)), 2.6, 2.6);
    }
    OutlinedText(p, QRectF(c.x() - 80, c.y() - 44, 160, 60), Qt::AlignCenter, QStringLiteral("猜 牌"),
                 CjkFont(46, true), QColor(14, 96, 56, 210), QColor(8, 60, 34, 160), 1.0);
    OutlinedText(p, QRectF(c.x() - 80, c.y() + 14, 160, 26), Qt::AlignCenter, QStringLiteral("ZINDLE"),
                 CjkFont(18, true), QColor(14, 96, 56, 200), QColor(8, 60, 34, 120), 0.6);
}

QImage Table(double ratio, int width, int height, std::uint32_t seed) {
    QImage image = Canvas(ratio, width, height, QColor(0, 0, 0));
    {
        // The painter lives in its own scope so it is destroyed, and its drawing finished, before
        // Speckle works on the image.
        QPainter p(&image);
        // Felt draws in 1024 x 768 designed pixels; scaling by the picture's size maps it onto any
        // size, for example 800 x 600 gives 0.78125 both ways.
        p.scale(width / 1024.0, height / 768.0);
        Felt(p);
    }
    Speckle(image, QRect(0, 0, width, height), seed, 5);
    return image;
}

// ---- the bars ------------------------------------------------------------------------------

void Wood(QImage& image, const QRectF& r, std::uint32_t seed) {
    {
        // Wood opens its own painter and closes it before Speckle, so a caller must not hold an
        // active painter on the same image while calling it.
        QPainter p(&image);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0.0, kWoodTop);
        g.setColorAt(1.0, kWoodBottom);
        p.fillRect(r, g);
        // Grain: long faint wavy lines.
        p.setRenderHint(QPainter::Antialiasing, true);
        Rng rng(seed);
        // Each grain line takes its y, then two offsets per 64-pixel segment, then alpha and pen
        // width from the one Rng. Changing any of these draws shifts every later line for the same
        // seed.
        for (int i = 0; i < 26; ++i) {
            const double y = rng.Range(r.top(), r.bottom());
            QPainterPath grain;
            grain.moveTo(r.left(), y);
            // For the 1024-wide bars the loop runs 16 times and the last segment ends exactly at x
            // 1024; for other widths the last segment can end past r.right().
            for (double x = r.left(); x < r.right(); x += 64) {
                grain.quadTo(x + 32, y + rng.Range(-3, 3), x + 64, y + rng.Range(-1.5, 1.5));
            }
            p.setPen(QPen(QColor(30, 8, 2, static_cast<int>(rng.Range(40, 90))), rng.Range(0.6, 1.6)));
            p.drawPath(grain);
        }
    }
    // XOR gives Speckle a seed different from the grain's.
    Speckle(image, r.toAlignedRect(), seed ^ 0x5A5A5A5Au, 4);
}

void GoldLine(QPainter& p, double y, double width) {
    // Three gold rows over one dark row: at y 92 in the 96-high top bar this fills its last four
    // rows, at y 0 in the bottom bar its first four.
    p.fillRect(QRectF(0, y, width, 3), kGold);
    p.fillRect(QRectF(0, y + 3, width, 1), kGoldDark);
}

// The dark inner panel is inset by 3 with radius 6 against the outer 8, so the gold band keeps an
// even width round the corners.
void PortraitFrame(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kGoldDark, 1.0));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0.0, QColor(255, 236, 160));
    g.setColorAt(1.0, QColor(170, 110, 30));
    p.setBrush(g);
    p.drawRoundedRect(r, 8, 8);
    p.setBrush(QColor(30, 14, 6));
    p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 6, 6);
}

QImage TopBar(double ratio) {
    QImage image = Canvas(ratio, 1024, 96, QColor(0, 0, 0));
    // Wood runs before the QPainter below is created, because it opens a painter of its own on the
    // same image.
    Wood(image, QRectF(0, 0, 1024, 96), 9003);
    QPainter p(&image);
    GoldLine(p, 92, 1024);
    // Seat 1 at the left, seat 2 at the right: captions, a recess for the labels, a
    // frame for the portrait.
    const QString captions[3] = {QStringLiteral("昵称"), QStringLiteral("金币"), QStringLiteral("等级")};
    // The caption rows at y 17, 42 and 65, each 20 high, line up with the label recesses, which
    // run from y 12 to 86.
    const double rows[3] = {17, 42, 65};
    // The two sides mirror each other: the left captions end at x 74, before the recess at 78, and
    // the right captions end at 842, before the one at 846.
    Recess(p, QRectF(78, 12, 176, 74), 8, QColor(40, 14, 6, 230));
    Recess(p, QRectF(846, 12, 172, 74), 8, QColor(40, 14, 6, 230));
    for (int i = 0; i < 3; ++i) {
        Caption(p, QRectF(16, rows[i], 58, 20), captions[i]);
        Caption(p, QRectF(774, rows[i], 68, 20), captions[i]);
    }
    PortraitFrame(p, QRectF(258, 11, 74, 66));
    PortraitFrame(p, QRectF(689, 11, 74, 66));
    // The advertisement slot.
    Recess(p, QRectF(358, 6, 304, 79), 6, QColor(24, 8, 2));
    OutlinedText(p, QRectF(358, 6, 304, 79), Qt::AlignCenter, QStringLiteral("zindle"), CjkFont(30, true),
                 QColor(90, 50, 30), QColor(24, 8, 2), 0.5);
    return image;
}

QImage BottomBar(double ratio) {
    QImage image = Canvas(ratio, 1024, 117, QColor(0, 0, 0));
    // The bottom bar has its own seed, so its grain differs from the top bar's.
    Wood(image, QRectF(0, 0, 1024, 117), 9004);
    QPainter p(&image);
    GoldLine(p, 0, 1024);
    // Own seat: portrait frame, captions and the label recess.
    PortraitFrame(p, QRectF(6, 11, 93, 98));
    Recess(p, QRectF(104, 42, 202, 70), 8, QColor(40, 14, 6, 230));
    const QString captions[3] = {QStringLiteral("昵称"), QStringLiteral("金币"), QStringLiteral("等级")};
    // Caption rows at y 47, 71 and 91, each 18 high, fall within the recess from y 42 to 112.
    const double rows[3] = {47, 71, 91};
    for (int i = 0; i < 3; ++i) Caption(p, QRectF(110, rows[i], 66, 18), captions[i]);
    // Status strip, chat box and the send button's place.
    Recess(p, QRectF(310, 41, 285, 30), 4, QColor(16, 36, 26));
    Recess(p, QRectF(310, 77, 254, 37), 5, QColor(24, 10, 4));
    Recess(p, QRectF(568, 76, 56, 36), 6, QColor(24, 10, 4));
    // Button bar.
    Recess(p, QRectF(642, 43, 282, 70), 8, QColor(30, 12, 4, 230));
    // Advertisement picture frame.
    PortraitFrame(p, QRectF(932, 23, 88, 88));
    return image;
}

// ---- table pieces ------------------------------------------------------------------------------

QImage Tray(double ratio, int w, int h, std::uint32_t seed) {
    // Canvas is called here without the background colour the bars pass.
    QImage image = Canvas(ratio, w, h);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF r(1, 1, w - 2, h - 2);
        Panel(p, r, 14, QColor(130, 70, 36), QColor(74, 34, 14), QColor(40, 16, 4), 2.0);
        p.setPen(QPen(kGold, 1.5));
        p.setBrush(QColor(12, 76, 44));
        p.drawRoundedRect(r.adjusted(8, 8, -8, -8), 9, 9);
        p.setPen(QPen(QColor(0, 0, 0, 90), 3.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(11, 11, -11, -11), 7, 7);
    }
    // Speckle covers only the area 10 pixels inside the edge, so the wooden rim and the gold edge
    // stay plain.
    Speckle(image, QRect(10, 10, w - 20, h - 20), seed, 4);
    return image;
}

QImage Clock(double ratio) {
    QImage image = Canvas(ratio, 123, 116);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // x 61.5 is half the 123-pixel width; y 66 sits below the middle to leave room for the bells
    // above the case.
    const QPointF c(61.5, 66);
    // Bells and the hammer.
    for (double side : {-1.0, 1.0}) {
        p.save();
        // Each bell sits 32 to one side at y 22 and is tilted 35 degrees, opposite ways on the two
        // sides. drawChord takes angles in sixteenths of a degree, so 0 to 180 * 16 draws the
        // upper half of the 34 x 30 ellipse as a dome.
        p.translate(c.x() + side * 32, 22);
        p.rotate(side * 35);
        p.setPen(QPen(QColor(90, 20, 10), 1.5));
        p.setBrush(QColor(220, 60, 40));
        p.drawChord(QRectF(-17, -12, 34, 30), 0, 180 * 16);
        p.restore();
    }
    p.setPen(QPen(QColor(60, 30, 10), 3.0));
    p.drawLine(QPointF(c.x(), 12), QPointF(c.x(), 20));
    // Legs.
    p.setPen(QPen(QColor(90, 20, 10), 5.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - 30, 102), QPointF(c.x() - 38, 112));
    p.drawLine(QPointF(c.x() + 30, 102), QPointF(c.x() + 38, 112));
    // Case and face.
    QRadialGradient body(QPointF(c.x() - 15, c.y() - 20), 70);
    body.setColorAt(0.0, QColor(250, 110, 80));
    body.setColorAt(1.0, QColor(150, 24, 16));
    p.setPen(QPen(QColor(80, 10, 5), 2.0));
    p.setBrush(body);
    p.drawEllipse(c, 48, 46);
    QRadialGradient face(QPointF(c.x() - 10, c.y() - 12), 50);
    face.setColorAt(0.0, QColor(255, 255, 250));
    face.setColorAt(1.0, QColor(236, 226, 200));
    p.setPen(QPen(kGoldDark, 2.0));
    p.setBrush(face);
    p.drawEllipse(c, 39, 37);
    // Hour ticks round the edge; the middle stays plain for the digits.
    for (int i = 0; i < 12; ++i) {
        const double a = i * std::numbers::pi / 6.0;
        // Every third tick (12, 3, 6 and 9) starts further in, at 29 instead of 32, and is
        // thicker. The vertical radius is scaled by 0.95, and the outer end uses 33 against 35,
        // because the face is an ellipse 39 wide and 37 high (37 / 39 is about 0.95).
        const double r0 = i % 3 == 0 ? 29.0 : 32.0;
        p.setPen(QPen(QColor(80, 60, 40), i % 3 == 0 ? 2.4 : 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() + r0 * std::sin(a), c.y() - r0 * 0.95 * std::cos(a)),
                   QPointF(c.x() + 35 * std::sin(a), c.y() - 33 * std::cos(a)));
    }
    return image;
}

QImage OperationPanel(double ratio) {
    QImage image = Canvas(ratio, 200, 54);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    Panel(p, QRectF(1, 1, 198, 52), 10, QColor(96, 50, 24), QColor(52, 22, 8), kGold, 2.0);
    OutlinedText(p, QRectF(0, 1, 200, 14), Qt::AlignCenter, QStringLiteral("选择猜法"), CjkFont(11, true),
                 QColor(250, 222, 140), QColor(40, 14, 4), 0.8);
    return image;
}

QImage OperationBar(double ratio) {
    QImage image = Canvas(ratio, 113, 25);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(20, 8, 2), 1.2));
    // The gradient runs from y 5 to 20, just past the track's 6 to 19, so the track goes from dark
    // at its top to lighter at its bottom.
    QLinearGradient g(0, 5, 0, 20);
    g.setColorAt(0.0, QColor(20, 8, 2));
    g.setColorAt(1.0, QColor(80, 40, 16));
    p.setBrush(g);
    // A radius of 6.5, half the 13-pixel height, rounds both ends into full semicircles.
    p.drawRoundedRect(QRectF(4, 6, 105, 13), 6.5, 6.5);
    // The 39-wide box starting at x 37 is centred on 56.5, the middle of the 113-pixel bar.
    OutlinedText(p, QRectF(37, 0, 39, 25), Qt::AlignCenter, QStringLiteral("或"), CjkFont(13, true),
                 QColor(255, 230, 150), QColor(30, 10, 0), 1.2);
    return image;
}

QImage ReadyMark(double ratio) {
    QImage image = Canvas(ratio, 64, 34);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    Panel(p, QRectF(1, 1, 62, 32), 6, QColor(230, 50, 40), QColor(160, 20, 16), QColor(90, 0, 0), 2.0);
    p.setPen(QPen(QColor(255, 220, 200), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, 56, 26), 4, 4);
    OutlinedText(p, QRectF(0, 0, 64, 34), Qt::AlignCenter, QStringLiteral("准备"), CjkFont(18, true),
                 QColor(255, 250, 235), QColor(110, 0, 0), 1.2);
    return image;
}

QImage WealthBadge(double ratio) {
    QImage image = Canvas(ratio, 110, 52);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    Panel(p, QRectF(1, 1, 108, 50), 12, QColor(170, 30, 30), QColor(100, 10, 10), kGold, 2.0);
    // A stack of coins at the left; the multiplier number stands to its right.
    for (int i = 0; i < 3; ++i) {
        const QPointF c(20, 36 - i * 7.0);
        p.setPen(QPen(QColor(110, 70, 0), 1.0));
        p.setBrush(QColor(240, 190, 50));
        p.drawEllipse(c, 13, 5.5);
    }
    QRadialGradient g(QPointF(16, 14), 14);
    g.setColorAt(0.0, QColor(255, 248, 190));
    g.setColorAt(1.0, QColor(220, 160, 30));
    p.setBrush(g);
    p.drawEllipse(QPointF(20, 18), 13, 5.5);
    return image;
}

QImage LocationPlate(double ratio) {
    QImage image = Canvas(ratio, 394, 39);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    Panel(p, QRectF(0.5, 0.5, 393, 38), 8, QColor(84, 36, 18), QColor(44, 16, 6), kGold, 1.5);
    // The two quick-phrase buttons under the click areas imgword1 and imgword2.
    const QString words[2] = {QStringLiteral("常用短语"), QStringLiteral("趣味短语")};
    for (int i = 0; i < 2; ++i) {
        // The buttons sit at y 5 and 21, each 13 high, with a 3-pixel gap between them inside the
        // 39-pixel plate.
        const QRectF r(8, 5 + 16 * i, 57, 13);
        Panel(p, r, 4, QColor(60, 160, 110), QColor(20, 90, 60), QColor(10, 40, 20), 1.0);
        // Letters as high as the button allows: on the small table it is 10 pixels high.
        OutlinedText(p, r, Qt::AlignCenter, words[i], CjkFont(12.5, true), Qt::white, QColor(0, 40, 20), 0.6);
    }
    // The recess runs from x 126 to 388, leaving the left part of the plate to the buttons.
    Recess(p, QRectF(126, 8, 262, 24), 5, QColor(24, 8, 2));
    return image;
}

QImage StoreButton(double ratio) {
    QImage image = Canvas(ratio, 56, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    Panel(p, QRectF(0.5, 0.5, 55, 29), 7, QColor(170, 90, 220), QColor(90, 30, 140), QColor(255, 220, 120), 1.5);
    OutlinedText(p, QRectF(0, 0, 56, 30), Qt::AlignCenter, QStringLiteral("道具"), CjkFont(15, true), Qt::white,
                 QColor(50, 0, 70), 1.3);
    return image;
}

QImage ShufflePlate(double ratio) {
    QImage image = Canvas(ratio, 300, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    Panel(p, QRectF(1, 1, 298, 58), 14, QColor(40, 90, 150), QColor(16, 40, 80), kGold, 2.0);
    // Two arrows chasing each other: the seats change.
    const QPointF c(32, 30);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        p.setPen(QPen(QColor(255, 220, 120), 3.5, Qt::SolidLine, Qt::RoundCap));
        // Each arc starts at 20 degrees (200 for the second) and sweeps 130 degrees
        // counter-clockwise, in sixteenths of a degree, ending at 150 (330).
        p.drawArc(QRectF(c.x() - 16, c.y() - 16, 32, 32), (i * 180 + 20) * 16, 130 * 16);
        const double a = (i * 180 + 150) * std::numbers::pi / 180.0;
        // y is subtracted because Qt's arc angles turn counter-clockwise on screen while image y
        // grows downward; with that sign the tip lands on the arc's end.
        const QPointF tip(c.x() + 16 * std::cos(a), c.y() - 16 * std::sin(a));
        QPainterPath head;
        // dir is a quarter turn ahead of a, the way the arc is travelling at its end. The head's
        // point lies 7 pixels along dir, and its base runs 6 pixels either way along the radius.
        const double dir = a + std::numbers::pi / 2.0;
        head.moveTo(tip + QPointF(7 * std::cos(dir), -7 * std::sin(dir)));
        head.lineTo(tip + QPointF(6 * std::cos(a), -6 * std::sin(a)));
        head.lineTo(tip - QPointF(6 * std::cos(a), -6 * std::sin(a)));
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 220, 120));
        p.drawPath(head);
    }
    return image;
}

}  // namespace

void AddTable(Catalog& catalog) {
    // The ratio is read once and passed to every builder.
    const double ratio = catalog.Ratio();
    using namespace zindle::media;
    // Each seeded picture has its own seed: 9001 and 9002 for the two table sizes, 9003 and 9004
    // inside the bars, 9005 and 9006 for the trays.
    catalog.Add(kTablePicture, "table", Table(ratio, 1024, 768, 9001));
    catalog.Add(kTablePictureSmall, "table small", Table(ratio, 800, 600, 9002));
    catalog.Add(kTopBar, "top bar", TopBar(ratio));
    catalog.Add(kBottomBar, "bottom bar", BottomBar(ratio));
    // These sizes match the inlaid places Felt draws at (40, 170) and (40, 285).
    catalog.Add(kHandTray, "hand tray", Tray(ratio, 947, 115, 9005));
    catalog.Add(kCallTray, "call tray", Tray(ratio, 816, 114, 9006));
    catalog.Add(kClock, "clock", Clock(ratio));
    catalog.Add(kOperationPanel, "operation panel", OperationPanel(ratio));
    catalog.Add(kOperationBar, "operation bar", OperationBar(ratio));
    catalog.Add(kReadyMark, "ready mark", ReadyMark(ratio));
    catalog.Add(kWealthBadge, "wealth badge", WealthBadge(ratio));
    catalog.Add(kLocationPlate, "location plate", LocationPlate(ratio));
    catalog.Add(kStoreButton, "store button", StoreButton(ratio));
    catalog.Add(kShufflePlate, "seat change plate", ShufflePlate(ratio));
}

}  // namespace zindle::assetgen
