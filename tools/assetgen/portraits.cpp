// Twenty portraits, 85 x 90 (the own seat's size; the other seats and the score windows
// show them scaled): ten men (ids 191-200) and ten women (ids 401-410), simple
// stylised faces that differ in skin, hair, clothes and background.

#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace zindle::assetgen {
namespace {

// The portrait size in design units; all drawing below uses these units. kCx is the horizontal
// centre (85 / 2). kCy is the vertical reference that the head, features and every hairstyle are
// placed from.
constexpr int kW = 85;
constexpr int kH = 90;
constexpr double kCx = 42.5;
constexpr double kCy = 43.0;

// `style` chooses the hair and accessories: ManHair reads it for men, WomanHairBack and
// WomanHairFront for women. Values outside 0-9 draw no hair.
struct Look {
    QColor background;
    QColor skin;
    QColor hair;
    QColor shirt;
    int style;
};

// Row i becomes picture 191 + i. Each row's style equals its index, so every man has a different
// hairstyle.
const std::array<Look, 10> kMen = {{
    {QColor(70, 130, 200), QColor(246, 214, 180), QColor(30, 30, 36), QColor(40, 80, 160), 0},
    {QColor(220, 150, 60), QColor(238, 200, 160), QColor(120, 70, 30), QColor(190, 40, 40), 1},
    {QColor(90, 170, 120), QColor(250, 222, 192), QColor(40, 34, 30), QColor(230, 230, 235), 2},
    {QColor(150, 110, 180), QColor(226, 186, 150), QColor(170, 170, 175), QColor(110, 80, 50), 3},
    {QColor(60, 160, 170), QColor(205, 160, 120), QColor(20, 20, 20), QColor(240, 180, 40), 4},
    {QColor(200, 90, 110), QColor(248, 218, 188), QColor(60, 40, 30), QColor(30, 30, 40), 5},
    {QColor(110, 150, 70), QColor(180, 130, 95), QColor(25, 25, 25), QColor(200, 70, 30), 6},
    {QColor(230, 190, 70), QColor(150, 105, 75), QColor(30, 22, 18), QColor(40, 120, 90), 7},
    {QColor(120, 120, 200), QColor(240, 205, 170), QColor(20, 20, 28), QColor(150, 30, 40), 8},
    {QColor(90, 90, 110), QColor(236, 200, 168), QColor(70, 50, 40), QColor(60, 60, 80), 9},
}};

// Row i becomes picture 401 + i, again with style equal to its index.
const std::array<Look, 10> kWomen = {{
    {QColor(240, 150, 170), QColor(252, 226, 204), QColor(25, 22, 28), QColor(220, 60, 100), 0},
    {QColor(150, 200, 240), QColor(248, 220, 196), QColor(110, 60, 30), QColor(90, 140, 220), 1},
    {QColor(250, 210, 120), QColor(252, 228, 206), QColor(40, 30, 26), QColor(230, 90, 60), 2},
    {QColor(170, 140, 210), QColor(240, 208, 176), QColor(30, 26, 30), QColor(120, 60, 160), 3},
    {QColor(140, 220, 180), QColor(252, 224, 200), QColor(200, 120, 50), QColor(250, 250, 250), 4},
    {QColor(230, 120, 90), QColor(226, 180, 140), QColor(140, 50, 30), QColor(60, 130, 110), 5},
    {QColor(120, 180, 220), QColor(250, 222, 198), QColor(60, 40, 70), QColor(250, 200, 60), 6},
    {QColor(200, 160, 120), QColor(196, 150, 112), QColor(30, 22, 20), QColor(180, 40, 60), 7},
    {QColor(250, 180, 200), QColor(252, 230, 210), QColor(90, 50, 30), QColor(250, 140, 170), 8},
    {QColor(110, 110, 170), QColor(244, 212, 184), QColor(220, 190, 120), QColor(70, 70, 140), 9},
}};

// The radial gradient is centred high on the picture, at (42.5, 30), so the light sits behind the
// head and darkens toward the edges.
void Background(QPainter& p, const QColor& colour) {
    QRadialGradient g(QPointF(kCx, 30), 70);
    g.setColorAt(0.0, colour.lighter(150));
    g.setColorAt(1.0, colour.darker(130));
    p.setPen(QPen(colour.darker(220), 2.0));
    p.setBrush(g);
    // Inset by 1 with a 2-wide pen, so the border stroke covers 0 to 2 and stays inside the image.
    // Portrait draws the same border again at the end.
    p.drawRoundedRect(QRectF(1, 1, kW - 2, kH - 2), 9, 9);
    // A few soft light circles behind the figure.
    p.setPen(Qt::NoPen);
    // White at alpha 40 only slightly lightens the gradient under it.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(14, 16), 10, 10);
    p.drawEllipse(QPointF(72, 22), 6, 6);
    p.drawEllipse(QPointF(70, 60), 12, 12);
}

// Drawn after the long hair and before the head, so the head covers the top of the neck.
void Body(QPainter& p, const Look& look, bool female) {
    // Shoulders and clothes.
    QPainterPath shoulders;
    // The outline runs from the bottom-left corner up to the centre at y 66 and back down to the
    // bottom-right corner. Closing it runs along the bottom edge.
    shoulders.moveTo(6, kH - 1);
    shoulders.cubicTo(8, 70, 24, 66, kCx, 66);
    shoulders.cubicTo(61, 66, 77, 70, kW - 6, kH - 1);
    shoulders.closeSubpath();
    // The gradient spans y 66 to 90, exactly the height of the shoulders.
    QLinearGradient g(0, 66, 0, kH);
    g.setColorAt(0.0, look.shirt.lighter(120));
    g.setColorAt(1.0, look.shirt.darker(130));
    p.setPen(QPen(look.shirt.darker(200), 1.0));
    p.setBrush(g);
    p.drawPath(shoulders);
    // Neck.
    p.setPen(Qt::NoPen);
    p.setBrush(look.skin.darker(112));
    // The neck covers y 56 to 70, so it overlaps both the chin (kCy + 19 = 62) and the shoulder
    // line at 66, leaving no gap.
    p.drawRoundedRect(QRectF(kCx - 6.5, 56, 13, 14), 4, 4);
    // Collar: a V for the men, a round neckline for the women.
    p.setPen(QPen(look.shirt.darker(170), 1.2));
    p.setBrush(look.skin.darker(112));
    if (female) {
        // Angles are in sixteenths of a degree. A start of 180° with a span of 180° gives the
        // lower half of the 22 x 18 ellipse, a round neckline centred at y 67.
        p.drawChord(QRectF(kCx - 11, 58, 22, 18), 180 * 16, 180 * 16);
    } else {
        // An open V from (33.5, 67) down to (42.5, 78). Filling closes it, so the skin brush
        // paints the triangle between its arms.
        QPainterPath v;
        v.moveTo(kCx - 9, 67);
        v.lineTo(kCx, 78);
        v.lineTo(kCx + 9, 67);
        p.drawPath(v);
    }
}

// The ears are drawn first, centred ±17.5 from the middle. The face edge at ±17 then covers their
// inner half.
void Head(QPainter& p, const Look& look) {
    p.setPen(QPen(look.skin.darker(150), 1.0));
    p.setBrush(look.skin);
    // Ears, then the face.
    p.drawEllipse(QPointF(kCx - 17.5, kCy + 2), 3.5, 5.5);
    p.drawEllipse(QPointF(kCx + 17.5, kCy + 2), 3.5, 5.5);
    // Three cubic curves: a forehead arch from (25.5, 37) to (59.5, 37), a jaw down to the chin at
    // (42.5, 62), and a jaw back up.
    QPainterPath face;
    face.moveTo(kCx - 17, kCy - 6);
    face.cubicTo(kCx - 18, kCy - 26, kCx + 18, kCy - 26, kCx + 17, kCy - 6);
    face.cubicTo(kCx + 17, kCy + 12, kCx + 8, kCy + 19, kCx, kCy + 19);
    face.cubicTo(kCx - 8, kCy + 19, kCx - 17, kCy + 12, kCx - 17, kCy - 6);
    p.drawPath(face);
}

void Features(QPainter& p, const Look& look, bool female, bool smile) {
    // ey = 44. The eyes sit 7 units either side of the centre, at x 35.5 and 49.5.
    const double ey = kCy + 1;
    // Eyes: white, iris, highlight.
    for (double side : {-1.0, 1.0}) {
        const QPointF c(kCx + side * 7.0, ey);
        p.setPen(QPen(QColor(40, 30, 30), 0.8));
        p.setBrush(Qt::white);
        p.drawEllipse(c, female ? 3.6 : 3.2, female ? 3.0 : 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(50, 36, 30));
        p.drawEllipse(QPointF(c.x() + 0.3, c.y() + 0.2), 1.9, 2.1);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(c.x() + 1.0, c.y() - 0.8), 0.7, 0.7);
        if (female) {
            // Lashes.
            p.setPen(QPen(QColor(30, 20, 20), 1.1));
            // `side` mirrors the lash, so each lash points outward from its own eye.
            p.drawLine(QPointF(c.x() + side * 3.4, c.y() - 1.4), QPointF(c.x() + side * 4.8, c.y() - 2.8));
        }
        // Brows.
        p.setPen(QPen(look.hair.darker(130), female ? 1.0 : 1.8, Qt::SolidLine, Qt::RoundCap));
        // Each brow's outer end drops by half a unit. The left brow runs from y 38 to 37.5 and the
        // right from 37.5 to 38, which keeps the pair mirrored.
        p.drawLine(QPointF(c.x() - 3.5, ey - 6.5 + (side < 0 ? 0.5 : 0)), QPointF(c.x() + 3.5, ey - 6.5 - (side < 0 ? 0 : -0.5)));
    }
    // Nose.
    p.setPen(QPen(look.skin.darker(150), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(kCx, ey + 4), QPointF(kCx - 1.2, ey + 8));
    p.drawLine(QPointF(kCx - 1.2, ey + 8), QPointF(kCx + 1.0, ey + 8.3));
    // Mouth.
    QPainterPath mouth;
    // A smile is a closed lens between two curves and gets filled. Otherwise the mouth is a single
    // open curve drawn with no brush.
    if (smile) {
        mouth.moveTo(kCx - 5, ey + 11.5);
        mouth.quadTo(kCx, ey + 16.5, kCx + 5, ey + 11.5);
        mouth.quadTo(kCx, ey + 13.5, kCx - 5, ey + 11.5);
        p.setPen(QPen(QColor(140, 40, 40), 1.0));
        p.setBrush(female ? QColor(220, 70, 90) : QColor(180, 70, 70));
    } else {
        mouth.moveTo(kCx - 4, ey + 12.5);
        mouth.quadTo(kCx, ey + 14, kCx + 4, ey + 12.5);
        p.setPen(QPen(QColor(140, 50, 50), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
    }
    p.drawPath(mouth);
    // Translucent pink cheeks, on the women only.
    if (female) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 120, 130, 90));
        p.drawEllipse(QPointF(kCx - 10.5, ey + 7), 3.5, 2.2);
        p.drawEllipse(QPointF(kCx + 10.5, ey + 7), 3.5, 2.2);
    }
}

