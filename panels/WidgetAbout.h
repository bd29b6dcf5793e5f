// The About panel: the product logo and version texts on one tab, the
// open-source notice on the other. GUI thread.
#pragma once

#include "panels/PanelWidget.h"

class OssLicenseController;
class QColor;
class QFont;
class QPlainTextEdit;
class QTextDocument;

class WidgetAbout : public PanelWidget {
    Q_OBJECT

public:
    static constexpr char kOsVersion[] = "OrvaneOS Emulator 3.0 Beta3";
    static constexpr char kBuildVersion[] = "Build Version: OrvaneOS Emulator 3.0.1.3";
    static constexpr char kBuildDate[] = "built on March 24";
    static constexpr char kBuildYear[] = "2022";
    static constexpr char kLogo[] = "ov_logo";
    static constexpr int kLogoSize = 96;

    explicit WidgetAbout(QWidget* parent);

    // The two tab titles; the version texts are not translated.
    void RetranslateUi();

public slots:
    // The notice's title, headings and rule take the new theme's colours.
    void OnSkinChanged();

private:
    QWidget* BuildInformationTab();
    QWidget* BuildLicenseTab();
    void StyleLicenseText();
    static void StyleBlock(QTextDocument* document, int blockNumber, const QFont& font,
                           const QColor& color);

    QPlainTextEdit* licenseText = nullptr;
    OssLicenseController* licenseController = nullptr;  // child of this
};
