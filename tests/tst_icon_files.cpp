// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The icon's installed files and the Windows resources, read back and compared
// with the one source: every pixel of the PNGs, the SVG's rectangles, the
// ICO's header, palette, pixels and mask, and the compiled version record.

#include "icon.h"
#include "zelvane/product.h"

#include <QtTest>

using zelvane::IconBitmap;
using zelvane::programIcon;

namespace {

// A file that can't be opened gives an empty array instead of an error, so callers notice it by
// what is missing: ico() fails its size check, and svg() fails its search for the viewBox.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Little-endian, so the bytes BD 04 EF FE read as 0xFEEF04BD. Each byte goes through quint8 first
// because a signed char of 0x80 or more would spread ones over the upper bits. The caller makes
// sure that at + 3 lies inside the data.
quint32 u32(const QByteArray &data, qsizetype at)
{
    return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8 | quint32(quint8(data[at + 2])) << 16
        | quint32(quint8(data[at + 3])) << 24;
}

quint16 u16(const QByteArray &data, qsizetype at)
{
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}

// One node of a VERSIONINFO tree: key, value and children.
struct VersionNode
{
    QString key;
    QByteArray value;
    // 1 for text, whose stored length counts 16-bit units; otherwise the length counts bytes.
    quint16 type = 0;
    QList<VersionNode> children;

    // Looks at direct children only and gives the first with exactly this key, or null. The
    // pointer leads into this node's list, so it holds only while the node lives unchanged.
    const VersionNode *child(const QString &name) const
    {
        for (const VersionNode &c : children) {
            if (c.key == name)
                return &c;
        }
        return nullptr;
    }
    // Cuts at the first NUL, since the stored length may include the terminator: a 20-byte value
    // holding "1.02.0005" and its NUL is 10 units and gives 9 characters. Without a NUL the whole
    // value is text.
    QString text() const
    {
        QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(value.constData()), value.size() / 2);
        return s.left(s.indexOf(QChar(0)) < 0 ? s.size() : s.indexOf(QChar(0)));
    }
};

// Rounds up to a multiple of four: 69 becomes 72, and 72 stays.
qsizetype align4(qsizetype n)
{
    return (n + 3) & ~qsizetype(3);
}

// Reads the node that starts at the given offset, then calls itself for the children. A node is
// three 16-bit fields, a NUL-terminated UTF-16 key, the value and the children, with padding to
// four bytes in between. For the root, the 15 letters of VS_VERSION_INFO end at 36, the NUL at 38,
// and the value starts at 40.
VersionNode parseVersionNode(const QByteArray &data, qsizetype at)
{
    VersionNode node;
    const quint16 length = u16(data, at), valueLength = u16(data, at + 2);
    node.type = u16(data, at + 4);
    qsizetype pos = at + 6;
    while (u16(data, pos) != 0) {
        node.key += QChar(u16(data, pos));
        pos += 2;
    }
    pos = align4(pos + 2);
    // A text length of 10 units means 20 bytes; taking it as bytes would cut the text in half and
    // look for children inside it.
    const qsizetype valueBytes = node.type == 1 ? valueLength * 2 : valueLength;
    node.value = data.mid(pos, valueBytes);
    pos = align4(pos + valueBytes);
    // The node's length covers its children, so whatever lies before its end is another child. A
    // leaf is already at or past its end here and gets none.
    while (pos < at + length) {
        node.children << parseVersionNode(data, pos);
        // A child's first field is its own length, without the padding that follows, hence the
        // rounding to reach its sibling.
        pos = align4(pos + u16(data, pos));
    }
    return node;
}

// The resources of a .res file, by numeric type: their data.
QMultiMap<int, QByteArray> resources(const QByteArray &res)
{
    // A multimap keeps entries of the same type side by side, so that the count checks in the test
    // can notice a duplicate.
    QMultiMap<int, QByteArray> found;
    qsizetype pos = 0;
    // 32 bytes is the smallest entry header; a shorter remainder ends the walk.
    while (pos + 32 <= res.size()) {
        const quint32 dataSize = u32(res, pos), headerSize = u32(res, pos + 4);
        // 0xFFFF announces a numeric type in the next two bytes. Any other value begins a type
        // given by name, and those are filed together under -1.
        const int type = u16(res, pos + 8) == 0xFFFF ? u16(res, pos + 10) : -1;
        found.insert(type, res.mid(pos + headerSize, dataSize));
        // Entries start on four-byte boundaries: one at 32 with a 32-byte header and 5 bytes of
        // data ends at 69, so the next starts at 72.
        pos = align4(pos + headerSize + dataSize);
    }
    return found;
}

} // namespace