// The usual cap of hair over the crown, with a hairline at `line` below the top.
QPainterPath HairCap(double hairline, double width = 19.5, double top = 24.0) {
    // A dome runs from one side of the head at kCy + 2 over the crown, its controls at kCy - top -
    // 6. The path steps 3 units in and returns along a hairline whose ends sit at kCy - hairline.
    // A larger hairline leaves more forehead: HairCap(13) puts the hairline at y 30, and
    // HairCap(6) brings it down to 37.
    QPainterPath cap;
    cap.moveTo(kCx - width, kCy + 2);
    cap.cubicTo(kCx - width - 2, kCy - top - 6, kCx + width + 2, kCy - top - 6, kCx + width, kCy + 2);
    cap.lineTo(kCx + width - 3, kCy + 2);
    cap.quadTo(kCx + width - 4, kCy - hairline + 4, kCx + 8, kCy - hairline);
    cap.quadTo(kCx, kCy - hairline + 3, kCx - 8, kCy - hairline);
    cap.quadTo(kCx - width + 4, kCy - hairline + 4, kCx - width + 3, kCy + 2);
    cap.closeSubpath();
    return cap;
}

// A vertical gradient over the path's bounding box, from lighter at the top to the plain colour at
// the bottom, with a darker outline.
void Fill(QPainter& p, const QPainterPath& path, const QColor& colour) {
    QLinearGradient g(path.boundingRect().topLeft(), path.boundingRect().bottomLeft());
    g.setColorAt(0.0, colour.lighter(135));
    g.setColorAt(1.0, colour);
    p.setPen(QPen(colour.darker(170), 1.0));
    p.setBrush(g);
    p.drawPath(path);
}

