// The artwork generator: what it writes is complete, the right size, readable by a GIF
// reader, the same on every run, and what the client is built with.

#include "media/background_ids.h"
#include "media/picture_ids.h"
#include "protocol/cp936.h"
#include "windows/hall_of_fame.h"
#include "windows/leave_notice.h"
#include "windows/score_board.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QResource>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using zindle::media::kDesignedPictures;

// Registered as a global gtest environment, so one QGuiApplication exists for every test below.
// The tests decode GIFs through Qt's image plugins and open ':/' resources while it lives.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The offscreen platform lets the application start without a display. It must be set
        // before the QGuiApplication is constructed, because the constructor reads it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    // Destroys the application after the last test, before static destructors run.
    void TearDown() override { app_.reset(); }

private:
    // QGuiApplication keeps references to argc and argv, so they are members that live as long as
    // app_. Fifteen chars hold the 14-letter name plus its terminator.
    char name_[15] = "assetgen_tests";
    // Null-terminated, as a C main's argv is.
    char* argv_[2] = {name_, nullptr};
    int argc_ = 1;
    std::unique_ptr<QGuiApplication> app_;
};

// Registration happens during static initialisation. gtest takes ownership of the environment and
// calls SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// One generator invocation. Its three output folders sit inside a temporary directory that is
// removed when the run is destroyed. The run also keeps the exit code and the generator's standard
// error.
struct GeneratorRun {
    QTemporaryDir dir;
    // Stays -1 until a run completes, and RunGenerator also yields -1 for a timeout or an abnormal
    // end.
    int exitCode = -1;
    QString errors;
    QString Assets() const { return dir.filePath("assets"); }
    QString Stage() const { return dir.filePath("stage"); }
    QString Client() const { return dir.filePath("client"); }
};

// Starts the generator binary at the compiled-in path ZINDLE_ASSETGEN and blocks until it ends. It
// returns the exit code, or -1 if the process crashed or did not finish within 180000 ms (three
// minutes), in which case it is killed. Standard error is captured only when errors is given and
// the process finished.
int RunGenerator(const QStringList& args, QString* errors = nullptr) {
    QProcess process;
    process.start(QStringLiteral(ZINDLE_ASSETGEN), args);
    if (!process.waitForFinished(180000)) {
        process.kill();
        return -1;
    }
    if (errors != nullptr) *errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The three folders are named inside the fresh temporary directory. The run is returned even when
// the generator fails, so the caller can print its errors.
std::unique_ptr<GeneratorRun> Generate() {
    auto run = std::make_unique<GeneratorRun>();
    run->exitCode = RunGenerator({"--assets", run->Assets(), "--stage", run->Stage(), "--client", run->Client()},
                                 &run->errors);
    return run;
}

// An empty array means the file could not be opened. Callers then decode a null image or see a
// size of zero.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `root`, by relative path.
std::map<QString, QByteArray> Tree(const QString& root) {
    // Keys are paths relative to root, so trees under two differently named temporary directories
    // compare entry by entry, sorted by the map.
    std::map<QString, QByteArray> files;
    // QDir::Files with Subdirectories visits files at every depth and skips the directory entries
    // themselves.
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.emplace(QDir(root).relativeFilePath(path), ReadAll(path));
    }
    return files;
}

// The size every picture the client loads must have: the size its caller gives the control.
std::map<int, QSize> ExpectedSizes() {
    namespace m = zindle::media;
    // A later assignment to the same id overwrites an earlier one, so an entry from
    // kDesignedPictures wins over any size set above it.
    std::map<int, QSize> sizes;
    for (int i = 0; i < 20; ++i) {
        // Buttons 0 and 1 are 50x30; every other button is 60x30.
        sizes[m::ButtonPic(i, 1.0)] = i < 2 ? QSize(50, 30) : QSize(60, 30);
        // 47x23 is 60x30 scaled by 0.78125 and rounded: 46.875 becomes 47 and 23.4375 becomes 23.
        // Buttons 0 and 1 get no such entry.
        if (i >= 2) sizes[m::ButtonPic(i, 0.78125)] = QSize(47, 23);
    }
    // Operation pictures 0 to 3 are 42x22, 4 and 5 are 37x38, and 6 to 11 are 120x51.
    for (int i = 0; i < 12; ++i) sizes[m::OperationPic(i)] = i < 4 ? QSize(42, 22) : i < 6 ? QSize(37, 38) : QSize(120, 51);
    const QSize awards[6] = {{199, 77}, {199, 77}, {267, 77}, {267, 77}, {403, 78}, {351, 79}};
    for (int i = 0; i < 6; ++i) sizes[m::AwardPic(i)] = awards[i];
    // These ids are given directly. Of them, 142, 143, 144, 145, 147, 149 and 156 are the ones the
    // animation test requires to move.
    sizes[142] = {246, 187};
    sizes[143] = {151, 151};
    sizes[144] = {256, 199};
    sizes[145] = {165, 148};
    sizes[146] = {316, 67};
    sizes[147] = {316, 67};
    sizes[148] = {125, 100};
    sizes[149] = {173, 82};
    sizes[156] = {173, 82};
    // Dialog pictures 6 and 7 get an invalid QSize, so the size test only requires them to exist
    // and decode.
    for (int i = 0; i < 8; ++i) sizes[m::DialogPic(i)] = i < 6 ? QSize(65, 30) : QSize();
    for (int i = 0; i < 20; ++i) sizes[m::PortraitPic(i)] = {85, 90};
    // Every tile slot from 0 through TileButtonSlot(26) inclusive is 51x79.
    for (int slot = 0; slot <= m::TileButtonSlot(26); ++slot) sizes[m::TilePic(slot)] = {51, 79};
    for (const auto& designed : kDesignedPictures) sizes[designed.id] = {designed.width, designed.height};
    return sizes;
}


