// Build-time artwork generator: paints every picture of the game with QPainter, encodes
// them with the project's GIF encoder, synthesises the sound files and writes chat.ini.
//
//   zindle_assetgen --assets DIR --stage DIR --client DIR [--sheet FILE] [--icons DIR]
//
// DIR of --assets receives <id>.gif for every picture and gif.qrc listing them as
// gif/<id>, and the same pictures painted with twice the pixels each way as <id>@2x.gif,
// listed in gif@2x.qrc as gif/<id>@2x (for screens with more pixels per point); --stage receives common/music and common/zindle with the WAV files; --client
// receives chat.ini; --icons receives the application icon as a hicolor theme tree
// (hicolor/NxN/apps/zindle.png and hicolor/scalable/apps/zindle.svg). The output depends on nothing but this program: the same bytes on
// every run.

#include "art.h"
#include "media/background_ids.h"
#include "media/gif/gif_encoder.h"
#include "outputs.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zindle::assetgen::Catalog;
using zindle::assetgen::Picture;

struct Options {
    QString assets;
    QString stage;
    QString client;
    QString sheet;
    QString icons;
};

Options ParseOptions(const QStringList& args) {
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (i + 1 >= args.size()) throw std::runtime_error("missing value after " + arg.toStdString());
        const QString value = args[++i];
        if (arg == QLatin1String("--assets")) {
            options.assets = value;
        } else if (arg == QLatin1String("--stage")) {
            options.stage = value;
        } else if (arg == QLatin1String("--client")) {
            options.client = value;
        } else if (arg == QLatin1String("--sheet")) {
            options.sheet = value;
        } else if (arg == QLatin1String("--icons")) {
            options.icons = value;
        } else {
            throw std::runtime_error("unknown option " + arg.toStdString());
        }
    }
    if (options.assets.isEmpty() || options.stage.isEmpty() || options.client.isEmpty()) {
        throw std::runtime_error("usage: zindle_assetgen --assets DIR --stage DIR --client DIR [--sheet FILE] [--icons DIR]");
    }
    return options;
}

void MakeDir(const QString& path) {
    if (!QDir().mkpath(path)) throw std::runtime_error("cannot create folder " + path.toStdString());
}

// Whole file or nothing: a failed run never leaves a half-written file behind.
void WriteFile(const QString& path, const char* data, qint64 size) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size || !file.commit()) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    }
}