void ManHair(QPainter& p, const Look& look) {
    const QColor& h = look.hair;
    switch (look.style) {
        case 0: Fill(p, HairCap(13), h); break;
        case 1: {  // spikes
            QPainterPath spikes;
            spikes.moveTo(kCx - 19, kCy - 4);
            // The y values alternate high and low, so the nine points form a zigzag of spikes. The
            // quadratic curve closes it along the brow.
            const double xs[] = {-20, -14, -10, -4, 1, 7, 12, 18, 21};
            const double ys[] = {-22, -32, -24, -36, -26, -35, -25, -30, -14};
            for (int i = 0; i < 9; ++i) spikes.lineTo(kCx + xs[i], kCy + ys[i]);
            spikes.lineTo(kCx + 19, kCy - 4);
            spikes.quadTo(kCx, kCy - 16, kCx - 19, kCy - 4);
            Fill(p, spikes, h);
            break;
        }
        case 2: {  // side part and glasses
            Fill(p, HairCap(12), h);
            p.setPen(QPen(h.lighter(170), 1.0));
            p.drawLine(QPointF(kCx - 7, kCy - 25), QPointF(kCx - 5, kCy - 14));
            p.setPen(QPen(QColor(30, 30, 30), 1.4));
            p.setBrush(QColor(200, 230, 255, 60));
            // Each lens is 10 wide and centred at ±7.5, over the eyes at ±7. The bridge joins the
            // lenses' inner edges.
            p.drawRoundedRect(QRectF(kCx - 12.5, kCy - 3.5, 10, 8), 2, 2);
            p.drawRoundedRect(QRectF(kCx + 2.5, kCy - 3.5, 10, 8), 2, 2);
            p.drawLine(QPointF(kCx - 2.5, kCy), QPointF(kCx + 2.5, kCy));
            break;
        }
        case 3: {  // grey at the sides, a beard
            // No cap here: the crown stays bare, with only two tufts over the ears and a beard
            // drawn over the chin.
            QPainterPath sides;
            sides.addEllipse(QPointF(kCx - 16, kCy - 6), 4.5, 8);
            sides.addEllipse(QPointF(kCx + 16, kCy - 6), 4.5, 8);
            Fill(p, sides, h);
            QPainterPath beard;
            beard.moveTo(kCx - 16, kCy + 4);
            beard.cubicTo(kCx - 14, kCy + 26, kCx + 14, kCy + 26, kCx + 16, kCy + 4);
            beard.cubicTo(kCx + 10, kCy + 14, kCx - 10, kCy + 14, kCx - 16, kCy + 4);
            Fill(p, beard, h);
            break;
        }
        case 4: {  // cap with a peak
            QPainterPath crown;
            crown.moveTo(kCx - 19, kCy - 6);
            crown.cubicTo(kCx - 20, kCy - 32, kCx + 20, kCy - 32, kCx + 19, kCy - 6);
            crown.closeSubpath();
            // The cap keeps fixed reds whatever look.hair holds, so this style shows no hair
            // colour at all.
            Fill(p, crown, QColor(200, 40, 40));
            QPainterPath peak;
            peak.moveTo(kCx - 20, kCy - 7);
            peak.quadTo(kCx, kCy - 11, kCx + 27, kCy - 4);
            peak.quadTo(kCx + 5, kCy - 2, kCx - 20, kCy - 5);
            Fill(p, peak, QColor(160, 25, 25));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(kCx, kCy - 19), 4, 4);
            break;
        }
        case 5: {  // curtains parted in the middle
            QPainterPath hair = HairCap(6, 20, 25);
            Fill(p, hair, h);
            p.setPen(QPen(h.darker(200), 1.0));
            p.drawLine(QPointF(kCx, kCy - 28), QPointF(kCx, kCy - 8));
            break;
        }
        case 6: {  // buzz cut and a headband
            Fill(p, HairCap(17, 18.5, 22), h);
            // A 3-wide white line under a 1.2-wide red one gives a red stripe with white edges.
            p.setPen(QPen(QColor(240, 240, 240), 3.0));
            p.drawLine(QPointF(kCx - 18, kCy - 13), QPointF(kCx + 18, kCy - 13));
            p.setPen(QPen(QColor(200, 30, 30), 1.2));
            p.drawLine(QPointF(kCx - 18, kCy - 13), QPointF(kCx + 18, kCy - 13));
            break;
        }
        case 7: {  // curls
            QPainterPath curls;
            const double pts[][2] = {{-17, -8}, {-18, -17}, {-13, -25}, {-5, -29}, {4, -29},
                                     {12, -26}, {17, -18}, {17, -9}, {-6, -20}, {6, -21}};
            // Ten overlapping circles of radius 7 around the crown. Their union goes through
            // Merged before Fill.
            for (const auto& pt : pts) curls.addEllipse(QPointF(kCx + pt[0], kCy + pt[1]), 7, 7);
            Fill(p, Merged(curls), h);
            break;
        }
        case 8: {  // topknot
            Fill(p, HairCap(14), h);
            QPainterPath knot;
            knot.addEllipse(QPointF(kCx, kCy - 30), 7, 6);
            Fill(p, knot, h);
            p.setPen(QPen(QColor(220, 180, 40), 2.0));
            p.drawLine(QPointF(kCx - 10, kCy - 29), QPointF(kCx + 10, kCy - 31));
            break;
        }
        case 9: {  // slicked back, moustache
            Fill(p, HairCap(18, 19, 26), h);
            p.setPen(QPen(h.lighter(160), 0.8));
            // Five combing lines. Their top ends sit 6 units apart and their bottom ends 5, so
            // they fan out toward the crown.
            for (int i = -2; i <= 2; ++i) {
                p.drawLine(QPointF(kCx + i * 5, kCy - 23), QPointF(kCx + i * 6, kCy - 30));
            }
            QPainterPath tache;
            tache.moveTo(kCx - 7, kCy + 12);
            tache.quadTo(kCx, kCy + 7, kCx + 7, kCy + 12);
            tache.quadTo(kCx, kCy + 10, kCx - 7, kCy + 12);
            Fill(p, tache, h);
            break;
        }
        default: break;
    }
}

