/*
 * Builds a panel without an activation header that shows the logo and version texts on one tab and
 * the licence notice on another. The constructor creates both tabs first, since BuildLicenseTab
 * makes the text widget, then fills that widget through OssLicenseController and styles it.
 * Styling picks lines by fixed block numbers, so it depends on the layout of the notice's text. It
 * runs again on a skin change to take the colours of the new theme.
 */
#include "panels/WidgetAbout.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QVector>

#include "panels/OssLicenseController.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

namespace {
constexpr int kTabMinimumWidth = 720;
constexpr int kTabMinimumHeight = 610;
constexpr int kLogoTop = 160;
constexpr int kLogoToVersions = 22;
constexpr int kVersionSpacing = 6;
constexpr int kVersionGap = 24;
// The notice's layout: title, two headings and the rule before the components.
constexpr int kTitleBlock = 0;
// Blocks count from 0 and plain text gives one block per line, so 4 is the fifth line. When lines
// of the notice move, these numbers must move with them.
constexpr int kFirstHeadingBlock = 4;
constexpr int kSecondHeadingBlock = 8;
constexpr int kRuleBlock = 10;
constexpr char kMediumFamily[] = "Marlek Sans Medium";
constexpr char kBodyFamily[] = "Marlek Sans";

QFont SpacedFont(const char* family, int pixelSize, qreal spacing)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    // Absolute spacing is a number of pixels added between letters, not a percentage.
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}
}  // namespace

WidgetAbout::WidgetAbout(QWidget* parent) : PanelWidget(false, parent)
{
    setObjectName(QStringLiteral("AboutWidget"));
    licenseController = new OssLicenseController(this);

    auto* tabWidget = new QTabWidget;
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setMinimumSize(kTabMinimumWidth, kTabMinimumHeight);
    tabWidget->setDocumentMode(true);
    tabWidget->tabBar()->setExpanding(true);
    tabWidget->tabBar()->setDrawBase(false);
    tabWidget->addTab(BuildInformationTab(), tr("tab.information"));
    tabWidget->addTab(BuildLicenseTab(), tr("tab.licenses"));

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabWidget);
    SetContentLayout(layout);

    // Reading the property runs GetLicenses, which loads the file on the first read. If the file
    // cannot be opened the value is null, the map is empty and the notice stays blank.
    const QVariantMap entry = licenseController->property("licenses").toMap();
    licenseText->setPlainText(entry.value(QStringLiteral("fullContent")).toString());
    licenseText->setReadOnly(true);
    // Has to follow setPlainText, which replaces the document's content and with it the formats
    // set on single blocks.
    StyleLicenseText();
}

