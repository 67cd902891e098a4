#pragma once

#include "Style/Environment.h"
#include "Style/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

//! A colour that follows the colour scheme: one 0xRRGGBB value for each.
struct ColorPair {
    quint32 light;
    quint32 dark;

    QColor resolve(Environment::ColorScheme scheme) const;
    bool operator==(const ColorPair&) const = default;
};

//! The colour tokens, resolved for the environment's current scheme or for one fixed scheme.
//! QML reads them by name (`Style.color.ink`, or `Style.color[token]` where a view model names
//! the token).
class StyleColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read the tokens from Style.")
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor muted READ muted NOTIFY changed)
    Q_PROPERTY(QColor canvas READ canvas NOTIFY changed)
    Q_PROPERTY(QColor selected READ selected NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor line READ line NOTIFY changed)
    Q_PROPERTY(QColor tabIndicator READ tabIndicator NOTIFY changed)
    Q_PROPERTY(QColor running READ running NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor waiting READ waiting NOTIFY changed)
    Q_PROPERTY(QColor systemOrange READ systemOrange NOTIFY changed)
    //! The edge of a white page (a PDF's, a slide's) on the canvas: the hairline token is too
    //! faint there, the ink, faded, shows in either scheme.
    Q_PROPERTY(QColor pageEdge READ pageEdge NOTIFY changed)
    Q_PROPERTY(QColor actionPrimary READ actionPrimary CONSTANT)
    Q_PROPERTY(QColor actionPrimaryPressed READ actionPrimaryPressed CONSTANT)
    Q_PROPERTY(QColor actionPrimaryInk READ actionPrimaryInk CONSTANT)

public:
    static constexpr ColorPair kInk{0x22252a, 0xeeeff3};
    static constexpr ColorPair kMuted{0x5e646d, 0xa5aab4};
    static constexpr ColorPair kCanvas{0xf1f2f4, 0x1b1d22};
    static constexpr ColorPair kSelected{0xeceef1, 0x2d3037};
    static constexpr ColorPair kSurface{0xffffff, 0x22252b};
    static constexpr ColorPair kLine{0xe5e7eb, 0x34373e};
    static constexpr ColorPair kTabIndicator{0x098554, 0x1bc67b};
    static constexpr ColorPair kRunning{0x007833, 0x62e89a};
    static constexpr ColorPair kSuccess{0x006d2c, 0x6cdc90};
    static constexpr ColorPair kDanger{0xac0216, 0xff696d};
    static constexpr ColorPair kWaiting{0x87510b, 0xf6c36b};
    //! The phone platform's own orange, which the error strip is tinted with.
    static constexpr ColorPair kSystemOrange{0xff9500, 0xff9f0a};
    static constexpr quint32 kActionPrimary = 0x1bc67b;
    static constexpr quint32 kActionPrimaryPressed = 0x16a868;
    static constexpr quint32 kActionPrimaryInk = 0x092b20;

    explicit StyleColors(Environment* environment, QObject* parent = nullptr);
    //! Tokens that keep `scheme` whatever the environment's.
    StyleColors(Environment::ColorScheme scheme, QObject* parent);

    QColor ink() const { return resolve(kInk); }
    QColor muted() const { return resolve(kMuted); }
    QColor canvas() const { return resolve(kCanvas); }
    QColor selected() const { return resolve(kSelected); }
    QColor surface() const { return resolve(kSurface); }
    QColor line() const { return resolve(kLine); }
    QColor tabIndicator() const { return resolve(kTabIndicator); }
    QColor running() const { return resolve(kRunning); }
    QColor success() const { return resolve(kSuccess); }
    QColor danger() const { return resolve(kDanger); }
    QColor waiting() const { return resolve(kWaiting); }
    QColor systemOrange() const { return resolve(kSystemOrange); }
    QColor pageEdge() const {
        QColor edge = ink();
        edge.setAlphaF(0.16f);
        return edge;
    }
    QColor actionPrimary() const { return QColor::fromRgb(kActionPrimary); }
    QColor actionPrimaryPressed() const { return QColor::fromRgb(kActionPrimaryPressed); }
    QColor actionPrimaryInk() const { return QColor::fromRgb(kActionPrimaryInk); }

signals:
    void changed();

private:
    QColor resolve(ColorPair pair) const;

    QPointer<Environment> m_environment;
    std::optional<Environment::ColorScheme> m_fixed;
};

