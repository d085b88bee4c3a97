// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/Resources.h"

#include "resources/BuiltInImages.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// gtest finds printers of Qt's types beside them, in the global namespace.
void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace kostolux {
namespace {

// gtest runs this once before the first test, so the ":/" paths are registered by the time any
// picture is loaded.
class ResourcesEnv final : public ::testing::Environment {
public:
    void SetUp() override { InitResources(); }
};
// The initialiser runs before main and therefore before the tests start. gtest takes ownership of
// the object, so it must not be deleted here.
const auto* const resourcesEnv = ::testing::AddGlobalTestEnvironment(new ResourcesEnv);

// Brings every picture to one format, because QImage's comparison and the raw pixel values depend
// on it. A picture that cannot be loaded stays null, and CountPixels then finds 0 pixels in it.
QImage Load(const char* path) {
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
}

// Demands a true grey, with all three channels equal and between 0xb0 and 0xe0. 0xc0c0c0 passes;
// white fails, as 0xff lies above the range.
bool IsLightGrey(QRgb p) {
    return qAlpha(p) == 255 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) >= 0xb0 &&
           qRed(p) <= 0xe0;
}
// The colour tests use thresholds instead of exact values, so slightly blended pixels count too.
// Yellow (255, 255, 0) is not red, because its green is not below 80.
bool IsRed(QRgb p) {
    return qAlpha(p) > 200 && qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80;
}
bool IsYellow(QRgb p) {
    return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80;
}
// The lower bound of 120 admits a dark green such as (0, 128, 0), which a bound like that for red
// would miss.
bool IsGreen(QRgb p) {
    return qAlpha(p) > 200 && qGreen(p) > 120 && qRed(p) < 80 && qBlue(p) < 80;
}
bool IsBlack(QRgb p) {
    return qAlpha(p) > 200 && qRed(p) < 50 && qGreen(p) < 50 && qBlue(p) < 50;
}
// Finds any colour, whatever its hue. Qt gives saturation from 0 to 255 and a grey has 0; (200,
// 150, 150) has about 63 and counts. Nearly transparent pixels, with alpha up to 40, are passed
// over, since their colour can hardly be seen.
bool IsSaturated(QRgb p) {
    const QColor c = QColor::fromRgba(p);
    return c.alpha() > 40 && c.hsvSaturation() > 60;
}

// Takes a plain function pointer, so a lambda can be passed as long as it captures nothing.
int CountPixels(const QImage& image, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// The last column and row are one less than the size: in a picture of 16 by 16 the corners lie at
// 0 and 15.
std::vector<QPoint> Corners(const QImage& image) {
    const int r = image.width() - 1, b = image.height() - 1;
    return {{0, 0}, {r, 0}, {0, b}, {r, b}};
}

// ---------------------------------------------------------------------------------------------
// Every alias the program uses loads as a picture of its size.

struct TAlias final {
    // Path within the compiled-in resources, in Latin-1, as the tests convert it with fromLatin1.
    const char* path;
    int width;
    int height;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TAlias& c) {
    return out << c.path;
}

class ResourceAliasTest : public ::testing::TestWithParam<TAlias> {};

// Tells a missing alias from a file that is there but does not decode, then loads the picture both
// as QImage and as QPixmap. The sizes must be exact, as a wrong one would otherwise pass
// unnoticed.
TEST_P(ResourceAliasTest, LoadsWithItsSize) {
    const TAlias alias = GetParam();
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(alias.path))) << alias.path;
    const QImage image(QString::fromLatin1(alias.path));
    ASSERT_FALSE(image.isNull()) << alias.path;
    EXPECT_EQ(image.width(), alias.width) << alias.path;
    EXPECT_EQ(image.height(), alias.height) << alias.path;
    const QPixmap pixmap(QString::fromLatin1(alias.path));
    EXPECT_EQ(pixmap.size(), QSize(alias.width, alias.height)) << alias.path;
}

// The strip holds its frames side by side, so its width is GlyphSize times the number of frames
// while its height is that of a single glyph. An alias added to the program needs a line here to
// be checked.
INSTANTIATE_TEST_SUITE_P(
    AllAliases, ResourceAliasTest,
    ::testing::Values(TAlias{MainIconPath, 32, 32}, TAlias{IconBlackPath, 32, 32},
                      TAlias{IconBlack16Path, 16, 16}, TAlias{IconRedPath, 32, 32},
                      TAlias{IconRed16Path, 16, 16}, TAlias{HandCursorPath, 32, 32},
                      TAlias{StartStopGlyphPath, GlyphSize* StartStopGlyphFrames, GlyphSize},
                      TAlias{StartGlyphPath, GlyphSize, GlyphSize},
                      TAlias{StopGlyphPath, GlyphSize, GlyphSize},
                      TAlias{StartDisabledGlyphPath, GlyphSize, GlyphSize},
                      TAlias{StopDisabledGlyphPath, GlyphSize, GlyphSize}));