// A decoded GIF: each frame converted to ARGB32, the delay in milliseconds that the reader gave
// for that frame, and the loop count as QImageReader reports it.
struct Animation {
    std::vector<QImage> frames;
    std::vector<int> delays;
    int loops = 0;
};

// Takes the bytes by value because QBuffer wraps a non-const QByteArray. Empty or unreadable input
// gives no frames, which callers assert against.
Animation Frames(QByteArray bytes) {
    Animation a;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    // Read before any frame is taken, from the header the reader has already parsed.
    a.loops = reader.loopCount();
    QImage frame;
    while (reader.canRead()) {
        // nextImageDelay describes the frame that the following read() returns, so it must be
        // queried first.
        const int delay = reader.nextImageDelay();
        if (!reader.read(&frame)) break;
        // Converting every frame to one format makes size and pixel comparisons independent of how
        // each GIF stored its colours.
        a.frames.push_back(frame.convertToFormat(QImage::Format_ARGB32));
        a.delays.push_back(delay);
    }
    return a;
}

// Share of 2 x 2 blocks whose four pixels are not all the same: a picture blown up from
// its designed size has none.
double FineBlocks(const QImage& image) {
    // Blocks start at even coordinates, so an odd last row or column is left out: a 51x79 image
    // has 25 x 39 = 975 blocks. Copying each pixel into a 2x2 square makes every block uniform,
    // which gives 0. So does an image smaller than 2x2.
    int blocks = 0;
    int fine = 0;
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y);
            ++blocks;
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c) ++fine;
        }
    }
    return blocks == 0 ? 0.0 : static_cast<double>(fine) / blocks;
}

// Mean difference per colour channel (0..255) of two pictures of one size, over the
// pixels both show.
double MeanDifference(const QImage& a, const QImage& b) {
    // Only pixels opaque in both pictures count, so transparent surroundings are ignored, and b
    // must be at least as large as a. If nothing is opaque in both, the result is 255, which fails
    // any threshold. Example: (100,50,0) against (110,50,6) gives (10+0+6)/3, about 5.3.
    double sum = 0;
    long count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAlpha(p) < 255 || qAlpha(q) < 255) continue;
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            count += 3;
        }
    }
    return count == 0 ? 255.0 : sum / static_cast<double>(count);
}

// A missing file gives empty bytes, so fromData returns a null image and the conversion keeps it
// null. Callers test this with isNull.
QImage Decode(const QByteArray& bytes) { return QImage::fromData(bytes, "GIF").convertToFormat(QImage::Format_ARGB32); }