//! The text styles at the environment's current text size.
class StyleFonts : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QFont chatBody READ chatBody NOTIFY changed)
    Q_PROPERTY(QFont copy READ copy NOTIFY changed)
    //! A password's dots: the copy size in a Latin face, whose bullet is narrow (the Chinese
    //! face draws it as wide as a character).
    Q_PROPERTY(QFont password READ password NOTIFY changed)
    Q_PROPERTY(QFont meta READ meta NOTIFY changed)
    Q_PROPERTY(QFont section READ section NOTIFY changed)
    Q_PROPERTY(QFont heading READ heading NOTIFY changed)
    Q_PROPERTY(QFont bar READ bar NOTIFY changed)
    //! The captions over the sign-in inputs: 14 points at the default text size, growing as
    //! the subheadline style grows.
    Q_PROPERTY(QFont label READ label NOTIFY changed)
    //! Headings inside rich text.
    Q_PROPERTY(QFont headline READ headline NOTIFY changed)
    //! Body text that stops growing at the largest standard size, for symbols such as the tab
    //! bar's that must not swell into the accessibility sizes.
    Q_PROPERTY(QFont bodyCapped READ bodyCapped NOTIFY changed)
    //! How many times larger body text is than at the default text size: a web page, whose own
    //! styles set its sizes, is zoomed by it to grow with the app's text.
    Q_PROPERTY(double bodyScale READ bodyScale NOTIFY changed)

public:
    //! Stands in for the platform's system font; it carries the Chinese glyphs.
    static constexpr auto kSystemFamily = "Noto Sans CJK SC";
    //! Metric-compatible with the named "Helvetica Neue".
    static constexpr auto kHeadingFamily = "Liberation Sans";
    static constexpr double kHeadingSize = 19;
    static constexpr double kLabelSize = 14;

    explicit StyleFonts(Environment* environment, QObject* parent = nullptr);

    //! Reads the system's fonts on a worker: fontconfig's configuration, every font's entry and
    //! the families' fallbacks for Chinese text, which the first text drawn would otherwise
    //! read on the main thread. Needs the application object.
    static void readSystemFonts();

    QFont chatBody() const { return system(TextStyle::Subheadline, QFont::Normal); }
    QFont copy() const { return system(TextStyle::Footnote, QFont::Normal); }
    double bodyScale() const { return scaledPointSize(1.0, TextStyle::Body, size()); }
    QFont password() const;
    QFont meta() const { return system(TextStyle::Caption, QFont::Normal); }
    QFont section() const { return system(TextStyle::Callout, QFont::Medium); }
    QFont heading() const;
    QFont bar() const { return system(TextStyle::Subheadline, QFont::Medium); }
    QFont label() const;
    QFont headline() const { return system(TextStyle::Headline, QFont::DemiBold); }
    QFont bodyCapped() const;

signals:
    void changed();

private:
    QFont system(TextStyle style, QFont::Weight weight) const;
    static QFont system(TextStyle style, QFont::Weight weight, Environment::TextSize size);
    //! `points` at the default text size, grown or shrunk as `relativeTo` is.
    QFont scaled(const char* family, double points, TextStyle relativeTo,
                 QFont::Weight weight) const;
    Environment::TextSize size() const;

    QPointer<Environment> m_environment;
};

//! The design tokens of every screen: colours and text styles, following the environment.
class Style : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(StyleColors* color READ color CONSTANT)
    //! The light tokens in either scheme, for a subtree that keeps the light look.
    Q_PROPERTY(StyleColors* lightColor READ lightColor CONSTANT)
    Q_PROPERTY(StyleFonts* font READ font CONSTANT)

public:
    explicit Style(Environment* environment, QObject* parent = nullptr);
    //! One per engine, following that engine's Environment.
    static Style* create(QQmlEngine* engine, QJSEngine*);

    StyleColors* color() const { return m_colors; }
    StyleColors* lightColor() const { return m_lightColors; }
    StyleFonts* font() const { return m_fonts; }

    //! A token font with another weight (`Font.Medium` and so on).
    Q_INVOKABLE QFont weighted(const QFont& font, int weight) const;
    //! A token font in the monospaced variant, with the Chinese glyphs (source text, code).
    Q_INVOKABLE QFont monospaced(const QFont& font) const;
    //! A colour with an opacity, as views derive tints from tokens.
    Q_INVOKABLE QColor faded(const QColor& color, double opacity) const;
    //! The text with its last two characters (before closing punctuation) joined, so that a
    //! wrapped paragraph never ends in one character alone on its line.
    Q_INVOKABLE static QString keepEndTogether(const QString& text);

private:
    StyleColors* m_colors;
    StyleColors* m_lightColors;
    StyleFonts* m_fonts;
};