QWidget* WidgetAbout::BuildInformationTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("informationTab"));
    auto* layout = new QVBoxLayout(tab);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(kLogoTop);

    // The theme of the start: a later switch keeps this logo.
    const QString assets = ThemeController::GetInstance()->GetAssetsDir();
    QPixmap logo(assets + QLatin1Char('/') + QLatin1String(kLogo));
    auto* logoLabel = new QLabel;
    logoLabel->setObjectName(QStringLiteral("logoLabel"));
    // A missing image leaves the label empty and the rest of the tab as it is. The logo is forced
    // to a square of kLogoSize, whatever its own proportions.
    if (!logo.isNull()) {
        logoLabel->setPixmap(
            logo.scaled(kLogoSize, kLogoSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    logoLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(logoLabel, 0, Qt::AlignCenter);
    layout->addSpacing(kLogoToVersions);

    auto* versions = new QVBoxLayout;
    versions->setSpacing(kVersionSpacing);
    versions->setContentsMargins(0, 0, 0, 0);
    auto* osVersion = new QLabel(QString::fromLatin1(kOsVersion));
    osVersion->setObjectName(QStringLiteral("osVerLabel"));
    osVersion->setAlignment(Qt::AlignCenter);
    // The separators are entries of the list, hence the join with an empty string: the result is
    // one line with the three texts parted by commas.
    const QString build = QStringList{QString::fromLatin1(kBuildVersion), QStringLiteral(", "),
                                      QString::fromLatin1(kBuildDate), QStringLiteral(", "),
                                      QString::fromLatin1(kBuildYear)}
                              .join(QString());
    auto* buildVersion = new QLabel(build);
    buildVersion->setObjectName(QStringLiteral("buildVerLabel"));
    buildVersion->setAlignment(Qt::AlignCenter);
    versions->addWidget(osVersion, 0, Qt::AlignCenter);
    versions->addSpacing(kVersionGap);
    versions->addWidget(buildVersion, 0, Qt::AlignCenter);
    layout->addLayout(versions);
    // The stretch takes the height left over, so the logo and the texts keep their distance from
    // the top.
    layout->addStretch(1);
    return tab;
}

QWidget* WidgetAbout::BuildLicenseTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("licenseTab"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(24, 24, 24, 28);
    layout->setSpacing(0);
    licenseText = new QPlainTextEdit;
    licenseText->setObjectName(QStringLiteral("mLicenseText"));
    licenseText->setReadOnly(true);
    layout->addWidget(licenseText);
    return tab;
}

void WidgetAbout::OnSkinChanged()
{
    StyleLicenseText();
}

void WidgetAbout::StyleLicenseText()
{
    if (!licenseText) {
        return;
    }
    // The theme is asked for on each call, which is how a skin change reaches the notice. Without
    // a theme the fonts still apply and the colours are default QColor values.
    const Theme* theme = ThemeController::GetInstance()->GetCurrentTheme();
    const QColor titleColor = theme ? theme->plainTextTitleColor : QColor();
    const QColor separatorColor = theme ? theme->plainTextSeperatorColor : QColor();
    const QFont titleFont = SpacedFont(kMediumFamily, 18, 0.18);
    const QFont headingFont = SpacedFont(kMediumFamily, 16, 0.21);
    const QFont bodyFont = SpacedFont(kBodyFamily, 14, 0);

    QTextDocument* document = licenseText->document();
    // The default font covers the text that has no format of its own; the calls below then
    // override it for single blocks.
    document->setDefaultFont(bodyFont);
    StyleBlock(document, kTitleBlock, titleFont, titleColor);
    StyleBlock(document, kFirstHeadingBlock, headingFont, titleColor);
    StyleBlock(document, kSecondHeadingBlock, headingFont, titleColor);
    StyleBlock(document, kRuleBlock, bodyFont, separatorColor);
}

// Copies the block's character format, changes its font and colour, and sets the result on each
// text fragment of the block. A block number past the end does nothing: in a text of six lines
// block 4 is styled, while 8 and 10 are skipped.
void WidgetAbout::StyleBlock(QTextDocument* document, int blockNumber, const QFont& font,
                             const QColor& color)
{
    const QTextBlock block = document->findBlockByNumber(blockNumber);
    if (!block.isValid()) {
        return;
    }
    QTextCharFormat format = block.charFormat();
    format.setFont(font);
    format.setForeground(QBrush(color, Qt::SolidPattern));
    // Ranges first: formatting a fragment may merge it with its neighbours.
    QVector<QPair<int, int>> ranges;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid()) {
            ranges.append(qMakePair(fragment.position(), fragment.length()));
        }
    }
    // Positions count from the start of the document and formatting does not shift them, so the
    // collected ranges stay valid. A fragment at 120 with length 30 is selected from 120 to 150.
    for (const auto& range : ranges) {
        QTextCursor cursor(document);
        cursor.setPosition(range.first);
        cursor.setPosition(range.first + range.second, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

void WidgetAbout::RetranslateUi()
{
    auto* tabWidget = findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    if (!tabWidget) {
        return;
    }
    // The indexes follow the order of the addTab calls in the constructor; a tab inserted there
    // changes them.
    tabWidget->setTabText(0, tr("tab.information"));
    tabWidget->setTabText(1, tr("tab.licenses"));
}