// One run of the generator per test program serves every check of its output; the
// reproducibility check makes a second run of its own.
class GeneratorOutput : public ::testing::Test {
protected:
    // Runs once after every test of the suite. Deleting a run also deletes its temporary directory
    // with all generated files.
    static void TearDownTestSuite() {
        delete first_;
        delete second_;
        first_ = second_ = nullptr;
    }
    // The first call runs the generator and keeps the result for the rest of the suite. Every
    // call, cached or not, records a non-fatal failure if that run's exit code is nonzero, but
    // still returns the run.
    static const GeneratorRun& First() { return Ensure(first_); }
    // Only the reproducibility test calls this, so every other test costs at most one generator
    // run in total.
    static const GeneratorRun& Second() { return Ensure(second_); }
    // Reads <assets>/<id>.gif of the first run, or returns empty bytes if that file is absent.
    static QByteArray Gif(int id) { return ReadAll(QStringLiteral("%1/%2.gif").arg(First().Assets()).arg(id)); }
    // The twice-as-fine version lies beside it as <id>@2x.gif.
    static QByteArray Gif2x(int id) { return ReadAll(QStringLiteral("%1/%2@2x.gif").arg(First().Assets()).arg(id)); }

private:
    // The pointer is taken by reference so the new run lands in the static slot. release() moves
    // ownership from the unique_ptr to that slot, which TearDownTestSuite frees.
    static const GeneratorRun& Ensure(GeneratorRun*& run) {
        if (run == nullptr) run = Generate().release();
        EXPECT_EQ(run->exitCode, 0) << run->errors.toStdString();
        return *run;
    }
    static GeneratorRun* first_;
    static GeneratorRun* second_;
};

GeneratorRun* GeneratorOutput::first_ = nullptr;
GeneratorRun* GeneratorOutput::second_ = nullptr;

// Each tree spans the whole temporary directory, so assets, stage and client files all count. A
// file only in the second run changes the count; a file only in the first run fails find.
TEST_F(GeneratorOutput, IsTheSameByteForByteOnEveryRun) {
    const auto a = Tree(First().dir.path());
    const auto b = Tree(Second().dir.path());
    ASSERT_EQ(First().exitCode, 0);
    ASSERT_EQ(Second().exitCode, 0);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [path, bytes] : a) {
        const auto it = b.find(path);
        ASSERT_NE(it, b.end()) << path.toStdString();
        EXPECT_TRUE(it->second == bytes) << path.toStdString() << " differs between runs";
    }
}

TEST_F(GeneratorOutput, HasEveryPictureTheClientLoadsReadableAtItsSize) {
    const auto expected = ExpectedSizes();
    for (const auto& [id, size] : expected) {
        const QImage image = Decode(Gif(id));
        ASSERT_FALSE(image.isNull()) << "picture " << id << " is missing or unreadable";
        // An invalid expected size (dialog pictures 6 and 7) skips only the size check; those
        // pictures must still decode.
        if (size.isValid()) {
            EXPECT_EQ(image.size(), size) << "picture " << id;
        }
    }
    // The resource list names exactly these pictures, as gif/<id>.
    const QString qrc = QString::fromUtf8(ReadAll(First().Assets() + "/gif.qrc"));
    std::set<int> listed;
    // Alias and file name are captured separately and must agree, so an entry pointing gif/5 at
    // 6.gif fails. Entries written in any other form do not match and are not counted.
    QRegularExpression entry(QStringLiteral("<file alias=\"gif/(\\d+)\">(\\d+)\\.gif</file>"));
    for (auto it = entry.globalMatch(qrc); it.hasNext();) {
        const auto match = it.next();
        EXPECT_EQ(match.captured(1), match.captured(2));
        listed.insert(match.captured(1).toInt());
    }
    std::set<int> wanted;
    for (const auto& [id, size] : expected) wanted.insert(id);
    // Set equality catches both a missing id and an extra listed id. A duplicated entry collapses
    // into one and goes unnoticed.
    EXPECT_EQ(listed, wanted);
}

TEST_F(GeneratorOutput, AnimationsPlaySeveralTimedFramesOverTransparency) {
    for (int id : {142, 143, 144, 145, 147, 149, 156}) {
        // QBuffer wraps a non-const array, so the bytes are a local copy.
        QByteArray bytes = Gif(id);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QImageReader reader(&buffer, "gif");
        ASSERT_TRUE(reader.supportsAnimation()) << id;
        int frames = 0;
        std::set<QByteArray> distinct;
        QImage frame;
        bool transparent = false;
        while (reader.canRead()) {
            const int delay = reader.nextImageDelay();
            if (!reader.read(&frame)) break;
            // A zero delay fails here for any frame.
            EXPECT_GT(delay, 0) << "picture " << id << " frame " << frames;
            frame = frame.convertToFormat(QImage::Format_ARGB32);
            // Transparency is judged only at the top-left pixel: the animation passes if that
            // corner is fully transparent in at least one frame.
            transparent = transparent || qAlpha(frame.pixel(0, 0)) == 0;
            // Frames are compared by their raw ARGB32 bytes. With equal size and format, byte
            // equality means pixel equality, so the set counts distinct frames.
            distinct.insert(QByteArray(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes()));
            ++frames;
        }
        EXPECT_GE(distinct.size(), 4u) << "picture " << id << " hardly moves";
        EXPECT_TRUE(transparent) << "picture " << id << " hides what lies under it";
    }
    // The turn marker runs until it is hidden; the others are played a set number of times.
    QImageReader marker(First().Assets() + "/147.gif");
    // QImageReader reports -1 for an animation that repeats forever. The loop counts of the other
    // animations are not checked here.
    EXPECT_EQ(marker.loopCount(), -1);
}