TEST(ResourceFilesTest, NoSvgIsCompiledIn) {
    // The program must load its pictures without Qt's SVG plugin.
    ASSERT_TRUE(QDir(QStringLiteral(":/icons")).entryList().contains(QLatin1String("IconRed.png")));
    // With a known PNG seen above, an empty list now means that there is no SVG and not that the
    // resources are unregistered. Each folder is named because entryList does not descend into
    // subfolders.
    QStringList svgs;
    for (const QString& dir : {QStringLiteral(":/icons"), QStringLiteral(":/cursors"),
                               QStringLiteral(":/glyphs"), QStringLiteral(":/")})
        for (const QString& name : QDir(dir).entryList(QDir::Files))
            if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
                svgs << dir + QLatin1Char('/') + name;
    EXPECT_TRUE(svgs.isEmpty()) << svgs.join(QLatin1String(", ")).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Tray icons: the black one on a transparent ground, the red one on opaque light grey, both
// the same telephone.

struct TIconPair final {
    // The two colours of one size, so that they can be compared pixel by pixel.
    const char* black;
    const char* red;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TIconPair& c) {
    return out << c.black;
}

class TrayIconTest : public ::testing::TestWithParam<TIconPair> {};

// The bounds grow with the picture. At 32 by 32 there must be more than 128 yellow and more than
// 32 black pixels, at 16 by 16 more than 32 and more than 16. No red is allowed, so the two states
// cannot be mixed up.
TEST_P(TrayIconTest, BlackIconHasTransparentCornersAndBlackDollars) {
    const QImage black = Load(GetParam().black);
    for (const QPoint& p : Corners(black))
        EXPECT_EQ(qAlpha(black.pixel(p)), 0) << p.x() << "," << p.y();
    EXPECT_GT(CountPixels(black, IsYellow), black.width() * black.height() / 8);
    EXPECT_GT(CountPixels(black, IsBlack), black.width());
    EXPECT_EQ(CountPixels(black, IsRed), 0);
}

TEST_P(TrayIconTest, RedIconIsOpaqueLightGreyBehindRedDollars) {
    const QImage red = Load(GetParam().red);
    for (const QPoint& p : Corners(red))
        EXPECT_TRUE(IsLightGrey(red.pixel(p)))
            << p.x() << "," << p.y() << " " << std::hex << red.pixel(p);
    // ASSERT stops at the first pixel that is not opaque; EXPECT would print a line for each one.
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x)
            ASSERT_EQ(qAlpha(red.pixel(x, y)), 255) << x << "," << y;
    EXPECT_GT(CountPixels(red, IsRed), red.width());
}

TEST_P(TrayIconTest, BothShowTheSameTelephone) {
    const QImage black = Load(GetParam().black);
    const QImage red = Load(GetParam().red);
    // Must hold before the loop, which reads both pictures at the coordinates of the first.
    ASSERT_EQ(black.size(), red.size());
    int yellow = 0;
    for (int y = 0; y < black.height(); ++y)
        for (int x = 0; x < black.width(); ++x) {
            const QRgb b = black.pixel(x, y);
            // Compares only fully opaque yellow. A half-transparent edge pixel of the black icon
            // has no equal in the red one, where every pixel is opaque.
            if (qAlpha(b) == 255 && IsYellow(b)) {
                ++yellow;
                EXPECT_EQ(red.pixel(x, y), b) << x << "," << y;
            }
        }
    // Without a yellow pixel the loop would compare nothing and pass.
    EXPECT_GT(yellow, 0);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, TrayIconTest,
                         ::testing::Values(TIconPair{IconBlackPath, IconRedPath},
                                           TIconPair{IconBlack16Path, IconRed16Path}));

TEST(ResourceFilesTest, MainIconIsTheBlackTrayIcon) {
    // Compares size and every pixel, so the two aliases must give the same picture, not just
    // similar ones.
    EXPECT_EQ(Load(MainIconPath), Load(IconBlackPath));
}

// ---------------------------------------------------------------------------------------------

