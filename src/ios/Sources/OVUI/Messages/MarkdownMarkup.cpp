#include "Messages/MarkdownMarkup.h"

#include "Messages/WebAddresses.h"

namespace {

//! The platform's standard blue, whose faint tint lies under member links.
constexpr ColorPair kSystemBlue{0x007aff, 0x0a84ff};

QString cssColor(const QColor& color, double opacity = 1) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(opacity);
}

//! Escaped characters; line ends and runs of blanks survive the rich-text layout.
QString escaped(const QString& text, const QString& checkMark) {
    QString result = text.toHtmlEscaped();
    result.replace(u'\n', QStringLiteral("<br/>"));
    result.replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    result.replace(QStringLiteral("✅"), checkMark);
    return result;
}

QString spanMarkup(const MarkdownSpan& span, Environment::ColorScheme scheme,
                   const QString& checkMark) {
    QString markup = escaped(span.text, checkMark);
    if (span.style & MarkdownSpan::Code)
        markup = QStringLiteral("<span style=\"font-family:monospace;background-color:%1\">%2"
                                "</span>")
                     .arg(cssColor(StyleColors::kCanvas.resolve(scheme)), markup);
    if (span.mention)
        markup = QStringLiteral("<span style=\"color:%1;background-color:%2\">%3</span>")
                     .arg(cssColor(kMentionBlue.resolve(scheme)),
                          cssColor(kSystemBlue.resolve(scheme), 0.09), markup);
    if (span.style & MarkdownSpan::Strikethrough)
        markup = QStringLiteral("<s>%1</s>").arg(markup);
    if (span.style & MarkdownSpan::Emphasis)
        markup = QStringLiteral("<i>%1</i>").arg(markup);
    if (span.style & MarkdownSpan::Strong)
        markup = QStringLiteral("<b>%1</b>").arg(markup);
    if (!span.link.isEmpty())
        markup =
            QStringLiteral("<a href=\"%1\" style=\"color:%2%3\">%4</a>")
                .arg(span.link.toHtmlEscaped(), cssColor(kMentionBlue.resolve(scheme)),
                     span.mention ? QStringLiteral(";text-decoration:none") : QString(), markup);
    return markup;
}

} // namespace

RenderedText renderMarkdownText(const MarkdownText& text, const MessageMentions& mentions,
                                Environment::ColorScheme scheme) {
    const MarkdownText linked = mentions.render(linkWebAddresses(text));
    const QString checkMark = QStringLiteral("<span style=\"color:%1\">✓</span>")
                                  .arg(cssColor(StyleColors::kRunning.resolve(scheme)));
    RenderedText rendered;
    for (const MarkdownSpan& span : linked)
        rendered.markup += spanMarkup(span, scheme, checkMark);
    const QString plain = plainCharacters(text);
    if (plain.contains(QStringLiteral("✅")) || plain.contains(QStringLiteral("https://")) ||
        plain.contains(QStringLiteral("http://")))
        rendered.accessibleLabel =
            plainCharacters(linked)
                .replace(QStringLiteral("https://"), QStringLiteral(" HTTPS "))
                .replace(QStringLiteral("http://"), QStringLiteral(" HTTP "));
    return rendered;
}