TEST_F(GeneratorOutput, PicturesThatMeanDifferentThingsLookDifferent) {
    namespace m = zindle::media;
    // Maps each picture's raw pixel bytes to the first id that had them, so a later duplicate is
    // reported together with that first id.
    std::map<QByteArray, int> seen;
    auto unique = [&seen](int id, const QImage& image) {
        const QByteArray key(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        const auto [it, fresh] = seen.emplace(key, id);
        EXPECT_TRUE(fresh) << "pictures " << it->second << " and " << id << " are the same";
    };
    // There are 27 kinds, each with a face, a button and a greyed button slot. All of them must
    // differ from each other and from every other picture checked in this test.
    for (int k = 0; k < 27; ++k) {
        unique(m::TilePic(m::TileFaceSlot(k)), Decode(Gif(m::TilePic(m::TileFaceSlot(k)))));
        unique(m::TilePic(m::TileButtonSlot(k)), Decode(Gif(m::TilePic(m::TileButtonSlot(k)))));
        // A greyed button has no colour left.
        const QImage grey = Decode(Gif(m::TilePic(m::TileGreyButtonSlot(k))));
        unique(m::TilePic(m::TileGreyButtonSlot(k)), grey);
        // Every third pixel in each direction is sampled and transparent ones are skipped. For
        // (120,126,130), |r-g|+|g-b| is 6+4 = 10, which passes. For (120,140,130) it is 20+10 =
        // 30, which stops the test.
        for (int y = 0; y < grey.height(); y += 3) {
            for (int x = 0; x < grey.width(); x += 3) {
                const QRgb c = grey.pixel(x, y);
                if (qAlpha(c) == 0) continue;
                ASSERT_LE(std::abs(qRed(c) - qGreen(c)) + std::abs(qGreen(c) - qBlue(c)), 12)
                    << "greyed tile of kind " << k << " keeps colour at " << x << "," << y;
            }
        }
    }
    // The tile back is checked once, against all faces and buttons.
    unique(m::TilePic(m::kTileBackSlot), Decode(Gif(m::TilePic(m::kTileBackSlot))));
    for (int i = 0; i < 20; ++i) unique(m::PortraitPic(i), Decode(Gif(m::PortraitPic(i))));
    for (int i = 0; i < 20; ++i) unique(m::ButtonPic(i, 1.0), Decode(Gif(m::ButtonPic(i, 1.0))));
    // The exit dialog says what leaving means now; the title buttons show their state.
    for (int id : {m::kExitDialog, m::kExitDialogInHand, m::kExitDialogShuffle, m::kCloseButton, m::kCloseButtonHover,
                   m::kCloseButtonPressed, m::kMinimiseButton, m::kMinimiseButtonHover, m::kMinimiseButtonPressed}) {
        unique(id, Decode(Gif(id)));
    }
}

// The frame is drawn from eight pieces of the skin (in pixels: corners and edges 8 wide,
// the top 20 high, the bottom 8); the edges are stretched, so each must look the same
// all along the way it stretches, and the corners carry what only corners have.
TEST_F(GeneratorOutput, TheFrameSkinHasItsPiecesWhereTheFrameTakesThem) {
    const QImage skin = Decode(Gif(zindle::media::kFrameSkin));
    // The piece coordinates below assume exactly this size.
    ASSERT_EQ(skin.size(), QSize(46, 220));
    auto column = [&](int x, int top, int bottom) {
        std::vector<QRgb> c;
        for (int y = top; y < bottom; ++y) c.push_back(skin.pixel(x, y));
        return c;
    };
    auto row = [&](int y, int left, int right) {
        std::vector<QRgb> r;
        for (int x = left; x < right; ++x) r.push_back(skin.pixel(x, y));
        return r;
    };
    // Columns 8 to 15 of the top band (rows 0 to 19) and of the bottom band (rows 212 to 219, that
    // is 220 minus 8) must all equal column 8. Any of them can then be repeated when the frame
    // stretches sideways.
    for (int x = 8; x < 16; ++x) {
        EXPECT_EQ(column(x, 0, 20), column(8, 0, 20)) << "top edge column " << x;
        EXPECT_EQ(column(x, 212, 220), column(8, 212, 220)) << "bottom edge column " << x;
    }
    // Rows 20 to 211 of the left band (x 0 to 7) and of the right band (x 38 to 45, that is 46
    // minus 8) must equal row 20, the first row below the top band.
    for (int y = 20; y < 212; ++y) {
        EXPECT_EQ(row(y, 0, 8), row(20, 0, 8)) << "left edge row " << y;
        EXPECT_EQ(row(y, 38, 46), row(20, 38, 46)) << "right edge row " << y;
    }
    // Each corner is more than a piece of edge: it has its stud.
    EXPECT_NE(column(4, 0, 20), column(8, 0, 20));
    EXPECT_NE(column(42, 0, 20), column(8, 0, 20));
    EXPECT_NE(column(4, 212, 220), column(8, 212, 220));
    EXPECT_NE(column(42, 212, 220), column(8, 212, 220));
    // Sample points in the top corners, both side edges and the bottom edge must be fully opaque.
    for (const QPoint at : {QPoint(4, 10), QPoint(42, 10), QPoint(4, 100), QPoint(42, 100), QPoint(10, 216)}) {
        EXPECT_EQ(qAlpha(skin.pixel(at)), 255) << "the frame is opaque at " << at.x() << "," << at.y();
    }
}

TEST_F(GeneratorOutput, SpeechBubblesCarryTheirKeyColourOutsideTheShape) {
    using zindle::media::kSpeechBubbleKeyColour;
    for (int id : {zindle::media::kSpeechBubbleSeat0, zindle::media::kSpeechBubbleSeat1,
                   zindle::media::kSpeechBubbleSeat2}) {
        const QImage image = Decode(Gif(id));
        ASSERT_FALSE(image.isNull()) << id;
        // Masking off alpha compares only RGB with the key. The corner pixel (0,0) lies outside
        // the shape, so it must carry the key.
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, kSpeechBubbleKeyColour) << id;
        // Alpha 255 means the key is stored as an ordinary opaque colour, not as GIF transparency.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255) << "the key colour must be a real colour in " << id;
        // The middle of the body, where the phrase is written, is inside the shape.
        const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
        EXPECT_NE(middle & 0xFFFFFFu, kSpeechBubbleKeyColour) << id;
    }
}