TEST(HandCursorTest, HotSpotIsTheTopOfTheFingerTip) {
    const QImage hand = Load(HandCursorPath);
    // pixel() may be called only for coordinates inside the picture, so the hot spot is checked
    // against its bounds first.
    ASSERT_TRUE(hand.valid(HandCursorHotX, HandCursorHotY));
    EXPECT_EQ(qAlpha(hand.pixel(HandCursorHotX, HandCursorHotY)), 255);

    // Finds the first row with a pixel that is not wholly transparent. The break leaves the inner
    // loop, and the top < 0 condition then ends the outer one; -1 would mean an empty picture.
    int top = -1;
    for (int y = 0; y < hand.height() && top < 0; ++y)
        for (int x = 0; x < hand.width(); ++x)
            if (qAlpha(hand.pixel(x, y)) != 0) {
                top = y;
                break;
            }
    EXPECT_EQ(top, HandCursorHotY);
    // The tip is narrow, and the hot spot sits in its middle.
    int left = -1, right = -1;
    // Keeps the first and the last visible column of the hot spot's row; gaps between them do not
    // matter.
    for (int x = 0; x < hand.width(); ++x)
        if (qAlpha(hand.pixel(x, HandCursorHotY)) != 0) {
            if (left < 0)
                left = x;
            right = x;
        }
    // Worked through: columns 10 to 13 differ by 3, which is narrow enough. Their middle is 23 / 2
    // = 11 in whole numbers, so a hot spot at 10, 11 or 12 would pass. The tolerance of 1 is
    // needed because an even width has no middle column.
    EXPECT_LE(right - left, 4);
    EXPECT_LE(std::abs((left + right) / 2 - HandCursorHotX), 1);
    // Outside the hand the picture is transparent, so the cursor is no square.
    for (const QPoint& p : Corners(hand))
        EXPECT_EQ(qAlpha(hand.pixel(p)), 0);
}

// ---------------------------------------------------------------------------------------------

TEST(StartStopGlyphTest, FramesAreTheSingleGlyphsInButtonStateOrder) {
    // Frame i starts at i * GlyphSize. The frames must follow this order because a button picks
    // one by its state's number; pressed and held down both show the stop glyph. Changing a single
    // glyph means changing the strip as well, or this fails.
    const QImage strip = Load(StartStopGlyphPath);
    auto frame = [&](int i) { return strip.copy(i * GlyphSize, 0, GlyphSize, GlyphSize); };
    EXPECT_EQ(frame(0), Load(StartGlyphPath)) << "up";
    EXPECT_EQ(frame(1), Load(StartDisabledGlyphPath)) << "disabled";
    EXPECT_EQ(frame(2), Load(StopGlyphPath)) << "pressed";
    EXPECT_EQ(frame(3), Load(StopGlyphPath)) << "held down";
}

TEST(StartStopGlyphTest, StartIsGreenStopIsRedDisabledIsGrey) {
    const QImage start = Load(StartGlyphPath);
    const QImage stop = Load(StopGlyphPath);
    // At least 21 pixels of the right colour are asked for, so a few stray ones do not do, and the
    // other glyph's colour must not appear at all.
    EXPECT_GT(CountPixels(start, IsGreen), 20);
    EXPECT_EQ(CountPixels(start, IsRed), 0);
    EXPECT_GT(CountPixels(stop, IsRed), 20);
    EXPECT_EQ(CountPixels(stop, IsGreen), 0);
    for (const char* path : {StartDisabledGlyphPath, StopDisabledGlyphPath}) {
        const QImage grey = Load(path);
        EXPECT_EQ(CountPixels(grey, IsSaturated), 0) << path;
        // A wholly transparent picture would have no colour either, so the disabled glyphs must
        // also have enough opaque pixels to be seen.
        EXPECT_GT(CountPixels(grey, [](QRgb p) { return qAlpha(p) > 200; }), 20) << path;
    }
    for (const char* path :
         {StartGlyphPath, StopGlyphPath, StartDisabledGlyphPath, StopDisabledGlyphPath})
        for (const QPoint& p : Corners(Load(path)))
            EXPECT_EQ(qAlpha(Load(path).pixel(p)), 0) << path;
}

// ---------------------------------------------------------------------------------------------
// The pictures compiled in as pixels are those of their files, in the format the PNG decoder
// gives them, so that a pixmap made of them is the one the file makes.

struct TBuiltIn final {
    // Names the picture compiled in as pixels; path below names the file it has to agree with.
    TBuiltInImage image;
    const char* path;
};