// Drawn before the body and head, so this hair shows only where they leave room. Styles 3 and 6
// add nothing here, and the empty path skips Fill.
void WomanHairBack(QPainter& p, const Look& look) {
    const QColor& h = look.hair;
    QPainterPath back;
    switch (look.style) {
        case 0:
        case 8:
        case 9:  // long hair down to the shoulders
            // Long hair falls to kCy + 38 = 81, behind the shoulders, which start at 66.
            back.moveTo(kCx - 20, kCy - 10);
            back.cubicTo(kCx - 26, kCy + 20, kCx - 26, kCy + 34, kCx - 18, kCy + 38);
            back.lineTo(kCx + 18, kCy + 38);
            back.cubicTo(kCx + 26, kCy + 34, kCx + 26, kCy + 20, kCx + 20, kCy - 10);
            back.closeSubpath();
            break;
        case 1:  // bob
            back.addRoundedRect(QRectF(kCx - 23, kCy - 24, 46, 38), 14, 14);
            break;
        case 2:  // ponytail to one side
            back.moveTo(kCx + 14, kCy - 20);
            back.cubicTo(kCx + 36, kCy - 18, kCx + 34, kCy + 18, kCx + 26, kCy + 30);
            back.cubicTo(kCx + 26, kCy + 10, kCx + 20, kCy - 6, kCx + 12, kCy - 10);
            back.closeSubpath();
            break;
        case 4:  // twin tails
            back.addEllipse(QPointF(kCx - 25, kCy + 6), 7, 17);
            back.addEllipse(QPointF(kCx + 25, kCy + 6), 7, 17);
            break;
        case 5:  // curly, wide
            for (int i = 0; i < 7; ++i) {
                // Seven circles on each side, 7 units apart from y 31 down to 73. Odd rows move 3
                // units inward, which gives an uneven, curly edge.
                back.addEllipse(QPointF(kCx - 22 + (i % 2) * 3, kCy - 12 + i * 7.0), 7, 7);
                back.addEllipse(QPointF(kCx + 22 - (i % 2) * 3, kCy - 12 + i * 7.0), 7, 7);
            }
            back = Merged(back);
            break;
        case 7:  // side braid
            // Five links, each 7 lower and 1.5 further left than the one before.
            for (int i = 0; i < 5; ++i) back.addEllipse(QPointF(kCx - 20 - i * 1.5, kCy + 4 + i * 7.0), 5.5, 4.5);
            back = Merged(back);
            break;
        default: break;
    }
    if (!back.isEmpty()) Fill(p, back, h);
}

