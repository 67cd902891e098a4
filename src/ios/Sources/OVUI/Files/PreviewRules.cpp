/*
 * Answers from the extension which size limit, viewer, tabs and text style a file gets. The
 * functions compare with lower-case literals and do not fold case themselves, so callers pass what
 * extension() returns. Apart from one constant list there is no state.
 */
#include "Files/PreviewRules.h"

#include "Files/QuickPreviewKinds.h"

#include <QLocale>

namespace PreviewRules {

namespace {

bool oneOf(const QString& extension, std::initializer_list<const char*> set) {
    for (const char* item : set) {
        if (extension == QLatin1String(item))
            return true;
    }
    return false;
}

bool isWeb(const QString& extension) {
    return oneOf(extension, {"html", "htm"});
}

} // namespace

// "a.b/Report.TAR.GZ" gives "gz": the path is cut first, so a dot in a folder name does not count.
// ".profile" gives "profile", and a name ending in a dot gives an empty string.
QString extension(const QString& name) {
    const QString last = name.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot + 1).toLower();
}

// Derived from limitMiB() so that the limit shown and the limit enforced cannot drift apart: 50
// gives 52,428,800 bytes.
qint64 limit(const QString& extension) {
    return qint64(limitMiB(extension)) * 1024 * 1024;
}

int limitMiB(const QString& extension) {
    return oneOf(extension, {"pdf", "ppt", "pptx"}) ? 50 : 5;
}

bool withinLimit(const QString& extension, qint64 size) {
    return size <= limit(extension);
}

const QStringList& sourceExtensions() {
    static const QStringList list{"md",  "markdown", "txt",   "html", "htm",   "json", "yaml",
                                  "yml", "py",       "swift", "js",   "ts",    "log",  "csv",
                                  "tsv", "sh",       "go",    "xml",  "patch", "diff"};
    return list;
}

bool isSourceExtension(const QString& extension) {
    return !extension.isEmpty() && sourceExtensions().contains(extension);
}

QString byteCount(qint64 bytes) {
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" 字节");
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes);
    int unit = -1;
    // The bound is 999.5, not 1000, because whole-number rounding would print 999,600 bytes as
    // "1000 KB"; one more step makes it "1 MB". At least 1000 bytes reach this loop, so it runs
    // once or more and unit leaves -1 before it indexes units; the cap of 4 stops at "PB".
    while (value >= 999.5 && unit < 4) {
        value /= 1000.0;
        ++unit;
    }
    // Whole kilobytes; one decimal from megabytes on, dropped when it is zero.
    const int decimals = unit == 0 || value >= 100 ? 0 : 1;
    QString text = QLocale::c().toString(value, 'f', decimals);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text + QLatin1Char(' ') + QLatin1String(units[unit]);
}

// Text is tested first, so it outranks the extension: a "pdf" with text would be Text. An HTML
// extension that gets past this test has no text, hence WebTooLarge.
Kind kind(const QString& extension, bool hasText) {
    if (hasText)
        return isWeb(extension) ? Kind::Web : Kind::Text;
    if (extension == QLatin1String("pdf"))
        return Kind::PDF;
    if (oneOf(extension, {"ppt", "pptx"}))
        return Kind::Slides;
    if (isWeb(extension))
        return Kind::WebTooLarge;
    return QuickPreviewKinds::canPreview(extension) ? Kind::Quick : Kind::Unsupported;
}

QStringList tabLabels(const QString& extension) {
    if (isWeb(extension))
        return {QStringLiteral("网页"), QStringLiteral("正文"), QStringLiteral("源码")};
    return {QStringLiteral("预览"), QStringLiteral("源码")};
}

// The mode is an index into tabLabels(): 0 is the first tab, the one that gets formatting, and
// later tabs show plain text. Reordering the labels means changing this test too.
TextStyle textStyle(const QString& extension, int mode) {
    if (mode != 0)
        return TextStyle::Plain;
    if (oneOf(extension, {"md", "markdown"}))
        return TextStyle::Markdown;
    if (extension == QLatin1String("json"))
        return TextStyle::JSON;
    return TextStyle::Plain;
}

} // namespace PreviewRules