std::ostream& operator<<(std::ostream& out, const TBuiltIn& c) {
    return out << c.path;
}

class BuiltInImageTest : public ::testing::TestWithParam<TBuiltIn> {};

// Ties each built-in picture to its resource file. Whoever changes the file has to renew the
// pixels too, or this fails.
TEST_P(BuiltInImageTest, IsThePictureOfItsFile) {
    const QImage decoded(QString::fromLatin1(GetParam().path));
    ASSERT_FALSE(decoded.isNull());
    const QImage built = BuiltInImage(GetParam().image);
    // Compared before any conversion, since converting both to ARGB32 would hide a different
    // format.
    EXPECT_EQ(built.format(), decoded.format());
    EXPECT_EQ(built.size(), decoded.size());
    EXPECT_TRUE(built.convertToFormat(QImage::Format_ARGB32) == Load(GetParam().path));
    // Compares once more by way of a pixmap, the form in which the pictures are shown; the
    // conversion depends on the image's format.
    EXPECT_TRUE(QPixmap::fromImage(built).toImage() ==
                QPixmap(QString::fromLatin1(GetParam().path)).toImage());
}

INSTANTIATE_TEST_SUITE_P(
    AllBuiltIn, BuiltInImageTest,
    ::testing::Values(TBuiltIn{TBuiltInImage::StartGlyph, StartGlyphPath},
                      TBuiltIn{TBuiltInImage::StartDisabledGlyph, StartDisabledGlyphPath},
                      TBuiltIn{TBuiltInImage::StopGlyph, StopGlyphPath},
                      TBuiltIn{TBuiltInImage::StopDisabledGlyph, StopDisabledGlyphPath},
                      TBuiltIn{TBuiltInImage::IconBlack16, IconBlack16Path},
                      TBuiltIn{TBuiltInImage::IconBlack, IconBlackPath},
                      TBuiltIn{TBuiltInImage::IconRed16, IconRed16Path},
                      TBuiltIn{TBuiltInImage::IconRed, IconRedPath}));

// ---------------------------------------------------------------------------------------------
// Help documents: the names the menu opens, German HTML that stands on its own.

const QString DocDir = QStringLiteral(KOSTOLUX_DOC_DIR);
// Serves both as the parameters of HelpDocumentTest and as the set of documents that must link to
// each other. A name added here therefore also requires links from and to the others.
const QStringList DocNames = {QStringLiteral("kostolux.htm"), QStringLiteral("faq.htm"),
                              QStringLiteral("whatsnew.htm")};

// Gives an empty string when the file cannot be opened, which the fixture's SetUp reports. Bytes
// that are not valid UTF-8 become the replacement character, and the UTF-8 test looks for exactly
// that.
QString ReadDoc(const QString& name) {
    QFile file(DocDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Reduces a document to its running text. Tags vanish without leaving a space, so a caption with
// markup inside still matches, and simplified() turns line breaks and runs of blanks into single
// spaces, so one that wraps in the source matches too. Entities other than these two stay as
// written.
QString WithoutTags(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .simplified();
}

// Reads the document named by the parameter afresh for each test. If it is missing or empty the
// ASSERT skips the test body, so no check for something absent can pass on an empty text.
class HelpDocumentTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        html_ = ReadDoc(GetParam());
        ASSERT_FALSE(html_.isEmpty()) << GetParam().toStdString();
    }
    QString html_;
};

TEST_P(HelpDocumentTest, IsGermanUtf8Html5WithTitle) {
    EXPECT_TRUE(html_.startsWith(QLatin1String("<!DOCTYPE html>"), Qt::CaseInsensitive));
    EXPECT_TRUE(html_.contains(QLatin1String("<html lang=\"de\">")));
    EXPECT_TRUE(html_.contains(QLatin1String("<meta charset=\"utf-8\">")));
    // The pattern asks for at least one character, so an empty title does not match.
    const auto title = QRegularExpression(QStringLiteral("<title>([^<]+)</title>")).match(html_);
    ASSERT_TRUE(title.hasMatch());
    EXPECT_TRUE(title.captured(1).contains(QLatin1String("Kostolux Pro")));
    EXPECT_FALSE(html_.contains(QChar::ReplacementCharacter)) << "not valid UTF-8";
}