TEST_F(GeneratorOutput, ChatIniHoldsTwoPhraseListsInCodePage936) {
    const QByteArray raw = ReadAll(First().Client() + "/chat.ini");
    ASSERT_FALSE(raw.isEmpty());
    // Code page 936, not UTF-8: a UTF-8 reading of the file fails.
    EXPECT_FALSE(QString::fromUtf8(raw).toUtf8() == raw);
    zindle::protocol::Cp936 cp;
    const std::string text = cp.Decode(std::string(raw.constData(), static_cast<std::size_t>(raw.size())));
    // These three bytes are the UTF-8 form of the replacement character U+FFFD. Finding one is
    // taken to mean some code had no mapping.
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "a code did not decode";
    // Splitting on CRLF leaves any lone LF inside a line, and the loop flags it.
    const QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    std::map<QString, std::map<QString, QString>> sections;
    QString section;
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << "line ends must be CRLF";
        if (line.startsWith('[')) {
            // For a header like [Phrase1], the text between the first and last character is kept.
            // Lines before any header go into a section with an empty name.
            section = line.mid(1, line.size() - 2);
        } else if (line.contains('=')) {
            // The key is the text before the first '=' and the value is everything after it, so a
            // phrase may itself contain '='. A repeated key overwrites the earlier one.
            sections[section][line.section('=', 0, 0)] = line.section('=', 1);
        }
    }
    for (const QString& name : {QStringLiteral("Phrase1"), QStringLiteral("Phrase2")}) {
        ASSERT_TRUE(sections.count(name)) << name.toStdString();
        const auto& keys = sections[name];
        bool ok = false;
        // at() throws if a section has no num key, and gtest reports that as a failure of this
        // test.
        const int num = keys.at("num").toInt(&ok);
        ASSERT_TRUE(ok);
        ASSERT_GT(num, 0);
        // Phrases must be numbered 1 through num with no gap; keys above num are ignored.
        for (int i = 1; i <= num; ++i) {
            const auto it = keys.find(QString::number(i));
            ASSERT_NE(it, keys.end()) << name.toStdString() << " lacks phrase " << i;
            EXPECT_FALSE(it->second.trimmed().isEmpty());
            EXPECT_EQ(it->second, it->second.trimmed()) << "surrounding blanks are not kept by the reader";
        }
    }
    EXPECT_TRUE(sections["Phrase1"].at("1").contains(QStringLiteral("大家好")));
}