void WomanHairFront(QPainter& p, const Look& look) {
    const QColor& h = look.hair;
    switch (look.style) {
        case 1: {  // straight bangs
            QPainterPath bangs = HairCap(10, 20, 25);
            Fill(p, bangs, h);
            break;
        }
        case 3: {  // bun with a hairpin
            Fill(p, HairCap(14), h);
            QPainterPath bun;
            bun.addEllipse(QPointF(kCx, kCy - 29), 9, 7);
            Fill(p, bun, h);
            p.setPen(QPen(QColor(230, 190, 60), 1.8));
            p.drawLine(QPointF(kCx - 13, kCy - 24), QPointF(kCx + 12, kCy - 34));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(220, 40, 60));
            p.drawEllipse(QPointF(kCx + 12, kCy - 34), 2.5, 2.5);
            break;
        }
        case 6: {  // pixie
            QPainterPath pixie = HairCap(11, 19.5, 25);
            Fill(p, pixie, h);
            QPainterPath sweep;
            sweep.moveTo(kCx - 18, kCy - 8);
            sweep.quadTo(kCx - 4, kCy - 22, kCx + 14, kCy - 16);
            sweep.quadTo(kCx, kCy - 14, kCx - 18, kCy - 8);
            Fill(p, sweep, h);
            break;
        }
        // Styles 0, 2, 4, 5, 7, 8 and 9 share this cap-and-fringe front.
        default: {
            // A side-swept fringe over the cap.
            Fill(p, HairCap(12, 20, 25), h);
            QPainterPath fringe;
            fringe.moveTo(kCx - 19, kCy - 4);
            fringe.quadTo(kCx - 14, kCy - 22, kCx + 6, kCy - 20);
            fringe.quadTo(kCx - 6, kCy - 14, kCx - 19, kCy - 4);
            Fill(p, fringe, h);
            break;
        }
    }
    // Accessories.
    p.setPen(QPen(QColor(120, 20, 40), 0.8));
    switch (look.style) {
        case 2:
        case 4: {  // ribbons
            p.setBrush(QColor(230, 40, 70));
            // Style 2 puts the ribbon on the right, over the ponytail. Style 4 puts one pair at
            // 20.5 and, below, a second at 64.5, each 22 units from the centre, one over each
            // tail.
            const double x = look.style == 2 ? kCx + 15 : kCx - 22;
            p.drawEllipse(QPointF(x - 4, kCy - 18), 4, 3);
            p.drawEllipse(QPointF(x + 4, kCy - 18), 4, 3);
            if (look.style == 4) {
                p.drawEllipse(QPointF(kCx + 18, kCy - 18), 4, 3);
                p.drawEllipse(QPointF(kCx + 26, kCy - 18), 4, 3);
            }
            break;
        }
        case 8: {  // a flower
            p.setBrush(QColor(255, 240, 250));
            for (int i = 0; i < 5; ++i) {
                // Five petals at 72° steps, 3.5 units from the flower's centre.
                const double a = i * 72.0 * 3.14159265358979 / 180.0;
                p.drawEllipse(QPointF(kCx + 15 + 3.5 * std::cos(a), kCy - 20 + 3.5 * std::sin(a)), 2.6, 2.6);
            }
            p.setBrush(QColor(250, 200, 40));
            p.drawEllipse(QPointF(kCx + 15, kCy - 20), 1.8, 1.8);
            break;
        }
        case 9: {  // headband
            p.setPen(QPen(QColor(240, 90, 120), 3.0, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Angles are in sixteenths of a degree, counterclockwise from three o'clock. The span
            // from 20° to 160° is the top of the ellipse, so the band arches over the crown.
            p.drawArc(QRectF(kCx - 19.5, kCy - 24, 39, 30), 20 * 16, 140 * 16);
            break;
        }
        case 0:
        case 5: {  // earrings
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(250, 210, 60));
            // The ears' lower ends are at kCy + 7.5, so the earrings hang just below them.
            p.drawEllipse(QPointF(kCx - 18, kCy + 9), 1.8, 1.8);
            p.drawEllipse(QPointF(kCx + 18, kCy + 9), 1.8, 1.8);
            break;
        }
        default: break;
    }
}