void WriteFile(const QString& path, const std::vector<std::uint8_t>& bytes) {
    WriteFile(path, reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void RequireFont() {
    // Without the CJK face every label would silently fall back to boxes or another face.
    const QString family = QStringLiteral("WenQuanYi Micro Hei");
    if (!QFontDatabase::families().contains(family) ||
        QFontInfo(zindle::assetgen::CjkFont(12)).family() != family) {
        throw std::runtime_error("font family \"WenQuanYi Micro Hei\" is not installed (fonts-wqy-microhei)");
    }
}

std::vector<std::uint8_t> Encode(const Picture& picture) {
    namespace gif = zindle::media::gif;
    const QImage& first = picture.frames.front().image;
    gif::EncodeOptions options;
    options.canvasWidth = first.width();
    options.canvasHeight = first.height();
    options.loops = picture.frames.size() > 1 ? picture.loops : -1;
    std::vector<gif::EncodeFrame> frames;
    for (const auto& frame : picture.frames) {
        gif::EncodeFrame out;
        out.width = frame.image.width();
        out.height = frame.image.height();
        out.delayMs = frame.delayMs;
        // Frames are whole pictures: each one clears what the previous one left.
        out.disposal = picture.frames.size() > 1 ? gif::Disposal::Background : gif::Disposal::None;
        out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
        for (int y = 0; y < out.height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.image.constScanLine(y));
            std::copy(line, line + out.width, out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
        }
        frames.push_back(std::move(out));
    }
    return gif::EncodeGif(options, frames);
}

void CheckDesignedSizes(const std::map<int, Picture>& pictures, int ratio) {
    for (const auto& designed : zindle::media::kDesignedPictures) {
        const auto it = pictures.find(designed.id);
        if (it == pictures.end()) throw std::logic_error("designed picture " + std::to_string(designed.id) + " is not drawn");
        const QSize size = it->second.frames.front().image.size();
        if (size != QSize(designed.width, designed.height) * ratio) {
            throw std::logic_error("designed picture " + std::to_string(designed.id) + " has the wrong size");
        }
    }
}

int Run(const QStringList& args) {
    const Options options = ParseOptions(args);
    RequireFont();

    MakeDir(options.assets);
    // The designed pictures, then the same at twice the pixels each way: only a screen
    // that shows more than one pixel per designed pixel loads the second set.
    std::map<int, Picture> designed;
    std::map<int, std::vector<std::uint8_t>> gifs;
    for (const int ratio : {1, 2}) {
        Catalog catalog(ratio);
        zindle::assetgen::AddTiles(catalog);
        zindle::assetgen::AddPortraits(catalog);
        zindle::assetgen::AddControls(catalog);
        zindle::assetgen::AddAnimations(catalog);
        zindle::assetgen::AddTable(catalog);
        zindle::assetgen::AddWindows(catalog);
        CheckDesignedSizes(catalog.All(), ratio);

        const QString suffix = ratio == 1 ? QString() : QStringLiteral("@%1x").arg(ratio);
        QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
        for (const auto& [id, picture] : catalog.All()) {
            auto bytes = Encode(picture);
            WriteFile(QStringLiteral("%1/%2%3.gif").arg(options.assets).arg(id).arg(suffix), bytes);
            qrc += QStringLiteral("  <file alias=\"gif/%1%2\">%1%2.gif</file>\n").arg(id).arg(suffix).toUtf8();
            if (ratio == 1) gifs.emplace(id, std::move(bytes));
        }
        qrc += "</qresource>\n</RCC>\n";
        WriteFile(QStringLiteral("%1/gif%2.qrc").arg(options.assets, suffix), qrc.constData(), qrc.size());
        if (ratio == 1) designed = catalog.All();
    }

    for (const auto& sound : zindle::assetgen::MakeSounds()) {
        const QString folder = QStringLiteral("%1/common/%2").arg(options.stage, QString::fromStdString(sound.folder));
        MakeDir(folder);
        WriteFile(folder + QLatin1Char('/') + QString::fromStdString(sound.name), sound.bytes);
    }

    MakeDir(options.client);
    const std::string ini = zindle::assetgen::MakeChatIni();
    WriteFile(options.client + QStringLiteral("/chat.ini"), ini.data(), static_cast<qint64>(ini.size()));

    if (!options.icons.isEmpty()) {
        // The sizes desktops ask the theme for, from panels and menus to software centres.
        for (int pixels : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(options.icons).arg(pixels);
            MakeDir(folder);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!zindle::assetgen::MakeIcon(pixels).save(&buffer, "PNG")) throw std::runtime_error("cannot encode the icon");
            WriteFile(folder + QStringLiteral("/zindle.png"), png.constData(), png.size());
        }
        const QString scalable = options.icons + QStringLiteral("/hicolor/scalable/apps");
        MakeDir(scalable);
        const std::string svg = zindle::assetgen::MakeIconSvg();
        WriteFile(scalable + QStringLiteral("/zindle.svg"), svg.data(), static_cast<qint64>(svg.size()));
    }

    if (!options.sheet.isEmpty()) {
        const QImage sheet = zindle::assetgen::MakeContactSheet(designed, gifs);
        QSaveFile file(options.sheet);
        if (!file.open(QIODevice::WriteOnly) || !sheet.save(&file, "PNG") || !file.commit()) {
            throw std::runtime_error("cannot write " + options.sheet.toStdString());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A build step never has a display: paint off screen whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        return Run(QGuiApplication::arguments());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zindle_assetgen: %s\n", e.what());
        return 1;
    }
}