TEST_P(HelpDocumentTest, NeedsNothingFromOutside) {
    EXPECT_FALSE(html_.contains(QLatin1String("<script"), Qt::CaseInsensitive));
    EXPECT_FALSE(html_.contains(QLatin1String("<link"), Qt::CaseInsensitive));
    EXPECT_FALSE(html_.contains(QLatin1String("<img"), Qt::CaseInsensitive));
    EXPECT_FALSE(html_.contains(QLatin1String("url("), Qt::CaseInsensitive));
    // Finds inline event handlers by their form: a blank, "on", letters and an equals sign, as in
    // onclick="...". Together with the checks above this keeps scripts, style sheets, pictures and
    // CSS references out of the documents.
    EXPECT_FALSE(html_.contains(QRegularExpression(QStringLiteral("\\son[a-z]+\\s*="))));
}

// Keeps a stack of open tags. For <p><b>x</b></p> it grows to p, b; </b> takes off b, </p> takes
// off p, and an empty stack at the end means balance. Crossed tags such as <p><b></p> fail,
// because the last one opened is b.
TEST_P(HelpDocumentTest, TagsAreBalanced) {
    // These elements have no closing tag and must not go on the stack. A document that uses
    // another such element needs it added here.
    static const QSet<QString> voidTags = {QStringLiteral("meta"), QStringLiteral("br"),
                                           QStringLiteral("hr"), QStringLiteral("wbr")};
    QString text = html_;
    // Comments go first, as tags inside them do not count. The option lets the dot match line
    // breaks too, so comments of several lines are removed whole.
    text.remove(QRegularExpression(QStringLiteral("<!--.*?-->"),
                                   QRegularExpression::DotMatchesEverythingOption));
    // The first group is "/" for a closing tag and empty for an opening one. The doctype does not
    // match, as a name has to begin with a letter.
    const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z][a-zA-Z0-9]*)\\b[^>]*>"));
    QStringList open;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(2).toLower();
        if (voidTags.contains(name))
            continue;
        if (m.captured(1).isEmpty()) {
            open << name;
            continue;
        }
        ASSERT_FALSE(open.isEmpty()) << "</" << name.toStdString() << "> without opening";
        // The offset counts in the text without comments, so it can be smaller than the position
        // in the file.
        ASSERT_EQ(open.last(), name) << "at offset " << m.capturedStart();
        open.removeLast();
    }
    EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char(' ')).toStdString();
    // Stray angle brackets and ampersands in the text break the parse in some browsers.
    EXPECT_FALSE(WithoutTags(text).contains(QLatin1Char('<')));
    // An ampersand must begin a named entity or a decimal number: "&amp;" and "&#8222;" pass, a
    // bare "&" and the hexadecimal form "&#x20;" do not.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("&(?![a-zA-Z]+;|#[0-9]+;)"))));
}

TEST_P(HelpDocumentTest, LinksToTheOtherTwoAndEveryLinkResolves) {
    QSet<QString> linkedDocs;
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (auto it = href.globalMatch(html_); it.hasNext();) {
        const QString target = it.next().captured(1);
        // Links must stay among the local files, so anything with a scheme and "://" fails.
        ASSERT_FALSE(target.contains(QLatin1String("://"))) << target.toStdString();
        // Splits the target at the hash: "faq.htm#kosten" gives the file faq.htm and the anchor
        // kosten, while "#kosten" has no file and means the document itself. Without a hash the
        // whole target is the file.
        const qsizetype hash = target.indexOf(QLatin1Char('#'));
        const QString file = hash < 0 ? target : target.left(hash);
        const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
        const QString doc = file.isEmpty() ? GetParam() : file;
        ASSERT_TRUE(QFileInfo::exists(DocDir + QLatin1Char('/') + doc)) << target.toStdString();
        // The document itself may get in here through its own anchors. That does no harm, as the
        // loop below asks only for the others.
        linkedDocs.insert(doc);
        if (!anchor.isEmpty()) {
            // Looks for the id as literal text in the target document, so ids have to be written
            // with double quotes.
            EXPECT_TRUE(ReadDoc(doc).contains(QStringLiteral("id=\"%1\"").arg(anchor)))
                << GetParam().toStdString() << " -> " << target.toStdString();
        }
    }
    for (const QString& other : DocNames)
        if (other != GetParam()) {
            EXPECT_TRUE(linkedDocs.contains(other))
                << GetParam().toStdString() << " does not link " << other.toStdString();
        }
}