TEST_F(GeneratorOutput, SoundsAreTheEightPcmWavesTheClientPlays) {
    const std::pair<const char*, const char*> files[] = {
        {"music", "majiang.wav"}, {"zindle", "caizhong.wav"}, {"zindle", "caihu.wav"}, {"zindle", "caicuo.wav"},
        {"zindle", "bucai.wav"},  {"zindle", "qiehuan.wav"},  {"zindle", "xuanpai.wav"}, {"music", "tishi.wav"}};
    for (const auto& [folder, name] : files) {
        // Each file lies at <stage>/common/<folder>/<name>.
        const QByteArray wav = ReadAll(QStringLiteral("%1/common/%2/%3").arg(First().Stage(), folder, name));
        // The offsets read below assume the canonical 44-byte header with data following at once.
        ASSERT_GT(wav.size(), 44) << name;
        // Casting through unsigned char stops bytes of 0x80 and above from sign-extending: bytes
        // 0x18 then 0xFC give 0xFC18 = 64536.
        auto le16 = [&wav](int at) { return static_cast<int>(static_cast<unsigned char>(wav[at])) |
                                            static_cast<int>(static_cast<unsigned char>(wav[at + 1])) << 8; };
        // Joins two 16-bit halves, low half first. qint64 keeps values of 2^31 and above positive
        // when compared with the size.
        auto le32 = [&](int at) { return static_cast<qint64>(le16(at)) | static_cast<qint64>(le16(at + 2)) << 16; };
        EXPECT_EQ(wav.mid(0, 4), "RIFF") << name;
        // The RIFF size counts everything after its own first 8 bytes.
        EXPECT_EQ(le32(4), wav.size() - 8) << name;
        EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ") << name;
        // Offset 20 holds the format tag, where 1 means PCM; offset 34 holds the bits per sample.
        EXPECT_EQ(le16(20), 1) << name << " is not PCM";
        EXPECT_EQ(le16(34), 16) << name << " is not 16-bit";
        EXPECT_EQ(wav.mid(36, 4), "data") << name;
        // The data chunk starts at 36 and must reach exactly to the end of the file, so nothing
        // may follow it.
        EXPECT_EQ(le32(40), wav.size() - 44) << name;
        int loudest = 0;
        // Each sample is read as signed 16-bit, so 64536 becomes -1000 with a loudness of 1000.
        // The peak must exceed 8000 out of at most 32768.
        for (int at = 44; at + 1 < wav.size(); at += 2) {
            loudest = std::max(loudest, std::abs(static_cast<int>(static_cast<std::int16_t>(le16(at)))));
        }
        EXPECT_GT(loudest, 8000) << name << " is nearly silent";
    }
    // The music loops: long enough not to nag, and its end runs into its start.
    const QByteArray music = ReadAll(First().Stage() + "/common/music/majiang.wav");
    // 22050 * 2 * 10 = 441000 bytes, for example ten seconds of 16-bit mono at 22050 Hz. The
    // sample rate itself is not read.
    EXPECT_GT(music.size(), 22050 * 2 * 10);
}