// Drawing runs in layers: background, back hair, body, head, features, front hair. `ratio` goes
// only to Canvas; every coordinate stays in 85 x 90 units.
QImage Portrait(double ratio, const Look& look, bool female, int index) {
    QImage image = Canvas(ratio, kW, kH);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    Background(p, look.background);
    QPainterPath frame;
    // The clip is inset by 2 with radius 8, inside the border stroke, so hair and shoulders cannot
    // spill past the frame. Redrawing the border after the clip is lifted covers the clipped edge.
    frame.addRoundedRect(QRectF(2, 2, kW - 4, kH - 4), 8, 8);
    p.setClipPath(frame);
    if (female) WomanHairBack(p, look);
    Body(p, look, female);
    Head(p, look);
    // Indexes 1, 4 and 7 get the plain closed mouth; every other index smiles. So pictures 192,
    // 195, 198, 402, 405 and 408 are the ones that do not smile.
    Features(p, look, female, index % 3 != 1);
    if (female) {
        WomanHairFront(p, look);
    } else {
        ManHair(p, look);
    }
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look.background.darker(220), 2.0));
    p.drawRoundedRect(QRectF(1, 1, kW - 2, kH - 2), 9, 9);
    return image;
}

}  // namespace

// One pass adds both sets: ids 191-200 for men and 401-410 for women, with names numbered from 1.
void AddPortraits(Catalog& catalog) {
    for (int i = 0; i < 10; ++i) {
        catalog.Add(191 + i, "portrait man " + std::to_string(i + 1), Portrait(catalog.Ratio(), kMen[static_cast<std::size_t>(i)], false, i));
        catalog.Add(401 + i, "portrait woman " + std::to_string(i + 1),
                    Portrait(catalog.Ratio(), kWomen[static_cast<std::size_t>(i)], true, i));
    }
}

}  // namespace zindle::assetgen