TEST_P(HelpDocumentTest, IdsAreUnique) {
    QSet<QString> ids;
    // The blank in front keeps attributes that merely end in "id", such as data-id, from being
    // counted.
    const QRegularExpression id(QStringLiteral("\\sid=\"([^\"]+)\""));
    for (auto it = id.globalMatch(html_); it.hasNext();) {
        const QString value = it.next().captured(1);
        EXPECT_FALSE(ids.contains(value)) << value.toStdString();
        ids.insert(value);
    }
}

INSTANTIATE_TEST_SUITE_P(AllDocuments, HelpDocumentTest, ::testing::ValuesIn(DocNames),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // gtest allows letters, digits and underscores in these names but no
                             // dot, so "faq.htm" becomes "faq". The part before the first dot must
                             // therefore be unique among the documents.
                             return info.param.section(QLatin1Char('.'), 0, 0).toStdString();
                         });

TEST(ManualTest, DescribesEveryItemOfThePopupMenu) {
    // Searched without tags, so markup and line breaks within a caption do not matter. The
    // comparison is case-sensitive and takes substrings, so a caption contained in a longer one is
    // found there as well.
    const QString text = WithoutTags(ReadDoc(QStringLiteral("kostolux.htm")));
    const QStringList captions = {"Verbinden",
                                  "Verbindung beenden",
                                  "Manuell Starten",
                                  "Manuell Stoppen",
                                  "Automatisch Auflegen",
                                  "Tarifübersicht...",
                                  "Logdateiverwaltung",
                                  "OnlineBilanzo starten",
                                  "Neue Logdatei erstellen...",
                                  "Logdatei anzeigen...",
                                  "Statistik...",
                                  "City",
                                  "Regional",
                                  "Deutschland",
                                  "Servicenummern",
                                  "01802x",
                                  "01803x",
                                  "01805x",
                                  "01901x/2x/3x/5x",
                                  "01904x/6x",
                                  "01907x/9x",
                                  "01908x",
                                  "01910x T-Online",
                                  "Sondertarife",
                                  "CityWeekend",
                                  "CityPlus",
                                  "ISDN-Kanalbündelung",
                                  "Optionen...",
                                  "Hilfe",
                                  "Anleitung...",
                                  "FAQ...",
                                  "What's new...",
                                  "Minimieren",
                                  "Wiederherstellen",
                                  "Beenden"};
    for (const QString& caption : captions)
        EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
}

TEST(ManualTest, NamesThePagesOfTheOptionsDialogAndTheFilesKept) {
    const QString text = WithoutTags(ReadDoc(QStringLiteral("kostolux.htm")));
    // Each word must appear in the manual literally, punctuation included, wherever it stands.
    const QStringList words = {"Info/Optionen", "Allgemein",
                               "Signale",       "DFÜ-Netzwerk-Verbindungen",
                               ".INI",          ".LOG",
                               ".ERR",          ".OLD",
                               "/L:",           "/I:",
                               "/V:",           "kostolux-rechner",
                               "KOSTOLUX_DFUE", "~/.local/share/kostolux"};
    for (const QString& word : words)
        EXPECT_TRUE(text.contains(word)) << word.toStdString();
}

// The idle tooltip as the tray icon has it, and where the desktop, not the program, decides
// the display's place and front: each kind of desktop is named with what holds there.
TEST(ManualTest, SaysWhatTheTrayAndEachDesktopShow) {
    // Some phrases must be there and others must not, so rewording these passages of the manual
    // means changing the test along with them.
    const QString text = WithoutTags(ReadDoc(QStringLiteral("kostolux.htm")));
    EXPECT_TRUE(text.contains(QStringLiteral("im Ruhezustand „Kostolux“,")));
    EXPECT_FALSE(text.contains(QStringLiteral("im Ruhezustand „Kostolux Pro“")));
    for (const char* desktop : {"X11 mit Fenstermanager", "GNOME und KDE Plasma unter Wayland",
                                "weston", "Wayland ohne XWayland"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(desktop))) << desktop;
    // Looks for the statement within the 200 characters from this heading on, so the same words
    // about another desktop further away do not count. The position is asserted first, because -1
    // would not mark any passage.
    const qsizetype weston = text.indexOf(QStringLiteral("weston (auch über XWayland)"));
    ASSERT_GE(weston, 0);
    EXPECT_TRUE(text.mid(weston, 200).contains(QStringLiteral("hält es nicht")))
        << "weston keeps no window in front";
    EXPECT_FALSE(text.contains(QStringLiteral("nur dort darf ein Programm sein Fenster selbst")));
}

} // namespace
} // namespace kostolux