// Every picture comes a second time with twice the pixels each way: the same picture,
// frames and timing, painted afresh rather than blown up.
TEST_F(GeneratorOutput, HasEveryPictureTwiceAsFineWithTheSameFramesAndTiming) {
    const auto expected = ExpectedSizes();
    for (const auto& [id, size] : expected) {
        const Animation one = Frames(Gif(id));
        const Animation two = Frames(Gif2x(id));
        ASSERT_FALSE(one.frames.empty()) << id;
        ASSERT_FALSE(two.frames.empty()) << "picture " << id << " has no fine version";
        // QSize times 2 doubles both sides, so 51x79 must become 102x158.
        EXPECT_EQ(two.frames.front().size(), one.frames.front().size() * 2) << "picture " << id;
        // Delays and loop count must match exactly; the frame counts are compared just after.
        EXPECT_EQ(two.delays, one.delays) << "picture " << id;
        EXPECT_EQ(two.loops, one.loops) << "picture " << id;
        ASSERT_EQ(two.frames.size(), one.frames.size()) << "picture " << id;
        // Shrunk back to the designed size it is the designed picture, frame by frame.
        for (std::size_t f = 0; f < one.frames.size(); ++f) {
            // Smooth scaling averages each 2x2 area back into one pixel. Over pixels opaque in
            // both versions, the mean per-channel difference must stay under 12 of 255.
            const QImage shrunk = two.frames[f].scaled(one.frames[f].size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_LT(MeanDifference(shrunk, one.frames[f]), 12.0) << "picture " << id << " frame " << f;
        }
    }
    const QString qrc = QString::fromUtf8(ReadAll(First().Assets() + "/gif@2x.qrc"));
    std::set<int> listed;
    QRegularExpression entry(QStringLiteral("<file alias=\"gif/(\\d+)@2x\">(\\d+)@2x\\.gif</file>"));
    for (auto it = entry.globalMatch(qrc); it.hasNext();) {
        const auto match = it.next();
        EXPECT_EQ(match.captured(1), match.captured(2));
        listed.insert(match.captured(1).toInt());
    }
    std::set<int> wanted;
    for (const auto& [id, size] : expected) wanted.insert(id);
    EXPECT_EQ(listed, wanted);
}

TEST_F(GeneratorOutput, FinePicturesAreDrawnWithTheirOwnPixelsNotBlownUp) {
    namespace m = zindle::media;
    for (int id : {m::TilePic(m::TileButtonSlot(4)), m::PortraitPic(3), m::ButtonPic(2, 1.0), m::ButtonPic(2, 0.78125),
                   m::kTablePicture, m::kBottomBar, m::kFrameSkin, m::kSoundSettings, m::DialogPic(4), 147}) {
        // Only the first frame is checked; at() throws if the fine file yields no frames.
        const QImage fine = Frames(Gif2x(id)).frames.at(0);
        // Flat areas stay flat at any size; only the edges and the texture show the difference.
        EXPECT_GT(FineBlocks(fine), 0.02) << "picture " << id << " is its designed picture blown up";
    }
}

// A bubble's window takes its shape from the designed picture; the fine picture must not
// show the key colour inside that shape, nor anything but the key colour outside it.
TEST_F(GeneratorOutput, FineSpeechBubblesKeepTheDesignedShape) {
    using zindle::media::kSpeechBubbleKeyColour;
    for (int id : {zindle::media::kSpeechBubbleSeat0, zindle::media::kSpeechBubbleSeat1,
                   zindle::media::kSpeechBubbleSeat2}) {
        const QImage one = Decode(Gif(id));
        const QImage two = Decode(Gif2x(id));
        ASSERT_EQ(two.size(), one.size() * 2) << id;
        int mismatches = 0;
        for (int y = 0; y < two.height(); ++y) {
            for (int x = 0; x < two.width(); ++x) {
                // Each fine pixel follows the designed pixel at half its coordinates. Fine pixels
                // (6,2), (7,2), (6,3) and (7,3) all follow designed pixel (3,1).
                const bool outside = (one.pixel(x / 2, y / 2) & 0xFFFFFFu) == kSpeechBubbleKeyColour;
                const bool key = (two.pixel(x, y) & 0xFFFFFFu) == kSpeechBubbleKeyColour;
                // A mismatch is either the key inside the shape or some other colour outside it.
                if (outside != key) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << "bubble " << id;
    }
}

TEST(Generator, ReportsAFailureItCannotWriteAndLeavesNoResourceList) {
    QTemporaryDir dir;
    // A plain file named "file". Asking for assets below it makes the generator try to create a
    // folder under a file.
    const QString blocker = dir.filePath("file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString errors;
    // The pictures' folder would have to be made inside a plain file.
    const int code = RunGenerator({"--assets", blocker + "/assets", "--stage", dir.filePath("stage"), "--client",
                                   dir.filePath("client")},
                                  &errors);
    EXPECT_NE(code, 0);
    EXPECT_FALSE(errors.isEmpty());
    // The resource list must not exist after the failure.
    EXPECT_FALSE(QFile::exists(blocker + "/assets/gif.qrc"));
    // Only --assets is given here; stage and client are absent.
    EXPECT_NE(RunGenerator({"--assets", dir.filePath("a")}), 0) << "missing folders must be refused";
    // An unknown option is refused even when every folder is given.
    EXPECT_NE(RunGenerator({"--bogus", "x", "--assets", dir.filePath("a"), "--stage", dir.filePath("s"), "--client",
                            dir.filePath("c")}),
              0);
}

// The client links the same pictures as resources :/gif/<id>; they must be the generator's
// current output, not a stale copy.
TEST_F(GeneratorOutput, AreWhatTheClientIsBuiltWith) {
    // These resources are compiled into this test program, and their bytes must equal the first
    // run's files exactly.
    for (int id : {201, 202, 149, zindle::media::kTablePicture}) {
        QFile resource(QStringLiteral(":/gif/%1").arg(id));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << ":/gif/" << id;
        EXPECT_TRUE(resource.readAll() == Gif(id)) << ":/gif/" << id << " is not the generator's picture";
    }
    // QImage loads the resource by path and must decode it at 51x79.
    const QImage tile(QStringLiteral(":/gif/201"));
    EXPECT_EQ(tile.size(), QSize(51, 79));
    // The fine pictures are not in the program; they come from the resource file beside it.
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/gif/201@2x")));
    // ZINDLE_PICTURES_2X is the compiled-in path of that resource file. Registering it maps its
    // entries under ':/'.
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(ZINDLE_PICTURES_2X)));
    for (int id : {201, 149, zindle::media::kTablePicture}) {
        QFile resource(QStringLiteral(":/gif/%1@2x").arg(id));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << ":/gif/" << id << "@2x";
        EXPECT_TRUE(resource.readAll() == Gif2x(id)) << ":/gif/" << id << "@2x is not the generator's picture";
    }
    // Unregistered again so later tests see only the compiled-in resources.
    QResource::unregisterResource(QStringLiteral(ZINDLE_PICTURES_2X));
}

// Relative luminance and contrast ratio as the web's readability guidelines define them.
double Luminance(QRgb c) {
    // Each channel is linearised from sRGB: at or below 0.03928 it is divided by 12.92, above that
    // it is offset and raised to 2.4. The three weights sum to 1, so white has luminance 1.
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The ratio ranges from 1 for equal luminance to 21. White against black gives 1.05/0.05 = 21;
    // pure red 0xFF0000 against black gives 0.2626/0.05 = 5.25.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The lowest contrast of `fore` against the picture's pixels under `at`.
double WorstContrast(const QImage& back, const zindle::platform::Geometry& at, QRgb fore, QPoint& where) {
    // Starts above the highest possible ratio of 21, so the first pixel always replaces it. An
    // empty rectangle returns 100 and leaves where unchanged.
    double worst = 100;
    // Geometry fields are cast to int, dropping any fraction, and the rectangle must lie inside
    // back.
    for (int y = static_cast<int>(at.top); y < static_cast<int>(at.top + at.height); ++y) {
        for (int x = static_cast<int>(at.left); x < static_cast<int>(at.left + at.width); ++x) {
            const double c = Contrast(fore, back.pixel(x, y));
            if (c < worst) {
                worst = c;
                where = {x, y};
            }
        }
    }
    return worst;
}

// Text the client sets on a picture reads on every pixel behind it (at least 4.5:1): the
// notice of a player sent away, the names on the score board.
TEST_F(GeneratorOutput, TextOnTheWindowsPicturesReadsOnEveryPixelBehindIt) {
    // The windows are built only to read their labels' geometry and colours.
    const zindle::windows::LeaveNotice notice;
    const zindle::windows::ScoreBoard board;
    const zindle::windows::HallOfFame hall;
    // label refers to a member of notice, board or hall, all of which outlive the array.
    struct Case {
        const char* what;
        int picture;
        const zindle::platform::Control& label;
        QRgb colour;
    };
    // A name turns red (a win call), green or yellow (a hand read back from the file).
    const Case cases[] = {{"leave notice", zindle::media::kNoticeDialog, notice.text, notice.text.ForeColor()},
                          {"score board name 0", zindle::media::kScoreBoard, board.names[0], board.names[0].ForeColor()},
                          {"score board name 1 red", zindle::media::kScoreBoard, board.names[1], 0xFF0000},
                          {"score board name 1 green", zindle::media::kScoreBoard, board.names[1], 0x00FF00},
                          {"score board name 2 yellow", zindle::media::kScoreBoard, board.names[2], 0xFFFF00},
                          {"hall of fame name 0", zindle::media::kHallOfFame, hall.names[0], hall.names[0].ForeColor()},
                          {"hall of fame name 2", zindle::media::kHallOfFame, hall.names[2], hall.names[2].ForeColor()}};
    // Each case tests the label's colour against every pixel of the picture inside the label's
    // rectangle. The colours are written as 0xRRGGBB, and alpha plays no part in luminance.
    for (const Case& c : cases) {
        const QImage back = Decode(Gif(c.picture));
        ASSERT_FALSE(back.isNull()) << c.what;
        QPoint where;
        // where receives the pixel with the lowest ratio, printed when that ratio is below 4.5.
        const double worst = WorstContrast(back, c.label.Geom(), c.colour, where);
        EXPECT_GE(worst, 4.5) << c.what << " at " << where.x() << "," << where.y();
    }
}

}  // namespace