// Qt Test runs the private slots as tests and calls pngs() once for each row of pngs_data().
class TestIconFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pngs_data();
    void pngs();
    void svg();
    void ico();
    void windowsVersionRecord();
};

void TestIconFiles::pngs_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("scale");
    QTest::addRow("32x32") << "32x32" << 1;
    QTest::addRow("64x64 pixel-doubled") << "64x64" << 2;
}

void TestIconFiles::pngs()
{
    QFETCH(QString, folder);
    QFETCH(int, scale);
    // The macros are string literals joined at compile time, leaving %1 for the folder. An
    // unreadable file gives a null image of size 0 by 0, which the size check catches before any
    // pixel is read.
    const QImage image(QStringLiteral(ZELVANE_ICON_DIR "/%1/" ZELVANE_APP_ID ".png").arg(folder));
    QCOMPARE(image.size(), QSize(32 * scale, 32 * scale));
    QVERIFY(image.hasAlphaChannel());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Integer division maps a device pixel to its source: at scale 2, x 5 and y 7 come
            // from row 3, column 2. The bitmap takes the row first, the image x first.
            if (programIcon().black(y / scale, x / scale))
                QVERIFY2(pixel == qRgba(0, 0, 0, 255), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            else
                QVERIFY2(qAlpha(pixel) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

// Paints the rectangles found in the text into a 32 by 32 grid and compares that with the bitmap,
// so the file is judged by its elements without an SVG renderer.
void TestIconFiles::svg()
{
    const QString text = QString::fromUtf8(
        readAll(QStringLiteral(ZELVANE_ICON_DIR "/scalable/" ZELVANE_APP_ID ".svg")));
    QVERIFY(text.contains(QStringLiteral("viewBox=\"0 0 32 32\"")));
    QVERIFY(text.contains(QStringLiteral("shape-rendering=\"crispEdges\"")));

    std::array<bool, 32 * 32> drawn{};
    int rectangles = 0;
    // Deliberately strict: attribute order, height 1 and black are all fixed. A rectangle written
    // otherwise is not matched, but the count of "<rect" below still includes it and the test
    // fails.
    static const QRegularExpression rect(
        QStringLiteral("<rect x=\"(\\d+)\" y=\"(\\d+)\" width=\"(\\d+)\" height=\"1\" fill=\"#000000\"/>"));
    for (auto it = rect.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const int x = match.captured(1).toInt(), y = match.captured(2).toInt(), w = match.captured(3).toInt();
        ++rectangles;
        for (int i = x; i < x + w; ++i) {
            // No pixel may be covered twice, which the finished grid alone would not reveal.
            QVERIFY(!drawn[size_t(y * 32 + i)]);
            drawn[size_t(y * 32 + i)] = true;
        }
    }
    QCOMPARE(text.count(QStringLiteral("<rect")), rectangles);

    int runs = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            QCOMPARE(drawn[size_t(y * 32 + x)], programIcon().black(y, x));
            // A run starts at a black pixel with no black one to its left; column 0 is tested
            // first so that column -1 is never asked for. A row black in columns 2, 5, 8 and 11 to
            // 30 has four runs.
            if (programIcon().black(y, x) && (x == 0 || !programIcon().black(y, x - 1)))
                ++runs;
        }
    }
    QCOMPARE(rectangles, runs); // one rectangle per run of black pixels
}

void TestIconFiles::ico()
{
    const QByteArray ico = readAll(QStringLiteral(ZELVANE_ICON_DIR "/zelvane.ico"));
    // 6 bytes of header and 16 for the one directory entry make 22, so the fixed offsets read
    // below are in range and some image data follows.
    QVERIFY(ico.size() > 22);
    QCOMPARE(u16(ico, 0), 0);
    QCOMPARE(u16(ico, 2), 1); // an icon
    QCOMPARE(u16(ico, 4), 1); // one image
    QCOMPARE(quint8(ico[6]), 32);
    QCOMPARE(quint8(ico[7]), 32);
    QCOMPARE(quint8(ico[8]), 16); // colours
    QCOMPARE(u16(ico, 12), 4);    // bits per pixel
    const quint32 size = u32(ico, 14), offset = u32(ico, 18);
    QCOMPARE(offset, 22u);
    // The image must reach exactly to the end of the file, with nothing after it.
    QCOMPARE(qsizetype(offset + size), ico.size());

    const QByteArray dib = ico.mid(offset);
    QCOMPARE(u32(dib, 0), 40u); // BITMAPINFOHEADER
    QCOMPARE(u32(dib, 4), 32u);
    QCOMPARE(u32(dib, 8), 64u); // image and mask
    QCOMPARE(u16(dib, 14), 4);
    QCOMPARE(u32(dib, 16), 0u); // uncompressed

    // The standard 16-colour palette, not an all-zero one.
    static const quint32 rgb[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) {
        const qsizetype at = 40 + i * 4;
        // Palette entries follow the 40-byte header as blue, green, red and an unused byte, so 00
        // 00 80 is 0x800000.
        const quint32 colour = quint32(quint8(dib[at + 2])) << 16 | quint32(quint8(dib[at + 1])) << 8 | quint8(dib[at]);
        QCOMPARE(colour, rgb[i]);
    }

    // Rows are stored bottom-up: 16 bytes of colour indexes, then 4 of mask.
    const qsizetype pixels = 40 + 64, mask = pixels + 32 * 16;
    // Pixels start at 104, the mask at 616, and the whole is 744 bytes.
    QCOMPARE(dib.size(), mask + 32 * 4);
    for (int row = 0; row < 32; ++row) {
        const int stored = 31 - row;
        for (int column = 0; column < 32; ++column) {
            // Two pixels share a byte, the left one in the high half. Row 2, column 2 is stored
            // row 29, so its colour is in the high half of byte 569.
            const quint8 byte = quint8(dib[pixels + stored * 16 + column / 2]);
            const int index = column % 2 == 0 ? byte >> 4 : byte & 0xF;
            // One bit per pixel, leftmost highest, set where the icon is transparent. Row 2,
            // column 2 is bit 0x20 of byte 732.
            const bool masked = quint8(dib[mask + stored * 4 + column / 8]) & (0x80 >> (column % 8));
            const bool black = programIcon().black(row, column);
            QVERIFY2(masked != black, qPrintable(QStringLiteral("mask at row %1, column %2").arg(row).arg(column)));
            QCOMPARE(index, 0); // black, or hidden by the mask
        }
    }
}

void TestIconFiles::windowsVersionRecord()
{
    const QString resPath = QStringLiteral(ZELVANE_RES);
    if (resPath.isEmpty()) {
        // Without the resource compiler a local run skips this test, but where CI is set it fails,
        // so the check can't drop out unnoticed there.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("x86_64-w64-mingw32-windres is missing (gcc-mingw-w64-x86-64)");
        QSKIP("no windres: install gcc-mingw-w64-x86-64");
    }
    const QMultiMap<int, QByteArray> found = resources(readAll(resPath));

    // RT_VERSION (16): the fixed part, then the strings.
    QCOMPARE(found.count(16), 1);
    const VersionNode root = parseVersionNode(found.value(16), 0);
    QCOMPARE(root.key, QStringLiteral("VS_VERSION_INFO"));
    QCOMPARE(u32(root.value, 0), 0xFEEF04BDu);
    // The major number is in the high half and the minor in the low: 1.2 is 0x00010002.
    QCOMPARE(u32(root.value, 8), (1u << 16) | 2u);  // file version 1.2
    QCOMPARE(u32(root.value, 12), (0u << 16) | 5u); // .0.5
    QCOMPARE(u32(root.value, 16), (1u << 16) | 2u); // product version
    QCOMPARE(u32(root.value, 20), (0u << 16) | 5u);
    const VersionNode *strings = root.child(QStringLiteral("StringFileInfo"));
    QVERIFY(strings);
    // first() needs a non-empty list.
    QVERIFY(!strings->children.isEmpty());
    const VersionNode &table = strings->children.first();
    QCOMPARE(table.key, QStringLiteral("040904B0"));
    // A missing key becomes a visible text, so the comparison fails with a readable message
    // instead of following a null pointer.
    auto value = [&](const char *key) {
        const VersionNode *node = table.child(QString::fromLatin1(key));
        return node ? node->text() : QStringLiteral("(missing)");
    };
    QCOMPARE(value("FileVersion"), QStringLiteral("1.02.0005"));
    QCOMPARE(value("ProductVersion"), QStringLiteral("1.02.0005"));
    QCOMPARE(value("ProductName"), QStringLiteral("Zelvane"));
    QCOMPARE(value("CompanyName"), QString::fromUtf8(zelvane::product::maker));
    QCOMPARE(value("LegalCopyright"),
             QStringLiteral("Copyright (C) %1 %2")
                 .arg(QLatin1String(zelvane::product::copyrightYear), QString::fromUtf8(zelvane::product::maker)));

    // RT_ICON (3) holds the ICO's image; RT_GROUP_ICON (14) points at it.
    const QByteArray ico = readAll(QStringLiteral(ZELVANE_ICON_DIR "/zelvane.ico"));
    QCOMPARE(found.count(3), 1);
    // The resource holds the image alone, so the ICO's 22 bytes of header and directory are left
    // out of the comparison.
    QCOMPARE(found.value(3), ico.mid(22));
    QCOMPARE(found.count(14), 1);
}

QTEST_MAIN(TestIconFiles)
#include "tst_icon_files.moc"
