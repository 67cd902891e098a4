#include "FileFixture.h"

#include "Files/OfficeConversion.h"
#include "Support/DeckSupport.h"
#include "Support/MediaSupport.h"
#include "Support/PDFSupport.h"
#include "Support/ZipSupport.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>

namespace {

std::optional<qint64> sized(qint64 size) {
    return size < 0 ? std::nullopt : std::optional(size);
}

} // namespace

QUrl FileFixture::written(const QString& name, const QByteArray& bytes) {
    QFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

QUrl FileFixture::text(const QString& name, const QString& content) {
    return written(name, content.toUtf8());
}

QUrl FileFixture::pdf(const QString& name, int pages, bool locked) {
    return written(name, pdfsupport::document(pages, locked));
}

QUrl FileFixture::docx(const QString& name, const QString& text) {
    const QString path = m_folder.filePath(name);
    return zipsupport::write(path, zipsupport::document(text)) ? QUrl::fromLocalFile(path) : QUrl();
}

QUrl FileFixture::slides(const QString& name, int count) {
    QList<decksupport::Slide> slides;
    if (count > 0) {
        for (int slide = 1; slide <= count; ++slide)
            slides.append({decksupport::textBox(2, 457'200, 457'200, 6'000'000, 1'000'000,
                                                {QStringLiteral("第 %1 页").arg(slide)}),
                           "FFFFFF"});
    } else {
        const QStringList overflowing(12, QStringLiteral("放不下的一段文字"));
        slides = {
            {decksupport::textBox(2, 457'200, 457'200, 4'000'000, 800'000, {"甲方文字"}) +
                 decksupport::textBox(3, 457'200, 457'200, 4'000'000, 800'000, {"乙方文字"}),
             "EEF2F7"},
            {QString(decksupport::textBox(2, 457'200, 457'200, 4'000'000, 600'000, overflowing))
                 .replace("<a:bodyPr anchor=\"t\"/>",
                          "<a:bodyPr anchor=\"t\"><a:normAutofit/></a:bodyPr>"),
             "FFF8E1"},
            {decksupport::textBox(2, 457'200, 457'200, 4'000'000, 800'000, {"末页"}) +
             decksupport::textBox(3, 457'200, 900'000, 4'000'000, 800'000, {"错开"}) +
             decksupport::picture(4, 5'000'000, 457'200, 1'000'000, 1'000'000, "rId9")}};
    }
    decksupport::Parts parts = decksupport::deck(slides);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor("#2f6fd6"));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    parts.insert("ppt/media/image1.png", png.data());
    const QString path = m_folder.filePath(name);
    return decksupport::write(path, parts) ? QUrl::fromLocalFile(path) : QUrl();
}

QUrl FileFixture::shapeSlides(const QString& name) {
    using namespace decksupport;
    const auto filled = [](const QString& colour) {
        return QStringLiteral("<a:tcPr><a:solidFill><a:srgbClr val=\"%1\"/></a:solidFill>"
                              "</a:tcPr>")
            .arg(colour);
    };
    QString rows;
    const QList<QStringList> cells{{"模块", "状态"}, {"登录页", "已上线"}, {"支付", "测试中"}};
    for (qsizetype row = 0; row < cells.size(); ++row) {
        rows += "<a:tr h=\"370840\">";
        for (const QString& text : cells[row])
            rows += cell(text, {}, filled(row == 0 ? "9FC3E6" : row % 2 ? "DDE7F3" : "FFFFFF"));
        rows += "</a:tr>";
    }
    const QString grid = "<a:gridCol w=\"1600000\"/><a:gridCol w=\"1000000\"/>";
    const QString levels =
        "<a:lvl1pPr marL=\"285750\" indent=\"-285750\"><a:buChar char=\"&#8226;\"/></a:lvl1pPr>"
        "<a:lvl2pPr marL=\"628650\" indent=\"-342900\"><a:buAutoNum type=\"arabicPeriod\"/>"
        "</a:lvl2pPr>";
    const QString items = paragraph("本周重点") + paragraph("联调", "<a:pPr lvl=\"1\"/>") +
                          paragraph("压测", "<a:pPr lvl=\"1\"/>") + paragraph("下周复盘");
    const QString outline =
        "<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"1F4E79\"/></a:solidFill></a:ln>";
    const QString shapes =
        table(grid, rows, 457'200, 457'200, 2'600'000, 1'112'520) +
        textShape({}, items, levels, "<a:bodyPr/>",
                  frame(4'800'000, 457'200, 3'600'000, 1'600'000)) +
        connector(preset("line"), {}, outline, 8'229'600, 0, 457'200, 2'900'000) +
        connector(preset("bentConnector3"), " flipH=\"1\"", outline, 2'000'000, 1'200'000, 457'200,
                  3'200'000);
    const QString path = m_folder.filePath(name);
    return write(path, deck({{shapes, "FFFFFF"}})) ? QUrl::fromLocalFile(path) : QUrl();
}

QUrl FileFixture::patternSlides(const QString& name) {
    const QString background =
        "<p:bg><p:bgPr><a:pattFill prst=\"vert\"><a:fgClr><a:srgbClr val=\"000000\"/></a:fgClr>"
        "<a:bgClr><a:srgbClr val=\"FFFFFF\"/></a:bgClr></a:pattFill><a:effectLst/></p:bgPr>"
        "</p:bg>";
    const QString path = m_folder.filePath(name);
    return decksupport::write(path, decksupport::deck({{QString(), background}}))
               ? QUrl::fromLocalFile(path)
               : QUrl();
}

QUrl FileFixture::brokenSlides(const QString& name) {
    const QString path = m_folder.filePath(name);
    return decksupport::write(path, decksupport::brokenDeck({"兼容第一页", "兼容第二页"}))
               ? QUrl::fromLocalFile(path)
               : QUrl();
}

bool FileFixture::officeAvailable() const {
    return OfficeConversion().available();
}

bool FileFixture::runsInCI() const {
    return ::runsInCI();
}

QUrl FileFixture::image(const QString& name, int width, int height, const QString& color) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(color));
    const QString path = m_folder.filePath(name);
    return picture.save(path, "PNG") ? QUrl::fromLocalFile(path) : QUrl();
}

QUrl FileFixture::audio(const QString& name, int milliseconds) {
    return written(name, mediasupport::tone(milliseconds));
}

QUrl FileFixture::video(const QString& name, int width, int height, int seconds,
                        const QStringList& colors) {
    QList<QColor> frames;
    for (const QString& color : colors)
        frames.append(QColor(color));
    return written(name, mediasupport::movie(width, height, seconds, frames));
}

BrowserFile FileFixture::attachment(const QString& name, const QString& uri, qint64 size) {
    WorkspaceFile file{name,        WorkspaceFile::Matrix{uri}, std::nullopt, std::nullopt, false,
                       std::nullopt};
    file.size = sized(size);
    return BrowserFile::workspace(file);
}

BrowserFile FileFixture::teamFile(const QString& team, const QString& area,
                                  const QStringList& components, qint64 size) {
    return BrowserFile::team({team, TeamFile::rootFor(area), components, false, sized(size)});
}

BrowserFile FileFixture::artifact(const QString& name, const QString& task, bool result,
                                  qint64 size) {
    WorkspaceFile file{name,         WorkspaceFile::Artifact{task, std::nullopt, {}, {}},
                       std::nullopt, std::nullopt,
                       false,        std::nullopt};
    file.isResult = result;
    file.size = sized(size);
    return BrowserFile::workspace(file);
}
