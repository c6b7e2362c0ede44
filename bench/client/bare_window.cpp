// The reference of the start-up and memory benchmark: a bare Qt window of the table's size
// with 150 picture labels and a caption in the CJK font the client uses. Its first paint
// is marked the way the client's is (ZINDLE_PAINT_MARK).

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>

#include "platform/qt/first_paint_mark.h"

namespace {

constexpr int kLabels = 150;

QPixmap Picture(int i) {
    // Pictures of the sizes a table shows: tiles, portraits, buttons.
    const int w = 30 + (i * 7) % 70;
    const int h = 40 + (i * 11) % 60;
    QPixmap pixmap(w, h);
    pixmap.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
    QPainter painter(&pixmap);
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QString::number(i));
    return pixmap;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QString::fromUtf8("zindle 桌"));
    window.resize(1024, 768);
    window.setStyleSheet("background: #1e3a2c;");
    for (int i = 0; i < kLabels; ++i) {
        auto* label = new QLabel(&window);
        label->setPixmap(Picture(i));
        label->move((i % 15) * 68, (i / 15) * 70 + 40);
    }
    auto* caption = new QLabel(QString::fromUtf8("杭州 · 玩家一 · 游戏将在15秒内开始"), &window);
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("sans-serif")});
    font.setPointSize(12);
    caption->setFont(font);
    caption->move(10, 10);
    const char* mark = std::getenv("ZINDLE_PAINT_MARK");
    if (mark != nullptr && *mark != '\0') new zindle::platform::qt::FirstPaintMark(window, QString::fromLocal8Bit(mark));
    window.show();
    return QApplication::exec();
}
