// Reads PDF files written by the tests with poppler's command-line tools
// (poppler-utils): the text of the pages, the fonts, and page images for a
// look by eye. Each returns nothing when the tool is missing, so a test can
// say why it skips.
#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

namespace pdftools {

inline std::optional<QString> run(const QString &tool, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the PDF in reading layout, pages separated by form feeds.
inline std::optional<QString> text(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// pdffonts' table: one line per font after two heading lines.
inline std::optional<QStringList> fonts(const QString &pdf)
{
    const auto out = run(QStringLiteral("pdffonts"), {pdf});
    if (!out)
        return std::nullopt;
    QStringList lines = out->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);
}

// True when every font of the PDF is embedded (column "emb" is "yes").
inline bool allFontsEmbedded(const QStringList &fontLines)
{
    for (const QString &line : fontLines) {
        const QStringList cols = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name type [type2] encoding emb sub uni object ID: "emb" is the fifth field from the end.
        if (cols.size() < 6 || cols.at(cols.size() - 5) != QLatin1String("yes"))
            return false;
    }
    return !fontLines.isEmpty();
}

// The number of pages (pdfinfo).
inline int pageCount(const QString &pdf)
{
    const auto out = run(QStringLiteral("pdfinfo"), {pdf});
    if (!out)
        return -1;
    for (const QString &line : out->split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// One word of a page with its box in points from the page's top-left corner.
struct Word {
    int page = 0;  // 1-based
    QString text;
    QRectF box;
};

// The words of every page with their boxes (pdftotext -bbox).
inline std::optional<QList<Word>> words(const QString &pdf)
{
    const auto out = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!out)
        return std::nullopt;
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re"));
    QList<Word> list;
    int page = 0;
    for (auto it = tag.globalMatch(*out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        list.append(Word{page, text,
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return list;
}

// Renders the pages as PNG files prefix-1.png, prefix-2.png, ... at dpi.
inline bool pageImages(const QString &pdf, const QString &prefix, int dpi = 60)
{
    return run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdf, prefix})
        .has_value();
}

} // namespace pdftools
